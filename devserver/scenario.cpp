#include "devserver/scenario.h"

#include "devserver/network.h"

#include <QJsonObject>

#include <algorithm>

namespace devserver {

Scenario::Scenario(Network &network, const DemoIds &demo, quint32 seed, QObject *parent)
    : QObject(parent), network_(network), demo_(demo), state_(seed ? seed : 0x9e3779b9u)
{
    connect(&timer_, &QTimer::timeout, this, &Scenario::step);
}

// xorshift32: the same numbers for a seed on every platform.
quint32 Scenario::next()
{
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

int Scenario::pick(int count)
{
    return count <= 1 ? 0 : int(next() % quint32(count));
}

bool Scenario::chance(int percent)
{
    return pick(100) < percent;
}

void Scenario::start(double ordersPerMinute)
{
    if (ordersPerMinute <= 0) {
        stop();
        return;
    }
    timer_.start(std::max(1000, int(60000.0 / ordersPerMinute)));
}

void Scenario::stop()
{
    timer_.stop();
}

NewOrder Scenario::nextOrder()
{
    const QDateTime now = network_.now();
    NewOrder seed;
    seed.restaurantId = demo_.restaurantId;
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
    const int kind = pick(100);
    if (kind < 10) {
        seed.timing = QStringLiteral("PREORDER");
        seed.promisedAt = now.addSecs(60 * (30 + pick(60)));
    } else if (kind < 20) {
        seed.createdAt = now.addSecs(-60 * (22 + pick(10)));
    }
    const int dishes = 1 + pick(4);
    KitchenModel &kitchen = network_.kitchen();
    for (int i = 0; i < dishes; ++i) {
        const QString name = demo_.cookedProducts.at(pick(int(demo_.cookedProducts.size())));
        const Product *product = kitchen.productByName(demo_.restaurantId, name);
        NewDish dish;
        dish.productId = product->variantId;
        dish.quantity = chance(15) ? 2 + pick(3) : 1;
        if (dish.quantity >= 4)
            dish.parts = 2;
        if (!product->modifiers.isEmpty() && chance(35)) {
            const int m = pick(int(product->modifiers.size()));
            dish.modifiers = {product->modifiers.at(m)};
            if (m < product->modifierKinds.size())
                dish.modifierKinds = {product->modifierKinds.at(m)};
        }
        if (chance(5))
            dish.comment = QStringLiteral("Соус отдельно");
        seed.dishes.append(dish);
    }
    if (chance(30)) {
        NewDish handed;
        handed.productId = demo_.productByName.value(demo_.handedProducts.at(pick(int(demo_.handedProducts.size()))));
        seed.dishes.append(handed);
    }
    return seed;
}

SeededOrder Scenario::addOrder()
{
    const SeededOrder seeded = network_.kitchen().addOrder(nextOrder(), network_.now());
    const Order *order = network_.kitchen().order(seeded.orderId);
    Change change;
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
            network_.publish(kitchen.cancelOrder(orderId, reasons.at(pick(int(reasons.size()))), now));
        }
    }
    for (const Order *order : orders) {
        if (order->orderType == QLatin1String("DELIVERY") && !order->courierArrivedAt.isValid() &&
            order->status != QLatin1String("CANCELLED") && order->status != QLatin1String("PICKED_UP") && chance(25))
            network_.publish(kitchen.courierArrived(order->id, now));
    }
    QStringList due;
    for (const Order *order : orders)
        if (order->status == QLatin1String("READY") && order->readyAt.addSecs(60 * pickupAfterMinutes) <= now)
            due.append(order->id);
    for (const QString &orderId : due)
        network_.publish(kitchen.pickUp(orderId, now));
    kitchen.prune(now.addSecs(-3600));
    network_.persist();
}

} // namespace devserver
