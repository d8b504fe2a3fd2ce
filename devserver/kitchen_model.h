#pragma once

#include "devserver/actor.h"
#include "devserver/change.h"
#include "devserver/kitchen_records.h"
#include "devserver/order_seed.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <vector>

namespace devserver {

// Everything the kitchen holds, as plain values: what the database gives back at start.
struct KitchenRecords {
    std::vector<Company> companies;
    std::vector<Restaurant> restaurants;
    std::vector<Station> stations;
    std::vector<Product> products;
    std::vector<Order> orders;
    std::vector<Task> tasks;
    QList<Assignment> assignments;
    QHash<QString, int> nextNumbers;  // next order number per restaurant
    quint64 nextId = 1;
};

// The outcome of a kitchen step: what changed and the task as it is now.
struct StepResult {
    Change change;
    QJsonObject task;
};

// The kitchen of every branch: catalogue, orders split into station tasks, the state machine of task and
// dish steps, assembly and hand-out, and the JSON views the screens read. Views are built straight from the
// records (one pass over a station's tasks), so a snapshot costs no more than writing it out.
class KitchenModel {
public:
    KitchenModel();
    ~KitchenModel();
    KitchenModel(const KitchenModel &) = delete;
    KitchenModel &operator=(const KitchenModel &) = delete;

    // How long the server lets a station take back "ready" (readyUndoUntil).
    int readyUndoWindowSeconds = 120;
    // How long finished and cancelled tasks stay in a station's lists.
    int recentMinutes = 30;
    // After how many minutes a task that was not started makes its order late.
    int startGraceMinutes = 10;

    // Catalogue
    Company &addCompany(Company company);
    Restaurant &addRestaurant(Restaurant restaurant);
    Station &addStation(Station station);
    Product &addProduct(Product product);
    Assignment addAssignment(const QString &restaurantId, const QString &stationId, const QString &userId,
                             const QString &name);
    Change endAssignment(const Actor &actor, const QString &assignmentId);

    Company *company(const QString &id);
    const Company *company(const QString &id) const;
    const Company *companyByCode(const QString &code) const;
    Restaurant *restaurant(const QString &id);
    const Restaurant *restaurant(const QString &id) const;
    Station *station(const QString &id);
    const Station *station(const QString &id) const;
    Product *product(const QString &variantId);
    const Product *productByName(const QString &restaurantId, const QString &name) const;
    Order *order(const QString &id);
    const Order *order(const QString &id) const;
    Task *task(const QString &id);
    const Task *task(const QString &id) const;
    QList<const Restaurant *> restaurantsOf(const QString &companyId) const;
    QList<const Station *> stationsOf(const QString &restaurantId) const;
    QList<const Station *> stationsOfCompany(const QString &companyId) const;
    QList<const Product *> productsOf(const QString &restaurantId) const;
    QList<const Order *> ordersOf(const QString &restaurantId) const;
    QList<Assignment> assignments() const { return assignments_; }

    // The records as they stand, in the order they were made (for the database).
    const std::vector<std::unique_ptr<Company>> &companies() const { return companies_; }
    const std::vector<std::unique_ptr<Restaurant>> &restaurants() const { return restaurants_; }
    const std::vector<std::unique_ptr<Station>> &stations() const { return stations_; }
    const std::vector<std::unique_ptr<Product>> &products() const { return products_; }
    const std::vector<std::unique_ptr<Order>> &orders() const { return orders_; }
    const std::vector<std::unique_ptr<Task>> &tasks() const { return tasks_; }
    int nextNumber(const QString &restaurantId) const { return nextNumber_.value(restaurantId, 101); }
    quint64 nextIdValue() const { return nextId_; }
    // Replaces everything with the records given. False with the reason when they do not fit together (a task of
    // an order that is not there, an order naming a task that is not its own).
    bool restore(KitchenRecords records, QString *error);

