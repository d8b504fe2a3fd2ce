/*
 * Turns snapshots into announcements in two stages. Each look first collects candidates, using its
 * own set of seen ids where an event means "first seen"; _once then drops those whose kind and
 * order number were announced before. Candidates point into the snapshot, so every look clears the
 * list, fills it and calls _once before returning. The announced numbers are shared by all three
 * looks.
 */
#include "app/voice/voice_watch.h"

#include "app/kitchen/codes.h"
#include "app/kitchen/rules.h"

namespace {

// `kind` is used directly as an index, so the codes must stay in the order of the Kind enum;
// kindCount has no entry.
const QString &eventCode(int kind)
{
    static const QString codes[] = {
        QString(kds::voiceEvent::newOrder),       QString(kds::voiceEvent::preorderStart),
        QString(kds::voiceEvent::orderLate),      QString(kds::voiceEvent::courierArrived),
        QString(kds::voiceEvent::orderReady),
    };
    return codes[kind];
}

// Candidates keep a pointer to the type, so "no type" needs an object that outlives the call;
// noTime serves the same purpose.
const QString &noType()
{
    static const QString empty;
    return empty;
}

const std::optional<QDateTime> &noTime()
{
    static const std::optional<QDateTime> none;
    return none;
}

} // namespace

QList<Announcement> VoiceWatch::station(const StationQueue &queue, const QDateTime &now)
{
    m_candidates.clear();
    for (const KitchenTask &task : queue.active) {
        // QSet::insert does not tell whether the value was new; a changed size does, without a
        // second lookup.
        const qsizetype before = m_seenTasks.size();
        m_seenTasks.insert(task.id);
        if (m_seenTasks.size() != before) {
            const Kind kind = m_upcomingIds.contains(task.id) ? preorderStart : newOrder;
            _note(kind, task.orderNumber, task.orderType, task.promisedAt);
        }
        // Noted again on every look while the task stays late; _once lets it through a single
        // time.
        if (task.visualState == kds::visualState::overdue || taskLateness(task, now))
            _note(orderLate, task.orderNumber, task.orderType, task.promisedAt);
    }
    // Added after the active tasks are judged, so an id counts as a pre-order only if an earlier
    // look had it in `upcoming`.
    for (const KitchenTask &task : queue.upcoming)
        m_upcomingIds.insert(task.id);
    return _once();
}

QList<Announcement> VoiceWatch::assembly(const QList<AssemblyOrder> &orders, const QDateTime &now)
{
    m_candidates.clear();
    for (const AssemblyOrder &order : orders) {
        const qsizetype before = m_seenOrders.size();
        m_seenOrders.insert(order.orderId);
        if (m_seenOrders.size() != before)
            _note(newOrder, order.number, order.orderType, order.promisedAt);
        if (assemblyLateness(order, now))
            _note(orderLate, order.number, order.orderType, order.promisedAt);
        if (order.courierArrivedAt)
            _note(courierArrived, order.number, order.orderType, noTime());
    }
    return _once();
}

QList<Announcement> VoiceWatch::board(const Board &board)
{
    m_candidates.clear();
    for (const qint64 number : board.ready) {
        const qsizetype before = m_seenReady.size();
        m_seenReady.insert(number);
        if (m_seenReady.size() != before)
            _note(orderReady, number, noType(), noTime());
    }
    return _once();
}

void VoiceWatch::_note(Kind kind, qint64 number, const QString &orderType, const std::optional<QDateTime> &at)
{
    m_candidates.push_back(Candidate{kind, number, &orderType, &at});
}

QList<Announcement> VoiceWatch::_once()
{
    const bool first = !m_primed;
    m_primed = true;
    QList<Announcement> result;
    for (const Candidate &c : m_candidates) {
        // The key is the order number, not the task: three new tasks of order 12 give one
        // newOrder, and its lateness later still gives one orderLate.
        QSet<qint64> &announced = m_announced[c.kind];
        const qsizetype before = announced.size();
        announced.insert(c.number);
        // The number is stored before this test, so what the first look holds back is not
        // announced by a later look either.
        if (announced.size() == before || first)
            continue;
        result.append(Announcement{*c.at, eventCode(c.kind), c.number, *c.orderType});
    }
    m_candidates.clear();
    return result;
}
