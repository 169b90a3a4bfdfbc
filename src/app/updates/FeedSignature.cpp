#include "app/updates/FeedSignature.h"

#include <sodium.h>

#include <array>

namespace kivo {
namespace {

// Decodes standard base64 into exactly `out.size()` bytes; false for anything else.
template <std::size_t N>
bool decodeExactly(std::string_view text, std::array<unsigned char, N>& out) {
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &length,
                          &end, sodium_base64_VARIANT_ORIGINAL) != 0) {
        return false;
    }
    return length == N && end == text.data() + text.size();
}

} // namespace

const char* toString(SignatureCheck check) {
    switch (check) {
    case SignatureCheck::valid:
        return "valid";
    case SignatureCheck::mismatch:
        return "mismatch";
    case SignatureCheck::malformedSignature:
        return "malformedSignature";
    case SignatureCheck::malformedKey:
        return "malformedKey";
    }
    return "unknown";
}

SignatureCheck verifyFeedSignature(std::string_view feed, std::string_view signatureBase64,
                                   std::string_view publicKeyBase64) {
    if (sodium_init() < 0) {
        return SignatureCheck::mismatch; // no working library: never accept
    }
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key{};
    if (!decodeExactly(publicKeyBase64, key)) {
        return SignatureCheck::malformedKey;
    }
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    if (!decodeExactly(signatureBase64, signature)) {
        return SignatureCheck::malformedSignature;
    }
    const int result = crypto_sign_verify_detached(
        signature.data(), reinterpret_cast<const unsigned char*>(feed.data()), feed.size(),
        key.data());
    return result == 0 ? SignatureCheck::valid : SignatureCheck::mismatch;
}

} // namespace kivo
