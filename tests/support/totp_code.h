#pragma once

// One-time codes of RFC 6238 worked out by the tests themselves (HMAC-SHA1, 30-second steps,
// 6 digits), so a second factor is checked against an independent computation, not the server's.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QString>

// The one-time code of RFC 6238 (HMAC-SHA1, 30-second steps, 6 digits).
inline QString totpCode(const QByteArray &secret, qint64 counter)
{
    QByteArray message(8, '\0');
    for (int i = 7; i >= 0; --i) {
        message[i] = char(counter & 0xff);
        counter >>= 8;
    }
    const QByteArray hash = QMessageAuthenticationCode::hash(message, secret, QCryptographicHash::Sha1);
    const int offset = hash.at(hash.size() - 1) & 0x0f;
    const quint32 binary = (quint32(hash.at(offset) & 0x7f) << 24) | (quint32(quint8(hash.at(offset + 1))) << 16)
        | (quint32(quint8(hash.at(offset + 2))) << 8) | quint32(quint8(hash.at(offset + 3)));
    return QString::number(binary % 1000000).rightJustified(6, u'0');
}

inline QString totpNow(const QByteArray &secret)
{
    return totpCode(secret, QDateTime::currentSecsSinceEpoch() / 30);
}

inline QByteArray fromBase32(const QString &text)
{
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567");
    QByteArray bytes;
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar c : text) {
        const int value = alphabet.indexOf(c.toUpper());
        if (value < 0)
            continue;
        buffer = (buffer << 5) | quint32(value);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            bytes.append(char((buffer >> bits) & 0xff));
        }
    }
    return bytes;
}