    // Orders (seeding and the scenario)
    SeededOrder addOrder(const NewOrder &seed, const QDateTime &now);
    Change cancelOrder(const QString &orderId, const QString &reason, const QDateTime &now);
    Change courierArrived(const QString &orderId, const QDateTime &now);
    Change pickUp(const QString &orderId, const QDateTime &now);
    // Forces a status on a task (its dishes follow: READY for STATION_READY, WAITING for QUEUED).
    Change forceTaskStatus(const QString &taskId, const QString &status, const QDateTime &now);
    Change forceDishStatus(const QString &taskId, const QString &orderItemId, int partNo, const QString &status,
                           const QDateTime &now);
    Change setTaskTimes(const QString &taskId, std::optional<QDateTime> holdUntil,
                        std::optional<QDateTime> plannedStartAt);
    Change setTaskLateness(const QString &taskId, const Lateness &lateness);
    Change setOrderLateness(const QString &orderId, const Lateness &lateness);
    // Drops finished orders older than the given time, so a long demo run does not grow without end.
    void prune(const QDateTime &before);

    // Kitchen steps (throw ApiError when the state does not allow them)
    StepResult taskStep(const Actor &actor, const QString &taskId, const QString &step, const QJsonObject &body,
                        const QDateTime &now);
    StepResult dishStep(const Actor &actor, const QString &taskId, const QString &orderItemId, int partNo,
                        const QString &action, const QJsonObject &body, const QDateTime &now);
    Change checkItem(const Actor &actor, const QString &orderId, const QString &itemId, bool checked,
                     const QDateTime &now);
    Change startAssembly(const Actor &actor, const QString &orderId, const QDateTime &now);
    Change readyForPickup(const Actor &actor, const QString &orderId, const QString &overrideReason,
                          const QDateTime &now);
    Change startNow(const Actor &actor, const QString &orderId, const QDateTime &now);
    QJsonObject setAvailability(const Actor &actor, const QString &variantId, bool stopped, const QString &reason,
                                Change *change);
    // Checks that the actor may touch the task; gives it.
    Task &taskFor(const Actor &actor, const QString &taskId);

    // Views
    QJsonObject taskJson(const Task &task, const QDateTime &now) const;
    QJsonObject stationQueueJson(const QString &stationId, const QDateTime &now) const;
    QJsonArray assemblyJson(const QString &restaurantId, const QDateTime &now, bool assemblyScreen) const;
    QJsonObject boardJson(const QString &restaurantId, const QDateTime &now) const;
    QJsonObject stopListJson(const QString &restaurantId) const;
    QJsonArray assignmentsJson(const QString &restaurantId, const QString *stationId) const;
    QJsonObject snapshot(const QDateTime &now) const;

    // A digest of everything about a station, assembly point or board that changes by the clock alone (a
    // pre-order coming due, a hold ending, an order turning late): compared each second to tell the screens.
    QHash<QString, QByteArray> timeDigests(const QDateTime &now) const;

    bool upcoming(const Task &task, const QDateTime &now) const;
    QString assemblyStationStatus(const Order &order, const QString &stationId) const;

private:
    struct Computed;
    Computed compute(const Task &task, const Order &order, const QDateTime &now) const;
    bool allStationsReady(const Order &order) const;
    bool itemStationsReady(const Order &order, const OrderItem &item) const;
    QStringList stationIdsOf(const Order &order) const;
    void finishTask(Task &task, const QDateTime &now);
    Change changeOf(const Order &order) const;
    Order &orderFor(const Actor &actor, const QString &orderId);
    void requireOpen(const Order &order) const;
    QString nextId(const char *prefix);

    std::vector<std::unique_ptr<Company>> companies_;
    std::vector<std::unique_ptr<Restaurant>> restaurants_;
    std::vector<std::unique_ptr<Station>> stations_;
    std::vector<std::unique_ptr<Product>> products_;
    std::vector<std::unique_ptr<Order>> orders_;
    std::vector<std::unique_ptr<Task>> tasks_;
    QHash<QString, Order *> orderById_;
    QHash<QString, Task *> taskById_;
    QHash<QString, QList<Task *>> tasksOfStation_;
    QList<Assignment> assignments_;
    QHash<QString, int> nextNumber_;  // next order number per restaurant
    quint64 nextId_ = 1;
};

} // namespace devserver
