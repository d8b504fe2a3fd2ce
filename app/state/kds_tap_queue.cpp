// Dish taps, task actions, the offline queue and undo of the screen controller.
#include "app/state/kds_tap_queue.h"

#include "app/i18n/strings.h"
#include "app/kitchen/clock.h"
#include "app/kitchen/rules.h"
#include "app/net/uuid_v7.h"
#include "app/state/kds_context.h"
#include "app/state/kds_server_route.h"
#include "app/state/kds_state.h"
#include "app/state/kds_status.h"
#include "app/state/prefs_store.h"
#include "app/state/secure_store.h"
#include "app/state/shared_run.h"
#include "app/state/stored_keys.h"
#include "kit/net/api_exception.h"
#include "kit/net/format_error.h"
#include "kit/net/offline_exception.h"
#include "kit/net/transport_error.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>

#include <utility>

namespace {

constexpr qsizetype maxTaps = 20;
constexpr std::chrono::milliseconds longestReplayWait{30000};
constexpr std::chrono::milliseconds storeRetryEvery{2000};
// How many texts of stores that could not be read are kept aside at most.
constexpr int asideKeys = 20;

QSet<QString> idsOf(const QList<QueuedAction> &actions)
{
    QSet<QString> ids;
    for (const QueuedAction &action : actions)
        ids.insert(action.clientEventId());
    return ids;
}

} // namespace

KdsTapQueue::KdsTapQueue(KdsContext &context, KdsServerRoute &route, std::chrono::milliseconds replayBackoff)
    : m_context(context)
    , m_route(route)
    , m_firstReplayDelay(replayBackoff)
    , m_replayDelay(replayBackoff)
{
    m_replayTimer.setSingleShot(true);
    connect(&m_replayTimer, &QTimer::timeout, this, [this] { replay(); });
    m_storeRetry.setSingleShot(true);
    connect(&m_storeRetry, &QTimer::timeout, this, [this] {
        detach(
            [](KdsTapQueue *self) -> QCoro::Task<void> {
                const bool stored = co_await self->_savePending();
                if (stored)
                    self->_shown();
            }(this),
            "store the queue again");
    });
}

KdsTapQueue::~KdsTapQueue() = default;

bool KdsTapQueue::busy() const
{
    return m_flushing || !m_tapRuns.isEmpty() || !m_actsInFlight.isEmpty() || m_saving > 0;
}

void KdsTapQueue::close()
{
    m_closing = true;
    m_replayTimer.stop();
    m_storeRetry.stop();
}

void KdsTapQueue::restoreSeen()
{
    // Dismissed cancellations: ids up to the first element that is not a text.
    const QJsonDocument seen = QJsonDocument::fromJson(
        m_context.prefs.read(storedKey::cancelSeen).value_or(QStringLiteral("[]")).toUtf8());
    if (seen.isArray()) {
        for (const QJsonValue &id : seen.array()) {
            if (!id.isString())
                break;
            m_cancelSeen.insert(id.toString());
        }
    }
}

QCoro::Task<void> KdsTapQueue::restorePending()
{
    co_await _secureStored();
}

QCoro::Task<bool> KdsTapQueue::markDish(KitchenTask task, TaskItem item)
{
    if (task.ordersOnly())
        co_return false;
    const std::optional<DishMove> move = nextDishStatus(item.status);
    if (!move)
        co_return false;
    m_context.requireLine();

    const DishTap tap{uuidV7(), task.id, item, item.status, move->to, kdsNow()};
    m_taps.append(tap);
    while (m_taps.size() > maxTaps)
        m_taps.removeFirst();

    const QString id = tap.clientEventId;
    const QString action = move->step;
    auto taken = std::make_shared<bool>(false);
    auto run = SharedRun::start([this, tap, action, taken]() -> QCoro::Task<void> {
        const bool took = co_await _mark(tap, action, QJsonObject());
        *taken = took;
    });
    if (!run->done()) {
        m_tapRuns.insert(id, run);
        connect(run.get(), &SharedRun::finished, this, [this, id] { m_tapRuns.remove(id); });
    }
    co_await run->wait();
    co_return *taken;
}

