/*
 * Turns order seeds into orders with one task per kitchen station, moves those orders towards
 * READY and PICKED_UP or CANCELLED, and renders them as JSON for the assembly point and the status
 * board. All state lives in the shared KitchenModel; nothing is cached here, so each view is
 * computed afresh from the records. Steps on an existing order finish their checks before they
 * write to it, then return a Change naming the affected restaurant. ASSEMBLING is an optional
 * stop: readyForPickup does not require startAssembly first, but pickUp does require READY. The
 * current time comes in as an argument, so results depend on the caller's clock.
 */
#include "devserver/kitchen_assembly.h"

#include "devserver/api_error.h"
#include "devserver/kitchen_model.h"
#include "devserver/kitchen_rules.h"
#include "devserver/texts.h"
#include "devserver/time_text.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace devserver {

using namespace status;

// Builds the order and its tasks outside the model and adopts them only at the end. An unknown
// restaurant, product or station throws before the first adopt, so the model never holds half an
// order, though ids drawn from nextId by then stay used. The returned SeededOrder carries the
// generated ids, with taskOfStation mapping each station to its one task.
SeededOrder KitchenAssembly::addOrder(const NewOrder &seed, const QDateTime &now)
{
    // An empty restaurant id falls back to the first restaurant in the model. With no restaurants
    // at all it stays empty and the lookup below rejects it.
    const QString restaurantId =
        seed.restaurantId.isEmpty() && !kitchen_.restaurants().empty() ? kitchen_.restaurants().front()->id
                                                                      : seed.restaurantId;
    if (!kitchen_.restaurant(restaurantId))
        throw std::invalid_argument("no such restaurant: " + restaurantId.toStdString());
    if (seed.dishes.isEmpty())
        throw std::invalid_argument("an order needs at least one dish");

    auto order = std::make_unique<Order>();
    order->id = kitchen_.nextId("o");
    order->restaurantId = restaurantId;
    order->number = kitchen_.takeNumber(restaurantId);
    order->orderType = seed.orderType;
    order->source = seed.source;
    order->timing = seed.timing;
    order->comment = seed.comment;
    order->priority = seed.priority;
    // Seed times are converted to UTC on entry, so an order keeps one time base whatever zone the
    // seed was written in.
    order->createdAt = seed.createdAt.value_or(now).toUTC();
    if (seed.promisedAt)
        order->promisedAt = seed.promisedAt->toUTC();
    if (seed.promisedReadyAt)
        order->promisedReadyAt = seed.promisedReadyAt->toUTC();

    SeededOrder seeded;
    seeded.orderId = order->id;
    seeded.number = order->number;

    // Pairs the stored item with its seed dish, because parts, modifiers and the dish comment are
    // copied to the tasks but not to the OrderItem.
    struct Line {
        OrderItem item;
        NewDish dish;
    };
    QList<Line> lines;
    for (const NewDish &dish : seed.dishes) {
        // An explicit product id must exist. A lookup by name is tried only when the seed gives
        // neither product nor station, and a miss there is accepted: the item then has no product
        // and no station, so it gets no kitchen task.
        const Product *product = nullptr;
        if (!dish.productId.isEmpty()) {
            product = kitchen_.product(dish.productId);
            if (!product)
                throw std::invalid_argument("no such product: " + dish.productId.toStdString());
        } else if (dish.stationId.isEmpty()) {
            product = kitchen_.productByName(restaurantId, dish.name);
        }
        OrderItem item;
        item.id = kitchen_.nextId("oi");
        // Derived from the item id, for example "oi-12" gives "ai-oi-12", so the pair needs no
        // separate mapping. checkItem accepts either form.
        item.assemblyItemId = QStringLiteral("ai-") + item.id;
        item.productId = product ? product->variantId : QString();
        item.name = dish.name.isEmpty() && product ? product->name : dish.name;
        // A station named by the seed wins over the product's own station. An item left without
        // one is handled at the assembly point alone.
        item.stationId = !dish.stationId.isEmpty() ? dish.stationId : product ? product->stationId : QString();
        // A quantity of at least 1 is also what keeps the clamp on parts further down valid, since
        // its upper bound is this quantity.
        item.quantity = std::max(1, dish.quantity);
        if (!item.stationId.isEmpty() && !kitchen_.station(item.stationId))
            throw std::invalid_argument("no such station: " + item.stationId.toStdString());
        seeded.orderItemIds.append(item.id);
        seeded.assemblyItemIds.append(item.assemblyItemId);
        order->items.append(item);
        lines.append({item, dish});
    }

    // Collects each station once, in the order in which the dishes first name it. Dishes for
    // stations A, B, A give A, B, and that is also the order of the tasks and of order->taskIds.
    QStringList stationOrder;
    for (const Line &line : lines)
        if (!line.item.stationId.isEmpty() && !stationOrder.contains(line.item.stationId))
            stationOrder.append(line.item.stationId);

    // An explicit planned start comes first. Otherwise a PREORDER with a promised time starts 20
    // minutes before it, so a promise of 12:00 plans the start at 11:40; other orders are planned
    // from their creation time.
    QDateTime plannedStart = order->createdAt;
    if (seed.plannedStartAt)
        plannedStart = seed.plannedStartAt->toUTC();
    else if (order->timing == QLatin1String("PREORDER") && order->promisedAt.isValid())
        plannedStart = order->promisedAt.addSecs(-20 * 60);

    for (const QString &stationId : stationOrder) {
        auto task = std::make_unique<Task>();
        task->id = kitchen_.nextId("t");
        task->orderId = order->id;
        task->stationId = stationId;
        task->restaurantId = restaurantId;
        task->createdAt = order->createdAt;
        task->plannedStartAt = plannedStart;
        if (seed.holdUntil)
            task->holdUntil = seed.holdUntil->toUTC();
        for (const Line &line : lines) {
            if (line.item.stationId != stationId)
                continue;
            // A line cannot be split into more parts than it has pieces, so no part ends up with
            // quantity 0. Zero or negative parts count as one.
            const int parts = std::clamp(line.dish.parts, 1, line.item.quantity);
            for (int part = 0; part < parts; ++part) {
                TaskItem dish;
                dish.orderItemId = line.item.id;
                dish.partNo = part;
                dish.name = line.item.name;
                // The remainder goes to the first parts, one piece each, so the sum stays equal to
                // the ordered quantity: 5 pieces in 3 parts become 2, 2 and 1.
                dish.quantity = line.item.quantity / parts + (part < line.item.quantity % parts ? 1 : 0);
                dish.modifiers = line.dish.modifiers;
                dish.modifierKinds = line.dish.modifierKinds;
                dish.comment = line.dish.comment;
                task->items.append(dish);
            }
        }
        order->taskIds.append(task->id);
        seeded.taskIds.append(task->id);
        seeded.taskOfStation.insert(stationId, task->id);
        kitchen_.adopt(std::move(task));
    }

    // The order goes in last because the loop above still reads its fields and appends task ids to
    // it; after the move the local pointer is empty.
    kitchen_.adopt(std::move(order));
    return seeded;
}

