/*
 * Joins the parts of the screen controller into one object for the screens. Calls from the screens
 * go to the part that does the work, the parts write into the shared state and status, and their
 * notifications come back to one method that compares a snapshot with the last one shown and emits
 * the signals. Signals between the refresh loop and the tap queue are wired in the constructor.
 * When the server refuses the device, the binding is forgotten in a run of its own, and operations
 * that refresh wait for that run before they end. start() must run first, as it restores the
 * address, the token and the waiting taps.
 */
#include "app/state/kds_controller.h"

#include "app/i18n/strings.h"
#include "app/state/controller_parts.h"
#include "app/state/prefs_store.h"
#include "app/state/secure_store.h"
#include "app/state/shared_run.h"
#include "app/state/stored_keys.h"
#include "app/voice/kds_voice.h"
#include "kit/connect/network_join.h"
#include "kit/i18n/kelmar_language.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QHash>

namespace {

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// The tasks of the shown queue in the order shown, each list after the other.
QHash<QString, std::pair<qsizetype, const KitchenTask *>> placed(const StationQueue &queue)
{
    // The result points into the queue it was given, so that queue must stay alive and unchanged
    // while the result is used. An id found in two lists keeps its later place.
    QHash<QString, std::pair<qsizetype, const KitchenTask *>> result;
    qsizetype at = 0;
    for (const QList<KitchenTask> *list : {&queue.active, &queue.upcoming, &queue.recentlyReady, &queue.cancelled}) {
        for (const KitchenTask &task : *list)
            result.insert(task.id, {at++, &task});
        // The gap makes a change of list a change of place. With a and b active, b has place 1;
        // when b becomes the first upcoming task behind a, it would have 1 again, but with the gap
        // it has 1000001.
        at += 1000000;
    }
    return result;
}

// The ids of the tasks added, removed, changed or moved between the two shown queues.
QStringList changedTasks(const StationQueue &before, const StationQueue &after)
{
    QStringList ids;
    const auto was = placed(before);
    const auto now = placed(after);
    for (auto it = now.constBegin(); it != now.constEnd(); ++it) {
        const auto old = was.constFind(it.key());
        // A task is reported when it is new, stands elsewhere or has other contents. Putting x
        // before a and b moves both, so all three are reported.
        if (old == was.constEnd() || old->first != it->first || !(*old->second == *it->second))
            ids.append(it.key());
    }
    for (auto it = was.constBegin(); it != was.constEnd(); ++it)
        if (!now.contains(it.key()))
            ids.append(it.key());
    // A QHash has no fixed order of iteration; sorting gives the same list for the same change.
    ids.sort();
    return ids;
}

} // namespace

// What the screens were last told of: a change of any of it is a change the screens must see.
// (The time of the last refresh counts by its minute, the way the screens show it.)
struct KdsController::Shown
{
    bool online = true;
    std::optional<KdsMessage> message;
    std::optional<KdsMessage> lastError;
    bool bound = false;
    QString serverUrl;
    bool manualServer = false;
    bool starting = true;
    std::optional<DeviceInfo> device;
    QList<KitchenTask> active;
    QList<KitchenTask> upcoming;
    QList<KitchenTask> recentlyReady;
    QList<KitchenTask> cancelled;
    QString orderReadyBy;
    QList<AssemblyOrder> assembly;
    Board board;
    QList<Staff> staff;
    bool staffUnknown = false;
    qint64 updatedMinute = -1;
    QString screenTheme;
    qsizetype pending = 0;

    // Compares field by field. Something new that the screens read needs a field here and a line
    // in _notify(), or update() will not report its change.
    bool operator==(const Shown &) const = default;
};

