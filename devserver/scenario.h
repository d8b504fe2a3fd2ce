#pragma once

#include "devserver/demo_network.h"
#include "devserver/order_seed.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

namespace devserver {

class Network;
struct Change;
struct Station;

// How fast the scenario's kitchen works.
struct ScenarioPace {
    int workIntervalMs = 4000;  // how often each station, the assembly point and the hand-out take a step
    int cookMs = 45000;         // a dish (a whole order at the bar) cooks about this long, a quarter more or less
    int assembleMs = 20000;     // an order whose stations are all ready is assembled this long after the last one
    int pickupMs = 180000;      // a ready order is picked up this long after it was handed out
    int mannedMs = 120000;      // a station whose screen asked anything this recently is left to its people
    int cooksAtOnce = 3;        // dishes (whole orders at the bar) a station cooks at the same time
};

// The demo's life: new orders at a set rate, some pre-orders, late orders and cancellations, couriers arriving; and a
// kitchen that works them: the stations start and finish dishes (the bar whole orders), the assembly point checks
// and hands out orders whose stations are ready, and guests pick them up. Stations and the assembly point that have a
// screen in use are left to the people at that screen. What happens is decided by a generator seeded once, so a seed
// gives the same orders every run; only the moments follow the wall clock.
class Scenario : public QObject {
    Q_OBJECT
public:
    Scenario(Network &network, const DemoIds &demo, quint32 seed, QObject *parent = nullptr);

    // Starts generating; 0 (or less) orders per minute is the quiet mode.
    void start(double ordersPerMinute);
    // Starts the kitchen's work at this pace.
    void startKitchen(const ScenarioPace &pace);
    void stop();
    bool running() const { return timer_.isActive(); }
    bool kitchenRunning() const { return work_.isActive(); }

    // Whether a device is on a live channel now (its station is then worked by people).
    void setOnline(std::function<bool(const QString &deviceId)> online) { online_ = std::move(online); }

    // One new order as the scenario would make it (added to the network).
    SeededOrder addOrder();
    // The seed of the next order without adding it (advances the generator).
    NewOrder nextOrder();
    // An order cooked at the hot and the cold station (and maybe the bar).
    SeededOrder addTwoStationOrder();
    // One scenario step: a new order, and maybe a cancellation or a courier.
    void step();
    // One step of the kitchen: each station that nobody works starts or finishes a dish, the assembly point (when
    // nobody works it) assembles and hands out an order whose stations are ready, guests pick up.
    void work();
    // A few dishes on the stop list with their reasons (the demo's start).
    void seedStopList();

signals:
    void orderAdded(const QString &orderId);

private:
    quint32 next();
    int pick(int count);
    bool chance(int percent);
    SeededOrder publishOrder(const NewOrder &seed);
    bool manned(const QString &kind, const QString &stationId, const QDateTime &now) const;
    qint64 cookMsOf(const QString &key) const;
    void workStation(const Station &station, const QDateTime &now, Change &change);
    void workAssembly(const QDateTime &now, Change &change);

    Network &network_;
    DemoIds demo_;
    quint32 state_;
    QTimer timer_;
    QTimer work_;
    ScenarioPace pace_;
    std::function<bool(const QString &)> online_;
};

} // namespace devserver
