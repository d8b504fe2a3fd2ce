/*
 * Lets connections to the branch edge server go on despite TLS errors when its certificate has the
 * expected fingerprint. applyPin() does this for a network reply and pinWebSocket() for a socket,
 * both deciding through pinAccepts(). The expected value is fetched anew for each decision, so a
 * change applies from the next handshake.
 */
#include "kit/net/edge_pin.h"

#include <QCryptographicHash>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QWebSocket>

// A plain global without a lock, so set and read it on the same thread.
std::optional<QString> currentEdgeFingerprint;

std::optional<QString> currentEdgeFingerprintValue()
{
    return currentEdgeFingerprint;
}

QString certificateFingerprint(const QSslCertificate &certificate)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha256).toHex());
}

bool pinAccepts(const QSslCertificate &certificate, const std::optional<QString> &expected)
{
    // A null certificate is refused before hashing, because its empty data would still produce a
    // normal-looking fingerprint.
    if (!expected || certificate.isNull())
        return false;
    return certificateFingerprint(certificate) == *expected;
}

void applyPin(QNetworkReply *reply, const QList<QSslError> &errors, const FingerprintFn &fingerprint)
{
    const std::optional<QString> expected = fingerprint ? fingerprint() : std::nullopt;
    // All the reported errors are ignored together, including a wrong host name or an expired
    // date; the fingerprint alone decides.
    if (pinAccepts(reply->sslConfiguration().peerCertificate(), expected))
        reply->ignoreSslErrors(errors);
}

void pinWebSocket(QWebSocket *socket, FingerprintFn fingerprint)
{
    // The socket is also the context object, so the connection ends with it and the captured
    // pointer does not outlive it.
    QObject::connect(socket, &QWebSocket::sslErrors, socket,
                     [socket, fingerprint = std::move(fingerprint)](const QList<QSslError> &errors) {
                         const std::optional<QString> expected =
                             fingerprint ? fingerprint() : std::nullopt;
                         QSslCertificate peer = socket->sslConfiguration().peerCertificate();
                         // Should the socket not show it, its TLS socket does.
                         if (const auto *tls = socket->findChild<QSslSocket *>(); peer.isNull() && tls)
                             peer = tls->peerCertificate();
                         if (pinAccepts(peer, expected))
                             socket->ignoreSslErrors(errors);
                     });
}
