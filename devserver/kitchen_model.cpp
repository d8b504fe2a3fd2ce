/*
 * Keeps companies, restaurants, stations, products, orders, kitchen tasks and staff assignments in
 * memory, decides which steps on them are allowed, and renders them as JSON views. A step looks up
 * its task or order under the actor's access rights, checks the state, and throws an ApiError
 * before it changes anything, so a refused step leaves the stored state as it was. The Change it
 * returns names the stations and views that now show something else. Objects are owned by vectors
 * of unique_ptr, while the lookup tables hold plain pointers to them, so both must be changed
 * together. Lateness, warnings and visibility are not stored but worked out from the "now" each
 * caller passes in; the clock is not read here.
 */
#include "devserver/kitchen_model.h"

#include "devserver/api_error.h"
#include "devserver/texts.h"
#include "devserver/time_text.h"

#include <QCryptographicHash>

#include <algorithm>
#include <stdexcept>

namespace devserver {

namespace {

// Tasks and their dishes share QUEUED-to-CANCELLED style texts, but finish differently: a finished
// task is STATION_READY, a finished dish is READY. Orders have a READY of their own, written out
// as a literal where it is used. These texts go into the JSON views unchanged, so altering one
// alters what clients receive.
const QString queued = QStringLiteral("QUEUED");
const QString cooking = QStringLiteral("COOKING");
const QString paused = QStringLiteral("PAUSED");
const QString problem = QStringLiteral("PROBLEM");
const QString stationReady = QStringLiteral("STATION_READY");
const QString cancelled = QStringLiteral("CANCELLED");
const QString waiting = QStringLiteral("WAITING");
const QString ready = QStringLiteral("READY");

// The reasons the "problem" step accepts. The comparison is exact, so "equipment" in lower case is
// refused as INVALID.
const QStringList problemReasons{QStringLiteral("NO_INGREDIENT"), QStringLiteral("EQUIPMENT"),
                                 QStringLiteral("ORDER_ERROR"),   QStringLiteral("CLARIFICATION"),
                                 QStringLiteral("REMAKE"),        QStringLiteral("OTHER")};

// Lets the views send null for a text that is not set, so a client need not tell an empty string
// from a missing value.
QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// An order in assembly still counts as open; READY, PICKED_UP and CANCELLED do not. requireOpen,
// the assembly view and the board all rest on this one test, so a new order status has to be
// placed here first.
bool isOpen(const Order &order)
{
    return order.status == QLatin1String("OPEN") || order.status == QLatin1String("ASSEMBLING");
}

// Answers 409 with the task's present status and the step that was tried. Because it does not
// return, callers use it as a guard and carry on below it without an else.
[[noreturn]] void refuseState(const Task &task, const QString &step)
{
    throw ApiError::rule(409, QStringLiteral("TASK_STATE"), texts::taskState,
                         {{QStringLiteral("status"), task.status}, {QStringLiteral("step"), step}});
}

// Reads an optional text field of at most the given length.
QString optionalText(const QJsonObject &body, const QString &field, int maxLength, QList<FieldProblem> &problems)
{
    const QJsonValue value = body.value(field);
    // A missing field and an explicit null both mean "not given" and are no problem; a number or
    // an object is reported as INVALID.
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString()) {
        problems.append({field, QStringLiteral("INVALID"), texts::fieldInvalid});
        return {};
    }
    // Trimmed before it is measured, so blanks at the ends do not count towards the limit. A text
    // that is too long is reported and still returned, which means the caller has to look at
    // problems before it uses the result.
    const QString text = value.toString().trimmed();
    if (text.size() > maxLength)
        problems.append({field, QStringLiteral("TOO_LONG"), texts::fieldTooLong});
    return text;
}

// Whole minutes, cut off towards zero: 119 seconds give 1, and 45 seconds give 0. The result is
// negative when "to" lies more than a minute before "from", so callers that show an elapsed time
// clamp it to 0.
qint64 minutesBetween(const QDateTime &from, const QDateTime &to)
{
    return from.msecsTo(to) / 60000;
}

} // namespace

// What a view needs to know about a task at one moment. compute fills it afresh for each call, so
// nothing here can go stale or has to be saved.
struct KitchenModel::Computed {
    QString visualState;
    bool orderLate = false;
    int orderLateMinutes = 0;
    // Set while the task is still queued, or when forced; otherwise invalid, which the views send
    // as null.
    QDateTime orderStartLateAt;
    QDateTime promisedReadyAt;
    QDateTime ertAt;
};

KitchenModel::KitchenModel() = default;
KitchenModel::~KitchenModel() = default;

// One counter serves all prefixes, so the number alone is already unique: an order may get "o-1",
// its first dish "oi-2" and its task "t-3". restore has to bring the counter back with the
// records, or new ids would repeat stored ones.
QString KitchenModel::nextId(const char *prefix)
{
    return QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(nextId_++);
}

// ---- Catalogue ----------------------------------------------------------------------------------------------

Company &KitchenModel::addCompany(Company company)
{
    // Each object is held through its own unique_ptr, so the returned reference stays good when
    // the vector grows. It ends when restore replaces the catalogue. The same holds for the other
    // add methods.
    companies_.push_back(std::make_unique<Company>(std::move(company)));
    return *companies_.back();
}

Restaurant &KitchenModel::addRestaurant(Restaurant restaurant)
{
    // The counter has to be set before the next line moves the restaurant away, because the move
    // may leave its id empty. Order numbers of each restaurant start at 101.
    nextNumber_.insert(restaurant.id, 101);
    restaurants_.push_back(std::make_unique<Restaurant>(std::move(restaurant)));
    return *restaurants_.back();
}

Station &KitchenModel::addStation(Station station)
{
    stations_.push_back(std::make_unique<Station>(std::move(station)));
    return *stations_.back();
}

Product &KitchenModel::addProduct(Product product)
{
    products_.push_back(std::make_unique<Product>(std::move(product)));
    return *products_.back();
}

// An empty stationId stands for the assembly place rather than a station; endAssignment and
// assignmentsJson read it the same way.
Assignment KitchenModel::addAssignment(const QString &restaurantId, const QString &stationId, const QString &userId,
                                       const QString &name)
{
    Assignment assignment{nextId("sa"), restaurantId, stationId, userId, name};
    assignments_.append(assignment);
    return assignment;
}

Change KitchenModel::endAssignment(const Actor &actor, const QString &assignmentId)
{
    for (qsizetype i = 0; i < assignments_.size(); ++i) {
        const Assignment &assignment = assignments_.at(i);
        if (assignment.id != assignmentId)
            continue;
        // A device of another restaurant gets the same answer as for an id that does not exist, so
        // it does not learn that the assignment is there.
        if (actor.isDevice() && assignment.restaurantId != actor.restaurantId)
            throw ApiError::notFound();
        // Filled in before removeAt, because "assignment" refers into the list and is no longer
        // valid once the entry is gone.
        Change change;
        change.restaurantId = assignment.restaurantId;
        if (assignment.stationId.isEmpty())
            change.assembly = true;
        else
            change.stations.insert(assignment.stationId);
        assignments_.removeAt(i);
        return change;
    }
    throw ApiError::notFound();
}

// Linear search that returns the first match, or null for an unknown id. The pointer is borrowed;
// the vector keeps ownership.
template <typename T>
static T *findById(const std::vector<std::unique_ptr<T>> &list, const QString &id)
{
    for (const auto &item : list)
        if (item->id == id)
            return item.get();
    return nullptr;
}

Company *KitchenModel::company(const QString &id) { return findById(companies_, id); }
const Company *KitchenModel::company(const QString &id) const { return findById(companies_, id); }
Restaurant *KitchenModel::restaurant(const QString &id) { return findById(restaurants_, id); }
const Restaurant *KitchenModel::restaurant(const QString &id) const { return findById(restaurants_, id); }
Station *KitchenModel::station(const QString &id) { return findById(stations_, id); }
const Station *KitchenModel::station(const QString &id) const { return findById(stations_, id); }

// A company is also found by a code it used earlier. The first company in the list that matches
// wins, so a former code of an earlier company hides the same current code of a later one.
const Company *KitchenModel::companyByCode(const QString &code) const
{
    for (const auto &company : companies_)
        if (company->code == code || company->formerCodes.contains(code))
            return company.get();
    return nullptr;
}

Product *KitchenModel::product(const QString &variantId)
{
    for (const auto &product : products_)
        if (product->variantId == variantId)
            return product.get();
    return nullptr;
}

// The name has to match exactly, and only within the given restaurant. addOrder uses this for
// dishes that come without a product id and without a station.
const Product *KitchenModel::productByName(const QString &restaurantId, const QString &name) const
{
    for (const auto &product : products_)
        if (product->restaurantId == restaurantId && product->name == name)
            return product.get();
    return nullptr;
}

// The lookup tables give null for an unknown id. Their pointers lead to objects owned by orders_
// and tasks_, so a pointer kept by a caller ends when prune or restore drops the object.
Order *KitchenModel::order(const QString &id) { return orderById_.value(id); }
const Order *KitchenModel::order(const QString &id) const { return orderById_.value(id); }
Task *KitchenModel::task(const QString &id) { return taskById_.value(id); }
const Task *KitchenModel::task(const QString &id) const { return taskById_.value(id); }

