/*
 * Keeps at most one downloaded installer per app key, beside an update.json holding its release
 * and whether it was tried, and starts a checked copy of it. A download goes through begin, write
 * for each piece and commit; keep does the three in one call for bytes already in memory. Bytes
 * sit under a ".part" name until commit, and update.json is written last, so a description on disk
 * stands for an installer that was put in place. commit does not compare the digest, so a caller
 * that wants that check reads digest first. run hashes again while copying and starts only a copy
 * that matches.
 */
#include "kit/update/update_installer.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

const QString kDescription = QStringLiteral("update.json");
const QString kPartSuffix = QStringLiteral(".part");
// update.json holds a handful of short members; anything longer is not ours.
constexpr qint64 kDescriptionLimit = 64 * 1024;
// Installers are read 1 MiB at a time, so memory use does not grow with their size.
constexpr qint64 kPiece = 1024 * 1024;

QString join(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

// Asks the system to put the file's written bytes on the disk itself.
void syncToDisk(QFile &file)
{
#ifdef Q_OS_WIN
    ::_commit(file.handle());
#else
    ::fsync(file.handle());
#endif
}

// Throws because begin and run cannot go on with a bad name, while kept, tried and forget treat a
// bad key as nothing kept.
void requireSafeName(const QString &fileName)
{
    if (!isSafeUpdateFileName(fileName))
        throw UpdateInstallError(QStringLiteral("not a file name for an installer: ") + fileName);
}

// Writes the text to path through a temporary file that is flushed and then renamed over it.
bool writeFlushed(const QString &path, const QByteArray &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Returning before commit leaves an existing file at path as it was, because QSaveFile drops
    // its temporary file.
    if (file.write(text) != text.size())
        return false;
    return file.commit();
}

// The description of a kept installer: the release's members in their order, then "tried".
QByteArray description(const AppVersion &release, bool tried)
{
    QByteArray text = release.toJson();
    // Cuts the closing brace so one more member can follow, so toJson must end in "}" and hold at
    // least one member: {"a":1} becomes {"a":1,"tried":false}.
    text.chop(1);
    text += tried ? ",\"tried\":true}" : ",\"tried\":false}";
    return text;
}

// A missing, unreadable, oversized or malformed description gives none, and callers take each of
// these as nothing kept.
std::optional<QJsonObject> readDescription(const QString &folder)
{
    QFile file(join(folder, kDescription));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kDescriptionLimit)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

// ---- KeptUpdateWriter ----

KeptUpdateWriter::KeptUpdateWriter(QString folder, AppVersion release)
    : m_folder(std::move(folder)), m_release(std::move(release))
{
    // Same folder as the final name, so commit only has to rename: "setup.exe" is written as
    // "setup.exe.part". The file is opened by begin, not here.
    m_file.setFileName(join(m_folder, m_release.fileName() + kPartSuffix));
}

KeptUpdateWriter::~KeptUpdateWriter()
{
    // A download given up or failed leaves no part file behind. After a successful commit m_file
    // carries the installer's final name, so without this test the kept installer would be
    // deleted.
    if (!m_committed) {
        m_file.close();
        m_file.remove();
    }
}

bool KeptUpdateWriter::write(QByteArrayView piece)
{
    // A short write counts as a failure, and the hash and the count move on only after a whole
    // piece went in.
    if (!m_file.isOpen() || m_file.write(piece.data(), piece.size()) != piece.size())
        return false;
    m_hash.addData(piece);
    m_written += piece.size();
    return true;
}

// Lower-case hex of the bytes written so far, the same form digestOf returns; a digest in upper
// case must be lowered before comparing.
QString KeptUpdateWriter::digest() const
{
    return QString::fromLatin1(m_hash.result().toHex());
}

KeptUpdate KeptUpdateWriter::commit()
{
    const QString fileName = m_release.fileName();
    const QString target = join(m_folder, fileName);
    if (!m_file.isOpen() || !m_file.flush())
        throw UpdateInstallError(QStringLiteral("the installer could not be written"));
    // flush only hands the bytes to the system. They must reach the disk before update.json does,
    // or a power cut could leave a description of an incomplete installer.
    syncToDisk(m_file);
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        throw UpdateInstallError(QStringLiteral("the installer could not be written"));

    // The update kept before goes first, its description before its installer.
    QDir folder(m_folder);
    // With the description gone, kept finds nothing, so an interruption between here and the last
    // step never offers an installer that is half replaced.
    QFile::remove(join(m_folder, kDescription));
    const QStringList others = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : others) {
        // fileName holds the whole path, so its last part is compared. An old installer with the
        // target's own name goes too, which matters because QFile::rename does not overwrite an
        // existing file.
        if (name != m_file.fileName().section(QLatin1Char('/'), -1))
            QFile::remove(join(m_folder, name));
    }
    if (!m_file.rename(target))
        throw UpdateInstallError(QStringLiteral("the installer could not be put in place"));
    if (!writeFlushed(join(m_folder, kDescription), description(m_release, false))) {
        // Without its description kept would never find the installer, so it is not left on the
        // disk.
        QFile::remove(target);
        throw UpdateInstallError(QStringLiteral("update.json could not be written"));
    }
    m_committed = true;
    return KeptUpdate{m_release, target, m_written, false};
}

