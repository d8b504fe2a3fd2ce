#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslError>
#include <QString>

#include <functional>
#include <optional>

class QNetworkReply;
class QWebSocket;

// Gives the fingerprint expected of the branch edge server's certificate, or none.
using FingerprintFn = std::function<std::optional<QString>()>;

// The fingerprint the pinned client accepts for the branch edge server: 64 lower-case hex digits of
// the SHA-256 of its certificate's DER form. Set by the screen controller; none when the branch has
// no edge server. One value for the whole program.
extern std::optional<QString> currentEdgeFingerprint;

// The default FingerprintFn: reads currentEdgeFingerprint at the moment of the call.
std::optional<QString> currentEdgeFingerprintValue();

// SHA-256 of the certificate's DER encoding as 64 lower-case hex digits.
QString certificateFingerprint(const QSslCertificate &certificate);

// The pin test for a certificate the platform does not trust: accepted exactly when an expected
// fingerprint is given and equals the certificate's fingerprint (case-sensitive).
bool pinAccepts(const QSslCertificate &certificate, const std::optional<QString> &expected);

// Applies the pin test to a reply whose certificate the platform refused: ignores those errors when
// the peer certificate passes, so the request goes on; otherwise the handshake fails as usual.
void applyPin(QNetworkReply *reply, const QList<QSslError> &errors, const FingerprintFn &fingerprint);

// Makes the socket accept a certificate the platform does not trust by the same pin test, with the
// fingerprint read at each handshake. Call before open().
void pinWebSocket(QWebSocket *socket, FingerprintFn fingerprint = currentEdgeFingerprintValue);
