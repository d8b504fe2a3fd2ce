/*
 * Owns the kitchen's records and answers lookups on them. Records sit behind unique_ptr in
 * vectors, so references handed out survive later additions but not the removal of the record by
 * prune or restore. Orders and tasks are also reachable through hashes of raw pointers, which
 * adopt extends and reindex rebuilds after a bulk change. The JSON snapshot and the time digests
 * are read from the same records and change nothing.
 */
#include "devserver/kitchen_model.h"

#include "devserver/kitchen_rules.h"
#include "devserver/kitchen_tasks.h"
#include "devserver/time_text.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace devserver {

using namespace status;

KitchenModel::KitchenModel() = default;
KitchenModel::~KitchenModel() = default;

// One counter serves all prefixes, so the numeric part is unique by itself: with the counter at 7,
// "o" gives "o-7" and the next "oi" gives "oi-8".
QString KitchenModel::nextId(const char *prefix)
{
    return QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(nextId_++);
}

// ---- Catalogue ----------------------------------------------------------------------------------------------

Company &KitchenModel::addCompany(Company company)
{
    companies_.push_back(std::make_unique<Company>(std::move(company)));
    return *companies_.back();
}

Restaurant &KitchenModel::addRestaurant(Restaurant restaurant)
{
    // Starts this restaurant's order numbers at 101. The id has to be read before the next line
    // moves the record away.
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

// Takes ownership and makes the order findable by id. The id must be final by now, because the
// hash is not updated if it changes later.
Order &KitchenModel::adopt(std::unique_ptr<Order> order)
{
    // The raw pointer is taken before the move, which empties the unique_ptr. It stays valid
    // afterwards, since only the owner moves and not the order itself.
    orderById_.insert(order->id, order.get());
    orders_.push_back(std::move(order));
    return *orders_.back();
}

Task &KitchenModel::adopt(std::unique_ptr<Task> task)
{
    taskById_.insert(task->id, task.get());
    // The station's list grows in adoption order, and reindex rebuilds it in that same order.
    tasksOfStation_[task->stationId].append(task.get());
    tasks_.push_back(std::move(task));
    return *tasks_.back();
}

namespace {

// Linear search by id, returning the first match or null. It suits the catalogue lists, while
// orders and tasks go through the hashes instead.
template <typename T>
T *findById(const std::vector<std::unique_ptr<T>> &list, const QString &id)
{
    for (const auto &item : list)
        if (item->id == id)
            return item.get();
    return nullptr;
}

} // namespace

Company *KitchenModel::company(const QString &id) { return findById(companies_, id); }
const Company *KitchenModel::company(const QString &id) const { return findById(companies_, id); }
Restaurant *KitchenModel::restaurant(const QString &id) { return findById(restaurants_, id); }
const Restaurant *KitchenModel::restaurant(const QString &id) const { return findById(restaurants_, id); }
Station *KitchenModel::station(const QString &id) { return findById(stations_, id); }
const Station *KitchenModel::station(const QString &id) const { return findById(stations_, id); }

// Former codes still find their company. Each company is tested for both kinds in a single pass,
// so the first one in stored order with either match wins.
const Company *KitchenModel::companyByCode(const QString &code) const
{
    for (const auto &company : companies_)
        if (company->code == code || company->formerCodes.contains(code))
            return company.get();
    return nullptr;
}

// Searches all restaurants by variant id alone, unlike productByName, which is limited to one
// restaurant.
Product *KitchenModel::product(const QString &variantId)
{
    for (const auto &product : products_)
        if (product->variantId == variantId)
            return product.get();
    return nullptr;
}

// The name must match exactly, including case. The first product in stored order wins if a
// restaurant has two with the same name.
const Product *KitchenModel::productByName(const QString &restaurantId, const QString &name) const
{
    for (const auto &product : products_)
        if (product->restaurantId == restaurantId && product->name == name)
            return product.get();
    return nullptr;
}

// An unknown id yields a null pointer, the default value of the hash, and adds no entry.
Order *KitchenModel::order(const QString &id) { return orderById_.value(id); }
const Order *KitchenModel::order(const QString &id) const { return orderById_.value(id); }
Task *KitchenModel::task(const QString &id) { return taskById_.value(id); }
const Task *KitchenModel::task(const QString &id) const { return taskById_.value(id); }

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

// Lists the stations restaurant by restaurant, so the order follows the restaurants first and the
// stations within each one second.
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

// Drops orders picked up or cancelled before the given moment, together with their tasks. Pointers
// to those records held elsewhere are dead afterwards.
void KitchenModel::prune(const QDateTime &before)
{
    QSet<QString> gone;
    for (const auto &order : orders_) {
        // Orders in any other state, READY included, get an invalid time here and are therefore
        // kept however old they are. An order that ended exactly at the limit is kept too.
        const QDateTime ended = order->status == QLatin1String("PICKED_UP") ? order->pickedUpAt
                              : order->status == QLatin1String("CANCELLED") ? order->cancelledAt
                                                                             : QDateTime();
        if (ended.isValid() && ended < before)
            gone.insert(order->id);
    }
    if (gone.isEmpty())
        return;
    // Tasks go together with their order. A task left behind would break timeDigests, which
    // follows each unfinished task to its order without a null check.
    std::erase_if(tasks_, [&](const std::unique_ptr<Task> &task) { return gone.contains(task->orderId); });
    std::erase_if(orders_, [&](const std::unique_ptr<Order> &order) { return gone.contains(order->id); });
    // The hashes still point to the records just freed, so they must be rebuilt before the next
    // lookup.
    reindex();
}

// Rebuilds the three indexes from the owning vectors. Needed after any change that removes or
// replaces orders or tasks without going through adopt.
void KitchenModel::reindex()
{
    orderById_.clear();
    taskById_.clear();
    tasksOfStation_.clear();
    for (const auto &order : orders_)
        orderById_.insert(order->id, order.get());
    for (const auto &task : tasks_) {
        taskById_.insert(task->id, task.get());
        tasksOfStation_[task->stationId].append(task.get());
    }
}

// Replaces the whole content with loaded records. The links between orders and tasks are checked
// first, so on false the model is unchanged and error, which must not be null, holds the reason.
// On success all earlier pointers into the model are invalid.
bool KitchenModel::restore(KitchenRecords records, QString *error)
{
    QSet<QString> orderIds, taskIds;
    for (const Order &order : records.orders)
        orderIds.insert(order.id);
    QHash<QString, QString> orderOfTask;
    for (const Task &task : records.tasks) {
        if (!orderIds.contains(task.orderId)) {
            *error = QStringLiteral("task %1 belongs to no order").arg(task.id);
            return false;
        }
        taskIds.insert(task.id);
        orderOfTask.insert(task.id, task.orderId);
    }
    for (const Order &order : records.orders) {
        for (const QString &taskId : order.taskIds) {
            // Catches two cases at once: a task of another order, and an id with no task at all,
            // for which value() gives an empty string. This is what lets other methods use the
            // tasks behind taskIds without a null check.
            if (orderOfTask.value(taskId) != order.id) {
                *error = QStringLiteral("order %1 names a task that is not its own: %2").arg(order.id, taskId);
                return false;
            }
        }
    }
    // From here to reindex the hashes still point to destroyed records, so no lookup by order or
    // task id may be placed in between.
    companies_.clear();
    restaurants_.clear();
    stations_.clear();
    products_.clear();
    orders_.clear();
    tasks_.clear();
    for (Company &company : records.companies)
        companies_.push_back(std::make_unique<Company>(std::move(company)));
    for (Restaurant &restaurant : records.restaurants)
        restaurants_.push_back(std::make_unique<Restaurant>(std::move(restaurant)));
    for (Station &station : records.stations)
        stations_.push_back(std::make_unique<Station>(std::move(station)));
    for (Product &product : records.products)
        products_.push_back(std::make_unique<Product>(std::move(product)));
    for (Order &order : records.orders)
        orders_.push_back(std::make_unique<Order>(std::move(order)));
    for (Task &task : records.tasks)
        tasks_.push_back(std::make_unique<Task>(std::move(task)));
    reindex();
    assignments_ = std::move(records.assignments);
    nextNumber_ = std::move(records.nextNumbers);
    // Records without a saved number for a restaurant get 101, the same start as in addRestaurant.
    // Saved numbers are kept, so numbering continues where it stopped.
    for (const auto &restaurant : restaurants_)
        if (!nextNumber_.contains(restaurant->id))
            nextNumber_.insert(restaurant->id, 101);
    // Never below 1, so records with a counter of 0 still start their ids at 1.
    nextId_ = std::max<quint64>(1, records.nextId);
    return true;
}

// Covers the whole model, with finished and cancelled orders included until prune removes them.
// Task entries depend on now, so two snapshots of unchanged records can still differ.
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
        // Follows taskIds instead of scanning all tasks, which keeps the tasks in the order in
        // which the order lists them.
        for (const QString &taskId : order->taskIds)
            tasks.append(taskJson(*this, *task(taskId), now));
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

// Condenses whatever depends on the clock into one byte string per view, keyed by station,
// assembly point or board. Comparing the results for two moments shows which views changed through
// the passing of time alone. For example, a board entry "t-5u" turns into "t-5a" once task t-5 is
// no longer upcoming. A view with nothing to track has no key.
QHash<QString, QByteArray> KitchenModel::timeDigests(const QDateTime &now) const
{
    QHash<QString, QByteArray> digests;
    for (const auto &task : tasks_) {
        // Finished and cancelled tasks are left out, so time passing on them does not mark a view
        // as changed.
        if (task->status == cancelled || task->status == stationReady)
            continue;
        // The explicit this-> is needed because the new local variable order already hides the
        // member function of that name.
        const Order &order = *this->order(task->orderId);
        const TaskTiming c = timingOf(*this, *task, order, now);
        QByteArray &station = digests[QStringLiteral("station:") + task->stationId];
        // Each flag has a fixed letter or a dash, so every change of state alters the string. Of
        // the visual state only the first letter goes in: two states with the same initial look
        // alike here.
        station += task->id.toUtf8() + (upcoming(*task, now) ? 'u' : 'a') + c.visualState.left(1).toUtf8() +
                   (c.orderLate ? 'l' : '-') + (task->holdUntil.isValid() && now < task->holdUntil ? 'h' : '-') +
                   (c.orderStartLateAt.isValid() && now >= c.orderStartLateAt ? 's' : '-');
        QByteArray &assembly = digests[QStringLiteral("assembly:") + task->restaurantId];
        // Leaves out the visual state and the hold, so changes in those alone do not affect the
        // assembly key.
        assembly += task->id.toUtf8() + (upcoming(*task, now) ? 'u' : 'a') + (c.orderLate ? 'l' : '-') +
                    (c.orderStartLateAt.isValid() && now >= c.orderStartLateAt ? 's' : '-');
        QByteArray &board = digests[QStringLiteral("board:") + task->restaurantId];
        board += task->id.toUtf8() + (upcoming(*task, now) ? 'u' : 'a');
    }
    for (const auto &order : orders_) {
        // A ready order leaves the board by age without any record changing. The flag flips from
        // 'r' to '-' at the moment when boardJson stops listing the order, because both use the
        // same limit.
        if (order->status == QLatin1String("READY"))
            digests[QStringLiteral("board:") + order->restaurantId] +=
                order->id.toUtf8() + (order->readyAt >= now.addSecs(-qint64(recentMinutes) * 60) ? 'r' : '-');
    }
    return digests;
}

} // namespace devserver