// Keeps the order in which restaurants were added, as the other list methods below do for their
// objects. An unknown company gives an empty list.
QList<const Restaurant *> KitchenModel::restaurantsOf(const QString &companyId) const
{
    QList<const Restaurant *> list;
    for (const auto &restaurant : restaurants_)
        if (restaurant->companyId == companyId)
            list.append(restaurant.get());
    return list;
}

QList<const Station *> KitchenModel::stationsOf(const QString &restaurantId) const
{
    QList<const Station *> list;
    for (const auto &station : stations_)
        if (station->restaurantId == restaurantId)
            list.append(station.get());
    return list;
}

// Stations come grouped by restaurant, not in the order in which they were added overall.
QList<const Station *> KitchenModel::stationsOfCompany(const QString &companyId) const
{
    QList<const Station *> list;
    for (const Restaurant *restaurant : restaurantsOf(companyId))
        list.append(stationsOf(restaurant->id));
    return list;
}

QList<const Product *> KitchenModel::productsOf(const QString &restaurantId) const
{
    QList<const Product *> list;
    for (const auto &product : products_)
        if (product->restaurantId == restaurantId)
            list.append(product.get());
    return list;
}

QList<const Order *> KitchenModel::ordersOf(const QString &restaurantId) const
{
    QList<const Order *> list;
    for (const auto &order : orders_)
        if (order->restaurantId == restaurantId)
            list.append(order.get());
    return list;
}

// ---- Orders -------------------------------------------------------------------------------------------------