// Cancels the order together with all its tasks, including those already finished. Orders that are
// CANCELLED or PICKED_UP are refused with 409, so the first reason and time are not overwritten; a
// READY order can still be cancelled.
Change KitchenAssembly::cancelOrder(const QString &orderId, const QString &reason, const QDateTime &now)
{
    Order *order = kitchen_.order(orderId);
    if (!order)
        throw ApiError::notFound();
    if (order->status == QLatin1String("CANCELLED") || order->status == QLatin1String("PICKED_UP"))
        throw ApiError::rule(409, QStringLiteral("ORDER_FINISHED"), texts::orderFinished);
    order->status = QStringLiteral("CANCELLED");
    order->cancelReason = reason;
    order->cancelledAt = now;
    // Task pointers are used unchecked here and in other methods. They rely on the model's rule
    // that every id in taskIds resolves to a task of this order.
    for (const QString &taskId : order->taskIds) {
        Task *task = kitchen_.task(taskId);
        task->status = cancelled;
        task->cancelReason = reason;
        task->cancelledAt = now;
        // The hold is dropped with the cancellation, so a cancelled task carries no pending
        // release time.
        task->holdUntil = {};
    }
    return changeOf(kitchen_, *order);
}

// Records the arrival without touching the order's status, so only the assembly flag is set in the
// Change. A repeated call replaces the earlier time.
Change KitchenAssembly::courierArrived(const QString &orderId, const QDateTime &now)
{
    Order *order = kitchen_.order(orderId);
    if (!order)
        throw ApiError::notFound();
    order->courierArrivedAt = now;
    Change change;
    change.restaurantId = order->restaurantId;
    change.assembly = true;
    return change;
}

