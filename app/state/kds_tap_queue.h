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
class KdsRefreshLoop;
class SharedRun;

// Dish taps and task actions on their way to the server: laid over the shown queue at once, kept
// in the protected store while no server takes them and replayed in order later; the newest tap
// undone within the device's window; cancelled tasks dismissed.
class KdsTapQueue : public QObject
{
    Q_OBJECT

public:
    KdsTapQueue(KdsContext &context, KdsRefreshLoop &loop);
    ~KdsTapQueue() override;

    // Actions waiting to be sent, oldest first ("pendingTaps").
    const QList<QueuedAction> &pending() const { return m_pending; }
    // The last 20 dish taps, newest last.
    const QList<DishTap> &taps() const { return m_taps; }
    // Cancelled tasks the cook has dismissed ("cancelSeen").
    const QSet<QString> &cancelSeen() const { return m_cancelSeen; }

    QCoro::Task<void> markDish(KitchenTask task, TaskItem item);
    // A task step ("pause", "problem", ...); repeated presses of one step join the running one.
    QCoro::Task<void> act(QString taskId, QString step, QJsonObject body);
    QCoro::Task<void> undoLastTap();
    // The newest tap while it may be undone.
    std::optional<DishTap> lastTap() const;
    std::optional<QDateTime> undoUntil() const;
    QCoro::Task<void> dismissCancelled(QString taskId);
    // The cancelled tasks not yet dismissed.
    QList<KitchenTask> cancelledToSee() const;

    // Restores the dismissed cancellations at start.
    void _restoreSeen();
    // Adds the stored queue at start.
    QCoro::Task<void> _restorePending();
    // Replays the queue; one replay runs at a time and every caller waits for it.
    QCoro::Task<void> _flush();
    // Lays the queued actions and the taps being sent over the server's queue into the shown one.
    void _applyPending();
    // A station fetch starts: its number. Once it succeeds, `_fetched` drops the actions the server
    // took before it started, as the fetched queue shows them.
    quint64 _fetchStarted();
    void _fetched(quint64 started);
    // A tap, an action or the replay is under way.
    bool _busy() const;

signals:
    // A tap or task action is safe: the server took it, or it waits in the stored queue.
    void actionAccepted(const QString &clientEventId);

private:
    QCoro::Task<void> _mark(DishTap tap, QString action, QJsonObject extra);
    QCoro::Task<void> _act(QString taskId, QString step, QJsonObject extra);
    QCoro::Task<void> _flushQueue();
    // Replays the queue before a new action when something waits; unreachable only marks offline.
    QCoro::Task<void> _flushFirst();
    // A refused action with this status may succeed when sent again (5xx, 408, 429).
    static bool _mayYetSucceed(int status);
    // Sends one action; a success whose body cannot be read still counts as taken.
    QCoro::Task<void> _post(QString path, QJsonObject body);
    QCoro::Task<void> _queue(QueuedAction action);
    void _taken(const QueuedAction &action);
    QCoro::Task<void> _savePending();
    QCoro::Task<QList<QueuedAction>> _loadPending();

    KdsContext &m_context;
    KdsRefreshLoop &m_loop;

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
