/*
 * Plays the life of the demo branch on two timers. step() brings in orders, cancellations and
 * couriers; work() cooks, assembles and hands out, but leaves alone the stations and the assembly
 * that a live device looks after. Both act through the network's own services, then publish what
 * changed and persist it. Random choices come from one seeded state, so the order of the draws is
 * part of the result: one more pick() or chance() shifts what follows for the same seed.
 */
#include "devserver/scenario.h"

#include "devserver/api_error.h"
#include "devserver/kitchen_rules.h"
#include "devserver/network.h"

#include <QJsonObject>

#include <algorithm>

namespace devserver {

// A zero seed is replaced because xorshift can never leave zero: each draw would be 0. The timers
// are only connected here and run from start() and startKitchen().
Scenario::Scenario(Network &network, const DemoIds &demo, quint32 seed, QObject *parent)
    : QObject(parent), network_(network), demo_(demo), state_(seed ? seed : 0x9e3779b9u)
{
    connect(&timer_, &QTimer::timeout, this, &Scenario::step);
    connect(&work_, &QTimer::timeout, this, &Scenario::work);
}

// xorshift32: the same numbers for a seed on every platform.
quint32 Scenario::next()
{
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

// Gives 0 to count - 1. A count of 0 or 1 gives 0 without a draw, so the state does not move, and
// a caller must check for an empty list before it uses the result as an index.
int Scenario::pick(int count)
{
    return count <= 1 ? 0 : int(next() % quint32(count));
}

// True for draws below the percentage: chance(15) holds for 0 to 14 out of 0 to 99.
bool Scenario::chance(int percent)
{
    return pick(100) < percent;
}

// Four orders a minute give one each 15000 ms; 120 would give 500 ms and are held at 1000. Zero or
// less goes through stop(), which halts the kitchen's timer too. The first order comes after one
// interval, not at once.
void Scenario::start(double ordersPerMinute)
{
    if (ordersPerMinute <= 0) {
        stop();
        return;
    }
    timer_.start(std::max(1000, int(60000.0 / ordersPerMinute)));
}

// The pace is stored before the timer starts since work() reads it at each tick. Calling this
// again changes the pace of a running kitchen.
void Scenario::startKitchen(const ScenarioPace &pace)
{
    pace_ = pace;
    work_.start(std::max(10, pace_.workIntervalMs));
}

void Scenario::stop()
{
    timer_.stop();
    work_.stop();
}

// Only draws an order and adds nothing to the model. When the products are all stopped the dish
// list stays empty, which publishOrder() takes as nothing to do.
NewOrder Scenario::nextOrder()
{
    const QDateTime now = network_.now();
    NewOrder seed;
    seed.restaurantId = demo_.restaurantId;
    // DINE_IN stands three times among five entries, which makes it three orders in five.
    static const QStringList types{QStringLiteral("DINE_IN"), QStringLiteral("DINE_IN"), QStringLiteral("PICKUP"),
                                   QStringLiteral("DELIVERY"), QStringLiteral("DINE_IN")};
    static const QStringList sources{QStringLiteral("POS"), QStringLiteral("WEBSITE"), QStringLiteral("APP"),
                                     QStringLiteral("AGGREGATOR")};
    static const QStringList comments{QStringLiteral("Аллергия на орехи"), QStringLiteral("Приборы на двоих"),
                                      QStringLiteral("Побыстрее, пожалуйста")};
    seed.orderType = types.at(pick(int(types.size())));
    seed.source = sources.at(pick(int(sources.size())));
    if (chance(10))
        seed.comment = comments.at(pick(int(comments.size())));
    if (chance(5))
        seed.priority = 1;
    // One draw splits the orders: 0 to 9 is a preorder promised 30 to 89 minutes ahead, 10 to 19
    // an order already 22 to 31 minutes old, and the rest are made now.
    const int kind = pick(100);
    if (kind < 10) {
        seed.timing = QStringLiteral("PREORDER");
        seed.promisedAt = now.addSecs(60 * (30 + pick(60)));
    } else if (kind < 20) {
        seed.createdAt = now.addSecs(-60 * (22 + pick(10)));
    }
    const int dishes = 1 + pick(4);
    KitchenModel &kitchen = network_.kitchen();
    // The product at a picked place of a list, or the next one that is not on the stop list.
    auto available = [&](const QStringList &names, int at) -> const Product * {
        // Starts at the picked place and wraps round, trying each place once: with five names and
        // place 3 the order is 3, 4, 0, 1, 2. An empty list skips the loop, so the remainder by
        // its size is never taken.
        for (qsizetype k = 0; k < names.size(); ++k) {
            const Product *product = kitchen.productByName(demo_.restaurantId, names.at((at + k) % names.size()));
            if (product && !product->stopped)
                return product;
        }
        return nullptr;
    };
    for (int i = 0; i < dishes; ++i) {
        const Product *product = available(demo_.cookedProducts, pick(int(demo_.cookedProducts.size())));
        if (!product)
            continue;
        NewDish dish;
        dish.productId = product->variantId;
        // The amount is drawn only when the chance holds, giving 2 to 4; of these only 4 is split
        // into two parts.
        dish.quantity = chance(15) ? 2 + pick(3) : 1;
        if (dish.quantity >= 4)
            dish.parts = 2;
        if (!product->modifiers.isEmpty() && chance(35)) {
            const int m = pick(int(product->modifiers.size()));
            dish.modifiers = {product->modifiers.at(m)};
            // The list of kinds may be shorter than the list of modifiers, so the same place is
            // checked before it is read.
            if (m < product->modifierKinds.size())
                dish.modifierKinds = {product->modifierKinds.at(m)};
        }
        if (chance(5))
            dish.comment = QStringLiteral("Соус отдельно");
        seed.dishes.append(dish);
    }
    // The chance comes first, so it uses up a draw even when there are no handed products.
    if (chance(30) && !demo_.handedProducts.isEmpty()) {
        if (const Product *product = available(demo_.handedProducts, pick(int(demo_.handedProducts.size())))) {
            NewDish handed;
            handed.productId = product->variantId;
            seed.dishes.append(handed);
        }
    }
    return seed;
}

SeededOrder Scenario::addOrder()
{
    return publishOrder(nextOrder());
}

// Takes a random order and fills it up until the hot and the cold station each have a dish,
// keeping the dishes already drawn. Preorder and back-dating are cleared so that it counts as
// ordered now. A station whose listed products are all stopped stays without a dish.
SeededOrder Scenario::addTwoStationOrder()
{
    NewOrder seed = nextOrder();
    seed.timing = QStringLiteral("ASAP");
    seed.promisedAt.reset();
    seed.createdAt.reset();
    KitchenModel &kitchen = network_.kitchen();
    for (const QString &stationId : {demo_.hotStationId, demo_.coldStationId}) {
        const bool there = std::any_of(seed.dishes.begin(), seed.dishes.end(), [&](const NewDish &dish) {
            const Product *product = kitchen.product(dish.productId);
            return product && product->stationId == stationId;
        });
        if (there)
            continue;
        // Takes the first fitting product in list order, without a draw.
        for (const QString &name : demo_.cookedProducts) {
            const Product *product = kitchen.productByName(demo_.restaurantId, name);
            if (product && product->stationId == stationId && !product->stopped) {
                NewDish dish;
                dish.productId = product->variantId;
                seed.dishes.append(dish);
                break;
            }
        }
    }
    return publishOrder(seed);
}

// With no dishes it returns an empty result, and nothing is published or signalled. Otherwise the
// order is added, published and persisted before orderAdded goes out, so a listener finds it in
// place.
SeededOrder Scenario::publishOrder(const NewOrder &seed)
{
    if (seed.dishes.isEmpty())
        return {};
    const SeededOrder seeded = network_.assembly().addOrder(seed, network_.now());
    const Order *order = network_.kitchen().order(seeded.orderId);
    Change change;
    // Read from the stored order because the seed's restaurantId may be empty, meaning the demo
    // branch.
    change.restaurantId = order->restaurantId;
    for (const QString &stationId : seeded.taskOfStation.keys())
        change.stations.insert(stationId);
    change.assembly = true;
    change.board = true;
    network_.publish(change);
    network_.persist();
    emit orderAdded(seeded.orderId);
    return seeded;
}

void Scenario::step()
{
    KitchenModel &kitchen = network_.kitchen();
    const QDateTime now = network_.now();
    addOrder();

    // Fetched after addOrder(), so the order just made can be cancelled or get its courier in the
    // same step.
    const QList<const Order *> orders = kitchen.ordersOf(demo_.restaurantId);
    if (chance(12)) {
        QStringList open;
        for (const Order *order : orders)
            if (order->status == QLatin1String("OPEN"))
                open.append(order->id);
        if (!open.isEmpty()) {
            static const QStringList reasons{QStringLiteral("Гость отказался"), QStringLiteral("Ошибка кассира"),
                                             QStringLiteral("Блюдо закончилось")};
            const QString orderId = open.at(pick(int(open.size())));
            network_.publish(network_.assembly().cancelOrder(orderId, reasons.at(pick(int(reasons.size()))), now));
        }
    }
    for (const Order *order : orders) {
        // The chance stands last, so only delivery orders still waiting for a courier use a draw.
        // At 25 percent a step, a courier comes after four steps on average.
        if (order->orderType == QLatin1String("DELIVERY") && !order->courierArrivedAt.isValid() &&
            order->status != QLatin1String("CANCELLED") && order->status != QLatin1String("PICKED_UP") && chance(25))
            network_.publish(network_.assembly().courierArrived(order->id, now));
    }
    // Runs after the last use of the plain order pointers gathered above, with a limit of one hour
    // back.
    kitchen.prune(now.addSecs(-3600));
    network_.persist();
}

// ---- The kitchen's work -----------------------------------------------------------------------------------------

namespace {

// COOKING is compared with both tasks and single dishes; WAITING is a dish's state before it is
// started, as QUEUED is a task's.
const QString queued = QStringLiteral("QUEUED");
const QString cooking = QStringLiteral("COOKING");
const QString stationReady = QStringLiteral("STATION_READY");
const QString cancelled = QStringLiteral("CANCELLED");
const QString waiting = QStringLiteral("WAITING");

} // namespace

// An empty stationId accepts any bound device of the kind in the branch. A device counts when it
// was seen less than mannedMs ago or when the online_ callback, if one is set, reports it
// connected.
bool Scenario::manned(const QString &kind, const QString &stationId, const QDateTime &now) const
{
    for (const Device *device : network_.devices().all()) {
        if (!device->bound || device->restaurantId != demo_.restaurantId || device->kind != kind)
            continue;
        if (!stationId.isEmpty() && device->stationId != stationId)
            continue;
        if (device->lastSeenAt.isValid() && device->lastSeenAt.msecsTo(now) < pace_.mannedMs)
            return true;
        if (online_ && online_(device->id))
            return true;
    }
    return false;
}

// The hash is taken with a fixed zero seed so that repeated calls agree. A remainder of 20 gives a
// factor of 0.95, so a pace of 60000 ms becomes 57000.
qint64 Scenario::cookMsOf(const QString &key) const
{
    // The same dish always takes the same time: three quarters to five quarters of the pace.
    const double factor = 0.75 + double(qHash(key, size_t(0)) % 51) / 100.0;
    return qint64(pace_.cookMs * factor);
}

// Does at most one step per call, so a station moves on gradually, tick by tick. Finishing what is
// cooked comes before starting anything new, and the outcome is merged into the caller's change,
// which work() publishes.
void Scenario::workStation(const Station &station, const QDateTime &now, Change &change)
{
    KitchenModel &kitchen = network_.kitchen();
    QList<Task *> tasks;
    for (const auto &task : kitchen.tasks()) {
        if (task->stationId != station.id || (task->status != queued && task->status != cooking))
            continue;
        // Tasks that are still upcoming or on hold are left out, so the server neither starts nor
        // finishes them early.
        if (upcoming(*task, now) || (task->holdUntil.isValid() && now < task->holdUntil))
            continue;
        tasks.append(task.get());
    }
    // Higher priority first, then the earlier planned start: priority 1 planned for 12:10 goes
    // before priority 0 planned for 12:00. The stable sort keeps the model's order on a tie.
    std::stable_sort(tasks.begin(), tasks.end(), [&](const Task *a, const Task *b) {
        const int pa = kitchen.order(a->orderId)->priority, pb = kitchen.order(b->orderId)->priority;
        return pa != pb ? pa > pb : a->plannedStartAt < b->plannedStartAt;
    });
    const Actor server = Actor::server();
    // Tells whether the step went through. A refused step merges nothing and lets the loops try
    // the next candidate; exceptions other than ApiError pass on.
    auto take = [&](const std::function<StepResult()> &step) {
        try {
            change.merge(step().change);
            return true;
        } catch (const ApiError &) {
            return false;  // the task moved on meanwhile
        }
    };

    // These stations are marked by the whole task, so cooking and the limit are counted in tasks;
    // the others go dish by dish below.
    if (station.marks == QLatin1String("ORDERS")) {
        int busy = 0;
        for (Task *task : tasks) {
            if (task->status != cooking)
                continue;
            ++busy;
            const QString id = task->id;
            if (task->startedAt.isValid() && task->startedAt.msecsTo(now) >= cookMsOf(id) &&
                take([&] { return network_.tasks().taskStep(server, id, QStringLiteral("ready"), {}, now); }))
                return;
        }
        // Reached only when nothing was finished in this call. With a limit of 2 and two tasks
        // cooking, nothing new is started.
        if (busy >= pace_.cooksAtOnce)
            return;
        for (Task *task : tasks) {
            const QString id = task->id;
            if (task->status == queued && take([&] { return network_.tasks().taskStep(server, id, QStringLiteral("start"), {}, now); }))
                return;
        }
        return;
    }

    // Here each dish part counts by itself, so a line split in two takes two places and each part
    // has its own cooking time.
    int busy = 0;
    for (Task *task : tasks) {
        for (const TaskItem &item : task->items) {
            if (item.status != cooking)
                continue;
            ++busy;
            const QString taskId = task->id, itemId = item.orderItemId;
            const int part = item.partNo;
            // The ids are copied before the step, and a success returns at once, so the loops do
            // not go on over a list the step may have changed.
            if (item.markedAt.isValid() && item.markedAt.msecsTo(now) >= cookMsOf(taskId + itemId + QString::number(part)) &&
                take([&] { return network_.tasks().dishStep(server, taskId, itemId, part, QStringLiteral("ready"), {}, now); }))
                return;
        }
    }
    if (busy >= pace_.cooksAtOnce)
        return;
    for (Task *task : tasks) {
        for (const TaskItem &item : task->items) {
            if (item.status != waiting)
                continue;
            const QString taskId = task->id, itemId = item.orderItemId;
            const int part = item.partNo;
            if (take([&] { return network_.tasks().dishStep(server, taskId, itemId, part, QStringLiteral("start"), {}, now); }))
                return;
        }
    }
}

// Stands in for the assembly only where the branch has orders made ready by ASSEMBLY and no
// assembly device is live. It moves at most one order per call, by one stage.
void Scenario::workAssembly(const QDateTime &now, Change &change)
{
    KitchenModel &kitchen = network_.kitchen();
    const Restaurant *restaurant = kitchen.restaurant(demo_.restaurantId);
    if (!restaurant || restaurant->orderReadyBy != QLatin1String("ASSEMBLY") ||
        manned(QStringLiteral("ASSEMBLY"), {}, now))
        return;
    const Actor server = Actor::server();
    for (const Order *order : kitchen.ordersOf(demo_.restaurantId)) {
        if (order->status != QLatin1String("OPEN") && order->status != QLatin1String("ASSEMBLING"))
            continue;
        // Starting from the creation time gives an order with no live tasks a moment to count
        // from; it then passes as all ready.
        QDateTime lastReady = order->createdAt;
        bool allReady = true;
        for (const QString &taskId : order->taskIds) {
            const Task *task = kitchen.task(taskId);
            if (!task || task->status == cancelled)
                continue;
            if (task->status != stationReady) {
                allReady = false;
                break;
            }
            lastReady = std::max(lastReady, task->readyAt);
        }
        if (!allReady)
            continue;
        // Both stages count from the last station's ready time: with assembleMs at 40000 an order
        // is taken up after 20000 and made ready after 40000, in a later call.
        const qint64 waited = lastReady.msecsTo(now);
        const QString orderId = order->id;
        try {
            if (order->status == QLatin1String("OPEN") && waited >= pace_.assembleMs / 2) {
                // Taken up: every line checked off, one order per step.
                QStringList lines;
                // The open lines are noted before the assembly starts, so the checks below do not
                // depend on how the steps change the order.
                for (const OrderItem &item : order->items)
                    if (!item.checked)
                        lines.append(item.assemblyItemId);
                change.merge(network_.assembly().startAssembly(server, orderId, now));
                for (const QString &line : lines)
                    change.merge(network_.assembly().checkItem(server, orderId, line, true, now));
                return;
            }
            if (order->status == QLatin1String("ASSEMBLING") && waited >= pace_.assembleMs) {
                change.merge(network_.assembly().readyForPickup(server, orderId, {}, now));
                return;
            }
        } catch (const ApiError &) {
            // Ends this round without undoing it: steps merged before the refusal stay in the
            // change and are still published.
            return;
        }
    }
}

// Gathers the whole tick in one change and publishes it once, after the stations, the assembly and
// the pickups are done. Inactive stations are passed over.
void Scenario::work()
{
    KitchenModel &kitchen = network_.kitchen();
    const QDateTime now = network_.now();
    Change change;
    change.restaurantId = demo_.restaurantId;
    for (const Station *station : kitchen.stationsOf(demo_.restaurantId))
        if (station->active && !manned(QStringLiteral("KDS_STATION"), station->id, now))
            workStation(*station, now, change);
    workAssembly(now, change);
    // The ids are collected first and picked up afterwards, so the list of orders is not walked
    // while the pickups change it.
    QStringList due;
    for (const Order *order : kitchen.ordersOf(demo_.restaurantId))
        if (order->status == QLatin1String("READY") && order->readyAt.msecsTo(now) >= pace_.pickupMs)
            due.append(order->id);
    for (const QString &orderId : due)
        change.merge(network_.assembly().pickUp(orderId, now));
    kitchen.prune(now.addSecs(-3600));
    network_.publish(change);
    network_.persist();
}

// The names are looked up in the demo branch's menu, and one that is not found is skipped. They
// are UTF-8 bytes in the source, hence fromUtf8. All entries share one change, so screens are told
// once.
void Scenario::seedStopList()
{
    static const struct {
        const char *name;
        const char *reason;
    } entries[] = {{"Стейк рибай", "Закончилась мраморная говядина"},
                   {"Морс ягодный", "Нет ягод до вечерней поставки"},
                   {"Соус сырный", "Ждём поставку"}};
    KitchenModel &kitchen = network_.kitchen();
    Change change;
    for (const auto &entry : entries)
        if (const Product *product = kitchen.productByName(demo_.restaurantId, QString::fromUtf8(entry.name)))
            network_.stopList().setAvailability(Actor::server(), product->variantId, true, QString::fromUtf8(entry.reason), &change);
    network_.publish(change);
    network_.persist();
}

} // namespace devserver
