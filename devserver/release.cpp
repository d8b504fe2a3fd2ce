/*
 * Computes a test installer of any size on demand and describes it in a manifest. Release::bytes()
 * is the one source of content: the digest is hashed from it and a download reads through it, so
 * the two agree as long as the settings stay the same in between. A real file in the settings
 * replaces the generated bytes. The manifest may spoil the digest on purpose, and the download may
 * be slowed or cut, without touching the content.
 */
#include "devserver/release.h"

#include "devserver/time_text.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>

namespace devserver {

namespace {

// splitmix64: the installer's eight-byte words follow from the release and their place alone.
quint64 mix(quint64 x)
{
    // Unsigned arithmetic wraps at 64 bits, which the mixing needs; another constant here would
    // change the generated bytes and their digest.
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Holds its own copy of the settings, so a download under way keeps its content when the Release
// is changed, and the shared pointer keeps a real file alive.
class InstallerSource : public BodySource {
public:
    InstallerSource(ReleaseSettings settings) : settings_(std::move(settings))
    {
        bytesPerSecond = settings_.bytesPerSecond;
        // Only the sending is cut: size() still gives the full length, so 262144 bytes are
        // announced and the cut is set at 131072. A "status" failure changes nothing in this
        // source.
        if (settings_.failure == QLatin1String("cut"))
            cutAfter = settings_.size / 2;
        release_.settings = settings_;
    }
    qint64 size() const override { return settings_.size; }
    QByteArray read(qint64 offset, qint64 maxBytes) override { return release_.bytes(offset, maxBytes); }

private:
    ReleaseSettings settings_;
    Release release_;
};

} // namespace

void ReleaseSettings::makeNewer()
{
    version = QStringLiteral("0.1.1");
    build = 18;
    date = QDateTime(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC);
}

std::optional<QString> ReleaseSettings::problem() const
{
    if (version.trimmed().isEmpty())
        return QStringLiteral("the release needs a version");
    static const QRegularExpression safeName(QStringLiteral("^[0-9A-Za-z._-]{1,40}$"));
    if (!safeName.match(version).hasMatch())
        return QStringLiteral("the release version may hold only letters, digits, dots, dashes and underscores");
    // bytes() stops at the size in the settings and the manifest states it, so for a real file it
    // has to be the file's own length.
    if (file && size != file->size())
        return QStringLiteral("the installer is the release file: its size is the file's, %1 bytes").arg(file->size());
    if (size < 1 || size > maxSize)
        return QStringLiteral("the installer's size must be from 1 to %1 bytes").arg(maxSize);
    if (bytesPerSecond < 0)
        return QStringLiteral("the installer's rate cannot be negative");
    if (!failure.isEmpty() && failure != QLatin1String("status") && failure != QLatin1String("cut"))
        return QStringLiteral("the installer's failure is \"status\" or \"cut\"");
    return std::nullopt;
}

QString Release::fileName() const
{
    return QStringLiteral("vemba-kds-setup-%1.exe").arg(settings.version);
}

QByteArray Release::bytes(qint64 offset, qint64 count) const
{
    // A range past the end is shortened: with 262144 bytes, offset 262140 and count 100 give 4
    // bytes. A negative count counts as zero and gives nothing.
    const qint64 end = std::min(settings.size, offset + std::max<qint64>(0, count));
    if (offset < 0 || offset >= end)
        return {};
    if (settings.file)
        return settings.file->mid(offset, end - offset);
    const QByteArray header = QStringLiteral("VEMBA-KDS-TEST-INSTALLER %1+%2\n").arg(settings.version).arg(settings.build).toUtf8();
    // The explicit zero keeps Qt's per-process random hash seed out, so the same program started
    // again makes the same bytes.
    const quint64 seed = mix(qHash(settings.version, size_t(0)) ^ quint64(settings.build));
    QByteArray out(end - offset, Qt::Uninitialized);
    qint64 at = offset;
    char *target = out.data();
    while (at < end) {
        if (at < header.size()) {
            *target++ = header.at(at++);
            continue;
        }
        // Words are counted from the start of the file, not of the range or the header's end, so
        // pieces read separately join up exactly. For 0.1.0 build 17 the header is 34 bytes;
        // offset 34 lies in word 4 at shift 2, and 6 bytes are taken, lowest first.
        const quint64 word = mix(seed + quint64(at / 8));
        const int shift = int(at % 8);
        const int take = int(std::min<qint64>(8 - shift, end - at));
        for (int i = 0; i < take; ++i)
            *target++ = char((word >> (8 * (shift + i))) & 0xff);
        at += take;
    }
    return out;
}

QString Release::sha256()
{
    // The key must name everything bytes() depends on, or an old digest would be given for new
    // content. wrongDigest is left out because manifest() applies it to a copy.
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(settings.version)
                            .arg(settings.build)
                            .arg(settings.size)
                            .arg(quintptr(settings.file.get()));
    if (key != digestKey_) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // Hashing by the mebibyte keeps only one piece in memory; the largest size, 8 GiB, takes
        // 8192 rounds.
        constexpr qint64 piece = 1024 * 1024;
        for (qint64 offset = 0; offset < settings.size; offset += piece)
            hash.addData(bytes(offset, piece));
        digest_ = QString::fromLatin1(hash.result().toHex());
        digestKey_ = key;
    }
    return digest_;
}

QJsonObject Release::manifest(const QString &origin)
{
    QString digest = sha256();
    if (settings.wrongDigest) {
        // Still 64 hex digits, so only the check against the download tells.
        digest[0] = digest.at(0) == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    }
    // The size goes out as a double, which is exact up to 2^53, far above the largest allowed size
    // of 2^33.
    const QJsonObject latest{{QStringLiteral("version"), settings.version},
                             {QStringLiteral("build"), settings.build},
                             {QStringLiteral("url"), origin + QStringLiteral("/releases/") + fileName()},
                             {QStringLiteral("size"), double(settings.size)},
                             {QStringLiteral("sha256"), digest},
                             {QStringLiteral("date"), isoText(settings.date)}};
    return QJsonObject{{QStringLiteral("apps"),
                        QJsonObject{{QStringLiteral("kds"), QJsonObject{{QStringLiteral("latest"), latest}}}}}};
}

std::shared_ptr<BodySource> Release::installer() const
{
    return std::make_shared<InstallerSource>(settings);
}

} // namespace devserver
