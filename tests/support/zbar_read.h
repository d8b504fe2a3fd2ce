#pragma once

// Reads a QR code from an image file the way a phone camera would, with zbarimg (zbar-tools).

#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <optional>

// The text zbarimg reads from the image at `path`; none when it reads nothing (or is not installed).
inline std::optional<QString> zbarRead(const QString &path)
{
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), path});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return std::nullopt;
    // In binary mode zbarimg writes the code's bytes as they are, without a line break.
    return QString::fromUtf8(process.readAllStandardOutput());
}