QCoro::Task<void> KdsTapQueue::_queue(QueuedAction action)
{
    const QString id = action.clientEventId();
    if (!m_pending.contains(action))
        m_pending.append(std::move(action));
    const bool stored = co_await _savePending();
    // Safe only once stored; one the store refused is stored again later, and said then.
    if (stored)
        emit actionAccepted(id);
    else
        m_unreported.insert(id);
}

QCoro::Task<bool> KdsTapQueue::_mark(DishTap tap, QString action, QJsonObject extra)
{
    KdsState &state = m_context.state;
    KdsStatus &status = m_context.status;
    const QString step = QStringLiteral("items/") + tap.item.orderItemId + QLatin1Char('/') + action;
    QJsonObject body{{QStringLiteral("partNo"), tap.item.partNo}};
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        body.insert(it.key(), it.value());
    body.insert(QStringLiteral("clientEventId"), tap.clientEventId);
    body.insert(QStringLiteral("occurredAt"), isoUtc(tap.occurredAt));

    // Earlier taps of the same dish still on their way go first (below), so the taps reach the
    // server in the order the cook made them.
    QList<std::shared_ptr<SharedRun>> earlier;
    for (const DishTap &other : std::as_const(m_tapsInFlight))
        if (other.taskId == tap.taskId && other.item.orderItemId == tap.item.orderItemId
            && other.item.partNo == tap.item.partNo)
            if (const auto run = m_tapRuns.value(other.clientEventId))
                earlier.append(run);
    m_tapsInFlight.append(tap);
    // Kept in the protected store before it is shown and sent, so a crash at any moment after the
    // cook saw it loses nothing; the server knows a repeated event by its id. A tap the store
    // refuses is not shown as kept: the cook is told, and it is stored again as soon as it can be.
    const QueuedAction unsent(tap.taskId, step, body);
    m_unsent.append(unsent);
    co_await _savePending();
    _shown();

    bool taken = false;
    bool handed = false;
    std::exception_ptr failure;
    try {
        if (!earlier.isEmpty()) {
            // An earlier tap of this dish is still on its way: rather than wait out its time limit,
            // it is handed to the queue (its own send may yet be taken; the server knows a repeated
            // event by its id) and this one goes behind it, so the server gets them in order.
            for (const DishTap &other : std::as_const(m_tapsInFlight)) {
                if (other.clientEventId == tap.clientEventId || other.taskId != tap.taskId
                    || other.item.orderItemId != tap.item.orderItemId || other.item.partNo != tap.item.partNo)
                    continue;
                for (const QueuedAction &action : std::as_const(m_unsent))
                    if (action.clientEventId() == other.clientEventId && !m_pending.contains(action)) {
                        m_pending.append(action);
                        m_handedOver.insert(other.clientEventId);
                    }
            }
            // Kept in the queue now: the earlier ones are safe.
            const bool stored = co_await _savePending();
            for (const DishTap &other : std::as_const(m_tapsInFlight))
                if (m_handedOver.contains(other.clientEventId)) {
                    if (stored)
                        emit actionAccepted(other.clientEventId);
                    else
                        m_unreported.insert(other.clientEventId);
                }
        }
        co_await _flushFirst();
        if (!m_pending.isEmpty() || !state.api) {
            co_await _queue(QueuedAction(tap.taskId, step, body));
            replay();
        } else {
            bool queue = false;
            bool refused = false;
            try {
                co_await _post(tap.taskId, step, body);
                status.reached();
                const QueuedAction sent(tap.taskId, step, body);
                _taken(sent);
                // Handed to the queue meanwhile (and reported safe then): taken now, it leaves the queue.
                handed = m_handedOver.remove(tap.clientEventId);
                if (handed && m_pending.removeAll(sent) > 0)
                    co_await _savePending();
            } catch (const OfflineException &) {
                // A send the queue has taken over says nothing of the server: the queue's does.
                if (!m_handedOver.contains(tap.clientEventId))
                    status.unreachable();
                queue = true;
            } catch (const ApiException &e) {
                // A tap the server may yet take (the edge without the cloud, a server fault, too
                // many requests, a time-out) waits in the queue like one made offline. So does one
                // whose device token was refused: the queue outlives the binding, and the tap goes
                // once the screen is bound again. The refresh forgets the refused device.
                if (e.status() == 401) {
                    queue = true;
                    refused = true;
                } else if (edgeWithoutCloud(e) || _mayYetSucceed(e.status())) {
                    queue = true;
                } else {
                    const QString id = tap.clientEventId;
                    m_taps.removeIf([&id](const DishTap &t) { return t.clientEventId == id; });
                    emit refreshWanted();
                    throw;
                }
            }
            if (queue) {
                // A tap handed to the queue meanwhile is the queue's to send.
                if (!m_handedOver.remove(tap.clientEventId))
                    co_await _queue(QueuedAction(tap.taskId, step, body));
                if (refused)
                    emit refreshWanted();
            } else {
                if (!handed)
                    emit actionAccepted(tap.clientEventId);
                taken = true;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    const QString id = tap.clientEventId;
    m_handedOver.remove(id);
    m_tapsInFlight.removeIf([&id](const DishTap &t) { return t.clientEventId == id; });
    if (m_unsent.removeAll(unsent) > 0)
        co_await _savePending();
    _shown();
    if (failure)
        std::rethrow_exception(failure);
    co_return taken;
}

QCoro::Task<bool> KdsTapQueue::act(QString taskId, QString step, QJsonObject body)
{
    const QString key = taskId + QLatin1Char('/') + step;
    std::shared_ptr<SharedRun> run = m_actsInFlight.value(key);
    // A press that joins a running step leaves the refresh to the first one.
    auto taken = std::make_shared<bool>(false);
    if (!run) {
        run = SharedRun::start([this, taskId, step, body, taken]() -> QCoro::Task<void> {
            const bool took = co_await _act(taskId, step, body);
            *taken = took;
        });
        if (!run->done()) {
            m_actsInFlight.insert(key, run);
            connect(run.get(), &SharedRun::finished, this, [this, key] { m_actsInFlight.remove(key); });
        }
    }
    co_await run->wait();
    co_return *taken;
}

QCoro::Task<bool> KdsTapQueue::_act(QString taskId, QString step, QJsonObject extra)
{
    KdsState &state = m_context.state;
    KdsStatus &status = m_context.status;
    m_context.requireLine();
    QJsonObject body = extra;
    body.insert(QStringLiteral("clientEventId"), uuidV7());
    body.insert(QStringLiteral("occurredAt"), isoUtc(kdsNow()));

    co_await _flushFirst();
    if (!m_pending.isEmpty() || !state.api) {
        co_await _queue(QueuedAction(taskId, step, body));
        _shown();
        co_return false;
    }
    bool queue = false;
    try {
        co_await _post(taskId, step, body);
        status.reached();
        _taken(QueuedAction(taskId, step, body));
    } catch (const OfflineException &) {
        status.unreachable();
        queue = true;
    }
    if (queue) {
        co_await _queue(QueuedAction(taskId, step, body));
        _shown();
        co_return false;
    }
    // Shown as taken at once, whatever the refresh after it brings.
    _shown();
    emit actionAccepted(body.value(QStringLiteral("clientEventId")).toString());
    co_return true;
}

bool KdsTapQueue::_mayYetSucceed(int status)
{
    return status >= 500 || status == 408 || status == 429 || status < 400;
}

QCoro::Task<void> KdsTapQueue::_post(QString taskId, QString step, QJsonObject body)
{
    const std::optional<KdsApi> api = m_context.state.api;
    if (!api)
        throw OfflineException(QStringLiteral("no server"));
    try {
        co_await api->send(kdsRoute::taskStep(taskId, step, body));
    } catch (const FormatError &e) {
        // A success status with a body that cannot be read: the server took the action.
        qDebug().noquote() << "KDS: unreadable answer to an accepted action:" << e.what();
    } catch (const TransportError &e) {
        // The branch edge refusing the handshake (its certificate changed) is an edge out of reach.
        if (e.cancelled() || !m_route.onBranchEdge())
            throw;
        throw OfflineException(e.toString());
    }
}

QCoro::Task<void> KdsTapQueue::_flushFirst()
{
    // A replay under way sends what joins the queue behind it; one that failed a moment ago waits
    // out its back-off. Either way the new action joins the queue without waiting.
    if (m_pending.isEmpty() || m_flushing || m_replayTimer.isActive())
        co_return;
    try {
        co_await _flush();
    } catch (const OfflineException &) {
        // The queue keeps it; the refresh says whether the server answers.
    } catch (const ApiException &e) {
        if (e.status() != 401)
            throw;
        // The queue is kept and the new action joins it; the refresh handles the refused token.
        emit refreshWanted();
    }
}

void KdsTapQueue::replay()
{
    if (m_replayTimer.isActive())
        return;
    _startReplay();
}

void KdsTapQueue::replayNow()
{
    m_replayTimer.stop();
    _startReplay();
}

void KdsTapQueue::_startReplay()
{
    if (m_pending.isEmpty() || m_flushing || !m_context.state.api)
        return;
    detach(
        [](KdsTapQueue *self) -> QCoro::Task<void> {
            try {
                co_await self->_flush();
            } catch (const OfflineException &) {
                // The refresh beside it says whether the server answers.
            } catch (const ApiException &e) {
                // A refused token: the refresh beside it finds out. Anything else passes on.
                if (e.status() != 401)
                    throw;
            }
        }(this),
        "replay");
}

QCoro::Task<void> KdsTapQueue::replayed()
{
    if (const auto flushing = m_flushing)
        co_await flushing->settle();
}

QCoro::Task<void> KdsTapQueue::_flush()
{
    if (!m_flushing) {
        auto run = SharedRun::start([this]() -> QCoro::Task<void> { co_await _flushQueue(); });
        if (run->done())
            co_return co_await run->wait();
        m_flushing = run;
        connect(run.get(), &SharedRun::finished, this, [this, run] {
            if (m_flushing == run)
                m_flushing.reset();
        });
    }
    const auto running = m_flushing;
    co_await running->wait();
}

QCoro::Task<void> KdsTapQueue::_flushQueue()
{
    m_roundTook = false;
    m_roundStuck = false;
    std::exception_ptr failure;
    try {
        co_await _sendQueue();
    } catch (...) {
        m_roundStuck = true;
        failure = std::current_exception();
    }
    const bool took = m_roundTook;
    const bool stuck = m_roundStuck;
    if (took)
        m_replayDelay = m_firstReplayDelay;
    // Given up for now: tried again after a wait that grows with each failure, without holding any
    // refresh; still in order, as the queue is sent from its front.
    if (stuck && !m_pending.isEmpty() && m_context.state.api && !m_closing) {
        m_replayTimer.start(m_replayDelay);
        m_replayDelay = std::min(m_replayDelay * 2, longestReplayWait);
    }
    _tellWaiting(stuck);
    _shown();
    // What the server took is read back.
    if (took)
        emit refreshWanted();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> KdsTapQueue::_sendQueue()
{
    KdsState &state = m_context.state;
    while (!m_pending.isEmpty() && state.api) {
        const QueuedAction action = m_pending.first();
        QJsonObject body = action.body;
        body.insert(QStringLiteral("offline"), true);
        try {
            co_await _post(action.taskId, action.step, body);
            m_context.status.reached();
            _taken(action);
            m_roundTook = true;
        } catch (const ApiException &e) {
            if (action.dishStep() && edgeWithoutCloud(e))
                throw OfflineException(e.toString());
            // The device token refused: the queue stays for the screen bound again.
            if (e.status() == 401)
                throw;
            // A server fault, too many requests or a time-out: the action may yet succeed, so it
            // stays first in the queue and the next round tries again.
            if (_mayYetSucceed(e.status())) {
                m_roundStuck = true;
                break;
            }
            m_context.status.say(
                KdsMessage(KdsMessage::Key::notApplied, e.userMessage(m_context.strings().common())));
        }
        // Sent or refused for good: the action leaves the queue. It is still the first one, as only
        // this replay removes actions from the front and undo waits for the replay to end.
        const qsizetype at = m_pending.indexOf(action);
        if (at >= 0)
            m_pending.removeAt(at);
        co_await _savePending();
        _shown();
    }
}

void KdsTapQueue::_tellWaiting(bool stuck)
{
    KdsStatus &status = m_context.status;
    const std::optional<KdsMessage> &message = status.message();
    const bool saying = message && message->key == KdsMessage::Key::tapsWaiting;
    if (m_pending.isEmpty()) {
        if (saying)
            status.say(std::nullopt);
        return;
    }
    // Only while the server answers: without it the screen says it is offline, with the count.
    if (saying || (stuck && status.online() && !message))
        status.say(KdsMessage(KdsMessage::Key::tapsWaiting, QString::number(m_pending.size())));
}

QCoro::Task<bool> KdsTapQueue::_savePending()
{
    // The queue, then the taps on their way that it does not hold yet.
    QList<QueuedAction> kept = m_pending;
    for (const QueuedAction &action : std::as_const(m_unsent))
        if (!kept.contains(action))
            kept.append(action);
    KdsStatus &status = m_context.status;
    const bool sayingUnsaved = status.message() == KdsMessage(KdsMessage::Key::tapNotSaved);
    bool stored = false;
    ++m_saving;
    const auto saved = qScopeGuard([this] { --m_saving; });
    const bool secured = co_await _secureStored();
    if (!secured) {
        qDebug().noquote() << "KDS: the queue of waiting taps is not kept: what the store holds is not read or kept aside yet";
    } else {
        // The store's own entries may have joined the queue just now.
        kept = m_pending;
        for (const QueuedAction &action : std::as_const(m_unsent))
            if (!kept.contains(action))
                kept.append(action);
        try {
            if (kept.isEmpty())
                co_await m_context.secure.write(storedKey::pendingTaps, std::nullopt);
            else
                co_await m_context.secure.write(storedKey::pendingTaps, encodePending(kept));
            stored = true;
        } catch (const std::exception &e) {
            qDebug().noquote() << "KDS: the queue of waiting taps is not kept:" << e.what();
        }
    }
    if (stored) {
        m_stored = idsOf(kept);
        m_storeRetry.stop();
        if (sayingUnsaved)
            status.say(std::nullopt);
        // Queued while the store refused: safe now.
        const QSet<QString> unreported = std::exchange(m_unreported, {});
        for (const QString &id : unreported)
            if (m_stored.contains(id))
                emit actionAccepted(id);
        co_return true;
    }
    // What the store holds is as it was; a tap not in it is not kept, and the cook is told.
    bool unkept = false;
    for (const QueuedAction &action : std::as_const(kept))
        unkept = unkept || !m_stored.contains(action.clientEventId());
    if (unkept && !sayingUnsaved) {
        status.say(KdsMessage(KdsMessage::Key::tapNotSaved));
        m_context.notify();
    } else if (!unkept && sayingUnsaved) {
        // Nothing unkept is left (the server took it): nothing to tell.
        status.say(std::nullopt);
    }
    if (!m_storeRetry.isActive() && !m_closing)
        m_storeRetry.start(storeRetryEvery);
    co_return false;
}

QCoro::Task<bool> KdsTapQueue::_secureStored()
{
    if (!m_storeRead) {
        std::optional<QString> stored;
        try {
            stored = co_await m_context.secure.read(storedKey::pendingTaps);
        } catch (const std::exception &e) {
            // Whatever it holds stays: nothing is written over it until it has been read.
            qDebug().noquote() << "KDS: the queue of waiting taps is unreadable:" << e.what();
            co_return false;
        }
        m_storeRead = true;
        if (stored) {
            const StoredPending read = readPending(*stored);
            // What the store held is older than anything queued since.
            QList<QueuedAction> merged;
            for (const QueuedAction &action : read.actions)
                if (!m_pending.contains(action))
                    merged.append(action);
            m_pending = merged + m_pending;
            m_stored.unite(idsOf(read.actions));
            if (read.unread > 0) {
                qDebug().noquote() << "KDS: the queue of waiting taps is unreadable:" << read.unread
                                   << "entries not understood are kept aside, the others are sent";
                m_context.status.say(KdsMessage(KdsMessage::Key::storedTapsAside, QString::number(read.unread)));
                m_aside = *stored;
            }
        }
    }
    if (!m_aside)
        co_return true;
    // Kept under the first free key (or the one that already holds it), never over another.
    try {
        for (int n = 1; n <= asideKeys; ++n) {
            const QString key = storedKey::pendingTapsAside + QString::number(n);
            const std::optional<QString> held = co_await m_context.secure.read(key);
            if (held && held != m_aside)
                continue;
            if (!held)
                co_await m_context.secure.write(key, *m_aside);
            m_aside.reset();
            co_return true;
        }
        qDebug().noquote() << "KDS: no room to keep the unread stored taps aside; the stored queue stays as it is";
    } catch (const std::exception &e) {
        qDebug().noquote() << "KDS: the unread stored taps cannot be kept aside:" << e.what();
    }
    co_return false;
}

void KdsTapQueue::stationFetchStarted(quint64 number)
{
    m_fetchSeq = number;
}

void KdsTapQueue::stationFetched(quint64 number)
{
    m_accepted.removeIf([number](const auto &entry) { return entry.first < number; });
    _applyPending();
}

void KdsTapQueue::_shown()
{
    _tellWaiting(false);
    _applyPending();
    m_context.update();
}

void KdsTapQueue::_taken(const QueuedAction &action)
{
    m_accepted.append({m_fetchSeq, action});
}

void KdsTapQueue::_applyPending()
{
    QList<QueuedAction> accepted;
    accepted.reserve(m_accepted.size());
    for (const auto &entry : m_accepted)
        accepted.append(entry.second);
    KdsState &state = m_context.state;
    // A tap or action shows once it is kept: stored, or taken by the server.
    QList<DishTap> shown;
    shown.reserve(m_tapsInFlight.size());
    for (const DishTap &tap : std::as_const(m_tapsInFlight))
        if (m_stored.contains(tap.clientEventId))
            shown.append(tap);
    QList<QueuedAction> queued;
    queued.reserve(m_pending.size());
    for (const QueuedAction &action : std::as_const(m_pending))
        if (m_stored.contains(action.clientEventId()))
            queued.append(action);
    state.queue = applyPending(state.serverQueue, queued, shown, accepted);
}

std::optional<DishTap> KdsTapQueue::lastTap() const
{
    const std::optional<DeviceInfo> &device = m_context.state.device;
    if (m_taps.isEmpty() || !device || device->readyUndoSeconds <= 0)
        return std::nullopt;
    const DishTap &tap = m_taps.last();
    if (tap.occurredAt.msecsTo(kdsNow()) < device->readyUndoSeconds * 1000)
        return tap;
    return std::nullopt;
}

std::optional<QDateTime> KdsTapQueue::undoUntil() const
{
    const auto tap = lastTap();
    if (!tap)
        return std::nullopt;
    return tap->occurredAt.addSecs(m_context.state.device->readyUndoSeconds);
}

QCoro::Task<bool> KdsTapQueue::undoLastTap()
{
    const std::optional<DishTap> tap = lastTap();
    if (!tap)
        co_return false;
    const QString id = tap->clientEventId;
    m_taps.removeIf([&id](const DishTap &t) { return t.clientEventId == id; });
    if (const auto run = m_tapRuns.value(id))
        co_await run->settle();
    if (const auto flushing = m_flushing)
        co_await flushing->settle();

    const auto queued = std::find_if(m_pending.cbegin(), m_pending.cend(),
                                     [&id](const QueuedAction &a) { return a.clientEventId() == id; });
    if (queued != m_pending.cend()) {
        m_pending.erase(queued);
        co_await _savePending();
        _shown();
        co_return false;
    }
    const DishTap reverse{uuidV7(), tap->taskId, tap->item, tap->to, tap->from, kdsNow()};
    const QJsonObject extra{{QStringLiteral("status"), tap->to}};
    const bool taken = co_await _mark(reverse, QStringLiteral("undo"), extra);
    co_return taken;
}

QCoro::Task<void> KdsTapQueue::dismissCancelled(QString taskId)
{
    const StationQueue &queue = m_context.state.queue;
    m_cancelSeen.insert(taskId);
    QSet<QString> listed;
    for (const KitchenTask &task : queue.cancelled)
        listed.insert(task.id);
    m_cancelSeen.intersect(listed);
    QJsonArray ids;
    for (const KitchenTask &task : queue.cancelled)
        if (m_cancelSeen.contains(task.id))
            ids.append(task.id);
    m_context.prefs.write(storedKey::cancelSeen,
                         QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact)));
    m_context.notify();
    co_return;
}

QList<KitchenTask> KdsTapQueue::cancelledToSee() const
{
    QList<KitchenTask> result;
    for (const KitchenTask &task : m_context.state.queue.cancelled)
        if (!m_cancelSeen.contains(task.id))
            result.append(task);
    return result;
}
