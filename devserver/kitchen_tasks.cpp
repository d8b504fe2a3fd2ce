/*
 * Moves kitchen tasks and their dishes through their states and builds the JSON the station
 * screens show. A request enters through taskStep or dishStep, which find the task for the actor,
 * refuse cancelled tasks, apply the rule and return the screens to refresh with the task as it now
 * stands. The rules check before they write, so a refused step leaves the records untouched. Task,
 * dish and order states are tied together: taking work back also reopens an order that had moved
 * on. The force and set methods skip the step rules and write the state directly.
 */
#include "devserver/kitchen_tasks.h"

#include "devserver/api_error.h"
#include "devserver/kitchen_model.h"
#include "devserver/kitchen_rules.h"
#include "devserver/texts.h"
#include "devserver/time_text.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>

namespace devserver {

using namespace status;

namespace {

// Compared exactly, with no trimming or change of case.
const QStringList problemReasons{QStringLiteral("NO_INGREDIENT"), QStringLiteral("EQUIPMENT"),
                                 QStringLiteral("ORDER_ERROR"),   QStringLiteral("CLARIFICATION"),
                                 QStringLiteral("REMAKE"),        QStringLiteral("OTHER")};

// Reads an optional text field of at most the given length.
QString optionalText(const QJsonObject &body, const QString &field, int maxLength, QList<FieldProblem> &problems)
{
    const QJsonValue value = body.value(field);
    // A missing field and an explicit null are both fine and read as empty text.
    if (value.isUndefined() || value.isNull())
        return {};
    // Problems are collected rather than thrown, so the client hears about all its fields in one
    // answer.
    if (!value.isString()) {
        problems.append({field, QStringLiteral("INVALID"), texts::fieldInvalid});
        return {};
    }
    // Trimmed before measuring, so blanks at the ends do not count towards the limit.
    const QString text = value.toString().trimmed();
    if (text.size() > maxLength)
        problems.append({field, QStringLiteral("TOO_LONG"), texts::fieldTooLong});
    return text;
}

} // namespace

// Puts a task into the given status from any other, and brings the times along so the record still
// reads like one that got there by steps.
Change KitchenTasks::forceTaskStatus(const QString &taskId, const QString &status, const QDateTime &now)
{
    Task *task = kitchen_.task(taskId);
    if (!task)
        throw ApiError::notFound();
    task->status = status;
    if (status == stationReady) {
        finishTask(kitchen_, *task, now);
    } else if (status == queued) {
        // Back in the queue nothing has begun: without clearing startedAt, elapsedMinutes would go
        // on counting from the old start.
        task->startedAt = {};
        task->readyAt = {};
        task->readyUndoUntil = {};
        for (TaskItem &item : task->items)
            item.status = waiting;
    } else {
        task->readyAt = {};
        task->readyUndoUntil = {};
        // An earlier start is kept; one is filled in only when the task never began.
        if (!task->startedAt.isValid())
            task->startedAt = now;
        if (status == cancelled)
            task->cancelledAt = now;
    }
    // Relies on every task's order being in the model, as do the other methods that follow orderId
    // without a test.
    return changeOf(kitchen_, *kitchen_.order(task->orderId));
}

// Changes the one dish and leaves the task's status alone, even when its last dish becomes READY.
// This can leave a cooking dish in a queued task, which dishStep copes with.
Change KitchenTasks::forceDishStatus(const QString &taskId, const QString &orderItemId, int partNo,
                                     const QString &status, const QDateTime &now)
{
    Task *task = kitchen_.task(taskId);
    if (!task)
        throw ApiError::notFound();
    for (TaskItem &item : task->items) {
        // The line id alone is not enough, since one order line can be split into several parts.
        if (item.orderItemId == orderItemId && item.partNo == partNo) {
            item.status = status;
            item.markedAt = now;
            return changeOf(kitchen_, *kitchen_.order(task->orderId));
        }
    }
    throw ApiError::notFound();
}

Change KitchenTasks::setTaskTimes(const QString &taskId, std::optional<QDateTime> holdUntil,
                                  std::optional<QDateTime> plannedStartAt)
{
    Task *task = kitchen_.task(taskId);
    if (!task)
        throw ApiError::notFound();
    // An absent value leaves the hold as it is; a present but invalid one removes it.
    if (holdUntil)
        task->holdUntil = holdUntil->isValid() ? holdUntil->toUTC() : QDateTime();
    // Unlike the hold, the planned start cannot be cleared: an invalid time is ignored.
    if (plannedStartAt && plannedStartAt->isValid())
        task->plannedStartAt = plannedStartAt->toUTC();
    return changeOf(kitchen_, *kitchen_.order(task->orderId));
}

Change KitchenTasks::setTaskLateness(const QString &taskId, const Lateness &lateness)
{
    Task *task = kitchen_.task(taskId);
    if (!task)
        throw ApiError::notFound();
    // Replaces the whole set, so values forced earlier and not given again go back to the computed
    // ones.
    task->forced = lateness;
    return changeOf(kitchen_, *kitchen_.order(task->orderId));
}

// What a rule works on. It holds references only, so it must not outlive the call to taskStep that
// made it.
struct KitchenTasks::StepInput {
    Task &task;
    Order &order;
    const QJsonObject &body;
    const QDateTime &now;
};

StepResult KitchenTasks::taskStep(const Actor &actor, const QString &taskId, const QString &step,
                                  const QJsonObject &body, const QDateTime &now)
{
    using Rule = Task *(KitchenTasks::*)(const StepInput &);
    // The table is built once, on the first call; a new step needs an entry here and a method with
    // the same signature.
    static const QHash<QString, Rule> rules{
        {QStringLiteral("start"), &KitchenTasks::startTask},          {QStringLiteral("ready"), &KitchenTasks::readyTask},
        {QStringLiteral("undo-ready"), &KitchenTasks::undoReady},     {QStringLiteral("pause"), &KitchenTasks::pauseTask},
        {QStringLiteral("resume"), &KitchenTasks::resumeTask},        {QStringLiteral("problem"), &KitchenTasks::reportProblem},
        {QStringLiteral("resolve"), &KitchenTasks::resolveProblem},   {QStringLiteral("remake"), &KitchenTasks::remakeTask}};
    Task &task = taskFor(kitchen_, actor, taskId);
    // The assembly point may send a dish back to be made again, but does not run the station's
    // work.
    if (actor.isDevice() && actor.deviceKind == QLatin1String("ASSEMBLY") && step != QLatin1String("remake"))
        throw ApiError::forbidden(texts::wrongDeviceKind);
    // Tested here once, so the rules below need not deal with cancelled tasks.
    if (task.status == cancelled)
        throw ApiError::rule(409, QStringLiteral("TASK_CANCELLED"), texts::taskCancelled);
    // An unknown step gives a null method pointer, which must be caught before the call.
    const Rule rule = rules.value(step);
    if (!rule)
        throw ApiError::notFound();
    Order &order = *kitchen_.order(task.orderId);
    // The result is not always the task asked about: a remake returns the new one.
    const Task *result = (this->*rule)(StepInput{task, order, body, now});
    return {changeOf(kitchen_, order), taskJson(*result, now)};
}

Task *KitchenTasks::startTask(const StepInput &in)
{
    // The names are bound to reference members, so writing to task or order changes the model's
    // records even though the input is const.
    auto &[task, order, body, now] = in;
    const Station *station = kitchen_.station(task.stationId);
    const bool ordersOnly = station && station->marks == QLatin1String("ORDERS");
    if (task.status != queued)
        refuseState(task, QStringLiteral("start"));
    requireStartable(task, now);
    task.status = cooking;
    task.startedAt = now;
    // Such a station cannot mark single dishes (dishStep refuses), so they follow the task. At a
    // station that marks dishes they stay WAITING until each is started.
    if (ordersOnly) {
        for (TaskItem &item : task.items) {
            item.status = cooking;
            item.markedAt = now;
        }
    }
    return &task;
}

Task *KitchenTasks::readyTask(const StepInput &in)
{
    auto &[task, order, body, now] = in;
    if (task.status != queued && task.status != cooking && task.status != paused)
        refuseState(task, QStringLiteral("ready"));
    // Only a task still in the queue has to wait for its hold and planned start; one that is
    // cooking or paused has passed them.
    if (task.status == queued)
        requireStartable(task, now);
    finishTask(kitchen_, task, now);
    return &task;
}

Task *KitchenTasks::undoReady(const StepInput &in)
{
    auto &[task, order, body, now] = in;
    if (task.status != stationReady)
        refuseState(task, QStringLiteral("undo-ready"));
    // Testing the two states first means requireOpen always throws here; it is called for its
    // error.
    if (order.status == QLatin1String("READY") || order.status == QLatin1String("PICKED_UP"))
        requireOpen(order);
    // The last moment still counts: with a window until 12:02:00, undo works at 12:02:00 and fails
    // after it. Without a time set there is no limit.
    if (task.readyUndoUntil.isValid() && now > task.readyUndoUntil)
        throw ApiError::rule(409, QStringLiteral("UNDO_WINDOW_PASSED"), texts::undoWindowPassed);
    task.status = cooking;
    task.readyAt = {};
    task.readyUndoUntil = {};
    // All ready dishes go back to COOKING, including ones that were still WAITING when the whole
    // task was marked ready, because finishTask does not keep their earlier status.
    for (TaskItem &item : task.items) {
        if (item.status == ready) {
            item.status = cooking;
            item.markedAt = now;
        }
    }
    // Assembly cannot go on while a dish is being cooked again.
    if (order.status == QLatin1String("ASSEMBLING"))
        order.status = QStringLiteral("OPEN");
    return &task;
}

// Leaves the dishes as they are, but dishStep refuses every action on them until the task is
// resumed.
Task *KitchenTasks::pauseTask(const StepInput &in)
{
    auto &[task, order, body, now] = in;
    if (task.status != cooking)
        refuseState(task, QStringLiteral("pause"));
    task.status = paused;
    return &task;
}

Task *KitchenTasks::resumeTask(const StepInput &in)
{
    auto &[task, order, body, now] = in;
    if (task.status != paused)
        refuseState(task, QStringLiteral("resume"));
    // startedAt is not moved, so the pause counts in elapsedMinutes.
    task.status = cooking;
    return &task;
}

Task *KitchenTasks::reportProblem(const StepInput &in)
{
    auto &[task, order, body, now] = in;
    // Any other state will do, even STATION_READY, since a fault may be found after the dish was
    // handed on.
    if (task.status == problem)
        refuseState(task, QStringLiteral("problem"));
    QList<FieldProblem> problems;
    const QJsonValue reason = body.value(QStringLiteral("reason"));
    if (!reason.isString() || reason.toString().isEmpty())
        problems.append({QStringLiteral("reason"), QStringLiteral("REQUIRED"), texts::fieldRequired});
    else if (!problemReasons.contains(reason.toString()))
        problems.append({QStringLiteral("reason"), QStringLiteral("INVALID"), texts::fieldInvalid});
    // Read before the test below, so a bad reason and a bad comment are reported together.
    const QString comment = optionalText(body, QStringLiteral("comment"), 500, problems);
    if (!problems.isEmpty())
        throw ApiError::validation(problems);
    task.statusBeforeProblem = task.status;
    task.status = problem;
    task.problemReason = reason.toString();
    task.problemComment = comment;
    // A READY order has to reopen; clearing readyAt makes timingOf estimate the time again instead
    // of showing the old one.
    if (order.status == QLatin1String("READY")) {
        order.status = QStringLiteral("OPEN");
        order.readyAt = {};
    }
    return &task;
}

Task *KitchenTasks::resolveProblem(const StepInput &in)
{
    auto &[task, order, body, now] = in;
    if (task.status != problem)
        refuseState(task, QStringLiteral("resolve"));
    // Goes to COOKING whatever the state before the problem, so a task reported from the queue
    // needs a start time and one reported when ready must lose its ready time and reopen its
    // dishes.
    task.status = cooking;
    if (!task.startedAt.isValid())
        task.startedAt = now;
    task.problemReason.clear();
    task.problemComment.clear();
    task.readyAt = {};
    task.readyUndoUntil = {};
    for (TaskItem &item : task.items) {
        if (item.status == ready) {
            item.status = cooking;
            item.markedAt = now;
        }
    }
    return &task;
}

// Makes a second task for the same station and leaves the first one STATION_READY. As the new one
// is QUEUED, stationStatusOf no longer reports the station as ready.
Task *KitchenTasks::remakeTask(const StepInput &in)
{
    auto &[task, order, body, now] = in;
    if (task.status != stationReady)
        refuseState(task, QStringLiteral("remake"));
    // A READY order may still be remade, which is why requireOpen is not called for every state.
    if (order.status == QLatin1String("PICKED_UP") || order.status == QLatin1String("CANCELLED"))
        requireOpen(order);
    QList<FieldProblem> problems;
    const QJsonValue reasonValue = body.value(QStringLiteral("reason"));
    // Anything but a string is treated as missing and gives REQUIRED, as does text of blanks only.
    const QString reason = reasonValue.isString() ? reasonValue.toString().trimmed() : QString();
    if (reason.isEmpty())
        problems.append({QStringLiteral("reason"), QStringLiteral("REQUIRED"), texts::fieldRequired});
    else if (reason.size() > 500)
        problems.append({QStringLiteral("reason"), QStringLiteral("TOO_LONG"), texts::fieldTooLong});
    if (!problems.isEmpty())
        throw ApiError::validation(problems);
    auto remake = std::make_unique<Task>();
    remake->id = kitchen_.nextId("t");
    remake->orderId = task.orderId;
    remake->stationId = task.stationId;
    remake->restaurantId = task.restaurantId;
    remake->createdAt = now;
    // Planned for now, so requireStartable lets it begin at once and the queue lists it as active,
    // not upcoming.
    remake->plannedStartAt = now;
    remake->remakeOf = task.id;
    remake->remakeReason = reason;
    // Copies each dish by value; resetting the copy leaves the finished task's record as it was.
    for (TaskItem item : task.items) {
        item.status = waiting;
        item.markedAt = {};
        remake->items.append(item);
    }
    // The id must be read before the move, which leaves remake empty.
    order.taskIds.append(remake->id);
    Task *made = &kitchen_.adopt(std::move(remake));
    if (order.status == QLatin1String("READY") || order.status == QLatin1String("ASSEMBLING")) {
        order.status = QStringLiteral("OPEN");
        order.readyAt = {};
    }
    // The station's lines must be checked off again at the assembly point once the new dishes
    // arrive.
    for (OrderItem &item : order.items)
        if (item.stationId == task.stationId)
            item.checked = false;
    return made;
}

StepResult KitchenTasks::dishStep(const Actor &actor, const QString &taskId, const QString &orderItemId, int partNo,
                                  const QString &action, const QJsonObject &body, const QDateTime &now)
{
    Task &task = taskFor(kitchen_, actor, taskId);
    // Stricter than taskStep: among devices only a station's own screen may mark dishes.
    if (actor.isDevice() && actor.deviceKind != QLatin1String("KDS_STATION"))
        throw ApiError::forbidden(texts::wrongDeviceKind);
    if (task.status == cancelled)
        throw ApiError::rule(409, QStringLiteral("TASK_CANCELLED"), texts::taskCancelled);
    const Station *station = kitchen_.station(task.stationId);
    if (station && station->marks == QLatin1String("ORDERS"))
        throw ApiError::rule(409, QStringLiteral("ORDERS_ONLY"), texts::ordersOnly);
    auto found = std::find_if(task.items.begin(), task.items.end(), [&](const TaskItem &item) {
        return item.orderItemId == orderItemId && item.partNo == partNo;
    });
    if (found == task.items.end())
        throw ApiError::notFound();
    TaskItem &item = *found;
    Order &order = *kitchen_.order(task.orderId);
    const QString step = QStringLiteral("items/") + action;
    // Reads item.status when it is called, so it reports the state that blocked the step.
    auto refuseDish = [&] {
        throw ApiError::rule(409, QStringLiteral("DISH_STATE"), texts::dishState,
                             {{QStringLiteral("status"), item.status}, {QStringLiteral("step"), step}});
    };

    if (action == QLatin1String("start")) {
        // A paused task or one with a problem has to be resumed or resolved first.
        if (task.status != queued && task.status != cooking)
            refuseState(task, step);
        // The hold and the planned start matter only for the first dish; once the task cooks, the
        // others may follow freely.
        if (task.status == queued)
            requireStartable(task, now);
        if (item.status != waiting)
            refuseDish();
        item.status = cooking;
        item.markedAt = now;
        // The first dish started starts the whole task.
        if (task.status == queued) {
            task.status = cooking;
            task.startedAt = now;
        }
    } else if (action == QLatin1String("ready")) {
        if (task.status != queued && task.status != cooking)
            refuseState(task, step);
        // A dish has to be started before it can be ready; it cannot jump from WAITING.
        if (item.status != cooking)
            refuseDish();
        item.status = ready;
        item.markedAt = now;
        if (task.status == queued) {
            task.status = cooking;
            task.startedAt = now;
        }
        // The last ready dish finishes the task: with three dishes, the first two leave it COOKING
        // and the third makes it STATION_READY with an undo window.
        if (std::all_of(task.items.begin(), task.items.end(), [](const TaskItem &i) { return i.status == ready; }))
            finishTask(kitchen_, task, now);
    } else if (action == QLatin1String("undo")) {
        // The client names the status it wants to take back. If an undo of READY is sent twice,
        // the first turns the dish to COOKING and the second is refused, instead of slipping on to
        // WAITING.
        const QJsonValue undone = body.value(QStringLiteral("status"));
        if (!undone.isString() || (undone.toString() != cooking && undone.toString() != ready))
            throw ApiError::validation({{QStringLiteral("status"), QStringLiteral("INVALID"), texts::fieldInvalid}});
        if (task.status != queued && task.status != cooking && task.status != stationReady)
            refuseState(task, step);
        if (task.status == stationReady)
            requireOpen(order);
        if (item.status != undone.toString())
            refuseDish();
        if (item.status == ready) {
            item.status = cooking;
            item.markedAt = now;
            // One dish taken back is enough to make the whole task unfinished; its other dishes
            // stay ready.
            if (task.status == stationReady) {
                task.status = cooking;
                task.readyAt = {};
                task.readyUndoUntil = {};
                if (order.status == QLatin1String("ASSEMBLING"))
                    order.status = QStringLiteral("OPEN");
            }
        } else {
            item.status = waiting;
            item.markedAt = {};
            // When no dish is begun any more, the task returns to the queue. With one of two
            // dishes still COOKING or READY, it stays COOKING.
            if (task.status == cooking && std::all_of(task.items.begin(), task.items.end(),
                                                      [](const TaskItem &i) { return i.status == waiting; })) {
                task.status = queued;
                task.startedAt = {};
            }
        }
    } else {
        throw ApiError::notFound();
    }
    return {changeOf(kitchen_, order), taskJson(task, now)};
}

// Joins the task with its order and station, so a screen can draw a card from this object alone. A
// remake is given a priority of at least 1: an order of priority 0 shows 1, one of priority 2
// keeps 2.
QJsonObject taskJson(const KitchenModel &kitchen, const Task &task, const QDateTime &now)
{
    const Order &order = *kitchen.order(task.orderId);
    const Station *station = kitchen.station(task.stationId);
    const TaskTiming c = timingOf(kitchen, task, order, now);
    QJsonArray items;
    for (const TaskItem &item : task.items) {
        items.append(QJsonObject{{QStringLiteral("orderItemId"), item.orderItemId},
                                 {QStringLiteral("partNo"), item.partNo},
                                 {QStringLiteral("name"), item.name},
                                 {QStringLiteral("quantity"), item.quantity},
                                 {QStringLiteral("modifiers"), QJsonArray::fromStringList(item.modifiers)},
                                 {QStringLiteral("modifierKinds"), QJsonArray::fromStringList(item.modifierKinds)},
                                 {QStringLiteral("comment"), textOrNull(item.comment)},
                                 {QStringLiteral("status"), item.status},
                                 {QStringLiteral("markedAt"), isoOrNull(item.markedAt)}});
    }
    // Counted from the start of cooking, or from creation while the task waits; a result below
    // zero is shown as 0.
    const QDateTime since = task.startedAt.isValid() ? task.startedAt : task.createdAt;
    return QJsonObject{
        {QStringLiteral("id"), task.id},
        {QStringLiteral("orderId"), order.id},
        {QStringLiteral("orderNumber"), order.number},
        {QStringLiteral("orderType"), order.orderType},
        {QStringLiteral("source"), order.source},
        {QStringLiteral("timing"), order.timing},
        {QStringLiteral("promisedAt"), isoOrNull(order.promisedAt)},
        {QStringLiteral("orderComment"), textOrNull(order.comment)},
        {QStringLiteral("status"), task.status},
        {QStringLiteral("plannedStartAt"), isoOrNull(task.plannedStartAt)},
        {QStringLiteral("holdUntil"), isoOrNull(task.holdUntil)},
        {QStringLiteral("createdAt"), isoOrNull(task.createdAt)},
        {QStringLiteral("readyAt"), isoOrNull(task.readyAt)},
        {QStringLiteral("readyUndoUntil"), isoOrNull(task.readyUndoUntil)},
        {QStringLiteral("priority"), std::max(order.priority, task.remakeOf.isEmpty() ? 0 : 1)},
        {QStringLiteral("elapsedMinutes"), int(std::max<qint64>(0, minutesBetween(since, now)))},
        {QStringLiteral("visualState"), c.visualState},
        {QStringLiteral("remakeOf"), textOrNull(task.remakeOf)},
        {QStringLiteral("remakeReason"), textOrNull(task.remakeReason)},
        {QStringLiteral("cancelReason"), textOrNull(task.cancelReason)},
        {QStringLiteral("cancelledAt"), isoOrNull(task.cancelledAt)},
        {QStringLiteral("problemReason"), textOrNull(task.problemReason)},
        {QStringLiteral("problemComment"), textOrNull(task.problemComment)},
        {QStringLiteral("items"), items},
        {QStringLiteral("orderErtAt"), isoOrNull(c.ertAt)},
        {QStringLiteral("orderLate"), c.orderLate},
        {QStringLiteral("orderLateMinutes"), c.orderLateMinutes},
        {QStringLiteral("orderStartLateAt"), isoOrNull(c.orderStartLateAt)},
        {QStringLiteral("orderPromisedReadyAt"), isoOrNull(c.promisedReadyAt)},
        {QStringLiteral("marks"), station ? station->marks : QStringLiteral("DISHES")},
        {QStringLiteral("stationId"), task.stationId},
    };
}

QJsonObject KitchenTasks::taskJson(const Task &task, const QDateTime &now) const
{
    // The qualified name is needed to reach the free function; unqualified, the lookup would stop
    // at this member.
    return devserver::taskJson(kitchen_, task, now);
}

// Sorts the station's tasks into four lists by state and time, each task into one at most;
// finished and cancelled tasks older than recentMinutes are left out.
QJsonObject KitchenTasks::stationQueueJson(const QString &stationId, const QDateTime &now) const
{
    const Station *station = kitchen_.station(stationId);
    if (!station)
        throw ApiError::notFound();
    const Restaurant *restaurant = kitchen_.restaurant(station->restaurantId);
    // With the default of 30 minutes, a task finished at 12:00 is listed up to and including
    // 12:30.
    const QDateTime recent = now.addSecs(-qint64(kitchen_.recentMinutes) * 60);

    QList<const Task *> active, later, done, dropped;
    for (const Task *task : kitchen_.tasksOfStation(stationId)) {
        if (task->status == cancelled) {
            if (task->cancelledAt >= recent)
                dropped.append(task);
        } else if (task->status == stationReady) {
            if (task->readyAt >= recent)
                done.append(task);
        } else if (upcoming(*task, now)) {
            // Reached only by tasks neither cancelled nor ready. Paused tasks and those with a
            // problem fall through to active, so they stay in sight.
            later.append(task);
        } else {
            active.append(task);
        }
    }
    auto numberOf = [this](const Task *task) { return kitchen_.order(task->orderId)->number; };
    // Has to match the priority in taskJson, or the order of the cards would disagree with the
    // number they show.
    auto priorityOf = [this](const Task *task) {
        return std::max(kitchen_.order(task->orderId)->priority, task->remakeOf.isEmpty() ? 0 : 1);
    };
    // Highest priority first, then earliest planned start, then lowest order number: a remake
    // planned for 12:20 comes before an ordinary task of 12:00, if that order has priority 0.
    std::stable_sort(active.begin(), active.end(), [&](const Task *a, const Task *b) {
        if (priorityOf(a) != priorityOf(b))
            return priorityOf(a) > priorityOf(b);
        if (a->plannedStartAt != b->plannedStartAt)
            return a->plannedStartAt < b->plannedStartAt;
        return numberOf(a) < numberOf(b);
    });
    std::stable_sort(later.begin(), later.end(),
                     [](const Task *a, const Task *b) { return a->plannedStartAt < b->plannedStartAt; });
    // Finished and cancelled tasks run the other way, newest first.
    std::stable_sort(done.begin(), done.end(), [](const Task *a, const Task *b) { return a->readyAt > b->readyAt; });
    std::stable_sort(dropped.begin(), dropped.end(),
                     [](const Task *a, const Task *b) { return a->cancelledAt > b->cancelledAt; });

    auto list = [&](const QList<const Task *> &tasks) {
        QJsonArray array;
        for (const Task *task : tasks)
            array.append(taskJson(*task, now));
        return array;
    };
    return QJsonObject{{QStringLiteral("orderReadyBy"), restaurant ? restaurant->orderReadyBy : QStringLiteral("ASSEMBLY")},
                       {QStringLiteral("serverTime"), isoText(now)},
                       {QStringLiteral("stationId"), station->id},
                       {QStringLiteral("stationName"), station->name},
                       {QStringLiteral("marks"), station->marks},
                       {QStringLiteral("active"), list(active)},
                       {QStringLiteral("upcoming"), list(later)},
                       {QStringLiteral("recentlyReady"), list(done)},
                       {QStringLiteral("cancelled"), list(dropped)}};
}

} // namespace devserver
