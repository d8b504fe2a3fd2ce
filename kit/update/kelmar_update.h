#pragma once

#include "kit/net/pinned_client.h"
#include "kit/update/app_info.h"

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
    // The program's pinned HTTP client (PinnedClient::send).
    std::function<QCoro::Task<PinnedResponse>(PinnedRequest request)> send;
};

// How often the update checker asks, and how long it waits for an answer.
struct KelmarUpdateTimings {
    // The next check while the server answers.
    std::chrono::milliseconds answeredPeriod{std::chrono::seconds(1800)};
    // The next check while it does not.
    std::chrono::milliseconds silentPeriod{std::chrono::seconds(60)};
    // The longest wait for "/version" and for the environment.
    std::chrono::milliseconds requestLimit{std::chrono::seconds(5)};
};

// The update checker: knows the program's own version, learns from the network's server the oldest
// version it still accepts and whether it is a test server, and checks again on a schedule and when
// the application returns to the foreground. Notifies `changed` after every change.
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

    // The period of the scheduled next check, or none while none is scheduled.
    std::optional<std::chrono::milliseconds> nextCheckPeriod() const;

    // Once only: checks whenever the application returns to the foreground, and checks now; from
    // then on every check schedules the next one.
    void start();
    // The server address may have changed (the program calls it whenever its state changes): once
    // started, a check runs at once when the address differs from the one the environment was last
    // asked of, so a test server is known as soon as the screen knows its server rather than at the
    // next scheduled check. Nothing happens while a check is running.
    void serverChanged();
    // One check: asks the server for the minimum version, then for its environment; when started,
    // schedules the next check. Never throws: a server that cannot be asked clears the minimum, and
    // keeps its environment word when it is the server asked last time.
    QCoro::Task<> check();
    // The check the user asked for; does nothing while one of these is running.
    QCoro::Task<> checkAgain();

Q_SIGNALS:
    void changed();

private:
    // Asks "/version" for the minimum version; true when the server answered.
    QCoro::Task<bool> askServer();
    // Asks the server's "/.well-known/kelmar-environment" for its environment word.
    QCoro::Task<> askEnvironment();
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
    // Checks running now.
    int m_running = 0;
    QTimer m_checkTimer;
    // Numbers of the asks started and of the newest one applied, so that an answer overtaken by a
    // newer one (overlapping checks) is not applied over it.
    quint64 m_serverAsks = 0;
    quint64 m_serverApplied = 0;
    quint64 m_environmentAsks = 0;
    quint64 m_environmentApplied = 0;
};

// The update checker's state under its own name.
using KelmarUpdateState = KelmarUpdate::State;
