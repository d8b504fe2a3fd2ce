#pragma once

#include "app/state/pending.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class KdsController;
class SecureStore;

// The support bundle: one zip a support person can read, with
//   summary.txt     the program's version and build, the system, the renderer choice and the one in
//                   use, the server and branch edge addresses in use, the last refresh times and
//                   the offline queue's counts and ages (no payloads);
//   settings.txt    the plain settings, masked (never a value of the protected store);
//   status.txt      what the running program last noted (when it runs or ran);
//   logs/...        the log files, crash/...  the crash reports.
// It reads files only (and the protected store's queue, for its counts), so it can be made while
// the program runs, and without a display.
struct SupportBundleSources
{
    // The plain settings file; empty: the program's own settings.
    QString settingsFile;
    // The folder of the log, the crash reports and the status file.
    QString logFolder;
    // The protected store, for the summary of the offline queue (none: the queue is not read).
    SecureStore *secure = nullptr;
    // The server address the program uses while none is stored.
    QString defaultServer;
    // The renderer in use, when the caller is the running program (empty: from the status file).
    QString renderer;
};

// The offline queue in figures: how many actions of which kind and how old the oldest and the
// newest are at `now` (from the time each was first tried). No payload, no task or dish id.
QString offlineQueueSummary(const QList<QueuedAction> &queue, const QDateTime &now);

// What the running program notes for a later bundle (status.txt): its version, renderer, server,
// edge, connection, last refresh and offline queue.
QByteArray runStatus(const KdsController &controller, const QString &renderer, const QDateTime &now);

// Writes the bundle to `path`. Empty text when it was written; otherwise why not.
QCoro::Task<QString> writeSupportBundle(QString path, SupportBundleSources sources);

// The support bundle for the screens (the about sheet): makes one in the user's documents folder
// and says where, or why not.
class KdsSupport : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit KdsSupport(std::function<SupportBundleSources()> sources, QObject *parent = nullptr);

    bool busy() const { return m_busy; }
    // "vemba-kds-support-<date>-<time>.zip" in the documents folder (the home folder without one).
    Q_INVOKABLE QString suggestedPath() const;
    // Writes the bundle at `path` (suggestedPath() when empty); bundleMade follows.
    Q_INVOKABLE void makeBundle(const QString &path = {});

signals:
    void busyChanged();
    // `ok` with the file's path, or not with the reason.
    void bundleMade(bool ok, const QString &pathOrReason);

private:
    QCoro::Task<void> make(QString path);

    std::function<SupportBundleSources()> m_sources;
    bool m_busy = false;
};
