#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace devserver {

// Time-based one-time codes as RFC 6238 defines them with HMAC-SHA1, 30-second steps and 6 digits,
// and the Base32 form (RFC 4648) in which authenticator apps take the secret.
class Totp {
public:
    static constexpr int stepSeconds = 30;
    static constexpr int digits = 6;

    // A new secret of the given number of bytes from the system's secure generator.
    static QByteArray randomSecret(int bytes = 20);
    // The time step counter of a moment.
    static qint64 counterAt(const QDateTime &time);
    // The code of a counter (HOTP of RFC 4226), with the given number of digits.
    static QString code(const QByteArray &secret, qint64 counter, int digits = Totp::digits);
    static QString codeAt(const QByteArray &secret, const QDateTime &time);
    // The counter the code belongs to when it matches within one step either side of the time.
    static std::optional<qint64> match(const QByteArray &secret, const QString &code, const QDateTime &time);

    // Base32 without padding, upper case.
    static QString base32(const QByteArray &bytes);
    // Reads Base32, ignoring spaces, hyphens, padding and letter case; none on any other character.
    static std::optional<QByteArray> fromBase32(const QString &text);
};

} // namespace devserver