// The parts get references to the secure store and the voice, so both members have to be built
// before m_parts and go after it. The options may bring their own store; otherwise the platform's
// is used.
KdsController::KdsController(KelmarLanguage &language, NetworkJoin &join, PrefsStore &prefs,
                             KelmarThemeChoice &themeChoice, Options options, QObject *parent)
    : QObject(parent)
    , m_language(language)
    , m_join(join)
    , m_prefs(prefs)
    , m_secure(options.secure ? std::move(options.secure) : SecureStore::platform())
    , m_voice(std::make_unique<KdsVoice>(
          [&prefs] { return prefs.read(VoiceSettings::storeKey()); },
          [&prefs](const QString &text) { prefs.write(VoiceSettings::storeKey(), text); },
          options.speaker ? options.speaker() : std::unique_ptr<Speaker>()))
    , m_defaultServer(options.defaultServer)
    , m_shown(std::make_unique<Shown>())
    , m_parts(std::make_unique<KdsControllerParts>(language, join, prefs, themeChoice, *m_secure, *m_voice, m_state,
                                                   m_status, options, [this](bool force) { _notify(force); }))
{
    KdsRefreshLoop *loop = &m_parts->loop;
    KdsTapQueue *taps = &m_parts->taps;
    // What one part says, the part that acts on it hears: the queue replays beside each refresh and
    // lays its taps over each station queue fetched; the loop refreshes when the queue asks.
    connect(loop, &KdsRefreshLoop::refreshing, taps, &KdsTapQueue::replay);
    connect(loop, &KdsRefreshLoop::stationFetchStarted, taps, &KdsTapQueue::stationFetchStarted);
    connect(loop, &KdsRefreshLoop::stationFetched, taps, &KdsTapQueue::stationFetched);
    connect(loop, &KdsRefreshLoop::deviceRefused, this, [this] { _refused(); });
    // A signal handler cannot wait for a task, so the refresh is detached. The lambda needs only
    // the loop, not the controller.
    connect(taps, &KdsTapQueue::refreshWanted, this, [loop] { detach(loop->refresh(), "refresh"); });
    connect(taps, &KdsTapQueue::actionAccepted, this, &KdsController::actionAccepted);
    connect(&m_language, &KelmarLanguage::changed, this, [this] { _languageChanged(); });
}

KdsController::~KdsController()
{
    // Operations under way end before the members go: without a client for the device no new
    // request starts, and the ones already sent finish (or fail) here while everything is alive.
    // The program destroys its controller only after the event loop ended; tests do it sooner.
    m_parts->loop.close();
    m_parts->taps.close();
    m_parts->edge.unbind();
    QElapsedTimer waited;
    waited.start();
    int quietRounds = 0;
    // One quiet round is not enough: a reply that has just come in may let an operation go on and
    // start its next step. Three in a row are asked for, and a busy one sets the count back to 0.
    // The limit of 3000 ms keeps a request that hangs from holding up the exit.
    while (quietRounds < 3 && waited.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        quietRounds = _busy() ? 0 : quietRounds + 1;
    }
    m_parts->loop.stop();
    m_parts->context.dropClient();
}

bool KdsController::_busy() const
{
    // Forgetting counts by itself, because while it writes to the secure store no HTTP request is
    // under way.
    return m_parts->context.requesting() || m_parts->taps.busy() || m_forgetting;
}

void KdsController::_notify(bool force)
{
    Shown now;
    now.online = m_status.online();
    now.message = m_status.message();
    now.lastError = m_status.lastError();
    now.bound = m_state.api.has_value();
    now.serverUrl = m_state.serverUrl;
    now.manualServer = m_state.manualServer;
    now.starting = m_state.starting;
    now.device = m_state.device;
    now.active = m_state.queue.active;
    now.upcoming = m_state.queue.upcoming;
    now.recentlyReady = m_state.queue.recentlyReady;
    now.cancelled = m_state.queue.cancelled;
    now.orderReadyBy = m_state.queue.orderReadyBy;
    now.assembly = m_state.assembly;
    now.board = m_state.board;
    now.staff = m_state.staff;
    now.staffUnknown = m_state.staffUnknown;
    // Seconds are cut to whole minutes, so refreshes at 12:00:05 and 12:00:50 count as the same.
    // -1 stands for no refresh yet.
    now.updatedMinute = m_state.updatedAt ? m_state.updatedAt->toSecsSinceEpoch() / 60 : -1;
    now.screenTheme = m_state.screenTheme;
    now.pending = m_parts ? m_parts->taps.pending().size() : 0;
    if (!force && now == *m_shown)
        return;
    // The old lists are needed for the comparison, so this has to happen before the snapshot is
    // replaced.
    StationQueue before;
    before.active = m_shown->active;
    before.upcoming = m_shown->upcoming;
    before.recentlyReady = m_shown->recentlyReady;
    before.cancelled = m_shown->cancelled;
    const QStringList tasks = changedTasks(before, m_state.queue);
    *m_shown = std::move(now);
    // The snapshot is already the new one when the signals go out, so a handler that leads back
    // here compares with the current state. A forced call with the same tasks emits only
    // changed().
    if (!tasks.isEmpty())
        emit tasksChanged(tasks);
    emit changed();
}