// ---- WindowsUpdateInstaller ----

WindowsUpdateInstaller::WindowsUpdateInstaller(QString base, QString temporary, StartProcess start)
    : m_base(QDir::fromNativeSeparators(base)), m_temporary(QDir::fromNativeSeparators(temporary)),
      m_start(std::move(start))
{
#ifdef Q_OS_WIN
    m_runsHere = true;
#else
    // Must be worked out before the default starter is filled in below; afterwards m_start is set
    // in every case. Off Windows, only a starter given by the caller makes this true.
    m_runsHere = bool(m_start);
#endif
    if (!m_start)
        m_start = startDetached;
}

QString WindowsUpdateInstaller::defaultBase()
{
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    if (!local.isEmpty())
        return local;
#ifdef Q_OS_WIN
    return defaultTemporary();
#else
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : data;
#endif
}

QString WindowsUpdateInstaller::defaultTemporary()
{
    return QDir::tempPath();
}

bool WindowsUpdateInstaller::startDetached(const QString &program, const QStringList &arguments,
                                           const QString &workingFolder)
{
    return QProcess::startDetached(program, arguments, workingFolder);
}

QString WindowsUpdateInstaller::folder(const QString &appKey) const
{
    // The key becomes part of the path unchecked, so callers check it first, as begin, kept, tried
    // and forget do.
    return join(m_base, QStringLiteral("Vemba/updates/") + appKey);
}

QString WindowsUpdateInstaller::logFolder() const
{
    return join(m_base, QStringLiteral("Vemba/logs"));
}

QString WindowsUpdateInstaller::logName(const QString &fileName)
{
    // "Setup-2.EXE" gives "Setup-2.log", while a name with another ending keeps it: "setup.msi"
    // gives "setup.msi.log".
    QString name = fileName;
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name + QStringLiteral(".log");
}

QStringList WindowsUpdateInstaller::arguments(const QString &fileName) const
{
    // Asks for an installation without questions or a restart that may close running programs,
    // this one included. Each entry is passed as its own argument, so the log path carries no
    // quotes.
    return {
        QStringLiteral("/SILENT"),
        QStringLiteral("/SUPPRESSMSGBOXES"),
        QStringLiteral("/NORESTART"),
        QStringLiteral("/CLOSEAPPLICATIONS"),
        QStringLiteral("/LOG=") + QDir::toNativeSeparators(join(logFolder(), logName(fileName))),
    };
}

