#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

// A self-signed TLS certificate for "localhost" and 127.0.0.1, made at test time with
//   openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=localhost
//           -addext subjectAltName=DNS:localhost,IP:127.0.0.1
// in a temporary folder that is removed at once; no key ever lands in the source tree.
class TestCertificate
{
public:
    // A new certificate and key (about a tenth of a second). Throws std::runtime_error when openssl
    // is missing or fails.
    static TestCertificate generate();
    // One certificate for the whole test process, generated on first use.
    static const TestCertificate &shared();

    QSslCertificate certificate;
    QSslKey key;

    // Makes the shared certificate trusted, like one a public authority signed, by every TLS
    // connection the process opens from now on; untrustShared() takes that back.
    static void trustShared();
    static void untrustShared();

    // SHA-256 of the certificate's DER form as 64 lower-case hex digits (the edge pin form).
    QString fingerprint() const;
};
