// The demo's kitchen at work, seen as the screens see it: orders cooked at two stations reach the assembly point as
// their dishes get ready and move over the status board (preparing, ready, picked up); stations and the assembly
// point with a screen in use are left to their people; a demo start has a stop list with reasons.
#include "devserver/dev_server.h"
#include "peer.h"

#include <QTest>

using namespace devserver;

namespace {

// Cooking is quick so that the tests are short, but assembly and pickup last 1500 ms on purpose:
// the tests poll over HTTP and must catch the order while it waits in each of those states.
// Shorter values could let a state pass between two polls.
ScenarioPace quickPace()
{
    ScenarioPace pace;
    pace.workIntervalMs = 20;
    pace.cookMs = 150;
    pace.assembleMs = 1500;
    pace.pickupMs = 1500;
    return pace;
}

// An order that is not in the list gives an empty object, which the tests read with isEmpty() as
// "gone from the assembly point".
QJsonObject orderIn(const QJsonArray &items, const QString &orderId)
{
    for (const QJsonValue &item : items)
        if (item.toObject().value(QStringLiteral("orderId")).toString() == orderId)
            return item.toObject();
    return {};
}

// An entry without a number reads as 0, so it cannot match a real order's number.
bool numberIn(const QJsonArray &list, int number)
{
    for (const QJsonValue &entry : list)
        if (entry.toObject().value(QStringLiteral("number")).toInt() == number)
            return true;
    return false;
}

} // namespace

// The tests add orders directly on the server, let the scenario work the kitchen, and watch the
// outcome mostly through HTTP requests made as a status board. Each read asks the server again, so
// the QTRY macros can repeat it until the state changes.
class DevServerScenarioTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DevServer> server;
    std::unique_ptr<Peer> board;  // reads what the screens read; a board works no station

    QJsonObject assemblyOrder(const QString &orderId)
    {
        const Answer answer = board->get(QStringLiteral("/kds/assembly"), {{QStringLiteral("restaurantId"), server->demo().restaurantId}});
        return orderIn(answer.json.value(QStringLiteral("items")).toArray(), orderId);
    }
    QJsonObject boardNow()
    {
        return board->get(QStringLiteral("/status-board"), {{QStringLiteral("restaurantId"), server->demo().restaurantId}}).json;
    }

