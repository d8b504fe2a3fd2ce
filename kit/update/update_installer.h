#pragma once

#include "kit/update/app_version.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// A kept update operation that did not succeed (the disk, or the process start).
class UpdateInstallError : public std::runtime_error
{
public:
    explicit UpdateInstallError(const QString &what) : std::runtime_error(what.toStdString()) {}
};

// The installer to be run is not the one the release names: its SHA-256 differs.
class DamagedUpdateError : public UpdateInstallError
{
public:
    using UpdateInstallError::UpdateInstallError;
};

// A downloaded and verified installer kept on disk between runs of the program. The installer
// itself stays in its file; `path` names it.
struct KeptUpdate {
    AppVersion version;
    // The installer file in the app key's folder.
    QString path;
    // Its size on disk.
    qint64 bytes = 0;
    // An automatic installation of it has been started once.
    bool tried = false;
};

// Writes one installer into the app key's folder as it is downloaded: the bytes go to the file
// name + ".part" and into a SHA-256; commit() puts them in place. Destroyed without commit(), it
// deletes the ".part" file and leaves the update kept before it as it was.
class KeptUpdateWriter
{
public:
    ~KeptUpdateWriter();
    KeptUpdateWriter(const KeptUpdateWriter &) = delete;
    KeptUpdateWriter &operator=(const KeptUpdateWriter &) = delete;

    // False when the disk refused the bytes.
    bool write(QByteArrayView piece);
    qint64 written() const { return m_written; }
    // Lower-case hex SHA-256 of what was written so far.
    QString digest() const;
    // Flushes the installer to disk, replaces the update kept before (its files go first, so an
    // interruption leaves nothing that reads as kept), renames the ".part" file to the file name and
    // writes "update.json" with tried false, flushed. Throws UpdateInstallError.
    KeptUpdate commit();

private:
    friend class WindowsUpdateInstaller;
    KeptUpdateWriter(QString folder, AppVersion release);

    QString m_folder;
    AppVersion m_release;
    QFile m_file;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    qint64 m_written = 0;
    bool m_committed = false;
};

// Keeps a downloaded installer of a newer version on disk between runs of the program, remembers
// whether an automatic installation of it was attempted, and starts it. Every state is in files:
//
//   <base>/Vemba/updates/<app key>/<file name>        the installer
//   <base>/Vemba/updates/<app key>/<file name>.part   the installer while it is written
//   <base>/Vemba/updates/<app key>/update.json        the release's members, then "tried"
//   <base>/Vemba/logs/                                the installer's logs
//   <temp>/vemba-update-XXXXXX/<file name>            the copy of the installer that is started
//
// <base> is LOCALAPPDATA; when that is not set, the system's temporary folder on Windows and the
// user's own data folder elsewhere (~/.local/share: nothing kept is shared with other users or
// other copies of the program); tests give their own.
// A file name is always the release's fileName() and is checked again here: nothing written or run
// can lie outside these folders.
class WindowsUpdateInstaller
{
public:
    // Starts program with these arguments in that folder without waiting for it and without a
    // shell; false when it could not be started.
    using StartProcess =
        std::function<bool(const QString &program, const QStringList &arguments, const QString &workingFolder)>;

    // Without `start`, installers are started with startDetached where the system can run them.
    explicit WindowsUpdateInstaller(QString base = defaultBase(), QString temporary = defaultTemporary(),
                                    StartProcess start = {});

    // LOCALAPPDATA; when it is not set, the temporary folder on Windows, the user's data folder elsewhere.
    static QString defaultBase();
    static QString defaultTemporary();
    // QProcess::startDetached.
    static bool startDetached(const QString &program, const QStringList &arguments, const QString &workingFolder);

    // Whether installers are started here: the release's installer is a Windows program, so only on
    // Windows, or where the caller gave its own way of starting them. Where not, nothing is
    // downloaded, kept or offered.
    bool runsHere() const { return m_runsHere; }

    QString folder(const QString &appKey) const;
    QString logFolder() const;
    // The installer's switches: silent, no message boxes, no restart of Windows, close the running
    // program, and the log file in the log folder named after the installer without ".exe".
    QStringList arguments(const QString &fileName) const;
    // "kds-setup-0.1.1.exe" → "kds-setup-0.1.1.log"; "SETUP.EXE" → "SETUP.log".
    static QString logName(const QString &fileName);

    // Starts keeping an installer: makes the folder and opens the ".part" file. Throws
    // UpdateInstallError.
    std::unique_ptr<KeptUpdateWriter> begin(const QString &appKey, const AppVersion &release) const;
    // The whole of keeping at once: begin, write, commit.
    KeptUpdate keep(const QString &appKey, const AppVersion &release, QByteArrayView bytes) const;
    // The kept update, or none when anything is missing or unreadable. Never fails.
    std::optional<KeptUpdate> kept(const QString &appKey) const;
    // Records that an automatic installation is being attempted. Never fails.
    void tried(const QString &appKey) const;
    // Deletes the kept update. Never fails.
    void forget(const QString &appKey) const;
    // Lower-case hex SHA-256 of a file's content, read piece by piece; none when it cannot be read.
    static std::optional<QString> digestOf(const QString &path);

    // Copies the installer into a new folder "vemba-update-..." of the temporary folder under
    // fileName, checking on the way that its SHA-256 is sha256 (DamagedUpdateError otherwise), makes
    // the log folder and starts the copy with arguments(fileName). Completes when the process has
    // started; throws UpdateInstallError when it could not be written or started.
    void run(const QString &installerPath, const QString &fileName, const QString &sha256) const;

private:
    QString m_base;
    QString m_temporary;
    StartProcess m_start;
    bool m_runsHere = false;
};
