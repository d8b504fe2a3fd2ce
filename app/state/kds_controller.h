#pragma once

#include "app/kitchen/assembly.h"
#include "app/kitchen/board.h"
#include "app/kitchen/device_info.h"
#include "app/kitchen/kitchen_task.h"
#include "app/kitchen/stop_list.h"
#include "kit/net/api_exception.h"
#include "app/net/kds_api.h"
#include "app/state/binding_admin.h"
#include "app/state/pending.h"
#include "app/state/realtime.h"
#include "app/state/secure_store.h"
#include "app/state/shared_run.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class KelmarLanguage;
class KelmarThemeChoice;
class KdsVoice;
class NetworkJoin;
class PinnedClient;
class PrefsStore;
class Strings;

// The two views of the station screen.
enum class StationMode { orders, dishes };

// How a controller is built; the defaults are the program's.
struct KdsControllerOptions
{
    QString defaultServer = QStringLiteral("http://localhost:3000/api/v1");
    RealtimeOpener realtime = webSocketRealtime;
    std::chrono::milliseconds pollEvery{std::chrono::seconds(10)};
    // For tests: the protected store (the platform's store when none) and shorter periods.
    std::unique_ptr<SecureStore> secure;
    std::chrono::milliseconds reconnectAfter{std::chrono::seconds(5)};
    std::chrono::milliseconds eventDebounce{300};
    std::chrono::milliseconds requestTimeout{std::chrono::seconds(10)};
    // How long a device record counts as fresh before the refresh reloads it.
    std::chrono::milliseconds deviceRecheck{std::chrono::minutes(5)};
};

// The screen controller: holds everything the screens show and performs every operation they ask
// for. Each change ends with `changed`; screens re-read the state then. Runs on the UI thread only.
class KdsController : public QObject
{
    Q_OBJECT

public:
    using Options = KdsControllerOptions;

    KdsController(KelmarLanguage &language, NetworkJoin &join, PrefsStore &prefs,
                  KelmarThemeChoice &themeChoice, Options options = {}, QObject *parent = nullptr);
    ~KdsController() override;

    // Restores the stored state and resumes a bound device. Called once.
    QCoro::Task<void> start();

