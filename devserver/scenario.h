#pragma once

#include "devserver/demo_network.h"
#include "devserver/order_seed.h"

#include <QObject>
#include <QTimer>

#include <cstdint>

namespace devserver {

class Network;

// The demo's life: new orders at a set rate, some pre-orders, late orders and cancellations, couriers arriving
// and ready orders picked up after a while. What happens is decided by a generator seeded once, so a seed gives
// the same orders every run; only the moments follow the wall clock.
class Scenario : public QObject {
    Q_OBJECT
public:
    Scenario(Network &network, const DemoIds &demo, quint32 seed, QObject *parent = nullptr);

    // Starts generating; 0 (or less) orders per minute is the quiet mode.
    void start(double ordersPerMinute);
    void stop();
    bool running() const { return timer_.isActive(); }

    // Minutes a ready order waits before the guest picks it up.
    int pickupAfterMinutes = 3;

    // One new order as the scenario would make it (added to the network).
    SeededOrder addOrder();
    // The seed of the next order without adding it (advances the generator).
    NewOrder nextOrder();
    // One scenario step: a new order, and maybe a cancellation, a courier, pick-ups.
    void step();

signals:
    void orderAdded(const QString &orderId);

private:
    quint32 next();
    int pick(int count);
    bool chance(int percent);

    Network &network_;
    DemoIds demo_;
    quint32 state_;
    QTimer timer_;
};

} // namespace devserver
