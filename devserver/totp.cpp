/*
 * Computes and checks one-time codes and converts their secrets to and from Base32. A moment
 * becomes a step counter, and the counter and secret become a digit string through HMAC-SHA1.
 * Checking recomputes that string for neighbouring counters and compares. Nothing is stored
 * between calls, so refusing a code used before is up to the caller, with the counter returned.
 */
#include "devserver/totp.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace devserver {

namespace {
const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
}

QByteArray Totp::randomSecret(int bytes)
{
    QByteArray secret(bytes, Qt::Uninitialized);
    for (char &byte : secret)
        byte = char(QRandomGenerator::system()->bounded(256));
    return secret;
}

qint64 Totp::counterAt(const QDateTime &time)
{
    return time.toSecsSinceEpoch() / stepSeconds;
}

QString Totp::code(const QByteArray &secret, qint64 counter, int digits)
{
    // The counter goes into the MAC as eight bytes, most significant first, so the loop fills from
    // the end.
    QByteArray message(8, '\0');
    for (int i = 7; i >= 0; --i) {
        message[i] = char(counter & 0xff);
        counter >>= 8;
    }
    const QByteArray mac = QMessageAuthenticationCode::hash(message, secret, QCryptographicHash::Sha1);
    const int offset = mac.at(mac.size() - 1) & 0x0f;
    // The low four bits of the last byte give an offset of 0 to 15, so the four bytes read stay
    // within the 20-byte MAC. Masking the top bit leaves a 31-bit number.
    const quint32 binary = (quint32(quint8(mac.at(offset)) & 0x7f) << 24) | (quint32(quint8(mac.at(offset + 1))) << 16) |
                           (quint32(quint8(mac.at(offset + 2))) << 8) | quint32(quint8(mac.at(offset + 3)));
    quint32 modulus = 1;
    for (int i = 0; i < digits; ++i)
        modulus *= 10;
    return QStringLiteral("%1").arg(binary % modulus, digits, 10, QLatin1Char('0'));
}

QString Totp::codeAt(const QByteArray &secret, const QDateTime &time)
{
    return code(secret, counterAt(time));
}

std::optional<qint64> Totp::match(const QByteArray &secret, const QString &code, const QDateTime &time)
{
    const QString trimmed = code.trimmed();
    if (trimmed.size() != digits || secret.isEmpty())
        return std::nullopt;
    // At 59 seconds the counter is 59 / 30 = 1, so 0, 1 and 2 are tried, oldest first.
    const qint64 now = counterAt(time);
    for (qint64 counter = now - 1; counter <= now + 1; ++counter)
        if (Totp::code(secret, counter) == trimmed)
            return counter;
    return std::nullopt;
}

QString Totp::base32(const QByteArray &bytes)
{
    QString text;
    quint32 buffer = 0;
    int bits = 0;
    for (char byte : bytes) {
        buffer = (buffer << 8) | quint8(byte);
        bits += 8;
        while (bits >= 5) {
            text.append(QLatin1Char(alphabet[(buffer >> (bits - 5)) & 0x1f]));
            bits -= 5;
        }
    }
    // Leftover bits are padded with zeros on the right: byte 0xFF gives 11111 and then 111 widened
    // to 11100, so "74".
    if (bits > 0)
        text.append(QLatin1Char(alphabet[(buffer << (5 - bits)) & 0x1f]));
    return text;
}

std::optional<QByteArray> Totp::fromBase32(const QString &text)
{
    QByteArray bytes;
    quint32 buffer = 0;
    int bits = 0;
    for (QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('='))
            continue;
        const char upper = char(c.toUpper().toLatin1());
        // A character outside Latin-1 becomes 0, which strchr would find at the terminator as
        // index 32, so it is ruled out first.
        const char *at = upper ? strchr(alphabet, upper) : nullptr;
        if (!at)
            return std::nullopt;
        buffer = (buffer << 5) | quint32(at - alphabet);
        bits += 5;
        if (bits >= 8) {
            bytes.append(char((buffer >> (bits - 8)) & 0xff));
            bits -= 8;
        }
    }
    // Fewer than eight leftover bits are dropped without a check: "74" gives back 0xFF and loses
    // two padding bits.
    return bytes;
}

} // namespace devserver