private slots:
    void init()
    {
        server = std::make_unique<DevServer>(Config::forTests());
        QVERIFY(server->start());
        board = std::make_unique<Peer>(server->baseUrl());
        // The board also reads /kds/assembly, and that must not count as an assembly screen in
        // use: otherwise the scenario would leave the assembly point alone and the first test
        // would never see its order become ready.
        board->authorization = server->bindBoard().authorization();
    }

    void cleanup()
    {
        board.reset();
        server.reset();
    }

    void twoStationOrderReachesTheAssemblyPointAndMovesOverTheBoard()
    {
        // The two dishes belong to different stations, so one order splits into two tasks, one for
        // each station.
        const SeededOrder order = server->addOrder({}, {QStringLiteral("Лагман"), QStringLiteral("Цезарь с курицей")});
        QCOMPARE(order.taskOfStation.size(), 2);
        QJsonObject assembled = assemblyOrder(order.orderId);
        // The kitchen has not been started yet, so this first state cannot change while it is
        // being checked.
        QCOMPARE(assembled.value(QStringLiteral("status")).toString(), QStringLiteral("NEW"));
        QStringList names;
        for (const QJsonValue &station : assembled.value(QStringLiteral("stations")).toArray())
            names.append(station.toObject().value(QStringLiteral("name")).toString());
        QCOMPARE(names, (QStringList{QStringLiteral("Горячий цех"), QStringLiteral("Холодный цех")}));
        QVERIFY(numberIn(boardNow().value(QStringLiteral("preparing")).toArray(), order.number));

        server->scenario().startKitchen(quickPace());
        // Both stations cook their part; the order waits at the assembly point, still preparing on the board.
        QTRY_VERIFY_WITH_TIMEOUT(assemblyOrder(order.orderId).value(QStringLiteral("allStationsReady")).toBool(), 10000);
        // Read again, because the macro above keeps nothing of the answer it saw. The order must
        // still be at the assembly point, which the 1500 ms of assembly allow for.
        assembled = assemblyOrder(order.orderId);
        for (const QJsonValue &station : assembled.value(QStringLiteral("stations")).toArray())
            QCOMPARE(station.toObject().value(QStringLiteral("status")).toString(), QStringLiteral("STATION_READY"));
        QVERIFY(numberIn(boardNow().value(QStringLiteral("preparing")).toArray(), order.number));
        // Handed out: ready on the board, gone from the assembly point; then picked up, gone from the board.
        QTRY_VERIFY_WITH_TIMEOUT(numberIn(boardNow().value(QStringLiteral("ready")).toArray(), order.number), 10000);
        QVERIFY(assemblyOrder(order.orderId).isEmpty());
        QVERIFY(!numberIn(boardNow().value(QStringLiteral("preparing")).toArray(), order.number));
        QTRY_VERIFY_WITH_TIMEOUT(!numberIn(boardNow().value(QStringLiteral("ready")).toArray(), order.number), 10000);
        // The order has left the board and the assembly point by now, so its last status is taken
        // from the server's own kitchen.
        QCOMPARE(server->network().kitchen().order(order.orderId)->status, QStringLiteral("PICKED_UP"));
    }

    void screensInUseAreLeftToTheirPeople()
    {
        Peer hot(server->baseUrl()), assembly(server->baseUrl());
        hot.authorization = server->bindStation(server->demo().hotStationId).authorization();
        assembly.authorization = server->bindAssembly().authorization();
        const QUrlQuery branch{{QStringLiteral("restaurantId"), server->demo().restaurantId}};
        // Both screens make a request before the kitchen starts. It is this use that has to keep
        // the scenario away from the hot station and the assembly point.
        QCOMPARE(hot.get(QStringLiteral("/kds/stations/%1/tasks").arg(server->demo().hotStationId), branch).status, 200);
        QCOMPARE(assembly.get(QStringLiteral("/kds/assembly"), branch).status, 200);
        // One order for the station with a screen and one for a station without, so the same run
        // shows what is left alone and what is worked.
        const SeededOrder hotOrder = server->addOrder({}, {QStringLiteral("Плов")});
        const SeededOrder coldOrder = server->addOrder({}, {QStringLiteral("Салат оливье")});

        server->scenario().startKitchen(quickPace());
        // The cold dish getting ready proves that the scenario is running. Without this, the
        // untouched hot task below could just mean that nothing had started.
        QTRY_COMPARE_WITH_TIMEOUT(server->task(coldOrder.taskIds.first()).value(QStringLiteral("status")).toString(),
                                  QStringLiteral("STATION_READY"), 10000);
        QTest::qWait(2000);  // longer than the assembly would take
        QCOMPARE(server->task(hotOrder.taskIds.first()).value(QStringLiteral("status")).toString(), QStringLiteral("QUEUED"));
        // Its only dish is ready, yet the order stays open: handing it out is left to the assembly
        // screen in use. The wait of 2000 ms is longer than the 1500 ms the scenario would take.
        QCOMPARE(server->network().kitchen().order(coldOrder.orderId)->status, QStringLiteral("OPEN"));
    }

    void demoStartHasAStopListAndOrders_data()
    {
        QTest::addColumn<bool>("quiet");
        QTest::newRow("demo") << false;
        QTest::newRow("quiet") << true;
    }

    void demoStartHasAStopListAndOrders()
    {
        QFETCH(bool, quiet);
        Config config = Config::forTests();
        // Both rows ask for four initial orders. With a rate of 0 none of them may appear, so the
        // rate switches off the whole demo start and not just the later orders.
        config.ordersPerMinute = quiet ? 0 : 1;
        config.initialOrders = 4;
        // Replaces the server from init(), which is destroyed by this assignment before the new
        // one starts. The board still points to the old address until it is made anew below.
        server = std::make_unique<DevServer>(config);
        QVERIFY(server->start());
        board = std::make_unique<Peer>(server->baseUrl());
        board->authorization = server->bindBoard().authorization();

        const QJsonArray items =
            board->get(QStringLiteral("/kds/stop-list"), {{QStringLiteral("restaurantId"), server->demo().restaurantId}})
                .json.value(QStringLiteral("items")).toArray();
        int stopped = 0;
        for (const QJsonValue &item : items) {
            // The list also carries dishes that are not stopped, so its length would be the wrong
            // count.
            if (item.toObject().value(QStringLiteral("status")).toString() != QLatin1String("STOP_LIST"))
                continue;
            ++stopped;
            QVERIFY(!item.toObject().value(QStringLiteral("reason")).toString().isEmpty());
        }
        const QList<const Order *> orders = server->network().kitchen().ordersOf(server->demo().restaurantId);
        if (quiet) {
            QCOMPARE(stopped, 0);
            QVERIFY(orders.isEmpty());
            QVERIFY(!server->scenario().kitchenRunning());
            return;
        }
        QCOMPARE(stopped, 3);
        QCOMPARE(orders.size(), 4);
        // The first order has at least two tasks, so a fresh demo has something to bring together
        // at the assembly point.
        QVERIFY(orders.first()->taskIds.size() >= 2);
        QVERIFY(server->scenario().kitchenRunning());
    }
};

QTEST_GUILESS_MAIN(DevServerScenarioTest)
#include "tst_devserver_scenario.moc"
