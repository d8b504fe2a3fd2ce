#pragma once

#include "kit/net/pinned_client.h"
#include "kit/net/stream_download.h"
#include "kit/update/app_info.h"
#include "kit/update/app_version.h"
#include "kit/update/update_installer.h"

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// What the update checker needs from the rest of the program.
struct KelmarUpdateServices {
    // The base address of the network server the screen talks to ("https://host:8443/api/v1"), or
    // none while the screen is not bound.
    std::function<std::optional<QString>()> serverAddress;
    // GET "/version" through the device's API client, waiting at most limit; none while there is no
    // client. May throw when the server cannot be asked.
    std::function<QCoro::Task<std::optional<QJsonValue>>(std::chrono::milliseconds limit)> fetchVersion;
    // The program's pinned HTTP client (PinnedClient::send): the environment and the manifest.
    std::function<QCoro::Task<PinnedResponse>(PinnedRequest request)> send;
    // The installer download, streamed; streamDownload when not given.
    std::function<QCoro::Task<StreamResponse>(StreamRequest request)> download;
    // The plain settings store (the manifest address); a store that is not given holds nothing.
    std::function<std::optional<QString>(const QString &key)> read;
    std::function<void(const QString &key, const std::optional<QString> &value)> write;
    // Where installers are kept and how they are started; the one under LOCALAPPDATA when not given.
    std::shared_ptr<const WindowsUpdateInstaller> installer;
};

// How often the update checker asks, and how long it waits for an answer.
struct KelmarUpdateTimings {
    // The next check while the server answers.
    std::chrono::milliseconds answeredPeriod{std::chrono::seconds(1800)};
    // The next check while it does not.
    std::chrono::milliseconds silentPeriod{std::chrono::seconds(60)};
    // The longest wait for "/version", for the environment and for the manifest.
    std::chrono::milliseconds requestLimit{std::chrono::seconds(5)};
    // The longest time an installer download may take.
    std::chrono::milliseconds downloadLimit{std::chrono::seconds(600)};
    // How long a start-up installation has to close the program before it carries on.
    std::chrono::milliseconds launchWait{std::chrono::seconds(120)};
};

// The update checker: knows the program's own version, reads the maker's release manifest,
// downloads a newer installer in the background, verifies and keeps it, and starts it (once by
// itself at the next start of the program, or when the user asks); learns from the network's server
// the oldest version it still accepts and whether it is a test server; checks again on a schedule
// and when the application returns to the foreground. Notifies `changed` after every change.
class KelmarUpdate : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString version READ version NOTIFY changed)
    Q_PROPERTY(int build READ build NOTIFY changed)
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool testServer READ testServer NOTIFY changed)
    Q_PROPERTY(bool blocked READ blocked NOTIFY changed)
    // Empty while the server names no minimum.
    Q_PROPERTY(QString minVersion READ minVersionText NOTIFY changed)
    Q_PROPERTY(bool checkingAgain READ checkingAgain NOTIFY changed)
    // A kept installer is being installed at start-up: the launch screen covers everything.
    Q_PROPERTY(bool launching READ launching NOTIFY changed)
    // The user chose "later": no bar until the program starts again.
    Q_PROPERTY(bool dismissed READ dismissed NOTIFY changed)
    // The version of the release on offer: the kept installer's, else the newest known; empty when
    // there is none.
    Q_PROPERTY(QString releaseVersion READ releaseVersion NOTIFY changed)
    // The download's progress from 0 to 1 while downloading (by the bytes announced, else by the
    // manifest's size); 0 otherwise.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(qint64 downloadedBytes READ downloadedBytes NOTIFY progressChanged)

