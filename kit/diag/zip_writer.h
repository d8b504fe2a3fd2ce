#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QString>

// Writes a zip archive (PKWARE's format, as every unzip tool reads it) to a device: each entry is
// deflated when that makes it smaller and stored otherwise. Entry names are UTF-8 with "/" between
// folders. Archives stay below 4 GB and 65,535 entries (no zip64).
class ZipWriter
{
public:
    explicit ZipWriter(QIODevice &device);

    // Adds one file. False once the device has failed or the limits are passed.
    bool add(const QString &name, const QByteArray &data, const QDateTime &modified = QDateTime::currentDateTime());
    // Writes the central directory. False when any write failed.
    bool finish();

    // The CRC-32 of zip (the IEEE polynomial).
    static quint32 crc32(const QByteArray &data);

private:
    bool put(const QByteArray &bytes);

    QIODevice &m_device;
    QByteArray m_directory;
    quint32 m_offset = 0;
    quint32 m_count = 0;
    bool m_ok = true;
};
