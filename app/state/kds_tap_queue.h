#pragma once

#include "app/kitchen/kitchen_task.h"
#include "app/state/pending.h"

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
#include <utility>

class KdsContext;
class KdsServerRoute;
class SharedRun;

// Dish taps and task actions on their way to the server: laid over the shown queue at once, kept
// in the protected store while no server takes them and replayed in order later; the newest tap
// undone within the device's window; cancelled tasks dismissed. The one writer of the shown station
// queue. It never fetches: what it does says so by its results and signals (a tap taken, a refresh
// wanted), and it asks the route to the server through KdsServerRoute.
class KdsTapQueue : public QObject
{
    Q_OBJECT

public:
    KdsTapQueue(KdsContext &context, KdsServerRoute &route, std::chrono::milliseconds replayBackoff);
    ~KdsTapQueue() override;

    // Actions waiting to be sent, oldest first ("pendingTaps").
    const QList<QueuedAction> &pending() const { return m_pending; }
    // The last 20 dish taps, newest last.
    const QList<DishTap> &taps() const { return m_taps; }
    // Cancelled tasks the cook has dismissed ("cancelSeen").
    const QSet<QString> &cancelSeen() const { return m_cancelSeen; }

    // Each gives true when the server took the action just now (the caller refreshes then).
    QCoro::Task<bool> markDish(KitchenTask task, TaskItem item);
    // A task step ("pause", "problem", ...); repeated presses of one step join the running one.
    QCoro::Task<bool> act(QString taskId, QString step, QJsonObject body);
    QCoro::Task<bool> undoLastTap();
    // The newest tap while it may be undone.
    std::optional<DishTap> lastTap() const;
    std::optional<QDateTime> undoUntil() const;
    QCoro::Task<void> dismissCancelled(QString taskId);
    // The cancelled tasks not yet dismissed.
    QList<KitchenTask> cancelledToSee() const;

    // Restores the dismissed cancellations and the stored queue at start.
    void restoreSeen();
    QCoro::Task<void> restorePending();
    // Starts replaying the queue when something waits, no replay runs and no failed one waits out
    // its back-off; never waits for it.
    void replay();
    // The same at once, back-off or not (somebody asked for a refresh).
    void replayNow();
    // Waits until no replay runs; never fails.
    QCoro::Task<void> replayed();
    // A tap, an action, the replay or a write of the store is under way.
    bool busy() const;
    // The controller goes: no replay or store retry starts again.
    void close();

    // The refresh loop's station fetches: the actions the server took before a fetch started that
    // succeeded are in its queue, so they no longer need laying over it.
    void stationFetchStarted(quint64 number);
    void stationFetched(quint64 number);

signals:
    // A tap or task action is safe: the server took it, or it waits in the stored queue.
    void actionAccepted(const QString &clientEventId);
    // What the server said should be read again: a replayed action was taken, or the device token
    // was refused (the refresh finds out).
    void refreshWanted();

private:
    QCoro::Task<bool> _mark(DishTap tap, QString action, QJsonObject extra);
    QCoro::Task<bool> _act(QString taskId, QString step, QJsonObject extra);
    // Replays the queue; one replay runs at a time and every caller waits for it.
    QCoro::Task<void> _flush();
    QCoro::Task<void> _flushQueue();
    // Sends the queue from its front until it is empty or the server does not take one.
    QCoro::Task<void> _sendQueue();
    // Replays the queue before a new action when something waits; unreachable only marks offline.
    QCoro::Task<void> _flushFirst();
    // A refused action with this status may succeed when sent again (5xx, 408, 429).
    static bool _mayYetSucceed(int status);
    // Sends one action; a success whose body cannot be read still counts as taken.
    QCoro::Task<void> _post(QString taskId, QString step, QJsonObject body);
    QCoro::Task<void> _queue(QueuedAction action);
    void _taken(const QueuedAction &action);
    // Writes the queue and the taps on their way; false when the store refused (the cook is told,
    // and it is written again later).
    QCoro::Task<bool> _savePending();
    // Before the queue is written over, what the store holds is read entry by entry (its actions
    // join the queue) and, when it cannot be read whole, its text is kept aside under a key of its
    // own; false while that cannot be done yet (the store is then left as it is).
    QCoro::Task<bool> _secureStored();
    // Lays the queued actions and the taps being sent over the server's queue into the shown one.
    void _applyPending();
    // The shown queue laid again, and the screens told when what they show changed.
    void _shown();
    void _startReplay();
    // The status line on the queue: the server answers but the taps wait (after a replay that
    // could not send them), with the count kept current; gone once nothing waits.
    void _tellWaiting(bool stuck);

    KdsContext &m_context;
    KdsServerRoute &m_route;

    QList<QueuedAction> m_pending;
    QList<DishTap> m_taps;
    QList<DishTap> m_tapsInFlight;
    // The dish taps on their way, as kept in the store until the server has them or they are queued.
    QList<QueuedAction> m_unsent;
    // The ids of the actions in the store as last written: a tap or action shows as kept only then
    // (or once the server took it).
    QSet<QString> m_stored;
    // Taps handed to the queue while their own send was under way (a later tap of the same dish
    // came): the queue sends them, their own send no longer queues them.
    QSet<QString> m_handedOver;
    // The store has been read (at start, or later when it could not be then).
    bool m_storeRead = false;
    // The text of a store that could not be read whole, until it is kept aside.
    std::optional<QString> m_aside;
    // Queued while the store refused: reported safe once stored.
    QSet<QString> m_unreported;
    QTimer m_storeRetry;
    QTimer m_replayTimer;
    std::chrono::milliseconds m_firstReplayDelay;
    std::chrono::milliseconds m_replayDelay;
    QSet<QString> m_cancelSeen;
    // Actions the server took since the shown server queue was read, with the number of the last
    // station fetch started before they were taken; a later fetch that succeeds drops them.
    QList<std::pair<quint64, QueuedAction>> m_accepted;
    quint64 m_fetchSeq = 0;
    QHash<QString, std::shared_ptr<SharedRun>> m_tapRuns;
    QHash<QString, std::shared_ptr<SharedRun>> m_actsInFlight;
    std::shared_ptr<SharedRun> m_flushing;
    // The replay under way sent an action, or met one the server may yet take later.
    bool m_roundTook = false;
    bool m_roundStuck = false;
    int m_saving = 0;
    bool m_closing = false;
};
