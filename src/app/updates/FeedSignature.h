#pragma once

// The update feed's detached Ed25519 signature, checked with libsodium. The signature covers the
// feed document's exact bytes; the signature file and the public key are standard base64.

#include <string_view>

namespace kivo {

enum class SignatureCheck {
    valid,              // made by the key's owner over exactly these bytes
    mismatch,           // well-formed, but not by this key or not over these bytes
    malformedSignature, // not base64 of 64 bytes
    malformedKey,       // not base64 of a 32-byte public key
};

const char* toString(SignatureCheck check);

// Surrounding and embedded whitespace (a trailing newline) in the two base64 texts is ignored.
// Constant-time in the signature and the message. Callable from any thread.
SignatureCheck verifyFeedSignature(std::string_view feed, std::string_view signatureBase64,
                                   std::string_view publicKeyBase64);

} // namespace kivo