void KdsController::_refused()
{
    // Several requests can be refused at about the same time; the first refusal starts the run and
    // the others find it under way.
    if (m_forgetting)
        return;
    auto run = SharedRun::start([this]() -> QCoro::Task<void> {
        try {
            co_await m_parts->binding.forget(KdsMessage(KdsMessage::Key::deviceRevoked), true);
        } catch (const std::exception &e) {
            // forget() throws when the stored token cannot be removed, and the device then stays
            // bound. The run ends all the same, so the next refusal tries again.
            qDebug().noquote() << "KDS: the device is not forgotten:" << e.what();
        }
    });
    // A run that is over at once leaves nothing to wait for and is not kept.
    if (run->done())
        return;
    m_forgetting = run;
    connect(run.get(), &SharedRun::finished, this, [this, run] {
        // Clears the member only if it still holds this run.
        if (m_forgetting == run)
            m_forgetting.reset();
    });
}

QCoro::Task<void> KdsController::_forgotten()
{
    // The local copy keeps the run alive during the wait, because the finished handler clears
    // m_forgetting.
    if (const auto forgetting = m_forgetting)
        co_await forgetting->settle();
}

QCoro::Task<void> KdsController::_refresh()
{
    co_await m_parts->loop.refresh();
    // The refresh may have met a refusal; waiting here lets the caller go on only when the binding
    // has been dropped too.
    co_await _forgotten();
}

const Strings &KdsController::strings() const
{
    return stringsFor(m_language.code());
}

std::optional<QString> KdsController::message() const
{
    if (!m_status.message())
        return std::nullopt;
    return kdsMessageText(*m_status.message(), strings());
}

std::optional<QString> KdsController::lastError() const
{
    if (!m_status.lastError())
        return std::nullopt;
    return kdsMessageText(*m_status.lastError(), strings());
}

QString KdsController::secureStoreMessage() const
{
    return strings().secureStore();
}

PinnedClient &KdsController::client() const
{
    return m_parts->context.client();
}

// ---------------------------------------------------------------- start-up

QCoro::Task<void> KdsController::start()
{
    co_await m_voice->start();

    const std::optional<QString> coreUrl = m_prefs.read(storedKey::coreUrl);
    // A stored address counts as typed by hand only without a network link. With one it belongs to
    // the network, and with nothing stored the default server is used and does not count as typed.
    m_parts->edge.setAddress(coreUrl.value_or(m_defaultServer), coreUrl.has_value() && !m_join.hasLink());
    m_parts->edge.restore();
    m_parts->context.setScreenTheme(m_prefs.read(storedKey::screenTheme).value_or(QStringLiteral("DARK")));
    m_parts->taps.restoreSeen();

    std::optional<QString> token;
    // A token still in the preferences is moved to the secure store. It leaves the preferences
    // even when the store refuses it, and the device then has to be bound again.
    if (const std::optional<QString> oldToken = m_prefs.read(storedKey::oldDeviceToken)) {
        bool moved = true;
        try {
            co_await m_secure->write(storedKey::deviceToken, *oldToken);
        } catch (const SecureStoreError &e) {
            moved = false;
            qDebug().noquote() << "KDS: secure store unwritable, the old token is dropped:" << errorText(e);
            m_status.say(KdsMessage(KdsMessage::Key::secureStore));
        }
        m_prefs.write(storedKey::oldDeviceToken, std::nullopt);
        // Read back instead of using the old value, so the token in use is one the secure store
        // can really return.
        if (moved)
            token = co_await _readToken();
    } else {
        token = co_await _readToken();
    }

    // Comes before the loop resumes, since each refresh sets off a replay and the waiting taps
    // must be in the queue by then. It also runs without a token.
    co_await m_parts->taps.restorePending();

    if (token) {
        m_parts->edge.useToken(*token);
        co_await m_parts->loop.resume();
        co_await _forgotten();
    }
    // Cleared only after the first resume and a possible refusal, so the screens leave the
    // starting state with the outcome known.
    m_state.starting = false;
    _notify(true);
}

QCoro::Task<std::optional<QString>> KdsController::_readToken()
{
    try {
        co_return co_await m_secure->read(storedKey::deviceToken);
    } catch (const SecureStoreError &e) {
        qDebug().noquote() << "KDS: device token unreadable, pairing again:" << errorText(e);
        m_status.say(KdsMessage(KdsMessage::Key::secureStore));
    }
    // Outside the catch block above because a co_await is not allowed there. Reached only after a
    // failed read: the entry is cleared so that the next start does not meet the same failure.
    try {
        co_await m_secure->write(storedKey::deviceToken, std::nullopt);
    } catch (const SecureStoreError &) {
        // The token is given up either way.
    }
    co_return std::nullopt;
}

void KdsController::_languageChanged()
{
    // The messages are put into words when they are read: the screens only need to read again.
    // Texts from the server come again in the new language with the next refresh.
    _notify(true);
    // Without a token and a device record there are no server texts on the screens to fetch again.
    if (m_state.api && m_state.api->deviceToken() && m_state.device)
        detach(m_parts->loop.refresh(), "refresh");
}