// The only way out of READY by hand-out. A second call fails with 409, because the status is then
// PICKED_UP.
Change KitchenAssembly::pickUp(const QString &orderId, const QDateTime &now)
{
    Order *order = kitchen_.order(orderId);
    if (!order)
        throw ApiError::notFound();
    if (order->status != QLatin1String("READY"))
        throw ApiError::rule(409, QStringLiteral("ORDER_NOT_READY"), texts::taskState);
    order->status = QStringLiteral("PICKED_UP");
    order->pickedUpAt = now;
    return changeOf(kitchen_, *order);
}

// Replaces the whole set of forced values. Fields left unset in the argument therefore go back to
// being computed in assemblyOrderJson, even if an earlier call had forced them.
Change KitchenAssembly::setOrderLateness(const QString &orderId, const Lateness &lateness)
{
    Order *order = kitchen_.order(orderId);
    if (!order)
        throw ApiError::notFound();
    order->forced = lateness;
    return changeOf(kitchen_, *order);
}

Change KitchenAssembly::checkItem(const Actor &actor, const QString &orderId, const QString &itemId, bool checked,
                               const QDateTime &now)
{
    Q_UNUSED(now);
    if (actor.isDevice() && actor.deviceKind != QLatin1String("ASSEMBLY"))
        throw ApiError::forbidden(texts::wrongDeviceKind);
    Order &order = orderFor(kitchen_, actor, orderId);
    requireOpen(order);
    // Both ids of an item are accepted, the assembly id and the order item id.
    auto item = std::find_if(order.items.begin(), order.items.end(), [&](const OrderItem &candidate) {
        return candidate.assemblyItemId == itemId || candidate.id == itemId;
    });
    if (item == order.items.end())
        throw ApiError::notFound();
    // Only ticking waits for the station; unticking is allowed at any time while the order is
    // open. Items without a station have nothing to wait for and can be ticked at once.
    if (checked && !item->stationId.isEmpty() && stationStatusOf(kitchen_, order, item->stationId) != stationReady)
        throw ApiError::rule(409, QStringLiteral("ITEM_NOT_READY"), texts::itemNotReady);
    item->checked = checked;
    Change change;
    change.restaurantId = order.restaurantId;
    change.assembly = true;
    return change;
}

Change KitchenAssembly::startAssembly(const Actor &actor, const QString &orderId, const QDateTime &now)
{
    Q_UNUSED(now);
    if (actor.isDevice() && actor.deviceKind != QLatin1String("ASSEMBLY"))
        throw ApiError::forbidden(texts::wrongDeviceKind);
    Order &order = orderFor(kitchen_, actor, orderId);
    requireOpen(order);
    // A separate code tells a second start apart from stations that are not finished, so this test
    // comes before the station check.
    if (order.status == QLatin1String("ASSEMBLING"))
        throw ApiError::rule(409, QStringLiteral("ALREADY_ASSEMBLING"), texts::alreadyAssembling);
    if (!allStationsReady(kitchen_, order))
        throw ApiError::rule(409, QStringLiteral("STATIONS_NOT_READY"), texts::stationsNotReady);
    order.status = QStringLiteral("ASSEMBLING");
    return changeOf(kitchen_, order);
}

