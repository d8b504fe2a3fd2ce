/*
 * Makes a throwaway self-signed certificate by running the openssl command line tool, then loads
 * the two PEM files it wrote into Qt objects. shared() keeps one such result for the process, and
 * trustShared() and untrustShared() add it to and remove it from Qt's default TLS configuration,
 * which is state that all tests in the process share.
 */
#include "test_certificate.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <stdexcept>

TestCertificate TestCertificate::generate()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("TestCertificate: no temporary folder");
    const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    // openssl reports errors on stderr; merged, they reach the readAll() that builds the exception
    // text.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-keyout"), keyPath,
                   QStringLiteral("-out"), certPath});
    // waitForFinished() also gives false when the program could not be started, so a missing
    // openssl ends here too.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit
        || openssl.exitCode() != 0)
        throw std::runtime_error("TestCertificate: openssl failed: "
                                 + openssl.readAll().toStdString());

    QFile certFile(certPath);
    QFile keyFile(keyPath);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        throw std::runtime_error("TestCertificate: openssl wrote no files");
    TestCertificate result;
    // Both files are read into memory here, because the folder disappears when dir goes out of
    // scope.
    result.certificate = QSslCertificate(certFile.readAll(), QSsl::Pem);
    result.key = QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    if (result.certificate.isNull() || result.key.isNull())
        throw std::runtime_error("TestCertificate: cannot read what openssl wrote");
    return result;
}

const TestCertificate &TestCertificate::shared()
{
    // If generate() throws, the static stays uninitialized and the next call tries again.
    static const TestCertificate certificate = generate();
    return certificate;
}

QString TestCertificate::fingerprint() const
{
    return QString::fromLatin1(
        QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha256).toHex());
}

void TestCertificate::trustShared()
{
    // This is a copy, so the change takes effect only once it is set as the default again.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(shared().certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void TestCertificate::untrustShared()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> authorities = configuration.caCertificates();
    // Removes every equal entry, so one call undoes repeated calls of trustShared().
    authorities.removeAll(shared().certificate);
    configuration.setCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(configuration);
}