// ---------------------------------------------------------------- the parts' state and operations

bool KdsController::edgeAway() const
{
    return m_parts->edge.edgeAway();
}

bool KdsController::live() const
{
    return m_parts->loop.live();
}

bool KdsController::revoked() const
{
    return m_parts->binding.revoked();
}

const QList<QueuedAction> &KdsController::pending() const
{
    return m_parts->taps.pending();
}

QCoro::Task<void> KdsController::refresh()
{
    // The refresh, and the replay beside it (at once, whatever its back-off).
    m_parts->taps.replayNow();
    co_await m_parts->loop.refresh();
    // The replay runs beside the refresh and may take longer, so it is waited for separately.
    co_await m_parts->taps.replayed();
    co_await _forgotten();
}

QCoro::Task<void> KdsController::retryNow()
{
    co_await m_parts->loop.retryNow();
    co_await _forgotten();
}

QCoro::Task<void> KdsController::markDish(KitchenTask task, TaskItem item)
{
    // False means the queue did not take the tap, and then there is nothing to fetch. A failure
    // passes to the caller, also without a refresh.
    const bool taken = co_await m_parts->taps.markDish(std::move(task), std::move(item));
    if (taken)
        co_await _refresh();
}

QCoro::Task<void> KdsController::act(QString taskId, QString step, QJsonObject body)
{
    const bool taken = co_await m_parts->taps.act(std::move(taskId), std::move(step), std::move(body));
    if (taken)
        co_await _refresh();
}

QCoro::Task<void> KdsController::undoLastTap()
{
    const bool taken = co_await m_parts->taps.undoLastTap();
    if (taken)
        co_await _refresh();
}

std::optional<DishTap> KdsController::lastTap() const
{
    return m_parts->taps.lastTap();
}

std::optional<QDateTime> KdsController::undoUntil() const
{
    return m_parts->taps.undoUntil();
}

QCoro::Task<void> KdsController::dismissCancelled(QString taskId)
{
    // Gives back the part's own task instead of wrapping it in another coroutine, so its result or
    // failure reaches the caller unchanged.
    return m_parts->taps.dismissCancelled(std::move(taskId));
}

QList<KitchenTask> KdsController::cancelledToSee() const
{
    return m_parts->taps.cancelledToSee();
}

bool KdsController::onBranchEdge() const
{
    return m_parts->edge.onBranchEdge();
}

QString KdsController::edgeNotice() const
{
    return m_parts->edge.edgeNotice();
}

QCoro::Task<bool> KdsController::followNetworkMove()
{
    return m_parts->edge.followNetworkMove();
}

const std::optional<BindingAdmin> &KdsController::admin() const
{
    // A reference into the binding, not a copy: it empties when the device is bound or another
    // administrator is asked for, so read it again after any wait.
    return m_parts->binding.admin();
}

const std::optional<KelmarPhoneCode> &KdsController::phoneCode() const
{
    return m_parts->binding.phoneCode();
}

const std::optional<QJsonObject> &KdsController::backupPending() const
{
    return m_parts->binding.backupPending();
}

const std::optional<KelmarPhoneSigned> &KdsController::passwordPending() const
{
    return m_parts->binding.passwordPending();
}

std::optional<QString> KdsController::signInServer() const
{
    return m_parts->binding.signInServer();
}

KelmarSignInNext KdsController::signInAdmin(QString phone, QString password,
                                            std::function<KelmarSignInFailed(std::exception_ptr)> failed)
{
    return m_parts->binding.signInAdmin(std::move(phone), std::move(password), std::move(failed));
}

QCoro::Task<QList<KelmarBindOption>> KdsController::bindOptions(std::optional<QString> restaurantId)
{
    return m_parts->binding.bindOptions(std::move(restaurantId));
}

QCoro::Task<void> KdsController::bind(QString restaurantId, KelmarBindOption option, QString name)
{
    return m_parts->binding.bind(std::move(restaurantId), std::move(option), std::move(name));
}

QCoro::Task<void> KdsController::otherAdmin()
{
    return m_parts->binding.otherAdmin();
}

void KdsController::bindAgain()
{
    m_parts->binding.bindAgain();
}

QCoro::Task<void> KdsController::unpair()
{
    return m_parts->binding.unpair();
}

QCoro::Task<void> KdsController::leaveNetwork()
{
    // Fails with TapsNotSent while taps are waiting, and nothing has been changed then.
    return m_parts->binding.leaveNetwork();
}

QCoro::Task<void> KdsController::connectByAddress(QString address)
{
    return m_parts->binding.connectByAddress(std::move(address));
}