std::unique_ptr<KeptUpdateWriter> WindowsUpdateInstaller::begin(const QString &appKey,
                                                                const AppVersion &release) const
{
    requireSafeName(appKey);
    requireSafeName(release.fileName());
    const QString where = folder(appKey);
    if (!QDir().mkpath(where))
        throw UpdateInstallError(QStringLiteral("the update folder could not be made: ") + where);
    std::unique_ptr<KeptUpdateWriter> writer(new KeptUpdateWriter(where, release));
    // Truncate starts over on a part file left by an interrupted run. The installer kept before
    // stays untouched until commit, so a failed download does not lose it.
    if (!writer->m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw UpdateInstallError(QStringLiteral("the installer could not be opened: ") + writer->m_file.fileName());
    return writer;
}

KeptUpdate WindowsUpdateInstaller::keep(const QString &appKey, const AppVersion &release, QByteArrayView bytes) const
{
    const std::unique_ptr<KeptUpdateWriter> writer = begin(appKey, release);
    if (!writer->write(bytes))
        throw UpdateInstallError(QStringLiteral("the installer could not be written"));
    return writer->commit();
}

std::optional<KeptUpdate> WindowsUpdateInstaller::kept(const QString &appKey) const
{
    if (!isSafeUpdateFileName(appKey))
        return std::nullopt;
    const QString where = folder(appKey);
    const std::optional<QJsonObject> object = readDescription(where);
    if (!object)
        return std::nullopt;
    const std::optional<AppVersion> release = AppVersion::fromJson(*object);
    // The name comes from a file on disk, so it is checked again before it becomes part of a path.
    if (!release || !isSafeUpdateFileName(release->fileName()))
        return std::nullopt;
    const QFileInfo file(join(where, release->fileName()));
    // isFile follows links, hence the separate test: the installer must be a real file in this
    // folder.
    if (!file.isFile() || file.isSymLink())
        return std::nullopt;
    // Only a JSON true counts; a missing member, 1 or "true" reads as not tried. The contents are
    // not hashed here, and the size is the one found on disk.
    const bool tried = object->value(QLatin1String("tried")) == QJsonValue(true);
    return KeptUpdate{*release, file.filePath(), file.size(), tried};
}

void WindowsUpdateInstaller::tried(const QString &appKey) const
{
    if (!isSafeUpdateFileName(appKey))
        return;
    const QString where = folder(appKey);
    const std::optional<QJsonObject> object = readDescription(where);
    if (!object)
        return;
    // Rewritten from the release so the members keep their order; an object that is not a sound
    // release is left alone (it reads as nothing kept anyway).
    const std::optional<AppVersion> release = AppVersion::fromJson(*object);
    if (!release)
        return;
    writeFlushed(join(where, kDescription), description(*release, true));
}

void WindowsUpdateInstaller::forget(const QString &appKey) const
{
    // Comes before the recursive delete, since a key with path parts could point it at another
    // folder.
    if (!isSafeUpdateFileName(appKey))
        return;
    QDir where(folder(appKey));
    if (where.exists())
        where.removeRecursively();
}

std::optional<QString> WindowsUpdateInstaller::digestOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (!file.atEnd()) {
        const QByteArray piece = file.read(kPiece);
        // Nothing read before the end means the read failed. Returning none avoids a digest of
        // half a file and a loop that never ends.
        if (piece.isEmpty())
            return std::nullopt;
        hash.addData(piece);
    }
    return QString::fromLatin1(hash.result().toHex());
}

void WindowsUpdateInstaller::run(const QString &installerPath, const QString &fileName, const QString &sha256) const
{
    requireSafeName(fileName);
    // QTemporaryDir does not create missing parent folders.
    if (!QDir().mkpath(m_temporary))
        throw UpdateInstallError(QStringLiteral("the temporary folder could not be made"));
    // Removes itself with the copy on every throw below. It is declared before target, so target
    // is destroyed, and thereby closed, first.
    QTemporaryDir copyFolder(join(m_temporary, QStringLiteral("vemba-update-XXXXXX")));
    if (!copyFolder.isValid())
        throw UpdateInstallError(QStringLiteral("no folder for the installer: ") + copyFolder.errorString());
    const QString copy = join(copyFolder.path(), fileName);

    // Copied piece by piece and checked on the way: what is started is exactly what was verified.
    QFile source(installerPath);
    if (!source.open(QIODevice::ReadOnly))
        throw UpdateInstallError(QStringLiteral("the kept installer could not be read"));
    QFile target(copy);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw UpdateInstallError(QStringLiteral("the installer could not be written: ") + copy);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (!source.atEnd()) {
        const QByteArray piece = source.read(kPiece);
        if (piece.isEmpty() && source.error() != QFileDevice::NoError)
            throw UpdateInstallError(QStringLiteral("the kept installer could not be read"));
        hash.addData(piece);
        if (target.write(piece) != piece.size())
            throw UpdateInstallError(QStringLiteral("the installer could not be written: ") + copy);
    }
    if (!target.flush())
        throw UpdateInstallError(QStringLiteral("the installer could not be written: ") + copy);
    syncToDisk(target);
    // Windows does not start a program file that is still open for writing.
    target.close();
    // toHex gives lower case, so the expected digest is lowered to match: "AB12" equals "ab12".
    // The separate error type lets a caller tell a damaged installer from one that could not be
    // started.
    if (QString::fromLatin1(hash.result().toHex()) != sha256.toLower())
        throw DamagedUpdateError(QStringLiteral("the kept installer does not match its SHA-256"));
    // A newly written file has no execute permission on Unix-like systems.
    target.setPermissions(target.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);

    if (!QDir().mkpath(logFolder()))
        throw UpdateInstallError(QStringLiteral("the log folder could not be made: ") + logFolder());
    // With startDetached, true means the process was started, not that the installation succeeded.
    if (!m_start || !m_start(QDir::toNativeSeparators(copy), arguments(fileName),
                             QDir::toNativeSeparators(copyFolder.path())))
        throw UpdateInstallError(QStringLiteral("the installer could not be started"));
    // The installer runs from there; its folder stays.
    copyFolder.setAutoRemove(false);
}