// Who asks decides which conditions apply. A person overrides the normal flow and needs a
// permission and a reason, but neither finished stations nor ticked items. An assembly screen
// needs both, and a kitchen station needs to be the place where this restaurant marks orders
// ready. After that the end is the same for all of them: open tasks are finished and the order
// becomes READY.
Change KitchenAssembly::readyForPickup(const Actor &actor, const QString &orderId, const QString &overrideReason,
                                    const QDateTime &now)
{
    Order &order = orderFor(kitchen_, actor, orderId);
    requireOpen(order);
    const Restaurant &restaurant = *kitchen_.restaurant(order.restaurantId);
    if (actor.isPerson()) {
        if (!actor.permissions.contains(QStringLiteral("order.override")))
            throw ApiError::forbidden(texts::noOverrideRight);
        // Trimmed before measuring, so blanks do not count: " ok " has length 2 and is refused as
        // missing. Lengths from 3 to 500 are accepted, and the trimmed text is what gets stored.
        const QString reason = overrideReason.trimmed();
        if (reason.size() < 3)
            throw ApiError::validation({{QStringLiteral("overrideReason"), QStringLiteral("REQUIRED"), texts::fieldRequired}});
        if (reason.size() > 500)
            throw ApiError::validation({{QStringLiteral("overrideReason"), QStringLiteral("TOO_LONG"), texts::fieldTooLong}});
        order.overrideReason = reason;
        order.overrideBy = actor.personName;
    } else if (actor.isDevice() && actor.deviceKind == QLatin1String("ASSEMBLY")) {
        // orderReadyBy gives the restaurant a single place that marks orders ready. It is sent
        // along with the error so that the client can tell which one.
        if (restaurant.orderReadyBy != QLatin1String("ASSEMBLY"))
            throw ApiError::rule(409, QStringLiteral("READY_MARKED_ELSEWHERE"), texts::readyElsewhere,
                                 {{QStringLiteral("orderReadyBy"), restaurant.orderReadyBy}});
        if (!allStationsReady(kitchen_, order))
            throw ApiError::rule(409, QStringLiteral("STATIONS_NOT_READY"), texts::stationsNotReady);
        if (std::any_of(order.items.begin(), order.items.end(), [](const OrderItem &item) { return !item.checked; }))
            throw ApiError::rule(409, QStringLiteral("ITEMS_NOT_CHECKED"), texts::itemsNotChecked);
    } else if (actor.isDevice() && actor.deviceKind == QLatin1String("KDS_STATION")) {
        const Station *station = kitchen_.station(actor.stationId);
        // A station qualifies only if the restaurant leaves this to the KITCHEN and the station
        // itself marks whole ORDERS.
        if (restaurant.orderReadyBy != QLatin1String("KITCHEN") || !station ||
            station->marks != QLatin1String("ORDERS"))
            throw ApiError::rule(409, QStringLiteral("READY_MARKED_ELSEWHERE"), texts::readyElsewhere,
                                 {{QStringLiteral("orderReadyBy"), restaurant.orderReadyBy}});
        // The station must still have unfinished work on this order. If its task is already
        // finished or cancelled, or it never had one, the request is refused.
        const bool hasOwnTask = std::any_of(order.taskIds.begin(), order.taskIds.end(), [&](const QString &id) {
            const Task *task = kitchen_.task(id);
            return task && task->stationId == actor.stationId &&
                   (task->status == queued || task->status == cooking || task->status == paused);
        });
        if (!hasOwnTask)
            throw ApiError::rule(409, QStringLiteral("TASK_STATE"), texts::taskState);
    } else if (actor.isDevice()) {
        throw ApiError::forbidden(texts::wrongDeviceKind);
    }
    // A person or a kitchen station may get here while tasks are still open, so these are finished
    // now; a READY order would otherwise leave work on the station screens. Cancelled tasks stay
    // cancelled.
    for (const QString &taskId : order.taskIds) {
        Task *task = kitchen_.task(taskId);
        if (task->status != stationReady && task->status != cancelled)
            finishTask(kitchen_, *task, now);
    }
    order.status = QStringLiteral("READY");
    order.readyAt = now;
    return changeOf(kitchen_, order);
}

// Pulls waiting tasks forward to the present and leaves tasks that are already due unchanged. If
// no task was upcoming, nothing has been written and the call ends in 409.
Change KitchenAssembly::startNow(const Actor &actor, const QString &orderId, const QDateTime &now)
{
    if (actor.isDevice() && actor.deviceKind == QLatin1String("STATUS_BOARD"))
        throw ApiError::forbidden(texts::wrongDeviceKind);
    Order &order = orderFor(kitchen_, actor, orderId);
    requireOpen(order);
    bool any = false;
    for (const QString &taskId : order.taskIds) {
        Task *task = kitchen_.task(taskId);
        if (upcoming(*task, now)) {
            // Planned start and hold are reset together, since either one left in the future could
            // contradict the early start.
            task->plannedStartAt = now;
            task->holdUntil = {};
            any = true;
        }
    }
    if (!any)
        throw ApiError::rule(409, QStringLiteral("NOT_UPCOMING"), texts::notUpcoming);
    return changeOf(kitchen_, order);
}

