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
    KdsTapQueue(KdsContext &context, KdsServerRoute &route);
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
    // Starts replaying the queue when something waits and no replay runs; never waits for it.
    void replay();
    // Waits until no replay runs; never fails.
    QCoro::Task<void> replayed();
    // A tap, an action or the replay is under way.
    bool busy() const;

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
    // Replays the queue before a new action when something waits; unreachable only marks offline.
    QCoro::Task<void> _flushFirst();
    // A refused action with this status may succeed when sent again (5xx, 408, 429).
    static bool _mayYetSucceed(int status);
    // Sends one action; a success whose body cannot be read still counts as taken.
    QCoro::Task<void> _post(QString taskId, QString step, QJsonObject body);
    QCoro::Task<void> _queue(QueuedAction action);
    void _taken(const QueuedAction &action);
    QCoro::Task<void> _savePending();
    QCoro::Task<QList<QueuedAction>> _loadPending();
    // Lays the queued actions and the taps being sent over the server's queue into the shown one.
    void _applyPending();
    // The shown queue laid again, and the screens told when what they show changed.
    void _shown();

    KdsContext &m_context;
    KdsServerRoute &m_route;

    QList<QueuedAction> m_pending;
    QList<DishTap> m_taps;
    QList<DishTap> m_tapsInFlight;
    // The dish taps on their way, as kept in the store until the server has them or they are queued.
    QList<QueuedAction> m_unsent;
    // Taps on their way whose first write to the store has not ended: not shown yet.
    QSet<QString> m_unstored;
    QSet<QString> m_cancelSeen;
    // Actions the server took since the shown server queue was read, with the number of the last
    // station fetch started before they were taken; a later fetch that succeeds drops them.
    QList<std::pair<quint64, QueuedAction>> m_accepted;
    quint64 m_fetchSeq = 0;
    QHash<QString, std::shared_ptr<SharedRun>> m_tapRuns;
    QHash<QString, std::shared_ptr<SharedRun>> m_actsInFlight;
    std::shared_ptr<SharedRun> m_flushing;
};
