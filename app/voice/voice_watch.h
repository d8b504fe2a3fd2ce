#pragma once

#include "app/voice/announcement.h"

#include "app/kitchen/assembly.h"
#include "app/kitchen/board.h"
#include "app/kitchen/kitchen_task.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <vector>

// Decides what is new in each snapshot of the screen's data, so that every event is announced once:
// a new order, a pre-order whose cooking time has come, a late order, a courier's arrival, an order
// ready for the guest. The first look after start announces nothing, so a restart does not read out
// every open order. What it has seen only grows, for the life of the watcher; it is shared by the
// station, assembly and board looks (a device that changes role keeps it).
//
// Each look costs a few hash lookups per task or order and allocates only for what it announces.
class VoiceWatch
{
public:
    // A station's queue: NEW_ORDER for a task first seen in `active` (PREORDER_START when it was seen
    // in `upcoming` before), ORDER_LATE for every active task that is late or "OVERDUE".
    QList<Announcement> station(const StationQueue &queue, const QDateTime &now);
    // The assembly point: NEW_ORDER for an order first seen, ORDER_LATE for a late one,
    // COURIER_ARRIVED for one whose courier has arrived, in that order per order.
    QList<Announcement> assembly(const QList<AssemblyOrder> &orders, const QDateTime &now);
    // The status board: ORDER_READY for every number first seen in `ready`.
    QList<Announcement> board(const Board &board);

    // Whether a look has been made yet.
    bool primed() const { return m_primed; }

private:
    enum Kind { newOrder, preorderStart, orderLate, courierArrived, orderReady, kindCount };

    struct Candidate
    {
        Kind kind;
        qint64 number;
        // Both point into the snapshot being looked at.
        const QString *orderType;
        const std::optional<QDateTime> *at;
    };

    void _note(Kind kind, qint64 number, const QString &orderType, const std::optional<QDateTime> &at);
    QList<Announcement> _once();

    bool m_primed = false;
    QSet<QString> m_seenTasks;
    QSet<QString> m_seenOrders;
    QSet<qint64> m_seenReady;
    QSet<QString> m_upcomingIds;
    // Announced order numbers, per event kind.
    QSet<qint64> m_announced[kindCount];
    // The current look's candidates; kept between looks so its storage is reused.
    std::vector<Candidate> m_candidates;
};
