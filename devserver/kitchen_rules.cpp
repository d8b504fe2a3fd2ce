/*
 * Answers the shared questions about tasks and orders: what the clock makes of them, how far the
 * stations have come, and whether a step or an actor is let through. An order holds only task ids,
 * so the functions that walk an order look its tasks up in KitchenModel and pass over ids it does
 * not know. Lateness and station progress are not stored but worked out anew from the records and
 * the time passed in. Refusals are thrown as ApiError, so these checks belong before the first
 * change to a record.
 */
#include "devserver/kitchen_rules.h"

#include "devserver/api_error.h"
#include "devserver/kitchen_model.h"
#include "devserver/texts.h"
#include "devserver/time_text.h"

#include <algorithm>

namespace devserver {

using namespace status;

QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// Whole minutes, cut towards zero: 59 999 ms gives 0, and 90 s backwards gives -1. Callers that
// must not show a negative number clamp it themselves.
qint64 minutesBetween(const QDateTime &from, const QDateTime &to)
{
    return from.msecsTo(to) / 60000;
}

// ASSEMBLING still counts as open; READY does not, so steps that may touch a READY order have to
// test for it on their own.
bool isOpen(const Order &order)
{
    return order.status == QLatin1String("OPEN") || order.status == QLatin1String("ASSEMBLING");
}

// A start planned for exactly now is no longer upcoming, the same edge at which requireStartable
// lets the task begin.
bool upcoming(const Task &task, const QDateTime &now)
{
    return task.status == queued && task.plannedStartAt.isValid() && task.plannedStartAt > now;
}

QDateTime promisedReadyAt(const Order &order)
{
    return order.promisedReadyAt.isValid() ? order.promisedReadyAt
         : order.promisedAt.isValid()      ? order.promisedAt
                                           : order.createdAt.addSecs(20 * 60);
}

// Computes everything from the records first and lays the forced values over it at the end.
TaskTiming timingOf(const KitchenModel &kitchen, const Task &task, const Order &order, const QDateTime &now)
{
    TaskTiming c;
    c.promisedReadyAt = promisedReadyAt(order);
    QDateTime latestStart;
    // Takes the latest planned start among all the order's tasks, whatever their status, because
    // the slowest station decides when the order can go out.
    for (const QString &taskId : order.taskIds)
        if (const Task *other = kitchen.task(taskId); other && (!latestStart.isValid() || other->plannedStartAt > latestStart))
            latestStart = other->plannedStartAt;
    // Starts planned for 12:00 and 12:10 give an estimate of 12:25. Once the order is ready, the
    // real time replaces the estimate.
    c.ertAt = order.readyAt.isValid() ? order.readyAt : latestStart.addSecs(15 * 60);
    const bool open = isOpen(order);
    // The promised minute itself is already late: promised 12:30, the order is late at 12:30 with
    // 0 minutes and at 12:33:40 with 3.
    c.orderLate = open && now >= c.promisedReadyAt;
    c.orderLateMinutes = c.orderLate ? int(minutesBetween(c.promisedReadyAt, now)) : 0;
    // Only a queued task can be late to start; with the default grace of 10 minutes, a start
    // planned for 12:00 turns late at 12:10.
    if (task.status == queued && task.plannedStartAt.isValid())
        c.orderStartLateAt = task.plannedStartAt.addSecs(qint64(kitchen.startGraceMinutes) * 60);
    // A finished task stays NORMAL even when its order is late, since its station has nothing left
    // to do; orderLate still tells the truth about the order. Otherwise OVERDUE wins over WARNING,
    // which covers the last five minutes before the promise.
    const bool finished = task.status == stationReady || task.status == cancelled;
    if (finished)
        c.visualState = QStringLiteral("NORMAL");
    else if (c.orderLate || (c.orderStartLateAt.isValid() && now >= c.orderStartLateAt))
        c.visualState = QStringLiteral("OVERDUE");
    else if (open && now >= c.promisedReadyAt.addSecs(-5 * 60))
        c.visualState = QStringLiteral("WARNING");
    else
        c.visualState = QStringLiteral("NORMAL");

    // Each forced value replaces just its own field. Forcing the minutes does not make the order
    // late, and a forced start time comes too late to change the colour computed above.
    const Lateness &forced = task.forced;
    if (forced.visualState)
        c.visualState = *forced.visualState;
    if (forced.late)
        c.orderLate = *forced.late;
    if (forced.lateMinutes)
        c.orderLateMinutes = *forced.lateMinutes;
    if (forced.startLateAt)
        c.orderStartLateAt = *forced.startLateAt;
    return c;
}

QString stationStatusOf(const KitchenModel &kitchen, const Order &order, const QString &stationId)
{
    bool any = false, allReady = true, anyCooking = false, anyPaused = false, anyProblem = false;
    for (const QString &taskId : order.taskIds) {
        const Task *task = kitchen.task(taskId);
        if (!task || task->stationId != stationId || task->status == cancelled)
            continue;
        any = true;
        allReady = allReady && task->status == stationReady;
        anyCooking = anyCooking || task->status == cooking;
        anyPaused = anyPaused || task->status == paused;
        anyProblem = anyProblem || task->status == problem;
    }
    // With no task left here, or only cancelled ones, the station counts as ready, so it does not
    // hold the order up.
    if (!any)
        return stationReady;
    // The order of these tests is the precedence. A problem hides everything else; one task ready
    // and its remake queued gives QUEUED; one cooking and one paused gives COOKING.
    if (anyProblem)
        return problem;
    if (allReady)
        return stationReady;
    if (anyCooking)
        return cooking;
    if (anyPaused)
        return paused;
    return queued;
}

// Lists each station once, in the order of the tasks. Stations with only cancelled tasks are
// included, and stationStatusOf reports them as ready.
QStringList stationIdsOf(const KitchenModel &kitchen, const Order &order)
{
    QStringList ids;
    for (const QString &taskId : order.taskIds)
        if (const Task *task = kitchen.task(taskId); task && !ids.contains(task->stationId))
            ids.append(task->stationId);
    return ids;
}

bool allStationsReady(const KitchenModel &kitchen, const Order &order)
{
    const QStringList ids = stationIdsOf(kitchen, order);
    // An order without tasks passes, because all_of is true for an empty list.
    return std::all_of(ids.begin(), ids.end(),
                       [&](const QString &id) { return stationStatusOf(kitchen, order, id) == stationReady; });
}

void finishTask(const KitchenModel &kitchen, Task &task, const QDateTime &now)
{
    task.status = stationReady;
    task.readyAt = now;
    // With the default window of 120 s, a task finished at 12:00:00 can be taken back until
    // 12:02:00.
    task.readyUndoUntil = now.addSecs(kitchen.readyUndoWindowSeconds);
    task.holdUntil = {};
    // A task can be finished straight from the queue; it then starts and ends at the same moment.
    if (!task.startedAt.isValid())
        task.startedAt = now;
    for (TaskItem &item : task.items) {
        // Dishes marked ready earlier keep their own time.
        if (item.status != ready) {
            item.status = ready;
            item.markedAt = now;
        }
    }
}

Change changeOf(const KitchenModel &kitchen, const Order &order)
{
    Change change;
    change.restaurantId = order.restaurantId;
    // Every station of the order is told, not just the one that acted, because a task's JSON also
    // carries order-wide values such as the estimate and the lateness.
    for (const QString &taskId : order.taskIds)
        if (const Task *task = kitchen.task(taskId))
            change.stations.insert(task->stationId);
    change.assembly = true;
    change.board = true;
    return change;
}

void refuseState(const Task &task, const QString &step)
{
    throw ApiError::rule(409, QStringLiteral("TASK_STATE"), texts::taskState,
                         {{QStringLiteral("status"), task.status}, {QStringLiteral("step"), step}});
}

void requireOpen(const Order &order)
{
    if (!isOpen(order))
        throw ApiError::rule(409, QStringLiteral("ORDER_FINISHED"), texts::orderFinished,
                             {{QStringLiteral("orderStatus"), order.status}});
}

void requireStartable(const Task &task, const QDateTime &now)
{
    // Both limits are open at their exact time, and a time that is not set does not limit
    // anything. The hold is tested first, so it is the one reported when both apply.
    if (task.holdUntil.isValid() && now < task.holdUntil)
        throw ApiError::rule(409, QStringLiteral("TASK_ON_HOLD"), texts::taskOnHold,
                             {{QStringLiteral("holdUntil"), isoText(task.holdUntil)}});
    if (task.plannedStartAt.isValid() && task.plannedStartAt > now)
        throw ApiError::rule(409, QStringLiteral("TASK_NOT_DUE"), texts::taskOnHold,
                             {{QStringLiteral("plannedStartAt"), isoText(task.plannedStartAt)}});
}

Task &taskFor(KitchenModel &kitchen, const Actor &actor, const QString &taskId)
{
    Task *task = kitchen.task(taskId);
    if (!task)
        throw ApiError::notFound();
    if (actor.isDevice()) {
        // Another branch's task gets the same 404 as an unknown id, while another station's task
        // in the same branch gets a 403.
        if (task->restaurantId != actor.restaurantId)
            throw ApiError::notFound();
        if (actor.deviceKind == QLatin1String("KDS_STATION") && task->stationId != actor.stationId)
            throw ApiError::forbidden(texts::otherStation);
        if (actor.deviceKind == QLatin1String("STATUS_BOARD"))
            throw ApiError::forbidden(texts::wrongDeviceKind);
    } else if (actor.isPerson()) {
        const Restaurant *restaurant = kitchen.restaurant(task->restaurantId);
        if (!restaurant || !actor.companyIds.contains(restaurant->companyId))
            throw ApiError::notFound();
    }
    return *task;
}

Order &orderFor(KitchenModel &kitchen, const Actor &actor, const QString &orderId)
{
    Order *order = kitchen.order(orderId);
    if (!order)
        throw ApiError::notFound();
    // Goes by branch for a device and by company for a person; the kind of device plays no part
    // here.
    if (actor.isDevice() && order->restaurantId != actor.restaurantId)
        throw ApiError::notFound();
    if (actor.isPerson()) {
        const Restaurant *restaurant = kitchen.restaurant(order->restaurantId);
        if (!restaurant || !actor.companyIds.contains(restaurant->companyId))
            throw ApiError::notFound();
    }
    return *order;
}

} // namespace devserver
