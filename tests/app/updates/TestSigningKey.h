#pragma once

// A throw-away Ed25519 key pair made by the test itself (no key is ever committed), and
// signatures in the feed's format: base64 text of the detached signature.

#include <sodium.h>

#include <QByteArray>
#include <array>
#include <stdexcept>
#include <string>

namespace kivo::test {

class TestSigningKey {
public:
    TestSigningKey() {
        if (sodium_init() < 0) {
            throw std::runtime_error("sodium_init failed");
        }
        crypto_sign_keypair(public_.data(), secret_.data());
    }
    ~TestSigningKey() { sodium_memzero(secret_.data(), secret_.size()); }
    TestSigningKey(const TestSigningKey&) = delete;
    TestSigningKey& operator=(const TestSigningKey&) = delete;

    std::string publicKeyBase64() const {
        return QByteArray(reinterpret_cast<const char*>(public_.data()), public_.size())
            .toBase64()
            .toStdString();
    }

    QByteArray sign(const QByteArray& document) const {
        std::array<unsigned char, crypto_sign_BYTES> signature{};
        crypto_sign_detached(signature.data(), nullptr,
                             reinterpret_cast<const unsigned char*>(document.constData()),
                             static_cast<unsigned long long>(document.size()), secret_.data());
        return QByteArray(reinterpret_cast<const char*>(signature.data()), signature.size())
                   .toBase64() +
               "\n";
    }

private:
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_{};
};

// A feed document for `version`/`build` with fixed notes and an https download page.
inline QByteArray feedDocument(const char* version, int build,
                               const char* notes = "Quieter clicks.\nFaster start.") {
    return QByteArray(R"({"version": ")") + version + R"(", "build": )" +
           QByteArray::number(build) + R"(, "notes": )" + QByteArray("\"") +
           QByteArray(notes).replace("\n", "\\n") + "\"" +
           R"(, "downloadUrl": "https://kivo.example/download", "published": "2027-01-15"})";
}

} // namespace kivo::test