// Keeps the model's order of orders. An unknown restaurant gives an empty array rather than an
// error.
QJsonArray KitchenAssembly::assemblyJson(const QString &restaurantId, const QDateTime &now, bool assemblyScreen) const
{
    const Restaurant *restaurant = kitchen_.restaurant(restaurantId);
    QJsonArray list;
    if (!restaurant)
        return list;
    for (const auto &order : kitchen_.orders()) {
        if (order->restaurantId != restaurantId || !isOpen(*order))
            continue;
        if (const std::optional<QJsonObject> shown = assemblyOrderJson(*restaurant, *order, now, assemblyScreen))
            list.append(*shown);
    }
    return list;
}

std::optional<QJsonObject> KitchenAssembly::assemblyOrderJson(const Restaurant &restaurant, const Order &order,
                                                              const QDateTime &now, bool assemblyScreen) const
{
    // An order without tasks is shown at once, as no station will ever bring it up. Otherwise one
    // task that is neither cancelled nor upcoming is enough, and an order whose tasks are all
    // cancelled stays hidden.
    bool visible = order.taskIds.isEmpty();
    bool anyStarted = false;
    QDateTime startLateAt;
    for (const QString &taskId : order.taskIds) {
        const Task *task = kitchen_.task(taskId);
        if (task->status == cancelled)
            continue;
        if (!upcoming(*task, now))
            visible = true;
        // Any status other than queued counts as started, including paused and finished tasks.
        if (task->status != queued)
            anyStarted = true;
    }
    if (!visible)
        return std::nullopt;

    QJsonArray stations;
    const QStringList stationIds = stationIdsOf(kitchen_, order);
    for (const QString &stationId : stationIds) {
        const Station *station = kitchen_.station(stationId);
        QJsonArray tasks;
        for (const QString &taskId : order.taskIds) {
            const Task *task = kitchen_.task(taskId);
            if (task->stationId != stationId)
                continue;
            QJsonArray items;
            for (const TaskItem &item : task->items)
                items.append(QJsonObject{{QStringLiteral("orderItemId"), item.orderItemId},
                                         {QStringLiteral("partNo"), item.partNo},
                                         {QStringLiteral("status"), item.status}});
            tasks.append(QJsonObject{{QStringLiteral("id"), task->id},
                                     {QStringLiteral("status"), task->status},
                                     {QStringLiteral("items"), items}});
            const TaskTiming c = timingOf(kitchen_, *task, order, now);
            // Keeps the earliest valid moment among the tasks: 12:10 and 12:05 give 12:05. It
            // stays null if no task supplies one.
            if (c.orderStartLateAt.isValid() && (!startLateAt.isValid() || c.orderStartLateAt < startLateAt))
                startLateAt = c.orderStartLateAt;
        }
        stations.append(QJsonObject{
            {QStringLiteral("stationId"), stationId},
            {QStringLiteral("name"), station ? station->name : stationId},
            {QStringLiteral("status"), stationStatusOf(kitchen_, order, stationId)},
            {QStringLiteral("withOrder"), station && station->marks == QLatin1String("ORDERS")},
            {QStringLiteral("tasks"), tasks}});
    }
    QJsonArray items;
    bool allChecked = true;
    for (const OrderItem &item : order.items) {
        allChecked = allChecked && item.checked;
        items.append(QJsonObject{{QStringLiteral("id"), item.assemblyItemId},
                                 {QStringLiteral("orderItemId"), item.id},
                                 {QStringLiteral("name"), item.name},
                                 {QStringLiteral("quantity"), item.quantity},
                                 {QStringLiteral("kitchen"), !item.stationId.isEmpty()},
                                 {QStringLiteral("checked"), item.checked}});
    }
    const bool stationsReady = allStationsReady(kitchen_, order);
    const QDateTime readyBy = promisedReadyAt(order);
    // Finds the latest planned start of the tasks. The order is only complete when its last task
    // is, so ertAt builds on this one: starts at 12:00 and 12:10 give 12:25 after the fixed 15
    // minutes. Without tasks it stays invalid and ertAt is null.
    QDateTime latestStart;
    for (const QString &taskId : order.taskIds)
        if (const Task *task = kitchen_.task(taskId); !latestStart.isValid() || task->plannedStartAt > latestStart)
            latestStart = task->plannedStartAt;
    bool late = now >= readyBy;
    int lateMinutes = late ? int(minutesBetween(readyBy, now)) : 0;
    // These test whether a value is set, not what it is, so "not late" can be forced as well. Each
    // field is replaced on its own: forcing only late leaves the computed minutes in place.
    if (order.forced.late)
        late = *order.forced.late;
    if (order.forced.lateMinutes)
        lateMinutes = *order.forced.lateMinutes;
    if (order.forced.startLateAt)
        startLateAt = *order.forced.startLateAt;
    // The first match wins. ASSEMBLING hides the station state, and finished stations outrank
    // COOKING, which needs just one started task.
    const QString status = order.status == QLatin1String("ASSEMBLING") ? QStringLiteral("ASSEMBLING")
                         : stationsReady                            ? QStringLiteral("STATIONS_READY")
                         : anyStarted                               ? QStringLiteral("COOKING")
                                                                    : QStringLiteral("NEW");
    return QJsonObject{
        {QStringLiteral("orderId"), order.id},
        {QStringLiteral("number"), order.number},
        {QStringLiteral("orderType"), order.orderType},
        {QStringLiteral("status"), status},
        {QStringLiteral("timing"), order.timing},
        {QStringLiteral("elapsedMinutes"), int(std::max<qint64>(0, minutesBetween(order.createdAt, now)))},
        {QStringLiteral("promisedAt"), isoOrNull(order.promisedAt)},
        {QStringLiteral("comment"), textOrNull(order.comment)},
        {QStringLiteral("stations"), stations},
        {QStringLiteral("items"), items},
        {QStringLiteral("canMarkReady"), assemblyScreen && restaurant.orderReadyBy == QLatin1String("ASSEMBLY") &&
                                             stationsReady && allChecked},
        {QStringLiteral("orderReadyBy"), restaurant.orderReadyBy},
        {QStringLiteral("courierArrivedAt"), isoOrNull(order.courierArrivedAt)},
        {QStringLiteral("allStationsReady"), stationsReady},
        {QStringLiteral("ertAt"), isoOrNull(latestStart.isValid() ? latestStart.addSecs(15 * 60) : QDateTime())},
        {QStringLiteral("late"), late},
        {QStringLiteral("lateMinutes"), lateMinutes},
        {QStringLiteral("startLateAt"), isoOrNull(startLateAt)},
        {QStringLiteral("promisedReadyAt"), isoOrNull(readyBy)}};
}

