#pragma once

#include "devserver/actor.h"
#include "devserver/change.h"
#include "devserver/kitchen_records.h"
#include "devserver/order_seed.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace devserver {

class KitchenModel;

// Orders from their arrival to their hand-out: an order split into station tasks, the assembly point's checks and
// "ready", the courier and the pick-up, and the assembly and status board views.
class KitchenAssembly {
public:
    explicit KitchenAssembly(KitchenModel &kitchen) : kitchen_(kitchen) {}

    // Seeding and the scenario.
    SeededOrder addOrder(const NewOrder &seed, const QDateTime &now);
    Change cancelOrder(const QString &orderId, const QString &reason, const QDateTime &now);
    Change courierArrived(const QString &orderId, const QDateTime &now);
    Change pickUp(const QString &orderId, const QDateTime &now);
    Change setOrderLateness(const QString &orderId, const Lateness &lateness);

    // Steps of the assembly point (throw ApiError when the state does not allow them).
    Change checkItem(const Actor &actor, const QString &orderId, const QString &itemId, bool checked,
                     const QDateTime &now);
    Change startAssembly(const Actor &actor, const QString &orderId, const QDateTime &now);
    Change readyForPickup(const Actor &actor, const QString &orderId, const QString &overrideReason,
                          const QDateTime &now);
    Change startNow(const Actor &actor, const QString &orderId, const QDateTime &now);

    QJsonArray assemblyJson(const QString &restaurantId, const QDateTime &now, bool assemblyScreen) const;
    QJsonObject boardJson(const QString &restaurantId, const QDateTime &now) const;

private:
    // One open order as the assembly point shows it; none while every task of it is still upcoming.
    std::optional<QJsonObject> assemblyOrderJson(const Restaurant &restaurant, const Order &order, const QDateTime &now,
                                                 bool assemblyScreen) const;

    KitchenModel &kitchen_;
};

} // namespace devserver
