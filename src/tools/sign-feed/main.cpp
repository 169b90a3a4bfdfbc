// kivo-sign-feed: makes the update feed's Ed25519 key pair and signs feed documents, so that a
// release can publish a feed the app accepts (docs/update-feed.md).
//
//   kivo-sign-feed keygen SECRET_KEY_FILE          new key pair; prints the public key
//   kivo-sign-feed public-key SECRET_KEY_FILE      prints the public key of a secret key
//   kivo-sign-feed sign SECRET_KEY_FILE FEED       writes FEED.sig
//   kivo-sign-feed verify PUBLIC_KEY FEED [SIG]    checks FEED against SIG (default FEED.sig)
//
// Keys and signatures are standard base64 text. The secret key file is created owner-only and
// never overwritten. Exit status: 0 done (or valid), 1 failed (or invalid), 2 usage.
#include "tools/sign-feed/SigningKeyFile.h"

#include <sodium.h>

#include <array>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using kivo::signfeed::createPrivateFile;
using kivo::signfeed::readWholeFile;
using kivo::signfeed::replaceFile;

constexpr const char* kUsage = "usage: kivo-sign-feed keygen SECRET_KEY_FILE\n"
                               "       kivo-sign-feed public-key SECRET_KEY_FILE\n"
                               "       kivo-sign-feed sign SECRET_KEY_FILE FEED\n"
                               "       kivo-sign-feed verify PUBLIC_KEY FEED [SIGNATURE_FILE]\n";

std::string toBase64(const unsigned char* bytes, std::size_t size) {
    std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1); // the terminating NUL
    return text;
}

template <std::size_t N> bool fromBase64(std::string_view text, std::array<unsigned char, N>& out) {
    std::size_t length = 0;
    const char* end = nullptr;
    return sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &length,
                             &end, sodium_base64_VARIANT_ORIGINAL) == 0 &&
           length == N && end == text.data() + text.size();
}

int fail(const std::string& message) {
    std::cerr << "kivo-sign-feed: " << message << "\n";
    return 1;
}

// Reads a secret key file into `secret`; wipes what it read from memory.
kivo::Result<void> loadSecretKey(const std::string& path,
                                 std::array<unsigned char, crypto_sign_SECRETKEYBYTES>& secret) {
    auto text = readWholeFile(path);
    if (!text) {
        return kivo::fail(text.error());
    }
    const bool ok = fromBase64(*text, secret);
    sodium_memzero(text->data(), text->size());
    if (!ok) {
        return kivo::fail(path + " is not a base64 Ed25519 secret key");
    }
    return {};
}

std::string publicKeyOf(const std::array<unsigned char, crypto_sign_SECRETKEYBYTES>& secret) {
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
    crypto_sign_ed25519_sk_to_pk(publicKey.data(), secret.data());
    return toBase64(publicKey.data(), publicKey.size());
}

int keygen(const std::string& secretPath) {
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret{};
    crypto_sign_keypair(publicKey.data(), secret.data());
    std::string secretText = toBase64(secret.data(), secret.size()) + "\n";
    sodium_memzero(secret.data(), secret.size());
    const auto written = createPrivateFile(secretPath, secretText);
    sodium_memzero(secretText.data(), secretText.size());
    if (!written) {
        return fail(written.error());
    }
    std::cerr << "Secret key written to " << secretPath
              << " (keep it out of the repository). Public key for KIVO_UPDATE_PUBLIC_KEY:\n";
    std::cout << toBase64(publicKey.data(), publicKey.size()) << "\n";
    return 0;
}

int printPublicKey(const std::string& secretPath) {
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret{};
    if (const auto loaded = loadSecretKey(secretPath, secret); !loaded) {
        return fail(loaded.error());
    }
    std::cout << publicKeyOf(secret) << "\n";
    sodium_memzero(secret.data(), secret.size());
    return 0;
}

int sign(const std::string& secretPath, const std::string& feedPath) {
    const auto feed = readWholeFile(feedPath);
    if (!feed) {
        return fail(feed.error());
    }
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret{};
    if (const auto loaded = loadSecretKey(secretPath, secret); !loaded) {
        return fail(loaded.error());
    }
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr,
                         reinterpret_cast<const unsigned char*>(feed->data()), feed->size(),
                         secret.data());
    sodium_memzero(secret.data(), secret.size());
    const std::string signaturePath = feedPath + ".sig";
    if (const auto replaced =
            replaceFile(signaturePath, toBase64(signature.data(), signature.size()) + "\n");
        !replaced) {
        return fail(replaced.error());
    }
    std::cerr << "Signed " << feedPath << " → " << signaturePath << "\n";
    return 0;
}

int verify(const std::string& publicKeyText, const std::string& feedPath,
           const std::string& signaturePath) {
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
    if (!fromBase64(publicKeyText, publicKey)) {
        return fail("the public key is not base64 of 32 bytes");
    }
    const auto feed = readWholeFile(feedPath);
    if (!feed) {
        return fail(feed.error());
    }
    const auto signatureText = readWholeFile(signaturePath);
    if (!signatureText) {
        return fail(signatureText.error());
    }
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    if (!fromBase64(*signatureText, signature)) {
        return fail(signaturePath + " is not base64 of a 64-byte signature");
    }
    if (crypto_sign_verify_detached(signature.data(),
                                    reinterpret_cast<const unsigned char*>(feed->data()),
                                    feed->size(), publicKey.data()) != 0) {
        return fail("signature does NOT match " + feedPath);
    }
    std::cerr << "Signature matches " << feedPath << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (sodium_init() < 0) {
        return fail("libsodium could not be initialised");
    }
    if (args.size() == 2 && args[0] == "keygen") {
        return keygen(args[1]);
    }
    if (args.size() == 2 && args[0] == "public-key") {
        return printPublicKey(args[1]);
    }
    if (args.size() == 3 && args[0] == "sign") {
        return sign(args[1], args[2]);
    }
    if ((args.size() == 3 || args.size() == 4) && args[0] == "verify") {
        return verify(args[1], args[2], args.size() == 4 ? args[3] : args[2] + ".sig");
    }
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    std::cerr << kUsage;
    return 2;
}
