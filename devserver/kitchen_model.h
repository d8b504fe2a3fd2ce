#pragma once

#include "devserver/kitchen_records.h"

#include <QHash>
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

// The records of every branch's kitchen: catalogue, menu, orders and their station tasks, the people on the line,
// with their look-ups. It is their one owner; the rules that change them live in the parts by resource
// (KitchenTasks, KitchenAssembly, KitchenStopList, KitchenStaff) and in kitchen_rules.h.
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
    // Takes a new order or task in (indexed at once).
    Order &adopt(std::unique_ptr<Order> order);
    Task &adopt(std::unique_ptr<Task> task);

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
    QList<Task *> tasksOfStation(const QString &stationId) const { return tasksOfStation_.value(stationId); }
    const QList<Assignment> &assignments() const { return assignments_; }
    QList<Assignment> &assignments() { return assignments_; }

    // The records as they stand, in the order they were made (for the database).
    const std::vector<std::unique_ptr<Company>> &companies() const { return companies_; }
    const std::vector<std::unique_ptr<Restaurant>> &restaurants() const { return restaurants_; }
    const std::vector<std::unique_ptr<Station>> &stations() const { return stations_; }
    const std::vector<std::unique_ptr<Product>> &products() const { return products_; }
    const std::vector<std::unique_ptr<Order>> &orders() const { return orders_; }
    const std::vector<std::unique_ptr<Task>> &tasks() const { return tasks_; }
    int nextNumber(const QString &restaurantId) const { return nextNumber_.value(restaurantId, 101); }
    // Hands out the branch's next order number.
    int takeNumber(const QString &restaurantId) { return nextNumber_[restaurantId]++; }
    quint64 nextIdValue() const { return nextId_; }
    // A new record id: the prefix and the next number ("t-17").
    QString nextId(const char *prefix);
    // Replaces everything with the records given. False with the reason when they do not fit together (a task of
    // an order that is not there, an order naming a task that is not its own).
    bool restore(KitchenRecords records, QString *error);
    // Drops finished orders older than the given time, so a long demo run does not grow without end.
    void prune(const QDateTime &before);

    // Everything as the test-support API shows it.
    QJsonObject snapshot(const QDateTime &now) const;
    // A digest of everything about a station, assembly point or board that changes by the clock alone (a
    // pre-order coming due, a hold ending, an order turning late): compared each second to tell the screens.
    QHash<QString, QByteArray> timeDigests(const QDateTime &now) const;

private:
    void reindex();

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
