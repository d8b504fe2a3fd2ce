/*
 * Works out from the records what a card or an order shows and which actions it offers. Lateness
 * of tasks and of assembly orders comes down to one comparison, which cardState also uses as one
 * step of its ordered tests. Dish steps, forward and undone, are read from a single table, so both
 * directions agree. The functions keep no state and take the current time as an argument.
 */
#include "app/kitchen/rules.h"

#include "app/kitchen/codes.h"

using namespace Qt::StringLiterals;
namespace status = kds::taskStatus;

namespace {

// A card aged 59,999 ms is still fresh; at 60,000 ms it is not.
constexpr qint64 freshMsecs = 60'000;

// The rules compare instants as milliseconds since the epoch: `now` is converted once per call.
bool latenessAt(bool serverLate, qint64 now, const std::optional<QDateTime> &startLateAt)
{
    // A known moment overrides the server's flag both ways: with 12:00 set, an order flagged late
    // is not late at 11:59 and is late at 12:00 exactly.
    if (!startLateAt)
        return serverLate;
    return now >= startLateAt->toMSecsSinceEpoch();
}

} // namespace

bool orderLateness(bool serverLate, const QDateTime &now, const std::optional<QDateTime> &startLateAt)
{
    if (!startLateAt)
        return serverLate;
    return latenessAt(serverLate, now.toMSecsSinceEpoch(), startLateAt);
}

bool taskLateness(const KitchenTask &task, const QDateTime &now)
{
    return orderLateness(task.orderLate, now, task.orderStartLateAt);
}

bool assemblyLateness(const AssemblyOrder &order, const QDateTime &now)
{
    return orderLateness(order.late, now, order.startLateAt);
}

CardState cardState(const KitchenTask &task, const QDateTime &nowTime)
{
    // The first match wins, so the order of these tests is the priority: a cancelled remake shows
    // as cancelled.
    if (task.status == status::cancelled)
        return CardState::cancelled;
    if (task.status == status::problem)
        return CardState::problem;
    if (task.remakeOf)
        return CardState::remake;
    const qint64 now = nowTime.toMSecsSinceEpoch();
    // An overdue visual state is enough by itself, even when the start-late moment is still ahead.
    if (task.visualState == kds::visualState::overdue || latenessAt(task.orderLate, now, task.orderStartLateAt))
        return CardState::late;
    if (task.visualState == kds::visualState::warning)
        return CardState::soon;
    // A preorder without a promised time falls through to the tests below.
    if (task.preorder() && task.promisedAt)
        return CardState::preorder;

    // Started, or on hold (waitingAt): not fresh.
    if (task.status != status::queued || (task.holdUntil && now < task.holdUntil->toMSecsSinceEpoch()))
        return CardState::normal;
    for (const TaskItem &item : task.items) {
        if (item.status != kds::dishStatus::waiting)
            return CardState::normal;
    }
    const QDateTime &reference = task.createdAt ? *task.createdAt : task.plannedStartAt;
    // A reference time later than now gives a negative age, which counts as fresh.
    return now - reference.toMSecsSinceEpoch() < freshMsecs ? CardState::fresh : CardState::normal;
}

bool dishesTappable(const KitchenTask &task)
{
    if (task.ordersOnly())
        return false;
    return task.status == status::queued || task.status == status::cooking;
}

namespace {

// The dish's way through the kitchen, each status with the step that reaches it from the one before.
struct DishStage
{
    QLatin1StringView status;
    QLatin1StringView step;
};
// The order of the rows matters, because the lookups below step to the neighbouring row. No step
// leads to the first row, so the search by step starts at the second.
constexpr DishStage dishStages[] = {
    {kds::dishStatus::waiting, QLatin1StringView()},
    {kds::dishStatus::cooking, QLatin1StringView("start")},
    {kds::dishStatus::ready, QLatin1StringView("ready")},
};
constexpr qsizetype dishStageCount = sizeof(dishStages) / sizeof(dishStages[0]);

} // namespace

std::optional<DishMove> nextDishStatus(QStringView status)
{
    // Stopping one row early keeps i + 1 inside the table and leaves the last status without a
    // next one.
    for (qsizetype i = 0; i + 1 < dishStageCount; ++i)
        if (status == dishStages[i].status)
            return DishMove{QString(dishStages[i + 1].status), QString(dishStages[i + 1].step)};
    return std::nullopt;
}

std::optional<QString> dishStatusAfter(QStringView step, QStringView undone)
{
    if (step == u"undo") {
        for (qsizetype i = 1; i < dishStageCount; ++i)
            if (undone == dishStages[i].status)
                return QString(dishStages[i - 1].status);
        // Reached when the undone status is the first one, unknown or not given.
        return QString(dishStages[0].status);
    }
    for (qsizetype i = 1; i < dishStageCount; ++i)
        if (step == dishStages[i].step)
            return QString(dishStages[i].status);
    return std::nullopt;
}

bool kitchenSaysOrderReady(const KitchenTask &task, const QString &orderReadyBy)
{
    return task.ordersOnly() && orderReadyBy == kds::readyBy::kitchen
        && (task.status == status::queued || task.status == status::cooking || task.status == status::paused);
}

bool removesModifier(QStringView text)
{
    // The space after "без" matters: "без лука" matches, while "безе" does not. Trimming first
    // keeps trailing spaces from hiding the endings.
    const QStringView t = text.trimmed();
    return t.startsWith(u"без ", Qt::CaseInsensitive) || t.endsWith(u"сыз", Qt::CaseInsensitive)
        || t.endsWith(u"сіз", Qt::CaseInsensitive);
}

bool modifierRemoves(const TaskItem &item, qsizetype index)
{
    if (index < 0 || index >= item.modifiers.size())
        return false;
    // A kind at this position decides even against the text. With two kinds and three modifiers,
    // index 2 is judged by its text.
    if (index < item.modifierKinds.size())
        return item.modifierKinds.at(index) == kds::exclude;
    return removesModifier(item.modifiers.at(index));
}

bool assemblyReadyElsewhere(const AssemblyOrder &order)
{
    return order.orderReadyBy && *order.orderReadyBy != kds::readyBy::assembly;
}

QStringList assemblyWaitsForStations(const AssemblyOrder &order)
{
    QStringList names;
    for (const AssemblyStation &s : order.stations) {
        if (s.status == status::stationReady)
            continue;
        // Once the order names who marks it ready, stations flagged withOrder are not waited for;
        // without that name the flag has no effect.
        if (order.orderReadyBy && s.withOrder)
            continue;
        names.append(s.name);
    }
    return names;
}