// Splits the restaurant's orders into those in progress and those that became ready lately. Open
// orders follow the same visibility rule as assemblyOrderJson, so an order appears on both views
// at the same moment.
QJsonObject KitchenAssembly::boardJson(const QString &restaurantId, const QDateTime &now) const
{
    QList<const Order *> preparing, done;
    // The window includes its edge: with recentMinutes at 10 and now at 12:30, an order ready at
    // 12:20 is still listed. timeDigests in the model repeats this test and has to match it.
    const QDateTime recent = now.addSecs(-qint64(kitchen_.recentMinutes) * 60);
    for (const auto &order : kitchen_.orders()) {
        if (order->restaurantId != restaurantId)
            continue;
        if (isOpen(*order)) {
            const bool visible = order->taskIds.isEmpty() ||
                                 std::any_of(order->taskIds.begin(), order->taskIds.end(), [&](const QString &id) {
                                     const Task *task = kitchen_.task(id);
                                     return task->status != cancelled && !upcoming(*task, now);
                                 });
            if (visible)
                preparing.append(order.get());
        } else if (order->status == QLatin1String("READY") && order->readyAt >= recent) {
            done.append(order.get());
        }
    }
    // Open orders run by number, finished ones by the time they became ready, oldest first. The
    // stable sort keeps the model's order for ties, so equal entries do not swap places between
    // two calls.
    std::stable_sort(preparing.begin(), preparing.end(), [](const Order *a, const Order *b) { return a->number < b->number; });
    std::stable_sort(done.begin(), done.end(), [](const Order *a, const Order *b) { return a->readyAt < b->readyAt; });
    QJsonArray preparingJson, readyJson;
    for (const Order *order : preparing)
        preparingJson.append(QJsonObject{{QStringLiteral("number"), order->number}});
    for (const Order *order : done)
        readyJson.append(QJsonObject{{QStringLiteral("number"), order->number}, {QStringLiteral("since"), isoText(order->readyAt)}});
    return QJsonObject{{QStringLiteral("preparing"), preparingJson},
                       {QStringLiteral("ready"), readyJson},
                       {QStringLiteral("serverTime"), isoText(now)}};
}

} // namespace devserver
