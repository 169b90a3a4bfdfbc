#pragma once

// A throw-away self-signed certificate for 127.0.0.1, made by the test with the openssl command
// (no key is committed), and the TLS configurations of a server presenting it and of a client
// trusting only it.

#include "support/kivo_test/TempDir.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <stdexcept>

namespace kivo::test {

class TestCertificate {
public:
    TestCertificate() {
        const QString key = QString::fromStdString((dir_.path() / "key.pem").string());
        const QString cert = QString::fromStdString((dir_.path() / "cert.pem").string());
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                       "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj",
                       "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
            openssl.exitCode() != 0) {
            throw std::runtime_error("openssl req failed: " +
                                     openssl.readAllStandardError().toStdString());
        }
        certificate_ = QSslCertificate(read(cert), QSsl::Pem);
        key_ = QSslKey(read(key), QSsl::Ec, QSsl::Pem);
        if (certificate_.isNull() || key_.isNull()) {
            throw std::runtime_error("cannot load the test certificate");
        }
    }

    QSslConfiguration server() const {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificate_);
        tls.setPrivateKey(key_);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients present no certificate
        return tls;
    }

    QSslConfiguration clientTrustingOnlyThis() const {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({certificate_});
        return tls;
    }

private:
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TempDir dir_;
    QSslCertificate certificate_;
    QSslKey key_;
};

} // namespace kivo::test
