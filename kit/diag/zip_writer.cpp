/*
 * Builds a zip archive in one forward pass. add writes a local header and the entry's body to the
 * device at once and keeps the matching directory record in memory; finish writes those records
 * and the end record behind the last entry. All output goes through put, which counts the offset
 * the records rely on and refuses further output after the first failure. Add the files first,
 * then call finish once.
 */
#include "kit/diag/zip_writer.h"

#include <array>
#include <limits>

namespace {

// Low byte first, as zip wants: through le32, 0x04034b50 comes out as 50 4b 03 04. Bits above the
// sixteenth are dropped.
void le16(QByteArray &to, quint32 v)
{
    to.append(char(v & 0xff));
    to.append(char((v >> 8) & 0xff));
}

void le32(QByteArray &to, quint32 v)
{
    le16(to, v & 0xffff);
    le16(to, v >> 16);
}

// MS-DOS date and time (two seconds' steps, from 1980).
void dosTime(const QDateTime &when, quint32 *time, quint32 *date)
{
    QDateTime t = when.isValid() ? when.toLocalTime() : QDateTime::currentDateTime();
    // The year is stored as an offset from 1980, so an earlier one would go negative. 2024-05-03
    // gives 44 << 9 | 5 << 5 | 3, which is 0x58a3.
    if (t.date().year() < 1980)
        t = QDateTime(QDate(1980, 1, 1), QTime(0, 0));
    *time = quint32(t.time().hour() << 11 | t.time().minute() << 5 | t.time().second() / 2);
    *date = quint32((t.date().year() - 1980) << 9 | t.date().month() << 5 | t.date().day());
}

// Raw deflate data: qCompress gives a 4-byte length, then a zlib stream (2 bytes of header, the
// deflate data, a 4-byte Adler-32).
QByteArray deflateRaw(const QByteArray &data)
{
    const QByteArray z = qCompress(data, 9);
    if (z.size() < 4 + 2 + 4)
        return {};
    return z.mid(6, z.size() - 6 - 4);
}

} // namespace

ZipWriter::ZipWriter(QIODevice &device)
    : m_device(device)
{
}

quint32 ZipWriter::crc32(const QByteArray &data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Starting from all ones makes leading zero bytes count; with the final inversion, empty data
    // gives 0.
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data)
        crc = table[(crc ^ quint8(ch)) & 0xff] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

bool ZipWriter::put(const QByteArray &bytes)
{
    if (!m_ok)
        return false;
    if (m_device.write(bytes) != bytes.size()) {
        m_ok = false;
        return false;
    }
    m_offset += quint32(bytes.size());
    return true;
}

bool ZipWriter::add(const QString &name, const QByteArray &data, const QDateTime &modified)
{
    const QByteArray fileName = name.toUtf8();
    constexpr qint64 limit = std::numeric_limits<quint32>::max() / 2;
    // Twice the data size is a cautious allowance for the body, so a 1 GiB entry is refused even
    // in an empty archive. A refusal clears m_ok, which makes finish fail too.
    if (!m_ok || fileName.isEmpty() || fileName.size() > 0xffff || m_count >= 0xffff
        || qint64(m_offset) + data.size() * 2 + 1024 > limit) {
        m_ok = false;
        return false;
    }
    const quint32 crc = crc32(data);
    QByteArray body = data.isEmpty() ? QByteArray() : deflateRaw(data);
    quint32 method = 8;
    // An empty result from deflateRaw also ends up here, so the entry is stored instead of lost.
    if (data.isEmpty() || body.isEmpty() || body.size() >= data.size()) {
        body = data;
        method = 0;
    }
    quint32 time = 0;
    quint32 date = 0;
    dosTime(modified, &time, &date);
    const quint32 flags = 1u << 11; // names in UTF-8

    QByteArray local;
    le32(local, 0x04034b50);
    le16(local, 20); // version needed: 2.0
    le16(local, flags);
    le16(local, method);
    le16(local, time);
    le16(local, date);
    le32(local, crc);
    le32(local, quint32(body.size()));
    le32(local, quint32(data.size()));
    le16(local, quint32(fileName.size()));
    le16(local, 0);
    local += fileName;

    QByteArray central;
    le32(central, 0x02014b50);
    le16(central, 20); // made by: MS-DOS attributes, 2.0
    le16(central, 20);
    le16(central, flags);
    le16(central, method);
    le16(central, time);
    le16(central, date);
    le32(central, crc);
    le32(central, quint32(body.size()));
    le32(central, quint32(data.size()));
    le16(central, quint32(fileName.size()));
    le16(central, 0); // extra
    le16(central, 0); // comment
    le16(central, 0); // disk
    le16(central, 0); // internal attributes
    le32(central, 0); // external attributes
    // Still the start of this entry's local header, because put has not yet moved the offset.
    le32(central, m_offset);
    central += fileName;

    if (!put(local) || !put(body))
        return false;
    m_directory += central;
    ++m_count;
    return true;
}

bool ZipWriter::finish()
{
    // Taken before the directory is written, since put advances m_offset.
    const quint32 start = m_offset;
    QByteArray end;
    le32(end, 0x06054b50);
    le16(end, 0);
    le16(end, 0);
    le16(end, m_count);
    le16(end, m_count);
    le32(end, quint32(m_directory.size()));
    le32(end, start);
    le16(end, 0);
    return put(m_directory) && put(end) && m_ok;
}
