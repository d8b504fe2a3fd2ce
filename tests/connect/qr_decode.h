#pragma once

// Reads a QR code back the way a phone camera would: the module matrix is drawn as a plain bitmap
// (PBM), and zbarimg (zbar-tools) decodes it.

#include "kit/connect/qr_code.h"
#include "zbar_read.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// The matrix as a PBM image: `scale` pixels per module, with the quiet zone around it.
inline QByteArray qrAsPbm(const KelmarQrCode &code, int scale = 4)
{
    const int side = (code.size() + 2 * KelmarQrCode::quietZone) * scale;
    QByteArray image = "P1\n" + QByteArray::number(side) + ' ' + QByteArray::number(side) + '\n';
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const bool dark = code.dark(x / scale - KelmarQrCode::quietZone, y / scale - KelmarQrCode::quietZone);
            image += dark ? '1' : '0';
            image += x + 1 < side ? ' ' : '\n';
        }
    }
    return image;
}

// The text zbarimg reads from the code; none when it reads nothing (or is not installed).
inline std::optional<QString> decodeQr(const KelmarQrCode &code)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("code.pbm"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(qrAsPbm(code)) < 0)
        return std::nullopt;
    file.close();
    return zbarRead(path);
}
