/*
 * Builds the identifier as 16 bytes: random ones first, then the time and the two fixed fields
 * written over them, and last the hex text.
 */
#include "app/net/uuid_v7.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <array>

QString uuidV7()
{
    return uuidV7(QDateTime::currentMSecsSinceEpoch());
}

QString uuidV7(qint64 unixMilliseconds)
{
    // The operating system's secure source; one generator for the life of the program.
    static QRandomGenerator *const random = QRandomGenerator::system();
    std::array<quint32, 4> words;
    random->fillRange(words.data(), words.size());
    std::array<quint8, 16> bytes;
    for (int i = 0; i < 16; ++i)
        bytes[i] = quint8(words[i / 4] >> (8 * (i % 4)));

    const quint64 time = quint64(unixMilliseconds);
    // Highest byte first, so that the text sorts by time; the shifts run from 40 down to 0.
    for (int i = 0; i < 6; ++i)
        bytes[i] = quint8(time >> (8 * (5 - i)));
    // The low four bits stay random: 0xAB becomes 0x7B.
    bytes[6] = quint8((bytes[6] & 0x0F) | 0x70);
    bytes[8] = quint8((bytes[8] & 0x3F) | 0x80);

    static const char digits[] = "0123456789abcdef";
    QString text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.append(u'-');
        text.append(QLatin1Char(digits[bytes[i] >> 4]));
        text.append(QLatin1Char(digits[bytes[i] & 0x0F]));
    }
    return text;
}