    // --- state read by the screens
    KelmarLanguage &language() const { return m_language; }
    NetworkJoin &join() const { return m_join; }
    PrefsStore &prefs() const { return m_prefs; }
    SecureStore &secure() const { return *m_secure; }
    KdsVoice &voice() const { return *m_voice; }
    const std::optional<KdsApi> &api() const { return m_api; }
    const QString &serverUrl() const { return m_serverUrl; }
    // The one pinned HTTP client every request of this screen goes through.
    PinnedClient &client() const;
    bool manualServer() const { return m_manualServer; }
    bool edgeAway() const { return m_edgeAway; }
    bool online() const { return m_online; }
    bool live() const { return m_live; }
    bool starting() const { return m_starting; }
    bool revoked() const { return m_revoked; }
    const std::optional<DeviceInfo> &device() const { return m_device; }
    const StationQueue &queue() const { return m_queue; }
    const StationQueue &serverQueue() const { return m_serverQueue; }
    const QList<AssemblyOrder> &assembly() const { return m_assembly; }
    const Board &board() const { return m_board; }
    const QList<Staff> &staff() const { return m_staff; }
    bool staffUnknown() const { return m_staffUnknown; }
    const std::optional<QDateTime> &updatedAt() const { return m_updatedAt; }
    const QSet<QString> &cancelSeen() const { return m_cancelSeen; }
    const QString &screenTheme() const { return m_screenTheme; }
    const QList<QueuedAction> &pending() const { return m_pending; }
    const QList<DishTap> &taps() const { return m_taps; }
    const std::optional<QString> &message() const { return m_message; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    bool codeRefreshed() const { return m_codeRefreshed; }
    QString secureStoreMessage() const;
    // For tests and diagnostics: the timers' state.
    const QTimer &pollTimer() const { return m_pollTimer; }
    const QTimer &reconnectTimer() const { return m_reconnectTimer; }
    bool socketOpen() const { return m_socket != nullptr; }
    // Something is under way: a request, the queue's replay, a tap or an action.
    bool busy() const;

    // --- refresh, polling and the live channel
    QCoro::Task<void> refresh();
    QCoro::Task<void> retryNow();

    // --- dish taps, the offline queue and undo
    QCoro::Task<void> markDish(const KitchenTask &task, const TaskItem &item);
    QCoro::Task<void> act(const QString &taskId, const QString &step, const QJsonObject &body = {});
    QCoro::Task<void> undoLastTap();
    std::optional<DishTap> lastTap() const;
    std::optional<QDateTime> undoUntil() const;
    QCoro::Task<void> dismissCancelled(const QString &taskId);
    QList<KitchenTask> cancelledToSee() const;

    // --- branch edge server
    bool onBranchEdge() const;
    QString edgeNotice() const;
    QCoro::Task<bool> followNetworkMove();

    // --- assembly, stop list and staff
    QCoro::Task<void> check(const QString &orderId, const QString &itemId, bool checked);
    QCoro::Task<void> readyForPickup(const QString &orderId);
    QCoro::Task<void> orderReady(const KitchenTask &task);
    QCoro::Task<void> startAssembly(const QString &orderId);
    QCoro::Task<void> startNow(const QString &orderId);
    QCoro::Task<void> remakeFromAssembly(const QString &taskId, const QString &reason);
    QCoro::Task<void> overrideReady(const QString &orderId, const QString &login, const QString &password,
                                    const QString &reason);
    QCoro::Task<StopList> stopList();
    QCoro::Task<void> setStop(const QString &variantId, const std::optional<QString> &reason, bool stopped);
    QCoro::Task<void> signOut(const Staff &staff);

    // --- internal steps, public for the tests that drive them
    KdsApi _api(const QString &url, const QString &token) const;
    QString _routeOf(const QString &url) const;
    QCoro::Task<void> _resume();
    QCoro::Task<void> _loadDevice();
    QCoro::Task<void> _recheckDevice();
    void _schedulePoll();
    void _connectRealtime();
    void _stopLoops();
    QCoro::Task<void> _forget(std::optional<QString> message, bool revoked = false);
    QCoro::Task<void> _flush();
    void _applyPending();
    QCoro::Task<void> _savePending();
    QCoro::Task<QList<QueuedAction>> _loadPending();
    void _requireLine() const;
    QCoro::Task<void> _loadStaff();
    QCoro::Task<void> _useBranchEdge();
    QCoro::Task<bool> _leaveSilentEdge();
    QCoro::Task<void> _followMove();
    void _setEdgeAway(bool away);
    std::optional<QString> _restingMessage() const;
    QString _withEdge(const QString &text) const;
    std::optional<QString> _withoutEdge(const std::optional<QString> &text) const;
    static bool _edgeWithout(const ApiException &error);

signals:
    void changed();
    // A tap or task action is safe: the server took it, or it waits in the stored queue.
    void actionAccepted(const QString &clientEventId);

private:
    const Strings &strings() const;
    void notify() { emit changed(); }
    void setMessage(std::optional<QString> text);
    QCoro::Task<std::optional<QString>> _readToken();
    void _languageChanged();
    void _screenThemeChanged();
    void _socketLost();
    void onRealtimeMessage(const QJsonObject &message);
    QCoro::Task<void> _mark(DishTap tap, QString action, QJsonObject extra);
    QCoro::Task<void> _act(QString taskId, QString step, QJsonObject extra);
    QCoro::Task<void> _flushQueue();
    // Replays the queue before a new action when something waits; unreachable only marks offline.
    QCoro::Task<void> _flushFirst();
    QCoro::Task<void> _queue(QueuedAction action);
    void _taken(const QueuedAction &action);
    QCoro::Task<void> _assembly(QString path, QJsonObject body);
    void _speak(const DeviceInfo &device);
    void setScreenTheme(const QString &theme);
    KdsApi personClient(const QString &server) const;

    KelmarLanguage &m_language;
    NetworkJoin &m_join;
    PrefsStore &m_prefs;
    KelmarThemeChoice &m_themeChoice;
    std::unique_ptr<SecureStore> m_secure;
    std::unique_ptr<KdsVoice> m_voice;
    QString m_defaultServer;
    RealtimeOpener m_realtime;
    std::chrono::milliseconds m_pollEvery;
    std::chrono::milliseconds m_reconnectAfter;
    std::chrono::milliseconds m_eventDebounce;
    std::chrono::milliseconds m_requestTimeout;
    std::chrono::milliseconds m_deviceRecheck;
    std::unique_ptr<PinnedClient> m_client;
    const Strings *m_said = nullptr;

    std::optional<KdsApi> m_api;
    QString m_serverUrl;
    bool m_manualServer = false;
    bool m_edgeAway = false;
    bool m_online = true;
    bool m_live = false;
    bool m_starting = true;
    // The controller is being destroyed: no timer or live channel starts again.
    bool m_closing = false;
    bool m_codeRefreshed = false;
    std::optional<QDateTime> m_deviceCheckedAt;
    QTimer m_pollTimer;
    QTimer m_reconnectTimer;
    QTimer m_eventTimer;
    std::unique_ptr<RealtimeStream> m_socket;

    std::optional<DeviceInfo> m_device;
    StationQueue m_queue;
    StationQueue m_serverQueue;
    QList<AssemblyOrder> m_assembly;
    Board m_board;
    QList<Staff> m_staff;
    bool m_staffUnknown = false;
    std::optional<QDateTime> m_updatedAt;
    QSet<QString> m_cancelSeen;
    QString m_screenTheme = QStringLiteral("DARK");

    QList<QueuedAction> m_pending;
    QList<DishTap> m_taps;
    QList<DishTap> m_tapsInFlight;
    // Actions the server took since the shown server queue was read, with the number of the last
    // station fetch started before they were taken; a later fetch that succeeds drops them.
    QList<std::pair<quint64, QueuedAction>> m_accepted;
    quint64 m_fetchSeq = 0;
    QHash<QString, std::shared_ptr<SharedRun>> m_tapRuns;
    QHash<QString, std::shared_ptr<SharedRun>> m_actsInFlight;
    std::shared_ptr<SharedRun> m_flushing;

    bool m_revoked = false;
    std::optional<QString> m_message;
    std::optional<QString> m_lastError;

    // --- binding and administrator sign-in
public:
    // The administrator signed in to bind this screen; none otherwise.
    const std::optional<BindingAdmin> &admin() const { return m_admin; }
    // The second-factor step under way: its server and network serve the later sign-in requests.
    const std::optional<KelmarPhoneCode> &phoneCode() const { return m_phoneCode; }
    // The reply that confirmed a new authenticator, until the backup codes have been shown.
    const std::optional<QJsonObject> &backupPending() const { return m_backupPending; }
    // A sign-in held until its temporary password is changed.
    const std::optional<KelmarPhoneSigned> &passwordPending() const { return m_passwordPending; }

    // The server to try first: the joined network's cloud address; else, for an address typed by
    // hand, the server address; none when that is empty.
    std::optional<QString> signInServer() const;
    // Runs the administrator's phone sign-in; `failed` turns an error of the later steps into the
    // reply to show. Gives the first reply, none when signed in (admin() is then set).
    KelmarSignInNext signInAdmin(QString phone, QString password,
                                 std::function<KelmarSignInFailed(std::exception_ptr)> failed);
    // The roles this screen can take: the active production stations (of the branch, when one is
    // given), then the assembly screen and the status board. Needs admin().
    QCoro::Task<QList<KelmarBindOption>> bindOptions(std::optional<QString> restaurantId = std::nullopt);
    // Binds the device to the branch in the chosen role, keeps its token in the protected store and
    // starts it. Throws SecureStoreUnavailable when the token cannot be kept (nothing else changes),
    // and the server's errors. Needs admin().
    QCoro::Task<void> bind(QString restaurantId, KelmarBindOption option, QString name);
    // Signs the administrator out so that another one can sign in.
    QCoro::Task<void> otherAdmin();
    // Leaves the notice that an administrator unbound the device.
    void bindAgain();
    // Forgets the binding on this screen; queued taps, the server address and the last data stay.
    QCoro::Task<void> unpair();
    // Forgets the binding, the server address, the screen theme and the network. Throws TapsNotSent
    // while taps wait to be sent.
    QCoro::Task<void> leaveNetwork();
    // Uses a server address typed by hand; throws ServerAddressError for one that cannot be used.
    QCoro::Task<void> connectByAddress(const QString &address);

    // The phone sign-in engine, built on first use.
    KelmarPhoneSignIn &_phone();
    // Turns a sign-in into the signed-in administrator (needs "device.manage"); signs out on
    // failure, except when the password must be changed first (the sign-in waits in
    // passwordPending).
    QCoro::Task<void> _adminSignedIn(KelmarPhoneSigned signedIn);
    // Changes the temporary password of the pending sign-in, then finishes it.
    QCoro::Task<void> _setNewPassword(QString current, QString fresh, std::optional<QString> code);
    // Signs a person out; every failure is ignored.
    QCoro::Task<void> _logout(QString server, QString token);
    // POST without authorisation to the server of the code step under way.
    QCoro::Task<QJsonObject> _public(QString path, QJsonObject body);
    // A signed-in step of a second-factor reply, on the code step's server and network.
    KelmarPhoneSigned _signed(const QJsonObject &reply) const;

private:
    // The caller's operations of the sign-in flow.
    QCoro::Task<KelmarTotpSetup> _setup(QString challenge);
    QCoro::Task<QStringList> _confirmEnrol(QString challenge, QString code);
    QCoro::Task<void> _finish();
    QCoro::Task<void> _sendCode(QString challenge, QString code);

    std::optional<BindingAdmin> m_admin;
    std::shared_ptr<KelmarPhoneSignIn> m_phone;
    std::optional<KelmarPhoneCode> m_phoneCode;
    std::optional<QJsonObject> m_backupPending;
    std::optional<KelmarPhoneSigned> m_passwordPending;
    // --- end of binding and administrator sign-in
};
