/*
 * Encodes text with libqrencode and copies one bit per module into a bit array, so the library's
 * own structure can be freed before encode() returns.
 */
#include "kit/connect/qr_code.h"

#include <qrencode.h>

#include <memory>

std::optional<KelmarQrCode> KelmarQrCode::encode(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code || code->width <= 0)
        return std::nullopt;
    const int size = code->width;
    QBitArray modules(qsizetype(size) * size);
    // The lowest bit of each byte is the module's colour; the higher bits describe its role in the
    // symbol and are dropped.
    for (qsizetype i = 0; i < modules.size(); ++i)
        modules.setBit(i, (code->data[i] & 1) != 0);
    return KelmarQrCode(size, std::move(modules));
}

bool KelmarQrCode::dark(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_size || y >= m_size)
        return false;
    return m_modules.testBit(qsizetype(y) * m_size + x);
}