public:
    // What the update checker has to offer.
    enum State {
        None,        // nothing to offer
        Available,   // a newer release can be fetched by the user (store and server sources only)
        Downloading, // a newer installer is being downloaded
        Ready,       // a verified installer is kept
        Installing,  // the installer is being started or is running
        Failed,      // the last action the user asked for did not succeed
    };
    Q_ENUM(State)

    // The app key of the kitchen screen in the manifest and the update folder.
    static const QString appKey;
    // The settings key of the manifest address, and the maker's manifest.
    static const QString manifestUrlKey;
    static QString defaultManifestUrl();

    // The program's update checker, built once by the entry.
    static std::unique_ptr<KelmarUpdate> released(KelmarUpdateServices services,
                                                  KelmarAppInfo info = KelmarAppInfo::load());

    KelmarUpdate(KelmarAppInfo info, KelmarUpdateServices services, KelmarUpdateTimings timings = {},
                 QObject *parent = nullptr);
    ~KelmarUpdate() override;

    const KelmarAppInfo &info() const { return m_info; }
    QString version() const { return m_info.version; }
    int build() const { return m_info.build; }
    State state() const { return m_state; }
    // The program updates itself: the source is not `server` and the build is at least 1.
    bool enabled() const;

    // The server's environment word ("staging", "production"), or none.
    const std::optional<QString> &environment() const { return m_environment; }
    // The server address the environment was last asked of, or none.
    const std::optional<QString> &askedAddress() const { return m_askedAddress; }
    // The oldest version the server accepts, or none.
    const std::optional<QString> &minVersion() const { return m_minVersion; }
    QString minVersionText() const { return m_minVersion.value_or(QString()); }
    // The server says it is not the production server: orders and money there are not real.
    bool testServer() const;
    // The server no longer accepts this version.
    bool blocked() const;
    // A check the user asked for is running.
    bool checkingAgain() const { return m_checkingAgain; }
    bool started() const { return m_started; }
    bool launching() const { return m_launching; }
    bool dismissed() const { return m_dismissed; }
    // The verified installer kept on disk, or none.
    const std::optional<KeptUpdate> &kept() const { return m_kept; }
    // The newer release the manifest named last, or none.
    const std::optional<AppVersion> &available() const { return m_available; }
    QString releaseVersion() const;
    double progress() const;
    qint64 downloadedBytes() const { return m_downloaded; }

    // The manifest address: the stored setting when it is an http(s) address, else the maker's.
    QString manifestUrl() const;
    // Stores the manifest address (none: back to the maker's).
    void setManifestUrl(const std::optional<QString> &url);
    const WindowsUpdateInstaller &installer() const { return *m_services.installer; }

    // The period of the scheduled next check, or none while none is scheduled.
    std::optional<std::chrono::milliseconds> nextCheckPeriod() const;

    // Before the first screen: looks at the kept installer. A sound one newer than this program is
    // kept: offered (ready) when it was tried already, else to be installed at start (launching).
    // Anything else kept is deleted. Never throws.
    void prepare();
    // Once only. With a kept installer to launch: marks it tried, runs it and waits launchWait for
    // the installer to close the program before going on as below. Otherwise checks whenever the
    // application returns to the foreground, and checks now; from then on every check schedules the
    // next one.
    void start();
    // The server address may have changed (the program calls it whenever its state changes): once
    // started, a check runs at once when the address differs from the one the environment was last
    // asked of, so a test server is known as soon as the screen knows its server rather than at the
    // next scheduled check. Nothing happens while a check is running.
    void serverChanged();
    // One check: asks the server for the minimum version, then for its environment, then reads the
    // manifest and downloads a newer release in the background; when started, schedules the next
    // check. Never throws: a server that cannot be asked clears the minimum, and keeps its
    // environment word when it is the server asked last time; a manifest or download that fails
    // leaves the state as it was.
    QCoro::Task<> check();

    // The buttons. install: runs the kept installer, downloading it first when none is kept; failed
    // when that does not work. later: hides the offer until the program starts again. again: back
    // from failed to what is on offer. checkAgain: a check, unless one the user asked for is running.
    Q_INVOKABLE void install();
    Q_INVOKABLE void later();
    Q_INVOKABLE void again();
    Q_INVOKABLE void checkAgain();
    // install and checkAgain as tasks that end when they are done.
    QCoro::Task<> installTask();
    QCoro::Task<> checkAgainTask();

Q_SIGNALS:
    void changed();
    void progressChanged();

private:
    // Asks "/version" for the minimum version; true when the server answered.
    QCoro::Task<bool> askServer();
    // Asks the server's "/.well-known/kelmar-environment" for its environment word.
    QCoro::Task<> askEnvironment();
    // Reads the manifest and downloads a newer installer; asked: the user pressed a button.
    QCoro::Task<> download(bool asked);
    void listenForForeground();
    void launchDidNotHappen();
    void setState(State state);
    void setProgress(qint64 received, qint64 total);
    void onApplicationState(Qt::ApplicationState state);

    KelmarAppInfo m_info;
    KelmarUpdateServices m_services;
    KelmarUpdateTimings m_timings;
    State m_state = None;
    std::optional<QString> m_environment;
    std::optional<QString> m_askedAddress;
    std::optional<QString> m_minVersion;
    bool m_checkingAgain = false;
    bool m_started = false;
    bool m_listening = false;
    bool m_launching = false;
    bool m_dismissed = false;
    std::optional<KeptUpdate> m_kept;
    std::optional<AppVersion> m_available;
    qint64 m_downloaded = 0;
    qint64 m_downloadTotal = 0;
    // Checks running now.
    int m_running = 0;
    QTimer m_checkTimer;
    QTimer m_launchTimer;
    // Numbers of the asks started and of the newest one applied, so that an answer overtaken by a
    // newer one (overlapping checks) is not applied over it.
    quint64 m_serverAsks = 0;
    quint64 m_serverApplied = 0;
    quint64 m_environmentAsks = 0;
    quint64 m_environmentApplied = 0;
};

// The update checker's state under its own name.
using KelmarUpdateState = KelmarUpdate::State;
