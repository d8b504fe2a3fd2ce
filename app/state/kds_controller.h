#pragma once

#include "app/kitchen/assembly.h"
#include "app/kitchen/board.h"
#include "app/kitchen/device_info.h"
#include "app/kitchen/kitchen_task.h"
#include "app/kitchen/stop_list.h"
#include "app/net/kds_api.h"
#include "app/state/binding_admin.h"
#include "app/state/controller_options.h"
#include "app/state/kds_state.h"
#include "app/state/kds_status.h"
#include "app/state/pending.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class KelmarLanguage;
class KelmarThemeChoice;
class KdsVoice;
class NetworkJoin;
class PinnedClient;
class PrefsStore;
class SecureStore;
class SharedRun;
class Strings;
struct KdsControllerParts;

// The two views of the station screen.
enum class StationMode { orders, dishes };

// The screen controller: holds everything the screens show and performs every operation they ask
// for. Each change of what the screens read ends with `changed` (one per change: a step that
// changes nothing shown says nothing); screens re-read the state then. Runs on the UI thread only.
// Its work is done by its parts: calls go down from here to them, and they tell what happened by
// signal, which this wires to the part that acts on it (the binding, over the refresh loop and the
// tap queue, over the edge route). This is the one object the screens and the entry see.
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
    KdsVoice &voice() const { return *m_voice; }
    const std::optional<KdsApi> &api() const { return m_state.api; }
    const QString &serverUrl() const { return m_state.serverUrl; }
    // The one pinned HTTP client every request of this screen goes through.
    PinnedClient &client() const;
    bool manualServer() const { return m_state.manualServer; }
    bool edgeAway() const;
    bool online() const { return m_status.online(); }
    bool live() const;
    bool starting() const { return m_state.starting; }
    bool revoked() const;
    const std::optional<DeviceInfo> &device() const { return m_state.device; }
    const StationQueue &queue() const { return m_state.queue; }
    const QList<AssemblyOrder> &assembly() const { return m_state.assembly; }
    const Board &board() const { return m_state.board; }
    const QList<Staff> &staff() const { return m_state.staff; }
    bool staffUnknown() const { return m_state.staffUnknown; }
    const std::optional<QDateTime> &updatedAt() const { return m_state.updatedAt; }
    const QString &screenTheme() const { return m_state.screenTheme; }
    const QList<QueuedAction> &pending() const;
    // The status line in the current language; none when there is nothing to say.
    std::optional<QString> message() const;
    // The message of the last failed refresh or resume, in the current language.
    std::optional<QString> lastError() const;
    QString secureStoreMessage() const;

    // --- refresh, polling and the live channel
    QCoro::Task<void> refresh();
    QCoro::Task<void> retryNow();

    // --- dish taps, the offline queue and undo
    QCoro::Task<void> markDish(KitchenTask task, TaskItem item);
    QCoro::Task<void> act(QString taskId, QString step, QJsonObject body = {});
    QCoro::Task<void> undoLastTap();
    std::optional<DishTap> lastTap() const;
    std::optional<QDateTime> undoUntil() const;
    QCoro::Task<void> dismissCancelled(QString taskId);
    QList<KitchenTask> cancelledToSee() const;

    // --- branch edge server
    bool onBranchEdge() const;
    QString edgeNotice() const;
    QCoro::Task<bool> followNetworkMove();

    // --- assembly, stop list and staff
    QCoro::Task<void> check(QString orderId, QString itemId, bool checked);
    QCoro::Task<void> readyForPickup(QString orderId);
    QCoro::Task<void> orderReady(KitchenTask task);
    QCoro::Task<void> startAssembly(QString orderId);
    QCoro::Task<void> startNow(QString orderId);
    QCoro::Task<void> remakeFromAssembly(QString taskId, QString reason);
    QCoro::Task<void> overrideReady(QString orderId, QString login, QString password, QString reason);
    QCoro::Task<StopList> stopList();
    QCoro::Task<void> setStop(QString variantId, std::optional<QString> reason, bool stopped);
    QCoro::Task<void> signOut(Staff staff);

    // --- binding and administrator sign-in
    // The administrator signed in to bind this screen; none otherwise.
    const std::optional<BindingAdmin> &admin() const;
    // The second-factor step under way: its server and network serve the later sign-in requests.
    const std::optional<KelmarPhoneCode> &phoneCode() const;
    // The reply that confirmed a new authenticator, until the backup codes have been shown.
    const std::optional<QJsonObject> &backupPending() const;
    // A sign-in held until its temporary password is changed.
    const std::optional<KelmarPhoneSigned> &passwordPending() const;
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
    QCoro::Task<void> connectByAddress(QString address);

signals:
    void changed();
    // Comes just before `changed` when the shown station queue changed: the ids of the tasks
    // added, removed or changed (in content or in place) since the last `changed`. A `changed`
    // without it left every task as it was.
    void tasksChanged(const QStringList &taskIds);
    // A tap or task action is safe: the server took it, or it waits in the stored queue.
    void actionAccepted(const QString &clientEventId);

private:
    friend class KdsControllerTestSeam;

    const Strings &strings() const;
    QCoro::Task<std::optional<QString>> _readToken();
    void _languageChanged();
    // Something is under way: a request, the queue's replay, a tap or an action.
    bool _busy() const;
    QCoro::Task<void> _assembly(KdsRoute route);
    // Refreshes, and waits for the binding to end when the server refused the device token.
    QCoro::Task<void> _refresh();
    // The server refused the device token: the binding ends.
    void _refused();
    QCoro::Task<void> _forgotten();
    // Says `changed` (and `tasksChanged`) when forced or when what the screens show changed.
    void _notify(bool force);

    struct Shown;

    KelmarLanguage &m_language;
    NetworkJoin &m_join;
    PrefsStore &m_prefs;
    std::unique_ptr<SecureStore> m_secure;
    std::unique_ptr<KdsVoice> m_voice;
    QString m_defaultServer;
    KdsState m_state;
    KdsStatus m_status;
    std::unique_ptr<Shown> m_shown;
    std::shared_ptr<SharedRun> m_forgetting;
    std::unique_ptr<KdsControllerParts> m_parts;
};