SeededOrder KitchenModel::addOrder(const NewOrder &seed, const QDateTime &now)
{
    // A seed without a restaurant goes to the first one. If there are no restaurants at all, the
    // id stays empty and the check below refuses it.
    const QString restaurantId =
        seed.restaurantId.isEmpty() && !restaurants_.empty() ? restaurants_.front()->id : seed.restaurantId;
    // Bad seeds throw std::invalid_argument rather than ApiError, so callers have to catch it
    // separately from the refusals of the steps.
    if (!restaurant(restaurantId))
        throw std::invalid_argument("no such restaurant: " + restaurantId.toStdString());
    if (seed.dishes.isEmpty())
        throw std::invalid_argument("an order needs at least one dish");

    // Built aside and put into the tables only after all dishes have been checked, so a seed
    // refused below leaves no half-made order. The ids and the order number it drew are not given
    // back, which leaves a gap in the numbering.
    auto order = std::make_unique<Order>();
    order->id = nextId("o");
    order->restaurantId = restaurantId;
    // Takes the present value and moves the counter on: the first order of a restaurant gets 101,
    // the next one 102.
    order->number = nextNumber_[restaurantId]++;
    order->orderType = seed.orderType;
    order->source = seed.source;
    order->timing = seed.timing;
    order->comment = seed.comment;
    order->priority = seed.priority;
    // Times are stored in UTC whatever zone the seed used. An order without a creation time counts
    // as created now.
    order->createdAt = seed.createdAt.value_or(now).toUTC();
    if (seed.promisedAt)
        order->promisedAt = seed.promisedAt->toUTC();
    if (seed.promisedReadyAt)
        order->promisedReadyAt = seed.promisedReadyAt->toUTC();

    // Collects the generated ids while the order is built, so the caller can address its dishes
    // and tasks without searching for them.
    SeededOrder seeded;
    seeded.orderId = order->id;
    seeded.number = order->number;

    // Keeps each stored item beside the seed it came from, because the parts, modifiers and
    // comment of the seed are needed again when the tasks are made.
    struct Line {
        OrderItem item;
        NewDish dish;
    };
    QList<Line> lines;
    for (const NewDish &dish : seed.dishes) {
        const Product *product = nullptr;
        // A given product id has to exist. With neither product id nor station, the dish is looked
        // up by name, and an unknown name is allowed: it just has no product. With a station but
        // no product id there is no lookup.
        if (!dish.productId.isEmpty()) {
            product = this->product(dish.productId);
            if (!product)
                throw std::invalid_argument("no such product: " + dish.productId.toStdString());
        } else if (dish.stationId.isEmpty()) {
            product = productByName(restaurantId, dish.name);
        }
        OrderItem item;
        item.id = nextId("oi");
        item.assemblyItemId = QStringLiteral("ai-") + item.id;
        item.productId = product ? product->variantId : QString();
        // The seed's own name wins over the product's name.
        item.name = dish.name.isEmpty() && product ? product->name : dish.name;
        // The station named in the seed comes first, then the product's. If both are empty the
        // dish needs no kitchen work: it gets no task and can be checked off at assembly at once.
        item.stationId = !dish.stationId.isEmpty() ? dish.stationId : product ? product->stationId : QString();
        // A quantity of zero or less becomes 1. The split into parts below relies on this lower
        // limit.
        item.quantity = std::max(1, dish.quantity);
        if (!item.stationId.isEmpty() && !station(item.stationId))
            throw std::invalid_argument("no such station: " + item.stationId.toStdString());
        seeded.orderItemIds.append(item.id);
        seeded.assemblyItemIds.append(item.assemblyItemId);
        order->items.append(item);
        lines.append({item, dish});
    }

    // Lists each station once, in the order its first dish appears. Dishes for grill, cold and
    // grill again give two tasks: grill, then cold. An order whose dishes all lack a station ends
    // up with no tasks.
    QStringList stationOrder;
    for (const Line &line : lines)
        if (!line.item.stationId.isEmpty() && !stationOrder.contains(line.item.stationId))
            stationOrder.append(line.item.stationId);

    // The start is the given one if there is one. A preorder with a promised time starts 20
    // minutes before it, so a promise of 18:00 gives 17:40. Anything else starts at its creation
    // time. While a queued task's start lies ahead, upcoming keeps it out of the active list.
    QDateTime plannedStart = order->createdAt;
    if (seed.plannedStartAt)
        plannedStart = seed.plannedStartAt->toUTC();
    else if (order->timing == QLatin1String("PREORDER") && order->promisedAt.isValid())
        plannedStart = order->promisedAt.addSecs(-20 * 60);

    // All dishes of one station go into one task, and all tasks of the order share the same
    // planned start and hold.
    for (const QString &stationId : stationOrder) {
        auto task = std::make_unique<Task>();
        task->id = nextId("t");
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
            // Limited to 1 up to the quantity, so no part is empty. The limits are in the right
            // order because the quantity was raised to at least 1 above.
            const int parts = std::clamp(line.dish.parts, 1, line.item.quantity);
            for (int part = 0; part < parts; ++part) {
                TaskItem dish;
                dish.orderItemId = line.item.id;
                dish.partNo = part;
                dish.name = line.item.name;
                // The remainder goes to the first parts, one each: a quantity of 5 in 3 parts
                // gives 2, 2 and 1. The parts add up to the ordered quantity.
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
        // The tables take the plain pointer before the unique_ptr is moved into tasks_. The task
        // itself does not move, so the pointer stays good; after the move "task" would be empty.
        taskById_.insert(task->id, task.get());
        tasksOfStation_[stationId].append(task.get());
        tasks_.push_back(std::move(task));
    }

    // Same order as for the tasks: register the pointer first, then hand over ownership.
    orderById_.insert(order->id, order.get());
    orders_.push_back(std::move(order));
    return seeded;
}

// Names what has to be refreshed after a change to an order: each station that has a task of it,
// including stations whose tasks are cancelled, because their queue shows those too, and also the
// assembly view and the board.
Change KitchenModel::changeOf(const Order &order) const
{
    Change change;
    change.restaurantId = order.restaurantId;
    for (const QString &taskId : order.taskIds)
        if (const Task *task = this->task(taskId))
            change.stations.insert(task->stationId);
    change.assembly = true;
    change.board = true;
    return change;
}

// An order that is READY but not yet picked up can still be cancelled. After a cancellation or a
// pick-up the answer is 409, so the first reason and time are kept.
Change KitchenModel::cancelOrder(const QString &orderId, const QString &reason, const QDateTime &now)
{
    Order *order = this->order(orderId);
    if (!order)
        throw ApiError::notFound();
    if (order->status == QLatin1String("CANCELLED") || order->status == QLatin1String("PICKED_UP"))
        throw ApiError::rule(409, QStringLiteral("ORDER_FINISHED"), texts::orderFinished);
    order->status = QStringLiteral("CANCELLED");
    order->cancelReason = reason;
    order->cancelledAt = now;
    // Tasks that were already finished become cancelled as well, so they leave the "recentlyReady"
    // list of their station and appear under "cancelled".
    for (const QString &taskId : order->taskIds) {
        Task *task = this->task(taskId);
        task->status = cancelled;
        task->cancelReason = reason;
        task->cancelledAt = now;
        task->holdUntil = {};
    }
    return changeOf(*order);
}

// Does not look at the order's status, and a second call replaces the time. Only the assembly view
// shows the arrival, so stations and the board are not told.
Change KitchenModel::courierArrived(const QString &orderId, const QDateTime &now)
{
    Order *order = this->order(orderId);
    if (!order)
        throw ApiError::notFound();
    order->courierArrivedAt = now;
    Change change;
    change.restaurantId = order->restaurantId;
    change.assembly = true;
    return change;
}

// Works from READY alone. The time stored here is what prune later measures the age of the order
// by.
Change KitchenModel::pickUp(const QString &orderId, const QDateTime &now)
{
    Order *order = this->order(orderId);
    if (!order)
        throw ApiError::notFound();
    if (order->status != QLatin1String("READY"))
        throw ApiError::rule(409, QStringLiteral("ORDER_NOT_READY"), texts::taskState);
    order->status = QStringLiteral("PICKED_UP");
    order->pickedUpAt = now;
    return changeOf(*order);
}

// Sets a status without the rules of taskStep and then brings the task's times in line with it.
// The status text is taken as given, and the order's own status is left alone, even if the task
// goes back from finished.
Change KitchenModel::forceTaskStatus(const QString &taskId, const QString &status, const QDateTime &now)
{
    Task *task = this->task(taskId);
    if (!task)
        throw ApiError::notFound();
    task->status = status;
    // Goes through finishTask, so the dishes become ready too and the undo window starts as after
    // a normal "ready".
    if (status == stationReady) {
        finishTask(*task, now);
    } else if (status == queued) {
        // Back to a task nobody has touched: no start, no finish, all dishes waiting.
        task->startedAt = {};
        task->readyAt = {};
        task->readyUndoUntil = {};
        for (TaskItem &item : task->items)
            item.status = waiting;
    } else {
        // For the other statuses the dishes stay as they are. A start time is filled in if there
        // is none, so the elapsed time counts from now, and an earlier start is kept.
        task->readyAt = {};
        task->readyUndoUntil = {};
        if (!task->startedAt.isValid())
            task->startedAt = now;
        if (status == cancelled)
            task->cancelledAt = now;
    }
    return changeOf(*order(task->orderId));
}

// A dish is identified by its order item and part number together, since a split item appears
// several times in a task. The task does not follow: forcing the last dish to READY does not
// finish it, as dishStep would.
Change KitchenModel::forceDishStatus(const QString &taskId, const QString &orderItemId, int partNo,
                                     const QString &status, const QDateTime &now)
{
    Task *task = this->task(taskId);
    if (!task)
        throw ApiError::notFound();
    for (TaskItem &item : task->items) {
        if (item.orderItemId == orderItemId && item.partNo == partNo) {
            item.status = status;
            item.markedAt = now;
            return changeOf(*order(task->orderId));
        }
    }
    throw ApiError::notFound();
}

// An absent value leaves the time alone. A hold that is present but invalid removes the hold,
// whereas an invalid planned start is ignored, so the task keeps the one it has.
Change KitchenModel::setTaskTimes(const QString &taskId, std::optional<QDateTime> holdUntil,
                                  std::optional<QDateTime> plannedStartAt)
{
    Task *task = this->task(taskId);
    if (!task)
        throw ApiError::notFound();
    if (holdUntil)
        task->holdUntil = holdUntil->isValid() ? holdUntil->toUTC() : QDateTime();
    if (plannedStartAt && plannedStartAt->isValid())
        task->plannedStartAt = plannedStartAt->toUTC();
    return changeOf(*order(task->orderId));
}

// Replaces the earlier override as a whole. compute applies the fields that are set on top of its
// own results, so passing an empty Lateness brings the calculated values back.
Change KitchenModel::setTaskLateness(const QString &taskId, const Lateness &lateness)
{
    Task *task = this->task(taskId);
    if (!task)
        throw ApiError::notFound();
    task->forced = lateness;
    return changeOf(*order(task->orderId));
}

// Affects the assembly view, which reads the order's override. The queue of a station reads the
// override of the task instead.
Change KitchenModel::setOrderLateness(const QString &orderId, const Lateness &lateness)
{
    Order *order = this->order(orderId);
    if (!order)
        throw ApiError::notFound();
    order->forced = lateness;
    return changeOf(*order);
}

// Removes orders that ended before the given time, together with their tasks. Pointers and
// references to them are invalid afterwards.
void KitchenModel::prune(const QDateTime &before)
{
    QSet<QString> gone;
    for (const auto &order : orders_) {
        // Orders that are open or READY have no end time here and are kept however old they are.
        // One that ended exactly at the limit is kept as well.
        const QDateTime ended = order->status == QLatin1String("PICKED_UP") ? order->pickedUpAt
                              : order->status == QLatin1String("CANCELLED") ? order->cancelledAt
                                                                             : QDateTime();
        if (ended.isValid() && ended < before)
            gone.insert(order->id);
    }
    if (gone.isEmpty())
        return;
    // From here until the tables are rebuilt, they still hold pointers to objects that have been
    // deleted, so no lookup may come in between.
    std::erase_if(tasks_, [&](const std::unique_ptr<Task> &task) { return gone.contains(task->orderId); });
    std::erase_if(orders_, [&](const std::unique_ptr<Order> &order) { return gone.contains(order->id); });
    orderById_.clear();
    taskById_.clear();
    tasksOfStation_.clear();
    for (const auto &order : orders_)
        orderById_.insert(order->id, order.get());
    // tasks_ keeps its order of creation, so the list of each station is rebuilt in that order
    // too. The stable sorts of the queue fall back on it for equal tasks.
    for (const auto &task : tasks_) {
        taskById_.insert(task->id, task.get());
        tasksOfStation_[task->stationId].append(task.get());
    }
}

// Replaces the whole model with saved records. The checks run before the first clear, so on
// failure the model stays as it was and the reason is in "error", which must not be null.
bool KitchenModel::restore(KitchenRecords records, QString *error)
{
    QSet<QString> orderIds, taskIds;
    for (const Order &order : records.orders)
        orderIds.insert(order.id);
    // Remembers which order each task claims to belong to, to compare it with the task lists of
    // the orders below.
    QHash<QString, QString> orderOfTask;
    for (const Task &task : records.tasks) {
        // Later code follows a task to its order without a null check, so a task without an order
        // must not get in.
        if (!orderIds.contains(task.orderId)) {
            *error = QStringLiteral("task %1 belongs to no order").arg(task.id);
            return false;
        }
        taskIds.insert(task.id);
        orderOfTask.insert(task.id, task.orderId);
    }
    for (const Order &order : records.orders) {
        // An order may name only tasks that exist and point back to it. cancelOrder, boardJson and
        // others use the tasks of an order without testing for null and rely on this.
        for (const QString &taskId : order.taskIds) {
            if (orderOfTask.value(taskId) != order.id) {
                *error = QStringLiteral("order %1 names a task that is not its own: %2").arg(order.id, taskId);
                return false;
            }
        }
    }
    // Objects and lookup tables are emptied together, since the tables would otherwise point to
    // deleted orders and tasks.
    companies_.clear();
    restaurants_.clear();
    stations_.clear();
    products_.clear();
    orders_.clear();
    tasks_.clear();
    orderById_.clear();
    taskById_.clear();
    tasksOfStation_.clear();
    for (Company &company : records.companies)
        companies_.push_back(std::make_unique<Company>(std::move(company)));
    for (Restaurant &restaurant : records.restaurants)
        restaurants_.push_back(std::make_unique<Restaurant>(std::move(restaurant)));
    for (Station &station : records.stations)
        stations_.push_back(std::make_unique<Station>(std::move(station)));
    for (Product &product : records.products)
        products_.push_back(std::make_unique<Product>(std::move(product)));
    for (Order &order : records.orders) {
        orders_.push_back(std::make_unique<Order>(std::move(order)));
        // The key is read from the stored order, because the record it came from has been moved
        // from and its id may be empty. The tasks below are handled the same way.
        orderById_.insert(orders_.back()->id, orders_.back().get());
    }
    for (Task &task : records.tasks) {
        tasks_.push_back(std::make_unique<Task>(std::move(task)));
        Task *stored = tasks_.back().get();
        taskById_.insert(stored->id, stored);
        tasksOfStation_[stored->stationId].append(stored);
    }
    assignments_ = std::move(records.assignments);
    nextNumber_ = std::move(records.nextNumbers);
    // A restaurant without a saved counter starts at 101, as a newly added one does.
    for (const auto &restaurant : restaurants_)
        if (!nextNumber_.contains(restaurant->id))
            nextNumber_.insert(restaurant->id, 101);
    // Ids start at 1, so a saved 0 is raised to 1.
    nextId_ = std::max<quint64>(1, records.nextId);
    return true;
}

// ---- Rules --------------------------------------------------------------------------------------------------

bool KitchenModel::upcoming(const Task &task, const QDateTime &now) const
{
    // A task is upcoming only while it is queued. At the exact planned minute it is due: with a
    // start of 17:40:00 it is upcoming at 17:39:59 and active at 17:40:00.
    return task.status == queued && task.plannedStartAt.isValid() && task.plannedStartAt > now;
}

// Sums up all tasks one station has for the order, the original and its remakes, as a single
// status. Cancelled tasks are left out.
QString KitchenModel::assemblyStationStatus(const Order &order, const QString &stationId) const
{
    bool any = false, allReady = true, anyCooking = false, anyPaused = false, anyProblem = false;
    for (const QString &taskId : order.taskIds) {
        const Task *task = this->task(taskId);
        if (!task || task->stationId != stationId || task->status == cancelled)
            continue;
        any = true;
        allReady = allReady && task->status == stationReady;
        anyCooking = anyCooking || task->status == cooking;
        anyPaused = anyPaused || task->status == paused;
        anyProblem = anyProblem || task->status == problem;
    }
    // A station with nothing left to cook must not hold the order up, so it counts as ready.
    if (!any)
        return stationReady;
    // The order of these tests is the rule: a problem outweighs everything, and a station is ready
    // only when all its tasks are. One finished task with one cooking gives COOKING; a finished
    // task with a queued remake gives QUEUED.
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

// Each station once, in the order of the order's tasks. Stations whose tasks are all cancelled are
// included; assemblyStationStatus reports them as ready.
QStringList KitchenModel::stationIdsOf(const Order &order) const
{
    QStringList ids;
    for (const QString &taskId : order.taskIds)
        if (const Task *task = this->task(taskId); task && !ids.contains(task->stationId))
            ids.append(task->stationId);
    return ids;
}

// Also true for an order without tasks, so an order made up of items that need no kitchen work can
// go to assembly at once.
bool KitchenModel::allStationsReady(const Order &order) const
{
    const QStringList ids = stationIdsOf(order);
    return std::all_of(ids.begin(), ids.end(),
                       [&](const QString &id) { return assemblyStationStatus(order, id) == stationReady; });
}

// Judges the item's whole station, not the single dish: an item stays closed while any other dish
// of the order at that station is unfinished.
bool KitchenModel::itemStationsReady(const Order &order, const OrderItem &item) const
{
    return item.stationId.isEmpty() || assemblyStationStatus(order, item.stationId) == stationReady;
}

// Works out the lateness and colour of one task. Some values depend on the whole order, so tasks
// of the same order can share a deadline and still differ in visualState.
KitchenModel::Computed KitchenModel::compute(const Task &task, const Order &order, const QDateTime &now) const
{
    Computed c;
    // The time the order must be ready: its own if given, else the promised time, else 20 minutes
    // after creation, so an order from 12:00 is due at 12:20. assemblyJson repeats this rule, and
    // both have to change together.
    c.promisedReadyAt = order.promisedReadyAt.isValid() ? order.promisedReadyAt
                      : order.promisedAt.isValid()      ? order.promisedAt
                                                        : order.createdAt.addSecs(20 * 60);
    // The latest planned start among all tasks of the order, remakes and cancelled ones included.
    QDateTime latestStart;
    for (const QString &taskId : order.taskIds)
        if (const Task *other = this->task(taskId); other && (!latestStart.isValid() || other->plannedStartAt > latestStart))
            latestStart = other->plannedStartAt;
    // Once the order is ready this is the real time; before that it is the latest planned start
    // plus 15 minutes. Starts at 12:00 and 12:10 give 12:25.
    c.ertAt = order.readyAt.isValid() ? order.readyAt : latestStart.addSecs(15 * 60);
    const bool open = isOpen(order);
    // Late from the very second of the deadline, and only while the order is open. The minutes are
    // cut off, so for the first 59 seconds an order is late by 0 minutes.
    c.orderLate = open && now >= c.promisedReadyAt;
    c.orderLateMinutes = c.orderLate ? int(minutesBetween(c.promisedReadyAt, now)) : 0;
    // Only a queued task can be late to start; once it leaves the queue this time stays unset and
    // no longer turns the task overdue.
    if (task.status == queued && task.plannedStartAt.isValid())
        c.orderStartLateAt = task.plannedStartAt.addSecs(qint64(startGraceMinutes) * 60);
    // A finished or cancelled task looks NORMAL even when its order is late, because the station
    // has nothing more to do for it. orderLate itself still tells the truth about the order.
    const bool finished = task.status == stationReady || task.status == cancelled;
    if (finished)
        c.visualState = QStringLiteral("NORMAL");
    else if (c.orderLate || (c.orderStartLateAt.isValid() && now >= c.orderStartLateAt))
        c.visualState = QStringLiteral("OVERDUE");
    else if (open && now >= c.promisedReadyAt.addSecs(-5 * 60))
        c.visualState = QStringLiteral("WARNING");
    else
        c.visualState = QStringLiteral("NORMAL");

    // Overrides come last and each stands alone. Forcing "late" does not turn visualState to
    // OVERDUE, since that was decided above; it has to be forced as well.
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

// The one place where a task becomes ready, used by the "ready" step, the last dish, a forced
// status and readyForPickup. It does not touch the order's status.
void KitchenModel::finishTask(Task &task, const QDateTime &now)
{
    task.status = stationReady;
    task.readyAt = now;
    task.readyUndoUntil = now.addSecs(readyUndoWindowSeconds);
    task.holdUntil = {};
    // A task finished straight from the queue gets its start and its finish at the same moment, so
    // a finished task has a start time.
    if (!task.startedAt.isValid())
        task.startedAt = now;
    for (TaskItem &item : task.items) {
        // Dishes that were already ready keep the time at which they were marked.
        if (item.status != ready) {
            item.status = ready;
            item.markedAt = now;
        }
    }
}

// Finds a task the actor may act on. The restaurant is compared before the station and the device
// kind, so a device from elsewhere gets "not found" as for an unknown id, while one from the same
// restaurant is told it is forbidden. A person has to belong to the restaurant's company.
Task &KitchenModel::taskFor(const Actor &actor, const QString &taskId)
{
    Task *task = this->task(taskId);
    if (!task)
        throw ApiError::notFound();
    if (actor.isDevice()) {
        if (task->restaurantId != actor.restaurantId)
            throw ApiError::notFound();
        if (actor.deviceKind == QLatin1String("KDS_STATION") && task->stationId != actor.stationId)
            throw ApiError::forbidden(texts::otherStation);
        if (actor.deviceKind == QLatin1String("STATUS_BOARD"))
            throw ApiError::forbidden(texts::wrongDeviceKind);
    } else if (actor.isPerson()) {
        const Restaurant *restaurant = this->restaurant(task->restaurantId);
        if (!restaurant || !actor.companyIds.contains(restaurant->companyId))
            throw ApiError::notFound();
    }
    return *task;
}

// The same test of restaurant and company as taskFor, but without a look at the device kind.
// Methods that admit only certain devices check that themselves.
Order &KitchenModel::orderFor(const Actor &actor, const QString &orderId)
{
    Order *order = this->order(orderId);
    if (!order)
        throw ApiError::notFound();
    if (actor.isDevice() && order->restaurantId != actor.restaurantId)
        throw ApiError::notFound();
    if (actor.isPerson()) {
        const Restaurant *restaurant = this->restaurant(order->restaurantId);
        if (!restaurant || !actor.companyIds.contains(restaurant->companyId))
            throw ApiError::notFound();
    }
    return *order;
}

// Refuses READY orders too, not just those picked up or cancelled, and sends the order's status so
// that the client can catch up.
void KitchenModel::requireOpen(const Order &order) const
{
    if (!isOpen(order))
        throw ApiError::rule(409, QStringLiteral("ORDER_FINISHED"), texts::orderFinished,
                             {{QStringLiteral("orderStatus"), order.status}});
}

// Guards the way out of the queue. The hold is tested first, so a task that is both held and not
// yet due reports TASK_ON_HOLD. At the exact end of the hold or the exact planned start the task
// may begin.
static void requireStartable(const Task &task, const QDateTime &now)
{
    if (task.holdUntil.isValid() && now < task.holdUntil)
        throw ApiError::rule(409, QStringLiteral("TASK_ON_HOLD"), texts::taskOnHold,
                             {{QStringLiteral("holdUntil"), isoText(task.holdUntil)}});
    if (task.plannedStartAt.isValid() && task.plannedStartAt > now)
        throw ApiError::rule(409, QStringLiteral("TASK_NOT_DUE"), texts::taskOnHold,
                             {{QStringLiteral("plannedStartAt"), isoText(task.plannedStartAt)}});
}

// ---- Steps --------------------------------------------------------------------------------------------------

StepResult KitchenModel::taskStep(const Actor &actor, const QString &taskId, const QString &step,
                                  const QJsonObject &body, const QDateTime &now)
{
    Task &task = taskFor(actor, taskId);
    // An assembly screen may ask for a dish to be made again but not do the kitchen's work for it.
    if (actor.isDevice() && actor.deviceKind == QLatin1String("ASSEMBLY") && step != QLatin1String("remake"))
        throw ApiError::forbidden(texts::wrongDeviceKind);
    // Tested before the steps, so none of them has to deal with a cancelled task.
    if (task.status == cancelled)
        throw ApiError::rule(409, QStringLiteral("TASK_CANCELLED"), texts::taskCancelled);
    // A task has an order for as long as it exists: addOrder creates them together, restore checks
    // the link and prune removes both.
    Order &order = *this->order(task.orderId);
    const Station *station = this->station(task.stationId);
    // At such a station the cook marks whole orders. dishStep refuses there, so the dishes have to
    // follow the task.
    const bool ordersOnly = station && station->marks == QLatin1String("ORDERS");
    // The task shown in the answer. The "remake" step points it to the new task.
    Task *result = &task;

    if (step == QLatin1String("start")) {
        if (task.status != queued)
            refuseState(task, step);
        requireStartable(task, now);
        task.status = cooking;
        task.startedAt = now;
        // Elsewhere the dishes stay WAITING until each is started through dishStep.
        if (ordersOnly) {
            for (TaskItem &item : task.items) {
                item.status = cooking;
                item.markedAt = now;
            }
        }
    } else if (step == QLatin1String("ready")) {
        // A queued task may be finished without being started, but then the hold and the planned
        // start still apply. A task in PROBLEM has to be resolved first.
        if (task.status != queued && task.status != cooking && task.status != paused)
            refuseState(task, step);
        if (task.status == queued)
            requireStartable(task, now);
        finishTask(task, now);
    } else if (step == QLatin1String("undo-ready")) {
        if (task.status != stationReady)
            refuseState(task, step);
        // For these two statuses requireOpen throws. An order in assembly passes and is set back
        // below.
        if (order.status == QLatin1String("READY") || order.status == QLatin1String("PICKED_UP"))
            requireOpen(order);
        // The last moment of the window still counts. A task without a window, for example after a
        // restore, is not limited in time.
        if (task.readyUndoUntil.isValid() && now > task.readyUndoUntil)
            throw ApiError::rule(409, QStringLiteral("UNDO_WINDOW_PASSED"), texts::undoWindowPassed);
        // The task goes back to COOKING even if it was finished straight from the queue, and it
        // keeps its start time, so the elapsed minutes run on.
        task.status = cooking;
        task.readyAt = {};
        task.readyUndoUntil = {};
        for (TaskItem &item : task.items) {
            if (item.status == ready) {
                item.status = cooking;
                item.markedAt = now;
            }
        }
        // Assembly requires all stations to be ready, which no longer holds, so the order goes
        // back to OPEN and assembly has to be started again.
        if (order.status == QLatin1String("ASSEMBLING"))
            order.status = QStringLiteral("OPEN");
    } else if (step == QLatin1String("pause")) {
        if (task.status != cooking)
            refuseState(task, step);
        // The dishes keep their statuses through a pause, so "resume" has nothing to restore but
        // the task's own.
        task.status = paused;
    } else if (step == QLatin1String("resume")) {
        if (task.status != paused)
            refuseState(task, step);
        task.status = cooking;
    } else if (step == QLatin1String("problem")) {
        // A problem can be reported from any status but PROBLEM itself and CANCELLED, so also for
        // a task that is already finished.
        if (task.status == problem)
            refuseState(task, step);
        // Both fields are checked before anything is thrown, so the client sees all its mistakes
        // in one answer.
        QList<FieldProblem> problems;
        const QJsonValue reason = body.value(QStringLiteral("reason"));
        if (!reason.isString() || reason.toString().isEmpty())
            problems.append({QStringLiteral("reason"), QStringLiteral("REQUIRED"), texts::fieldRequired});
        else if (!problemReasons.contains(reason.toString()))
            problems.append({QStringLiteral("reason"), QStringLiteral("INVALID"), texts::fieldInvalid});
        const QString comment = optionalText(body, QStringLiteral("comment"), 500, problems);
        if (!problems.isEmpty())
            throw ApiError::validation(problems);
        task.statusBeforeProblem = task.status;
        task.status = problem;
        task.problemReason = reason.toString();
        task.problemComment = comment;
        // An order that was already announced as ready is reopened, which takes it off the ready
        // list of the board and puts it back on the assembly view.
        if (order.status == QLatin1String("READY")) {
            order.status = QStringLiteral("OPEN");
            order.readyAt = {};
        }
    } else if (step == QLatin1String("resolve")) {
        if (task.status != problem)
            refuseState(task, step);
        // Continues with COOKING whatever the task was before the problem. If it was still queued
        // it has no start yet, so it starts now.
        task.status = cooking;
        if (!task.startedAt.isValid())
            task.startedAt = now;
        task.problemReason.clear();
        task.problemComment.clear();
        // The task may have been finished when the problem came up. Its finish, its undo window
        // and the ready marks of its dishes no longer apply.
        task.readyAt = {};
        task.readyUndoUntil = {};
        for (TaskItem &item : task.items) {
            if (item.status == ready) {
                item.status = cooking;
                item.markedAt = now;
            }
        }
    } else if (step == QLatin1String("remake")) {
        if (task.status != stationReady)
            refuseState(task, step);
        // Here requireOpen throws for the two final statuses. READY and ASSEMBLING orders go on
        // and are reopened below.
        if (order.status == QLatin1String("PICKED_UP") || order.status == QLatin1String("CANCELLED"))
            requireOpen(order);
        QList<FieldProblem> problems;
        const QJsonValue reasonValue = body.value(QStringLiteral("reason"));
        // Free text, unlike the fixed reasons of "problem". A value that is no string counts as
        // missing, and so does one made up of blanks.
        const QString reason = reasonValue.isString() ? reasonValue.toString().trimmed() : QString();
        if (reason.isEmpty())
            problems.append({QStringLiteral("reason"), QStringLiteral("REQUIRED"), texts::fieldRequired});
        else if (reason.size() > 500)
            problems.append({QStringLiteral("reason"), QStringLiteral("TOO_LONG"), texts::fieldTooLong});
        if (!problems.isEmpty())
            throw ApiError::validation(problems);
        // The remake is a new task beside the finished one, which stays STATION_READY. Until the
        // remake is done, assemblyStationStatus no longer reports the station as ready.
        auto remake = std::make_unique<Task>();
        remake->id = nextId("t");
        remake->orderId = task.orderId;
        remake->stationId = task.stationId;
        remake->restaurantId = task.restaurantId;
        remake->createdAt = now;
        // Due at once and without a hold, so it goes straight to the active list and can be
        // started. remakeOf also lifts its priority to at least 1.
        remake->plannedStartAt = now;
        remake->remakeOf = task.id;
        remake->remakeReason = reason;
        // Copied by value on purpose: the resets below must not reach the dishes of the original
        // task.
        for (TaskItem item : task.items) {
            item.status = waiting;
            item.markedAt = {};
            remake->items.append(item);
        }
        // Taken before the unique_ptr is moved into tasks_; the object stays where it is, so the
        // pointers here and in the tables remain good.
        result = remake.get();
        order.taskIds.append(remake->id);
        taskById_.insert(remake->id, remake.get());
        tasksOfStation_[remake->stationId].append(remake.get());
        tasks_.push_back(std::move(remake));
        // With a task open again the order is neither ready nor in assembly.
        if (order.status == QLatin1String("READY") || order.status == QLatin1String("ASSEMBLING")) {
            order.status = QStringLiteral("OPEN");
            order.readyAt = {};
        }
        // Ticks on this station's items were given for the old dishes, so they are taken back.
        // readyForPickup from the assembly screen then asks for them again.
        for (OrderItem &item : order.items)
            if (item.stationId == task.stationId)
                item.checked = false;
    } else {
        throw ApiError::notFound();
    }
    // Built after the change, so the client gets the new status without a second request.
    return {changeOf(order), taskJson(*result, now)};
}

StepResult KitchenModel::dishStep(const Actor &actor, const QString &taskId, const QString &orderItemId, int partNo,
                                  const QString &action, const QJsonObject &body, const QDateTime &now)
{
    Task &task = taskFor(actor, taskId);
    // Devices other than the kitchen screens may not mark dishes. Which station such a screen
    // belongs to was checked by taskFor.
    if (actor.isDevice() && actor.deviceKind != QLatin1String("KDS_STATION"))
        throw ApiError::forbidden(texts::wrongDeviceKind);
    if (task.status == cancelled)
        throw ApiError::rule(409, QStringLiteral("TASK_CANCELLED"), texts::taskCancelled);
    const Station *station = this->station(task.stationId);
    if (station && station->marks == QLatin1String("ORDERS"))
        throw ApiError::rule(409, QStringLiteral("ORDERS_ONLY"), texts::ordersOnly);
    // Both keys are needed: a quantity split into three parts gives three dishes with the same
    // order item and part numbers 0, 1 and 2.
    auto found = std::find_if(task.items.begin(), task.items.end(), [&](const TaskItem &item) {
        return item.orderItemId == orderItemId && item.partNo == partNo;
    });
    if (found == task.items.end())
        throw ApiError::notFound();
    TaskItem &item = *found;
    Order &order = *this->order(task.orderId);
    // Gives the refusals below the name of the step as a path, for example "items/start".
    const QString step = QStringLiteral("items/") + action;
    // Reports the status of the dish, where refuseState would report that of the task.
    auto refuseDish = [&] {
        throw ApiError::rule(409, QStringLiteral("DISH_STATE"), texts::dishState,
                             {{QStringLiteral("status"), item.status}, {QStringLiteral("step"), step}});
    };

    if (action == QLatin1String("start")) {
        // A paused task or one with a problem has to be resumed or resolved before its dishes
        // move.
        if (task.status != queued && task.status != cooking)
            refuseState(task, step);
        if (task.status == queued)
            requireStartable(task, now);
        if (item.status != waiting)
            refuseDish();
        item.status = cooking;
        item.markedAt = now;
        // The first dish started takes the whole task out of the queue and sets its start time.
        if (task.status == queued) {
            task.status = cooking;
            task.startedAt = now;
        }
    } else if (action == QLatin1String("ready")) {
        if (task.status != queued && task.status != cooking)
            refuseState(task, step);
        if (item.status != cooking)
            refuseDish();
        item.status = ready;
        item.markedAt = now;
        // A dish can be cooking while its task is still queued, for instance after
        // forceDishStatus. The task then catches up here.
        if (task.status == queued) {
            task.status = cooking;
            task.startedAt = now;
        }
        // The last ready dish finishes the task, with the same times and undo window as the
        // "ready" step.
        if (std::all_of(task.items.begin(), task.items.end(), [](const TaskItem &i) { return i.status == ready; }))
            finishTask(task, now);
    } else if (action == QLatin1String("undo")) {
        // The client names the status it wants to undo, and the dish must still have it. If "undo
        // READY" arrives twice, the first one sets the dish to COOKING and the second is refused
        // instead of taking it back to WAITING.
        const QJsonValue undone = body.value(QStringLiteral("status"));
        if (!undone.isString() || (undone.toString() != cooking && undone.toString() != ready))
            throw ApiError::validation({{QStringLiteral("status"), QStringLiteral("INVALID"), texts::fieldInvalid}});
        if (task.status != queued && task.status != cooking && task.status != stationReady)
            refuseState(task, step);
        // A finished task can be reopened only while its order is OPEN or ASSEMBLING.
        if (task.status == stationReady)
            requireOpen(order);
        if (item.status != undone.toString())
            refuseDish();
        if (item.status == ready) {
            item.status = cooking;
            item.markedAt = now;
            // One dish back at the stove means the task is no longer finished, and an order in
            // assembly falls back to OPEN, as with "undo-ready". The other dishes stay ready.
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
            // When no dish is started any more, the task returns to the queue and loses its start
            // time. With one dish waiting and another still cooking it stays COOKING.
            if (task.status == cooking && std::all_of(task.items.begin(), task.items.end(),
                                                      [](const TaskItem &i) { return i.status == waiting; })) {
                task.status = queued;
                task.startedAt = {};
            }
        }
    } else {
        throw ApiError::notFound();
    }
    return {changeOf(order), taskJson(task, now)};
}

Change KitchenModel::checkItem(const Actor &actor, const QString &orderId, const QString &itemId, bool checked,
                               const QDateTime &now)
{
    Q_UNUSED(now);
    // Among devices only the assembly screen ticks items off. People pass here and are checked by
    // orderFor.
    if (actor.isDevice() && actor.deviceKind != QLatin1String("ASSEMBLY"))
        throw ApiError::forbidden(texts::wrongDeviceKind);
    Order &order = orderFor(actor, orderId);
    requireOpen(order);
    // Accepts either id of the item: "ai-oi-5" and "oi-5" mean the same one.
    auto item = std::find_if(order.items.begin(), order.items.end(), [&](const OrderItem &candidate) {
        return candidate.assemblyItemId == itemId || candidate.id == itemId;
    });
    if (item == order.items.end())
        throw ApiError::notFound();
    // Only ticking needs a ready station. A tick can be taken back while the order is open.
    if (checked && !itemStationsReady(order, *item))
        throw ApiError::rule(409, QStringLiteral("ITEM_NOT_READY"), texts::itemNotReady);
    item->checked = checked;
    // Ticks are shown in the assembly view and nowhere in the queues or on the board, so changeOf
    // would refresh too much.
    Change change;
    change.restaurantId = order.restaurantId;
    change.assembly = true;
    return change;
}

Change KitchenModel::startAssembly(const Actor &actor, const QString &orderId, const QDateTime &now)
{
    Q_UNUSED(now);
    if (actor.isDevice() && actor.deviceKind != QLatin1String("ASSEMBLY"))
        throw ApiError::forbidden(texts::wrongDeviceKind);
    Order &order = orderFor(actor, orderId);
    requireOpen(order);
    // requireOpen lets ASSEMBLING pass, so a second start needs this test of its own.
    if (order.status == QLatin1String("ASSEMBLING"))
        throw ApiError::rule(409, QStringLiteral("ALREADY_ASSEMBLING"), texts::alreadyAssembling);
    if (!allStationsReady(order))
        throw ApiError::rule(409, QStringLiteral("STATIONS_NOT_READY"), texts::stationsNotReady);
    order.status = QStringLiteral("ASSEMBLING");
    return changeOf(order);
}

// Marks the order ready in one of three ways, each with its own conditions: a person overrides,
// the assembly screen confirms, or a kitchen station that works by whole orders finishes it. All
// ways meet at the loop over the tasks.
Change KitchenModel::readyForPickup(const Actor &actor, const QString &orderId, const QString &overrideReason,
                                    const QDateTime &now)
{
    Order &order = orderFor(actor, orderId);
    requireOpen(order);
    const Restaurant &restaurant = *this->restaurant(order.restaurantId);
    // An override skips the tests for stations and ticks. In return it needs the permission and a
    // reason of 3 to 500 characters after trimming, and both reason and name are kept on the
    // order.
    if (actor.isPerson()) {
        if (!actor.permissions.contains(QStringLiteral("order.override")))
            throw ApiError::forbidden(texts::noOverrideRight);
        const QString reason = overrideReason.trimmed();
        if (reason.size() < 3)
            throw ApiError::validation({{QStringLiteral("overrideReason"), QStringLiteral("REQUIRED"), texts::fieldRequired}});
        if (reason.size() > 500)
            throw ApiError::validation({{QStringLiteral("overrideReason"), QStringLiteral("TOO_LONG"), texts::fieldTooLong}});
        order.overrideReason = reason;
        order.overrideBy = actor.personName;
    } else if (actor.isDevice() && actor.deviceKind == QLatin1String("ASSEMBLY")) {
        // The restaurant decides who marks orders ready. assemblyJson works out canMarkReady from
        // these same conditions, so a change here belongs there too. An earlier startAssembly is
        // not required.
        if (restaurant.orderReadyBy != QLatin1String("ASSEMBLY"))
            throw ApiError::rule(409, QStringLiteral("READY_MARKED_ELSEWHERE"), texts::readyElsewhere,
                                 {{QStringLiteral("orderReadyBy"), restaurant.orderReadyBy}});
        if (!allStationsReady(order))
            throw ApiError::rule(409, QStringLiteral("STATIONS_NOT_READY"), texts::stationsNotReady);
        if (std::any_of(order.items.begin(), order.items.end(), [](const OrderItem &item) { return !item.checked; }))
            throw ApiError::rule(409, QStringLiteral("ITEMS_NOT_CHECKED"), texts::itemsNotChecked);
    } else if (actor.isDevice() && actor.deviceKind == QLatin1String("KDS_STATION")) {
        // Applies when the restaurant lets the kitchen mark orders and this station works by whole
        // orders.
        const Station *station = this->station(actor.stationId);
        if (restaurant.orderReadyBy != QLatin1String("KITCHEN") || !station ||
            station->marks != QLatin1String("ORDERS"))
            throw ApiError::rule(409, QStringLiteral("READY_MARKED_ELSEWHERE"), texts::readyElsewhere,
                                 {{QStringLiteral("orderReadyBy"), restaurant.orderReadyBy}});
        // The station needs unfinished work of its own in this order. A task in PROBLEM does not
        // count, so the problem has to be resolved first.
        const bool hasOwnTask = std::any_of(order.taskIds.begin(), order.taskIds.end(), [&](const QString &id) {
            const Task *task = this->task(id);
            return task && task->stationId == actor.stationId &&
                   (task->status == queued || task->status == cooking || task->status == paused);
        });
        if (!hasOwnTask)
            throw ApiError::rule(409, QStringLiteral("TASK_STATE"), texts::taskState);
    } else if (actor.isDevice()) {
        throw ApiError::forbidden(texts::wrongDeviceKind);
    }
    // Finishes what is still open, including tasks of other stations and tasks with a problem, so
    // a READY order has no unfinished task. After the assembly checks above there is nothing left
    // to do here.
    for (const QString &taskId : order.taskIds) {
        Task *task = this->task(taskId);
        if (task->status != stationReady && task->status != cancelled)
            finishTask(*task, now);
    }
    order.status = QStringLiteral("READY");
    order.readyAt = now;
    return changeOf(order);
}

// Brings forward the tasks whose start lies ahead, such as those of a preorder. Tasks that are due
// or already started are not touched.
Change KitchenModel::startNow(const Actor &actor, const QString &orderId, const QDateTime &now)
{
    if (actor.isDevice() && actor.deviceKind == QLatin1String("STATUS_BOARD"))
        throw ApiError::forbidden(texts::wrongDeviceKind);
    Order &order = orderFor(actor, orderId);
    requireOpen(order);
    bool any = false;
    for (const QString &taskId : order.taskIds) {
        Task *task = this->task(taskId);
        if (upcoming(*task, now)) {
            task->plannedStartAt = now;
            // The hold has to go too, or requireStartable would still refuse to start the task.
            task->holdUntil = {};
            any = true;
        }
    }
    // Nothing has been changed in this case, so the refusal leaves the order as it was.
    if (!any)
        throw ApiError::rule(409, QStringLiteral("NOT_UPCOMING"), texts::notUpcoming);
    return changeOf(order);
}

QJsonObject KitchenModel::setAvailability(const Actor &actor, const QString &variantId, bool stopped,
                                          const QString &reason, Change *change)
{
    Product *product = this->product(variantId);
    // A product of another restaurant is answered like an unknown one.
    if (!product || (actor.isDevice() && product->restaurantId != actor.restaurantId))
        throw ApiError::notFound();
    const Restaurant *restaurant = this->restaurant(product->restaurantId);
    // Devices may change the stop list only where the restaurant allows it. stopListJson tells
    // clients the same through canManage.
    if (actor.isDevice() && restaurant && !restaurant->devicesManageStopList)
        throw ApiError::forbidden(texts::stopListClosed);
    product->stopped = stopped;
    // A reason belongs to a stopped product; putting it back on sale drops the reason even if one
    // was passed.
    product->stopReason = stopped ? reason : QString();
    // The caller may pass null when it does not need to know what to refresh.
    if (change) {
        change->restaurantId = product->restaurantId;
        change->stopList = true;
    }
    // The same fields as an entry of stopListJson, so a client can replace the entry in its list
    // with this answer.
    return QJsonObject{{QStringLiteral("productVariantId"), product->variantId},
                       {QStringLiteral("name"), product->name},
                       {QStringLiteral("category"), product->category},
                       {QStringLiteral("status"), product->stopped ? QStringLiteral("STOP_LIST") : QStringLiteral("ACTIVE")},
                       {QStringLiteral("reason"), textOrNull(product->stopReason)}};
}

// ---- Views --------------------------------------------------------------------------------------------------

QJsonObject KitchenModel::taskJson(const Task &task, const QDateTime &now) const
{
    const Order &order = *this->order(task.orderId);
    const Station *station = this->station(task.stationId);
    const Computed c = compute(task, order, now);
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
    // The elapsed time counts from the start of cooking, or from creation while the task has not
    // started.
    const QDateTime since = task.startedAt.isValid() ? task.startedAt : task.createdAt;
    // A remake has at least priority 1: an order priority of 0 becomes 1, while 2 stays 2. Elapsed
    // minutes do not go below 0 for a task created in the future. If the station is unknown,
    // "marks" falls back to DISHES.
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

QJsonObject KitchenModel::stationQueueJson(const QString &stationId, const QDateTime &now) const
{
    const Station *station = this->station(stationId);
    if (!station)
        throw ApiError::notFound();
    const Restaurant *restaurant = this->restaurant(station->restaurantId);
    // Finished and cancelled tasks leave the queue once they are older than this moment.
    const QDateTime recent = now.addSecs(-qint64(recentMinutes) * 60);

    QList<const Task *> active, later, done, dropped;
    // Each task lands in at most one of four lists. Paused tasks and tasks with a problem stay
    // among the active ones, since they still need attention.
    for (const Task *task : tasksOfStation_.value(stationId)) {
        if (task->status == cancelled) {
            if (task->cancelledAt >= recent)
                dropped.append(task);
        } else if (task->status == stationReady) {
            if (task->readyAt >= recent)
                done.append(task);
        } else if (upcoming(*task, now)) {
            later.append(task);
        } else {
            active.append(task);
        }
    }
    auto numberOf = [this](const Task *task) { return order(task->orderId)->number; };
    // Has to match the priority that taskJson sends, or the order of the list would contradict the
    // numbers shown in it.
    auto priorityOf = [this](const Task *task) {
        return std::max(order(task->orderId)->priority, task->remakeOf.isEmpty() ? 0 : 1);
    };
    // Higher priority first, then the earlier planned start, then the lower order number. A remake
    // with priority 1 due at 12:30 therefore stands before an ordinary task due at 12:00.
    std::stable_sort(active.begin(), active.end(), [&](const Task *a, const Task *b) {
        if (priorityOf(a) != priorityOf(b))
            return priorityOf(a) > priorityOf(b);
        if (a->plannedStartAt != b->plannedStartAt)
            return a->plannedStartAt < b->plannedStartAt;
        return numberOf(a) < numberOf(b);
    });
    std::stable_sort(later.begin(), later.end(),
                     [](const Task *a, const Task *b) { return a->plannedStartAt < b->plannedStartAt; });
    // Finished and cancelled tasks have the newest on top, unlike the upcoming ones, which are
    // sorted by the next start.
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

QJsonArray KitchenModel::assemblyJson(const QString &restaurantId, const QDateTime &now, bool assemblyScreen) const
{
    const Restaurant *restaurant = this->restaurant(restaurantId);
    QJsonArray list;
    // An unknown restaurant gives an empty list here, where stationQueueJson answers "not found"
    // for an unknown station.
    if (!restaurant)
        return list;
    for (const auto &orderPtr : orders_) {
        const Order &order = *orderPtr;
        if (order.restaurantId != restaurantId || !isOpen(order))
            continue;
        // An order without kitchen work shows at once. Any other shows as soon as one task that is
        // not cancelled has reached its start, so a preorder stays hidden until then. boardJson
        // uses the same rule.
        bool visible = order.taskIds.isEmpty();
        bool anyStarted = false;
        QDateTime startLateAt;
        for (const QString &taskId : order.taskIds) {
            const Task *task = this->task(taskId);
            if (task->status == cancelled)
                continue;
            if (!upcoming(*task, now))
                visible = true;
            // Finished tasks count as started too; this separates COOKING from NEW in the status
            // below.
            if (task->status != queued)
                anyStarted = true;
        }
        if (!visible)
            continue;

        QJsonArray stations;
        const QStringList stationIds = stationIdsOf(order);
        for (const QString &stationId : stationIds) {
            const Station *station = this->station(stationId);
            QJsonArray tasks;
            for (const QString &taskId : order.taskIds) {
                const Task *task = this->task(taskId);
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
                // Of all tasks still waiting to start, the earliest limit becomes the order's.
                // Tasks that have started contribute none unless it is forced.
                const Computed c = compute(*task, order, now);
                if (c.orderStartLateAt.isValid() && (!startLateAt.isValid() || c.orderStartLateAt < startLateAt))
                    startLateAt = c.orderStartLateAt;
            }
            stations.append(QJsonObject{
                {QStringLiteral("stationId"), stationId},
                {QStringLiteral("name"), station ? station->name : stationId},
                {QStringLiteral("status"), assemblyStationStatus(order, stationId)},
                {QStringLiteral("withOrder"), station && station->marks == QLatin1String("ORDERS")},
                {QStringLiteral("tasks"), tasks}});
        }
        QJsonArray items;
        // Stays true for an order without items, like the test for unticked items in
        // readyForPickup.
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
        const bool stationsReady = allStationsReady(order);
        // The same fallbacks as in compute, so the order has one deadline in both the station
        // queue and here.
        const QDateTime promisedReadyAt = order.promisedReadyAt.isValid() ? order.promisedReadyAt
                                        : order.promisedAt.isValid()      ? order.promisedAt
                                                                          : order.createdAt.addSecs(20 * 60);
        QDateTime latestStart;
        for (const QString &taskId : order.taskIds)
            if (const Task *task = this->task(taskId); !latestStart.isValid() || task->plannedStartAt > latestStart)
                latestStart = task->plannedStartAt;
        // Only open orders reach this point, so no further test of the status is needed.
        bool late = now >= promisedReadyAt;
        int lateMinutes = late ? int(minutesBetween(promisedReadyAt, now)) : 0;
        // The override of the order applies here. One set on a task with setTaskLateness can reach
        // this view only through startLateAt, which was gathered from the tasks above.
        if (order.forced.late)
            late = *order.forced.late;
        if (order.forced.lateMinutes)
            lateMinutes = *order.forced.lateMinutes;
        if (order.forced.startLateAt)
            startLateAt = *order.forced.startLateAt;
        // A status for the screen, not the stored one: an OPEN order shows as STATIONS_READY,
        // COOKING or NEW. The stations are tested before anyStarted because finished tasks count
        // as started as well.
        const QString status = order.status == QLatin1String("ASSEMBLING") ? QStringLiteral("ASSEMBLING")
                             : stationsReady                            ? QStringLiteral("STATIONS_READY")
                             : anyStarted                               ? QStringLiteral("COOKING")
                                                                        : QStringLiteral("NEW");
        // canMarkReady mirrors the assembly branch of readyForPickup, and is false for viewers
        // other than the assembly screen. ertAt is null for an order without tasks, as it has no
        // planned start to count from.
        list.append(QJsonObject{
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
            {QStringLiteral("canMarkReady"), assemblyScreen && restaurant->orderReadyBy == QLatin1String("ASSEMBLY") &&
                                                 stationsReady && allChecked},
            {QStringLiteral("orderReadyBy"), restaurant->orderReadyBy},
            {QStringLiteral("courierArrivedAt"), isoOrNull(order.courierArrivedAt)},
            {QStringLiteral("allStationsReady"), stationsReady},
            {QStringLiteral("ertAt"), isoOrNull(latestStart.isValid() ? latestStart.addSecs(15 * 60) : QDateTime())},
            {QStringLiteral("late"), late},
            {QStringLiteral("lateMinutes"), lateMinutes},
            {QStringLiteral("startLateAt"), isoOrNull(startLateAt)},
            {QStringLiteral("promisedReadyAt"), isoOrNull(promisedReadyAt)}});
    }
    return list;
}

QJsonObject KitchenModel::boardJson(const QString &restaurantId, const QDateTime &now) const
{
    QList<const Order *> preparing, done;
    // A ready order leaves the board once it has been ready for longer than recentMinutes, even if
    // it was not picked up.
    const QDateTime recent = now.addSecs(-qint64(recentMinutes) * 60);
    for (const auto &order : orders_) {
        if (order->restaurantId != restaurantId)
            continue;
        if (isOpen(*order)) {
            // The rule of assemblyJson again: orders whose tasks all lie ahead or are cancelled
            // are not shown as being prepared.
            const bool visible = order->taskIds.isEmpty() ||
                                 std::any_of(order->taskIds.begin(), order->taskIds.end(), [&](const QString &id) {
                                     const Task *task = this->task(id);
                                     return task->status != cancelled && !upcoming(*task, now);
                                 });
            if (visible)
                preparing.append(order.get());
        } else if (order->status == QLatin1String("READY") && order->readyAt >= recent) {
            done.append(order.get());
        }
    }
    // Orders in preparation are sorted by number, ready ones with the longest waiting first.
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

QJsonObject KitchenModel::stopListJson(const QString &restaurantId) const
{
    const Restaurant *restaurant = this->restaurant(restaurantId);
    QList<const Product *> products = productsOf(restaurantId);
    // Sorted by category and then by name; products that agree in both keep the order in which
    // they were added.
    std::stable_sort(products.begin(), products.end(), [](const Product *a, const Product *b) {
        return a->category != b->category ? a->category < b->category : a->name < b->name;
    });
    QJsonArray items;
    for (const Product *product : products)
        items.append(QJsonObject{{QStringLiteral("productVariantId"), product->variantId},
                                 {QStringLiteral("name"), product->name},
                                 {QStringLiteral("category"), product->category},
                                 {QStringLiteral("status"), product->stopped ? QStringLiteral("STOP_LIST") : QStringLiteral("ACTIVE")},
                                 {QStringLiteral("reason"), textOrNull(product->stopReason)}});
    // For an unknown restaurant canManage is false and the list is empty.
    return QJsonObject{{QStringLiteral("canManage"), restaurant && restaurant->devicesManageStopList},
                       {QStringLiteral("items"), items}};
}

// A null stationId asks for all assignments of the restaurant. A pointer to an empty text asks for
// those at assembly, which have no station.
QJsonArray KitchenModel::assignmentsJson(const QString &restaurantId, const QString *stationId) const
{
    QJsonArray items;
    for (const Assignment &assignment : assignments_) {
        if (assignment.restaurantId != restaurantId || (stationId && assignment.stationId != *stationId))
            continue;
        items.append(QJsonObject{{QStringLiteral("id"), assignment.id},
                                 {QStringLiteral("userId"), assignment.userId},
                                 {QStringLiteral("name"), assignment.name},
                                 {QStringLiteral("stationId"), textOrNull(assignment.stationId)}});
    }
    return items;
}

// Shows the whole model at once, with finished, cancelled and upcoming tasks that the other views
// leave out or limit in time.
QJsonObject KitchenModel::snapshot(const QDateTime &now) const
{
    QJsonArray restaurants, stations, orders, products;
    for (const auto &restaurant : restaurants_)
        restaurants.append(QJsonObject{{QStringLiteral("id"), restaurant->id},
                                       {QStringLiteral("companyId"), restaurant->companyId},
                                       {QStringLiteral("name"), restaurant->name},
                                       {QStringLiteral("orderReadyBy"), restaurant->orderReadyBy},
                                       {QStringLiteral("edgeUrl"), textOrNull(restaurant->edgeUrl)}});
    for (const auto &station : stations_)
        stations.append(QJsonObject{{QStringLiteral("id"), station->id},
                                    {QStringLiteral("restaurantId"), station->restaurantId},
                                    {QStringLiteral("name"), station->name},
                                    {QStringLiteral("marks"), station->marks},
                                    {QStringLiteral("active"), station->active}});
    for (const auto &product : products_)
        products.append(QJsonObject{{QStringLiteral("productVariantId"), product->variantId},
                                    {QStringLiteral("restaurantId"), product->restaurantId},
                                    {QStringLiteral("name"), product->name},
                                    {QStringLiteral("stationId"), textOrNull(product->stationId)},
                                    {QStringLiteral("stopped"), product->stopped}});
    for (const auto &order : orders_) {
        QJsonArray tasks;
        for (const QString &taskId : order->taskIds)
            tasks.append(taskJson(*task(taskId), now));
        orders.append(QJsonObject{{QStringLiteral("id"), order->id},
                                  {QStringLiteral("restaurantId"), order->restaurantId},
                                  {QStringLiteral("number"), order->number},
                                  {QStringLiteral("status"), order->status},
                                  {QStringLiteral("readyAt"), isoOrNull(order->readyAt)},
                                  {QStringLiteral("overrideReason"), textOrNull(order->overrideReason)},
                                  {QStringLiteral("tasks"), tasks}});
    }
    QJsonArray staff;
    for (const Assignment &assignment : assignments_)
        staff.append(QJsonObject{{QStringLiteral("id"), assignment.id},
                                 {QStringLiteral("restaurantId"), assignment.restaurantId},
                                 {QStringLiteral("stationId"), textOrNull(assignment.stationId)},
                                 {QStringLiteral("name"), assignment.name}});
    return QJsonObject{{QStringLiteral("restaurants"), restaurants}, {QStringLiteral("stations"), stations},
                       {QStringLiteral("products"), products},       {QStringLiteral("orders"), orders},
                       {QStringLiteral("assignments"), staff}};
}

// Boils each view down to a short text that changes when time alone changes what the view shows.
// Comparing the digests of two moments tells which views need a refresh although no step was
// taken. Keys are "station:", "assembly:" or "board:" followed by an id.
QHash<QString, QByteArray> KitchenModel::timeDigests(const QDateTime &now) const
{
    QHash<QString, QByteArray> digests;
    for (const auto &task : tasks_) {
        // Finished and cancelled tasks look NORMAL whatever the time, so they add nothing here.
        if (task->status == cancelled || task->status == stationReady)
            continue;
        const Order &order = *this->order(task->orderId);
        const Computed c = compute(*task, order, now);
        QByteArray &station = digests[QStringLiteral("station:") + task->stationId];
        // Per task: its id, upcoming or active, the first letter of visualState, then flags for
        // late, held and start overdue. A cooking task t-3 in its last five minutes gives
        // "t-3aW---", and at the deadline "t-3aOl--".
        station += task->id.toUtf8() + (upcoming(*task, now) ? 'u' : 'a') + c.visualState.left(1).toUtf8() +
                   (c.orderLate ? 'l' : '-') + (task->holdUntil.isValid() && now < task->holdUntil ? 'h' : '-') +
                   (c.orderStartLateAt.isValid() && now >= c.orderStartLateAt ? 's' : '-');
        // The assembly view shows neither visualState nor the hold, so both are left out to avoid
        // needless refreshes. Each reference into the hash is finished with before the next key is
        // looked up, because an insertion may invalidate it.
        QByteArray &assembly = digests[QStringLiteral("assembly:") + task->restaurantId];
        assembly += task->id.toUtf8() + (upcoming(*task, now) ? 'u' : 'a') + (c.orderLate ? 'l' : '-') +
                    (c.orderStartLateAt.isValid() && now >= c.orderStartLateAt ? 's' : '-');
        // For the board, time matters only in that an upcoming order becomes visible.
        QByteArray &board = digests[QStringLiteral("board:") + task->restaurantId];
        board += task->id.toUtf8() + (upcoming(*task, now) ? 'u' : 'a');
    }
    // The mark changes from 'r' to '-' when the order has been ready for longer than
    // recentMinutes, which is when boardJson drops it.
    for (const auto &order : orders_) {
        if (order->status == QLatin1String("READY"))
            digests[QStringLiteral("board:") + order->restaurantId] +=
                order->id.toUtf8() + (order->readyAt >= now.addSecs(-qint64(recentMinutes) * 60) ? 'r' : '-');
    }
    return digests;
}

} // namespace devserver
