// The kitchen contract of the local server over real HTTP: views, the task and dish state machine, exactly-once
// event ids, validation, assembly and hand-out, stop list and staff.
#include "devserver/dev_server.h"
#include "peer.h"

#include <QJsonArray>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace devserver;

namespace {

// Every call gives a new random id, so a test that replays or reuses an event has to keep the
// string in a variable and pass it to stepBody itself. The braces are dropped, leaving the bare
// 36-character form.
QString eventId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Builds the body a kitchen step needs and takes extra by value, so the caller's object is not
// changed. A clientEventId passed in is kept, which is how replays are made; otherwise a new one
// is added, so two plain calls describe two different events.
QJsonObject stepBody(QJsonObject extra = {})
{
    if (!extra.contains(QStringLiteral("clientEventId")))
        extra.insert(QStringLiteral("clientEventId"), eventId());
    // Unlike the event id, the time is overwritten even if extra already holds one, since insert
    // replaces an existing key. A case with a missing or malformed occurredAt therefore has to
    // build its body by hand, as the validation table does.
    extra.insert(QStringLiteral("occurredAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    return extra;
}

// Returns an empty object when no entry has the id, so tests check absence with isEmpty(). Reading
// a field from that empty object gives an undefined value, which turns into an empty string or 0
// and not into an error.
QJsonObject findTask(const QJsonArray &list, const QString &id)
{
    for (const QJsonValue &value : list)
        if (value.toObject().value(QStringLiteral("id")).toString() == id)
            return value.toObject();
    return {};
}

// Same search as findTask but on "orderId", the key of assembly cards. The kitchen's task entries
// are keyed by "id", so the two helpers are not interchangeable: the wrong one finds nothing and
// returns an empty object.
QJsonObject findOrder(const QJsonArray &list, const QString &id)
{
    for (const QJsonValue &value : list)
        if (value.toObject().value(QStringLiteral("orderId")).toString() == id)
            return value.toObject();
    return {};
}

// Keeps the order of the list, so comparing the result with a one-element QList checks the number
// and also that no other order is listed. An entry without a number would show up as 0 and not be
// skipped.
QList<int> numbers(const QJsonArray &list)
{
    QList<int> result;
    for (const QJsonValue &value : list)
        result.append(value.toObject().value(QStringLiteral("number")).toInt());
    return result;
}

} // namespace

// Each test seeds orders straight into an in-process server, then acts on them over HTTP as a
// bound device or a signed-in person. Results are checked twice where it matters: in the HTTP
// answer and in the server's own state, read through calls such as task(), board() and
// appliedEvents(). The four fields are rebuilt by init before each test function and each data
// row, so tests share no orders or events and may run in any order.
class DevServerKitchenTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DevServer> server;
    std::unique_ptr<Peer> station;  // the hot station's screen
    // Kept beside the peer because its id is needed to ask the server which events were applied
    // for this device, while the peer holds just the authorization text.
    DeviceHandle stationDevice;
    // The demo branch the station device is bound in. Requests carry it in the query or the body,
    // and another branch's id there is expected to give 403.
    QString restaurant;

    // Returns a new query on each call, so a caller may add parameters to its copy, as
    // stationAssignments does with stationId, without affecting other requests.
    QUrlQuery inRestaurant() const { return QUrlQuery{{QStringLiteral("restaurantId"), restaurant}}; }
    // Fetches the queue anew on each call and hands back the body alone, without checking the
    // status. The result is a snapshot: after a step it has to be fetched again to see the change.
    QJsonObject hotQueue() { return station->get(QStringLiteral("/kds/stations/st-hot/tasks"), inRestaurant()).json; }
    // Makes a client that acts as the given device, by copying the device's authorization into it.
    // It reads the server's base URL, so it can be called once init has started the server, and
    // the returned peer should go before the server does.
    std::unique_ptr<Peer> peerFor(const DeviceHandle &device)
    {
        auto peer = std::make_unique<Peer>(server->baseUrl());
        peer->authorization = device.authorization();
        return peer;
    }

private slots:
    // QtTest runs this before every test function and again before every row of a data-driven one.
    // The new server each time is what lets tests expect exact counts, such as one applied event
    // or one order on the board.
    void init()
    {
        server = std::make_unique<DevServer>(Config::forTests());
        QString error;
        // A failed start ends init here with the server's own error text, and QtTest then does not
        // run the test body, so the tests need not check for a missing server or station.
        QVERIFY2(server->start(&error), qPrintable(error));
        restaurant = server->demo().restaurantId;
        stationDevice = server->bindStation(server->demo().hotStationId);
        station = peerFor(stationDevice);
    }

    void cleanup()
    {
        // The client is dropped first so that it never outlives the server it talks to. Both
        // resets do nothing on an empty pointer, so cleanup also works after an init that stopped
        // halfway.
        station.reset();
        server.reset();
    }

    // Seeds one order whose two dishes are cooked at different stations and reads it from the hot
    // station's screen. The order's own fields must arrive complete, while the item list must be
    // cut down to this station's dish.
    void stationQueueShowsTheStationsPartOnly()
    {
        NewOrder seed;
        seed.orderType = QStringLiteral("PICKUP");
        seed.comment = QStringLiteral("Приборы на двоих");
        // The fields are positional: name first, the quantity in fourth place, then the modifiers
        // and their kinds, and the number of parts last. The burger has two modifiers but one
        // kind, and the checks below expect both lists back at exactly those lengths.
        seed.dishes = {{QStringLiteral("Бургер классический"), {}, {}, 2,
                        {QStringLiteral("Двойной сыр"), QStringLiteral("без лука")}, {QStringLiteral("ADD")}, {}, 1},
                       {QStringLiteral("Цезарь с курицей"), {}, {}, 1, {}, {}, {}, 1}};
        const SeededOrder order = server->addOrder(seed);

        const Answer answer = station->get(QStringLiteral("/kds/stations/st-hot/tasks"), inRestaurant());
        QCOMPARE(answer.status, 200);
        const QJsonArray active = answer.json.value(QStringLiteral("active")).toArray();
        QCOMPARE(active.size(), 1);
        const QJsonObject task = active.first().toObject();
        // The order has a task at more than one station, so the expected id is looked up by
        // station. Taking the first of taskIds would make the test depend on the order in which
        // tasks are created.
        QCOMPARE(task.value(QStringLiteral("id")).toString(), order.taskOfStation.value(server->demo().hotStationId));
        QCOMPARE(task.value(QStringLiteral("orderNumber")).toInt(), order.number);
        QCOMPARE(task.value(QStringLiteral("orderType")).toString(), QStringLiteral("PICKUP"));
        QCOMPARE(task.value(QStringLiteral("orderComment")).toString(), QStringLiteral("Приборы на двоих"));
        QCOMPARE(task.value(QStringLiteral("status")).toString(), QStringLiteral("QUEUED"));
        QCOMPARE(task.value(QStringLiteral("marks")).toString(), QStringLiteral("DISHES"));
        // isString() tells a real timestamp from both null and a missing key, without tying the
        // test to a moment that depends on the clock.
        QVERIFY(task.value(QStringLiteral("plannedStartAt")).isString());
        const QJsonArray items = task.value(QStringLiteral("items")).toArray();
        QCOMPARE(items.size(), 1);  // the salad belongs to the cold station
        const QJsonObject burger = items.first().toObject();
        QCOMPARE(burger.value(QStringLiteral("name")).toString(), QStringLiteral("Бургер классический"));
        QCOMPARE(burger.value(QStringLiteral("quantity")).toInt(), 2);
        QCOMPARE(burger.value(QStringLiteral("status")).toString(), QStringLiteral("WAITING"));
        QCOMPARE(burger.value(QStringLiteral("modifiers")).toArray().size(), 2);
        QCOMPARE(burger.value(QStringLiteral("modifierKinds")).toArray(), QJsonArray{QStringLiteral("ADD")});
        QCOMPARE(answer.json.value(QStringLiteral("orderReadyBy")).toString(), QStringLiteral("ASSEMBLY"));
        QVERIFY(!answer.header("date").isEmpty());

        // Another branch's id in the query is refused, and a station of the branch that does not exist is unknown.
        QCOMPARE(station->get(QStringLiteral("/kds/stations/st-hot/tasks"), {{QStringLiteral("restaurantId"), QStringLiteral("r-dostyk")}}).status, 403);
        QCOMPARE(station->get(QStringLiteral("/kds/stations/st-nowhere/tasks"), inRestaurant()).status, 404);
        // Leaving restaurantId out is a fault of the request and gives 422, which keeps it apart
        // from the 403 for a foreign branch and the 404 for an unknown station.
        QCOMPARE(station->get(QStringLiteral("/kds/stations/st-hot/tasks")).status, 422);
    }

    // Drives a two-dish task with dish steps alone and never sends a step for the task itself. The
    // task's status has to follow from its dishes: COOKING from the first start, still COOKING
    // with one of two dishes ready, STATION_READY once the second is ready.
    void dishStepsFinishTheTask()
    {
        const SeededOrder order = server->addOrder(server->demo().hotStationId, {QStringLiteral("Лагман"), QStringLiteral("Плов")});
        const QString task = order.taskIds.first();
        const QString base = QStringLiteral("/kitchen-tasks/") + task + QStringLiteral("/items/");
        for (const QString &item : order.orderItemIds) {
            // The start names part 0 explicitly, while the ready and undo calls below leave partNo
            // out. Both forms must work for a dish that has a single part.
            Answer started = station->post(base + item + QStringLiteral("/start"), stepBody({{QStringLiteral("partNo"), 0}}));
            QCOMPARE(started.status, 200);
            QCOMPARE(started.json.value(QStringLiteral("task")).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("COOKING"));
        }
        QCOMPARE(station->post(base + order.orderItemIds.at(0) + QStringLiteral("/ready"), stepBody()).status, 200);
        // Read back through a separate GET, so the check covers what a screen would load and not
        // just the answer to the post. One of two dishes is ready here, and that must not finish
        // the task.
        QCOMPARE(findTask(hotQueue().value(QStringLiteral("active")).toArray(), task).value(QStringLiteral("status")).toString(),
                 QStringLiteral("COOKING"));
        const Answer last = station->post(base + order.orderItemIds.at(1) + QStringLiteral("/ready"), stepBody());
        QCOMPARE(last.status, 200);
        const QJsonObject done = last.json.value(QStringLiteral("task")).toObject();
        QCOMPARE(done.value(QStringLiteral("status")).toString(), QStringLiteral("STATION_READY"));
        QVERIFY(done.value(QStringLiteral("readyAt")).isString());
        QVERIFY(done.value(QStringLiteral("readyUndoUntil")).isString());

        const QJsonObject queue = hotQueue();
        // The finished task has to move between lists: gone from active and present in
        // recentlyReady. Checking one side alone would miss a task shown twice or lost altogether.
        QVERIFY(findTask(queue.value(QStringLiteral("active")).toArray(), task).isEmpty());
        QVERIFY(!findTask(queue.value(QStringLiteral("recentlyReady")).toArray(), task).isEmpty());
        const QJsonObject assembly = findOrder(server->assembly(), order.orderId);
        QCOMPARE(assembly.value(QStringLiteral("allStationsReady")).toBool(), true);

        // Undoing a ready dish of the finished task puts the task back to work.
        const Answer undo = station->post(base + order.orderItemIds.at(1) + QStringLiteral("/undo"),
                                          stepBody({{QStringLiteral("status"), QStringLiteral("READY")}}));
        QCOMPARE(undo.status, 200);
        QCOMPARE(undo.json.value(QStringLiteral("task")).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("COOKING"));
        // The undo has to show in the queue as well as in the answer, so the task is looked for in
        // active again.
        QVERIFY(!findTask(hotQueue().value(QStringLiteral("active")).toArray(), task).isEmpty());
    }

    // One row is one step on a new one-dish task. QtTest calls this function before init, so no
    // server or order exists yet and no real id can be written here; a dish step therefore carries
    // "*" in its path, which taskSteps replaces with the dish's id.
    void taskSteps_data()
    {
        QTest::addColumn<QString>("from");   // status forced before the step ("" leaves it QUEUED)
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("rule");   // of a refusal
        QTest::addColumn<QString>("after");  // task status after a success

        // Rows that must succeed. Their rule column stays empty and unused; what counts is the
        // status in the last column, which is compared with both the answer and the server's
        // state.
        QTest::newRow("start a queued task") << "" << "start" << 200 << "" << "COOKING";
        QTest::newRow("pause a cooking task") << "COOKING" << "pause" << 200 << "" << "PAUSED";
        QTest::newRow("resume a paused task") << "PAUSED" << "resume" << 200 << "" << "COOKING";
        QTest::newRow("problem on a cooking task") << "COOKING" << "problem" << 200 << "" << "PROBLEM";
        QTest::newRow("resolve a problem") << "PROBLEM" << "resolve" << 200 << "" << "COOKING";
        // A paused task may be finished directly, without resuming it first.
        QTest::newRow("ready a paused task") << "PAUSED" << "ready" << 200 << "" << "STATION_READY";
        QTest::newRow("undo ready") << "STATION_READY" << "undo-ready" << 200 << "" << "COOKING";

        // Refusals from here on. The last column is not read for them; the rule column is, and it
        // must name the exact reason and not just a conflict.
        QTest::newRow("pause a queued task") << "" << "pause" << 409 << "TASK_STATE" << "";
        QTest::newRow("resume a cooking task") << "COOKING" << "resume" << 409 << "TASK_STATE" << "";
        QTest::newRow("start a cooking task") << "COOKING" << "start" << 409 << "TASK_STATE" << "";
        QTest::newRow("pause a finished task") << "STATION_READY" << "pause" << 409 << "TASK_STATE" << "";
        QTest::newRow("problem twice") << "PROBLEM" << "problem" << 409 << "TASK_STATE" << "";
        QTest::newRow("resolve without a problem") << "" << "resolve" << 409 << "TASK_STATE" << "";
        QTest::newRow("remake an unfinished task") << "COOKING" << "remake" << 409 << "TASK_STATE" << "";
        QTest::newRow("undo ready of a cooking task") << "COOKING" << "undo-ready" << 409 << "TASK_STATE" << "";
        // The dish itself is fine here and the task is what forbids the step, so the expected rule
        // is TASK_STATE. In the next two rows the dish is at fault and the rule is DISH_STATE.
        QTest::newRow("dish start on a paused task") << "PAUSED" << "items/*/start" << 409 << "TASK_STATE" << "";
        QTest::newRow("dish ready while waiting") << "" << "items/*/ready" << 409 << "DISH_STATE" << "";
        QTest::newRow("undo a dish that is not ready") << "" << "items/*/undo" << 409 << "DISH_STATE" << "";
        // Cancellation has a rule of its own, so a client can tell a task that is gone from one
        // that is merely in the wrong state. It applies to task steps and dish steps alike.
        QTest::newRow("any step on a cancelled task") << "CANCELLED" << "start" << 409 << "TASK_CANCELLED" << "";
        QTest::newRow("dish step on a cancelled task") << "CANCELLED" << "items/*/start" << 409 << "TASK_CANCELLED" << "";
        // An unknown step is a missing path and not a state conflict, hence 404 with an empty
        // rule. The test still demands an error code and a message for it.
        QTest::newRow("unknown step") << "" << "explode" << 404 << "" << "";
    }

    // Seeds one dish, forces the starting status, sends the step and compares the outcome. For the
    // row "pause a cooking task" the task is set to COOKING, pause is posted, and PAUSED is
    // expected in the answer and in the server, with one applied event.
    void taskSteps()
    {
        QFETCH(QString, from);
        QFETCH(QString, step);
        QFETCH(int, status);
        QFETCH(QString, rule);
        QFETCH(QString, after);
        const SeededOrder order = server->addOrder(server->demo().hotStationId, {QStringLiteral("Манты")});
        const QString task = order.taskIds.first();
        // Cancelling goes through the order and takes the order's id, while the other statuses are
        // forced on the task by its id. An empty value skips both and leaves the task QUEUED, as
        // it was seeded.
        if (from == QLatin1String("CANCELLED"))
            server->cancelOrder(order.orderId);
        else if (!from.isEmpty())
            server->setTaskStatus(task, from);
        // The reason is sent with every step so that the problem rows pass validation and reach
        // the state check. The other steps have to accept the extra field.
        QJsonObject body = stepBody({{QStringLiteral("reason"), QStringLiteral("EQUIPMENT")}});
        if (step.endsWith(QLatin1String("/undo")))
            body.insert(QStringLiteral("status"), QStringLiteral("READY"));
        // Steps without a star pass through unchanged, so task and dish rows share the same
        // request line below.
        step.replace(QLatin1Char('*'), order.orderItemIds.first());

        const Answer answer = station->post(QStringLiteral("/kitchen-tasks/%1/%2").arg(task, step), body);
        QCOMPARE(answer.status, status);
        if (status == 200) {
            QCOMPARE(answer.json.value(QStringLiteral("task")).toObject().value(QStringLiteral("status")).toString(), after);
            QCOMPARE(server->task(task).value(QStringLiteral("status")).toString(), after);
            // Exactly one event, because the server is new for this row and forcing the status
            // above must not count as something the device did.
            QCOMPARE(server->appliedEvents(stationDevice.id).size(), 1);
        } else {
            QVERIFY(!answer.errorCode().isEmpty());
            QVERIFY(!answer.errorMessage().isEmpty());
            QCOMPARE(answer.errorRule(), rule);
            // A refused step must leave no trace. If its event id were remembered, a later retry
            // with the same id would be acknowledged as a duplicate although nothing had been
            // done.
            QVERIFY(server->appliedEvents(stationDevice.id).isEmpty());
        }
    }

    // Sends the same event several ways and counts what the server recorded. First comes a plain
    // start, then its replay, then a second real event, then two misuses of the first id. Five
    // requests follow from two real actions, and two events must remain.
    void sameEventIdCountsOnce()
    {
        const SeededOrder order = server->addOrder(server->demo().hotStationId, {QStringLiteral("Лагман"), QStringLiteral("Плов")});
        const QString task = order.taskIds.first();
        const QString start = QStringLiteral("/kitchen-tasks/%1/items/%2/start").arg(task, order.orderItemIds.first());
        const QString id = eventId();

        const Answer first = station->post(start, stepBody({{QStringLiteral("clientEventId"), id}, {QStringLiteral("partNo"), 0}}));
        QCOMPARE(first.status, 200);
        QCOMPARE(first.json.value(QStringLiteral("duplicate")).toBool(), false);
        // The replay of a queued tap: the same id, "offline": true, a fresh idempotency key. Acknowledged, not applied
        // again (applying it again would be refused, the dish already cooks).
        const Answer replay = station->post(start, stepBody({{QStringLiteral("clientEventId"), id}, {QStringLiteral("offline"), true}}),
                                            {{"Idempotency-Key", eventId().toLatin1()}});
        QCOMPARE(replay.status, 200);
        QCOMPARE(replay.json.value(QStringLiteral("duplicate")).toBool(), true);
        QCOMPARE(replay.json.value(QStringLiteral("task")).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("COOKING"));

        // The second dish is started with the offline flag on its first delivery. It must be
        // applied like any other event, which shows that the flag alone does not make a request a
        // duplicate.
        const QString second = eventId();
        QCOMPARE(station->post(QStringLiteral("/kitchen-tasks/%1/items/%2/start").arg(task, order.orderItemIds.at(1)),
                               stepBody({{QStringLiteral("clientEventId"), second}, {QStringLiteral("offline"), true}}))
                     .status,
                 200);
        // Events are expected in the order they were applied, with the step stored without the
        // "/kitchen-tasks/" prefix and the task id. The first one still has offline false although
        // its replay said true, so a replay must not rewrite the stored event.
        const QList<AppliedEvent> events = server->appliedEvents(stationDevice.id);
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.at(0).clientEventId, id);
        QCOMPARE(events.at(0).step, QStringLiteral("items/%1/start").arg(order.orderItemIds.first()));
        QCOMPARE(events.at(0).offline, false);
        QCOMPARE(events.at(1).clientEventId, second);
        QCOMPARE(events.at(1).offline, true);

        // The same id for another action is a client fault, not a silent acknowledgement.
        const Answer reused = station->post(QStringLiteral("/kitchen-tasks/%1/pause").arg(task), stepBody({{QStringLiteral("clientEventId"), id}}));
        // The task is cooking, so a pause would be allowed as far as its state goes. The rule is
        // checked besides the 409 to prove that the reused id is what was refused.
        QCOMPARE(reused.status, 409);
        QCOMPARE(reused.errorRule(), QStringLiteral("CLIENT_EVENT_ID_REUSED"));
        // Another device may not claim this device's event either.
        auto other = peerFor(server->bindStation(server->demo().hotStationId));
        QCOMPARE(other->post(start, stepBody({{QStringLiteral("clientEventId"), id}})).status, 409);
        // Counted over all devices, so an event wrongly recorded for the second screen would show
        // up too. The replay and both refusals have added nothing.
        QCOMPARE(server->allAppliedEvents().size(), 2);
    }

    // Covers the second protection against double sending: the Idempotency-Key header, which
    // repeats the stored answer, as opposed to clientEventId, which recognises the event.
    void idempotencyKeyReplaysTheAnswer()
    {
        const SeededOrder order = server->addOrder(server->demo().hotStationId, {QStringLiteral("Лагман")});
        const QString path = QStringLiteral("/kitchen-tasks/%1/start").arg(order.taskIds.first());
        // Built once and sent twice on purpose. Calling stepBody again would give another event id
        // and time, and the two requests would no longer be the same.
        const QJsonObject body = stepBody();
        const QList<QPair<QByteArray, QByteArray>> key{{"Idempotency-Key", "0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b"}};
        const Answer first = station->post(path, body, key);
        const Answer again = station->post(path, body, key);
        QCOMPARE(first.status, 200);
        QCOMPARE(again.status, 200);
        // Compared byte for byte. A request handled anew under the same event id would answer with
        // "duplicate" true where the first said false, so equal bodies show that the stored answer
        // was repeated.
        QCOMPARE(again.body, first.body);
        QCOMPARE(again.header("idempotent-replayed"), QByteArray("true"));
        // Here stepBody produces a different body under the same key, which must end in a conflict
        // and not in the answer stored for the first one.
        QCOMPARE(station->post(path, stepBody(), key).status, 409);
    }

    // Every body here has exactly one fault, since the test expects exactly one field to be
    // reported. A new row should keep to that: start from stepBody, which supplies a valid id and
    // time, and spoil one value.
    void validationNamesTheField_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("field");

        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        // Built by hand because stepBody would fill in the missing id. The time has whole seconds
        // and no milliseconds, and it must still be accepted, or a second field would be reported.
        QTest::newRow("no event id") << "start" << QJsonObject{{QStringLiteral("occurredAt"), now}} << "clientEventId";
        QTest::newRow("no occurredAt") << "start" << QJsonObject{{QStringLiteral("clientEventId"), eventId()}} << "occurredAt";
        QTest::newRow("occurredAt not a time")
            << "start" << QJsonObject{{QStringLiteral("clientEventId"), eventId()}, {QStringLiteral("occurredAt"), QStringLiteral("вчера")}}
            << "occurredAt";
        QTest::newRow("problem without reason") << "problem" << stepBody() << "reason";
        QTest::newRow("problem with an unknown reason")
            << "problem" << stepBody({{QStringLiteral("reason"), QStringLiteral("BROKEN")}}) << "reason";
        // The reason is a valid one, so the 501-character comment is the only thing left to
        // complain about.
        QTest::newRow("problem comment too long")
            << "problem"
            << stepBody({{QStringLiteral("reason"), QStringLiteral("OTHER")}, {QStringLiteral("comment"), QString(501, QLatin1Char('x'))}})
            << "comment";
        QTest::newRow("part number not a number") << "items/*/start" << stepBody({{QStringLiteral("partNo"), QStringLiteral("one")}})
                                                  << "partNo";
        QTest::newRow("offline not a flag") << "start" << stepBody({{QStringLiteral("offline"), QStringLiteral("yes")}}) << "offline";
    }

    // Posts a faulty body and checks that the 422 points at the right field. The error lists
    // fields under error, details, fields, and each entry carries reasons with a message that can
    // be shown.
    void validationNamesTheField()
    {
        QFETCH(QString, step);
        QFETCH(QJsonObject, body);
        QFETCH(QString, field);
        const SeededOrder order = server->addOrder(server->demo().hotStationId, {QStringLiteral("Плов")});
        server->setTaskStatus(order.taskIds.first(), QStringLiteral("COOKING"));
        // The task ends up QUEUED, a state from which start and dish start are normally accepted.
        // In those rows the body is thus the only ground for a refusal.
        server->setTaskStatus(order.taskIds.first(), QStringLiteral("QUEUED"));
        step.replace(QLatin1Char('*'), order.orderItemIds.first());
        const Answer answer = station->post(QStringLiteral("/kitchen-tasks/%1/%2").arg(order.taskIds.first(), step), body);
        QCOMPARE(answer.status, 422);
        QCOMPARE(answer.errorCode(), QStringLiteral("VALIDATION_FAILED"));
        const QJsonArray fields = answer.json.value(QStringLiteral("error")).toObject().value(QStringLiteral("details")).toObject()
                                      .value(QStringLiteral("fields")).toArray();
        QCOMPARE(fields.size(), 1);
        QCOMPARE(fields.first().toObject().value(QStringLiteral("field")).toString(), field);
        const QJsonArray reasons = fields.first().toObject().value(QStringLiteral("reasons")).toArray();
        QVERIFY(!reasons.isEmpty());
        QVERIFY(!reasons.first().toObject().value(QStringLiteral("message")).toString().isEmpty());
        // Validation must come before anything is recorded, so that the client can correct the
        // body and send the same event id again.
        QVERIFY(server->appliedEvents(stationDevice.id).isEmpty());
    }

    // The method, the raw body and the authorization are columns because these failures happen
    // before any kitchen logic: in routing, sign-in and body parsing. No row needs a seeded order,
    // and an empty authorization stands for a caller without a token.
    void everyFailureHasTheEnvelopeAndDate_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("authorization");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");

        QTest::newRow("unknown path") << QByteArray("GET") << "/no/such/thing" << QByteArray() << "" << 404 << "NOT_FOUND";
        // The path climbs above the API's base path. It must get the same 404 with a code as an
        // unknown path inside it, and not a bare answer without the error body.
        QTest::newRow("outside the base path") << QByteArray("GET") << "/../../favicon.ico" << QByteArray() << "" << 404 << "NOT_FOUND";
        QTest::newRow("wrong method") << QByteArray("GET") << "/devices/bind" << QByteArray() << "" << 405 << "METHOD_NOT_ALLOWED";
        QTest::newRow("no token") << QByteArray("GET") << "/devices/me" << QByteArray() << "" << 401 << "UNAUTHORIZED";
        QTest::newRow("bad device token") << QByteArray("GET") << "/devices/me" << QByteArray() << "Device dt_nonsense" << 401
                                          << "UNAUTHORIZED";
        QTest::newRow("person token for a device call") << QByteArray("GET") << "/kds/stop-list" << QByteArray()
                                                        << "Bearer pt_nonsense" << 401 << "UNAUTHORIZED";
        QTest::newRow("body not JSON") << QByteArray("POST") << "/auth/login" << QByteArray("login=me") << "" << 400 << "BAD_REQUEST";
        // An empty array is valid JSON, yet the call needs an object. It is refused as a bad
        // request, just like the body above that is not JSON at all.
        QTest::newRow("body a JSON array") << QByteArray("POST") << "/auth/login" << QByteArray("[]") << "" << 400 << "BAD_REQUEST";
        // A plain GET without the upgrade headers. The path exists, so the answer is 426 and not
        // 404.
        QTest::newRow("live channel without upgrade") << QByteArray("GET") << "/realtime" << QByteArray() << "" << 426
                                                      << "UPGRADE_REQUIRED";
    }

    // Sends each failing request in two languages. Status and code must be equal in both, because
    // programs depend on them, while the message has to change with the language.
    void everyFailureHasTheEnvelopeAndDate()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, authorization);
        QFETCH(int, status);
        QFETCH(QString, code);
        Peer peer(server->baseUrl());
        peer.authorization = authorization;
        for (const QByteArray &language : {QByteArray("ru"), QByteArray("kk, ru;q=0.5")}) {
            peer.acceptLanguage = language;
            const Answer answer = peer.send(method, path, body);
            QCOMPARE(answer.status, status);
            QCOMPARE(answer.errorCode(), code);
            QVERIFY(!answer.errorMessage().isEmpty());
            // Parsed with the C locale because HTTP dates use English day and month names; the
            // machine's own locale could reject a correct header. GMT is quoted in the pattern, so
            // it is matched as plain text.
            const QDateTime date = QLocale::c().toDateTime(QString::fromLatin1(answer.header("date")),
                                                           QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
            QVERIFY2(date.isValid(), answer.header("date").constData());
        }
        peer.acceptLanguage = "ru";
        const QString russian = peer.send(method, path, body).errorMessage();
        peer.acceptLanguage = "kk, ru;q=0.5";
        // The texts are not pinned, just required to differ. That leaves the wording free to
        // change but catches a message that falls back to Russian when Kazakh is preferred.
        QVERIFY(peer.send(method, path, body).errorMessage() != russian);
    }

    // Starts the same dish twice, first with a hold ten minutes ahead and then with one that ended
    // a second ago. The hold is moved and not removed, so the test shows that it lapses by the
    // clock.
    void holdUntilKeepsATaskFromStarting()
    {
        const SeededOrder order = server->addOrder(server->demo().hotStationId, {QStringLiteral("Стейк рибай")});
        const QString task = order.taskIds.first();
        server->setHoldUntil(task, QDateTime::currentDateTimeUtc().addSecs(600));
        QVERIFY(!findTask(hotQueue().value(QStringLiteral("active")).toArray(), task).value(QStringLiteral("holdUntil")).isNull());
        const QString start = QStringLiteral("/kitchen-tasks/%1/items/%2/start").arg(task, order.orderItemIds.first());
        const Answer held = station->post(start, stepBody());
        QCOMPARE(held.status, 409);
        // The rule tells a hold from a wrong state; both answer 409.
        QCOMPARE(held.errorRule(), QStringLiteral("TASK_ON_HOLD"));
        server->setHoldUntil(task, QDateTime::currentDateTimeUtc().addSecs(-1));
        QCOMPARE(station->post(start, stepBody()).status, 200);
        // A started task no longer carries its hold or the moment it would turn late.
        const QJsonObject started = server->task(task);
        // isNull() is true for an explicit null and false for a missing key, so the field has to
        // stay in the object with a null value.
        QVERIFY(started.value(QStringLiteral("orderStartLateAt")).isNull());
    }

    // The bar takes an order as a whole: steps on single dishes are refused, and one start on the
    // task moves its dishes to COOKING. The second half covers who may mark the order ready, which
    // depends on a server setting and not on the station alone.
    void wholeOrderStation()
    {
        const DemoIds &demo = server->demo();
        auto bar = peerFor(server->bindStation(demo.barStationId));
        const SeededOrder order = server->addOrder(demo.barStationId, {QStringLiteral("Капучино"), QStringLiteral("Морс ягодный")});
        const QString task = order.taskIds.first();
        const Answer dish = bar->post(QStringLiteral("/kitchen-tasks/%1/items/%2/start").arg(task, order.orderItemIds.first()), stepBody());
        QCOMPARE(dish.status, 409);
        QCOMPARE(dish.errorRule(), QStringLiteral("ORDERS_ONLY"));
        const Answer start = bar->post(QStringLiteral("/kitchen-tasks/%1/start").arg(task), stepBody());
        QCOMPARE(start.status, 200);
        for (const QJsonValue &item : start.json.value(QStringLiteral("task")).toObject().value(QStringLiteral("items")).toArray())
            QCOMPARE(item.toObject().value(QStringLiteral("status")).toString(), QStringLiteral("COOKING"));

        // The cook marks the whole order ready only where the kitchen does so.
        const QString ready = QStringLiteral("/orders/%1/ready-for-pickup").arg(order.orderId);
        const Answer elsewhere = bar->post(ready);
        QCOMPARE(elsewhere.status, 409);
        QCOMPARE(elsewhere.errorRule(), QStringLiteral("READY_MARKED_ELSEWHERE"));
        QCOMPARE(station->post(ready).status, 409);  // a dish-by-dish station never does
        // The setting is switched on the running server, and the very request refused above must
        // then succeed. The queue reports the new value too, so a screen can learn which side
        // marks orders ready.
        server->setOrderReadyBy(QStringLiteral("KITCHEN"));
        QCOMPARE(bar->get(QStringLiteral("/kds/stations/st-bar/tasks"), inRestaurant()).json.value(QStringLiteral("orderReadyBy")).toString(),
                 QStringLiteral("KITCHEN"));
        QCOMPARE(bar->post(ready).status, 200);
        // Marking the order ready has to reach two places: the board, which now lists its number,
        // and the task, which goes from COOKING to STATION_READY without a step of its own.
        QCOMPARE(numbers(server->board().value(QStringLiteral("ready")).toArray()), QList<int>{order.number});
        QCOMPARE(server->task(task).value(QStringLiteral("status")).toString(), QStringLiteral("STATION_READY"));
    }

    // Takes one order from the kitchen to the guest board through the assembly screen. The gates
    // open in a fixed sequence: stations ready, assembly started, items checked, order ready. Each
    // is first tried too early to see its own refusal, so moving the calls around changes which
    // rule is returned.
    void assemblyAndHandOut()
    {
        const DemoIds &demo = server->demo();
        auto assembly = peerFor(server->bindAssembly());
        NewOrder seed;
        // One dish that is cooked and one bottled drink that is not. The card must list both items
        // but only one station, because the drink makes no kitchen task.
        seed.dishes = {{QStringLiteral("Лагман"), {}, {}, 1, {}, {}, {}, 1}, {QStringLiteral("Вода Bonaqua 0,5"), {}, {}, 2, {}, {}, {}, 1}};
        const SeededOrder order = server->addOrder(seed);
        // Loads the card from the server on every call, so it shows the state after the latest
        // step. Once the order has left the assembly list the result is an empty object.
        auto card = [&] {
            return findOrder(assembly->get(QStringLiteral("/kds/assembly"), inRestaurant()).json.value(QStringLiteral("items")).toArray(),
                             order.orderId);
        };
        QJsonObject shown = card();
        QCOMPARE(shown.value(QStringLiteral("number")).toInt(), order.number);
        QCOMPARE(shown.value(QStringLiteral("canMarkReady")).toBool(), false);
        QCOMPARE(shown.value(QStringLiteral("allStationsReady")).toBool(), false);
        const QJsonArray stations = shown.value(QStringLiteral("stations")).toArray();
        QCOMPARE(stations.size(), 1);
        QCOMPARE(stations.first().toObject().value(QStringLiteral("status")).toString(), QStringLiteral("QUEUED"));
        QCOMPARE(stations.first().toObject().value(QStringLiteral("tasks")).toArray().first().toObject()
                     .value(QStringLiteral("items")).toArray().first().toObject().value(QStringLiteral("orderItemId")).toString(),
                 order.orderItemIds.first());
        const QJsonArray items = shown.value(QStringLiteral("items")).toArray();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).toObject().value(QStringLiteral("kitchen")).toBool(), true);
        QCOMPARE(items.at(1).toObject().value(QStringLiteral("kitchen")).toBool(), false);

        // Filling in the order id uses up %1 and leaves %2 in place, so each later check.arg()
        // call puts in the item's id and gives a full path.
        const QString check = QStringLiteral("/orders/%1/assembly-items/%2/check").arg(order.orderId);
        // The dish is still queued and cannot be checked off, whereas the drink, which no station
        // has to make, can be checked at once.
        const Answer early = assembly->post(check.arg(order.assemblyItemIds.at(0)), {{QStringLiteral("checked"), true}});
        QCOMPARE(early.status, 409);
        QCOMPARE(early.errorRule(), QStringLiteral("ITEM_NOT_READY"));
        QCOMPARE(assembly->post(check.arg(order.assemblyItemIds.at(1)), {{QStringLiteral("checked"), true}}).status, 200);
        // An empty body is an error and is not taken as either checked or unchecked.
        QCOMPARE(assembly->post(check.arg(order.assemblyItemIds.at(1)), {}).status, 422);
        QCOMPARE(assembly->post(QStringLiteral("/orders/%1/assembly/start").arg(order.orderId)).errorRule(), QStringLiteral("STATIONS_NOT_READY"));
        QCOMPARE(assembly->post(QStringLiteral("/orders/%1/ready-for-pickup").arg(order.orderId)).errorRule(), QStringLiteral("STATIONS_NOT_READY"));

        // The kitchen's work is forced here, since the dish steps have tests of their own. From
        // now on the stations no longer block the order, and the next refusal has to come from the
        // items.
        server->setTaskStatus(order.taskOfStation.value(demo.hotStationId), QStringLiteral("STATION_READY"));
        QCOMPARE(assembly->post(QStringLiteral("/orders/%1/assembly/start").arg(order.orderId)).status, 200);
        QCOMPARE(card().value(QStringLiteral("status")).toString(), QStringLiteral("ASSEMBLING"));
        // The drink was checked before the assembly started and that mark must have been kept:
        // after the dish is checked too, two lines below, canMarkReady turns true.
        QCOMPARE(assembly->post(QStringLiteral("/orders/%1/ready-for-pickup").arg(order.orderId)).errorRule(), QStringLiteral("ITEMS_NOT_CHECKED"));
        QCOMPARE(assembly->post(check.arg(order.assemblyItemIds.at(0)), {{QStringLiteral("checked"), true}}).status, 200);
        QCOMPARE(card().value(QStringLiteral("canMarkReady")).toBool(), true);
        QCOMPARE(assembly->post(QStringLiteral("/orders/%1/ready-for-pickup").arg(order.orderId)).status, 200);

        QVERIFY(card().isEmpty());
        auto board = peerFor(server->bindBoard());
        const QJsonObject shownBoard = board->get(QStringLiteral("/status-board"), inRestaurant()).json;
        QCOMPARE(numbers(shownBoard.value(QStringLiteral("ready")).toArray()), QList<int>{order.number});
        QVERIFY(shownBoard.value(QStringLiteral("ready")).toArray().first().toObject().value(QStringLiteral("since")).isString());
        // The order must leave preparing when it enters ready, so that guests do not see the same
        // number in both lists.
        QVERIFY(numbers(shownBoard.value(QStringLiteral("preparing")).toArray()).isEmpty());
        QCOMPARE(assembly->post(QStringLiteral("/orders/%1/ready-for-pickup").arg(order.orderId)).errorRule(), QStringLiteral("ORDER_FINISHED"));
        // A station screen may not check items at the assembly point.
        QCOMPARE(station->post(check.arg(order.assemblyItemIds.at(0)), {{QStringLiteral("checked"), false}}).status, 403);
    }

    // Marks an order ready although its dish was never cooked. That takes a person with the right
    // and a usable reason; two attempts lacking one of these come first, and neither may change
    // the order, as the final 200 shows.
    void overrideNeedsTheRightAndAReason()
    {
        const SeededOrder order = server->addOrder(server->demo().hotStationId, {QStringLiteral("Плов")});
        Peer manager(server->baseUrl());
        manager.authorization = QStringLiteral("Bearer ") + server->personToken(server->adminPhone());
        const QString path = QStringLiteral("/orders/%1/ready-for-pickup").arg(order.orderId);
        // Without the spaces around it the reason is two characters long, and that is refused. The
        // padding makes sure blanks do not help a short reason through.
        const Answer tooShort = manager.post(path, {{QStringLiteral("overrideReason"), QStringLiteral(" ok ")}});
        QCOMPARE(tooShort.status, 422);
        // An account that can sign in but has been given no rights. It sends a reason that is good
        // enough, so the 403 is about the person and not about the text.
        NewAccount cook;
        cook.phone = QStringLiteral("+77019990000");
        cook.displayName = QStringLiteral("Повар");
        cook.password = QStringLiteral("cook-pass-42");
        server->addAccount(cook);
        Peer noRight(server->baseUrl());
        noRight.authorization = QStringLiteral("Bearer ") + server->personToken(cook.phone);
        QCOMPARE(noRight.post(path, {{QStringLiteral("overrideReason"), QStringLiteral("Гость торопится")}}).status, 403);
        QCOMPARE(manager.post(path, {{QStringLiteral("overrideReason"), QStringLiteral("  Гость торопится ")}}).status, 200);
        const QJsonArray orders = server->network().kitchen().snapshot(server->network().now()).value(QStringLiteral("orders")).toArray();
        QCOMPARE(findOrder(QJsonArray(), order.orderId), QJsonObject());
        // The reason was sent with blanks on both sides and must be stored without them. It is
        // read from the kitchen's snapshot, as a record of why the order skipped the usual checks.
        for (const QJsonValue &value : orders)
            if (value.toObject().value(QStringLiteral("id")).toString() == order.orderId)
                QCOMPARE(value.toObject().value(QStringLiteral("overrideReason")).toString(), QStringLiteral("Гость торопится"));
        // The order is on the ready list even though the hot station still had its task open,
        // which is the point of the override.
        QCOMPARE(numbers(server->board().value(QStringLiteral("ready")).toArray()), QList<int>{order.number});
    }

    // An order promised in an hour waits under upcoming: it is not in active, not on the guest
    // board, and its task cannot be started. The start-now call moves the whole order into active
    // work.
    void preorderComesFromUpcomingOnStartNow()
    {
        NewOrder seed;
        seed.timing = QStringLiteral("PREORDER");
        seed.promisedAt = QDateTime::currentDateTimeUtc().addSecs(3600);
        seed.dishes = {{QStringLiteral("Лагман"), {}, {}, 1, {}, {}, {}, 1}};
        const SeededOrder order = server->addOrder(seed);
        const QString task = order.taskIds.first();
        QJsonObject queue = hotQueue();
        QVERIFY(findTask(queue.value(QStringLiteral("active")).toArray(), task).isEmpty());
        QCOMPARE(findTask(queue.value(QStringLiteral("upcoming")).toArray(), task).value(QStringLiteral("timing")).toString(),
                 QStringLiteral("PREORDER"));
        QVERIFY(server->board().value(QStringLiteral("preparing")).toArray().isEmpty());
        QCOMPARE(station->post(QStringLiteral("/kitchen-tasks/%1/start").arg(task), stepBody()).errorRule(), QStringLiteral("TASK_NOT_DUE"));

        QCOMPARE(station->post(QStringLiteral("/kds/orders/%1/start-now").arg(order.orderId)).status, 200);
        // The queue variable holds an old snapshot, so it is loaded again. Both lists are checked,
        // since the task has to leave upcoming as well as appear in active.
        queue = hotQueue();
        QVERIFY(!findTask(queue.value(QStringLiteral("active")).toArray(), task).isEmpty());
        QVERIFY(queue.value(QStringLiteral("upcoming")).toArray().isEmpty());
        // A second call finds nothing to move and is refused by name, so pressing the button twice
        // does not pass silently.
        QCOMPARE(station->post(QStringLiteral("/kds/orders/%1/start-now").arg(order.orderId)).errorRule(), QStringLiteral("NOT_UPCOMING"));
    }

    // Changes one product variant from the station screen and reads the list back after the main
    // changes. Refusals follow for a bad status, a foreign branch and an unknown variant, and last
    // the case where the branch may not manage the list at all.
    void stopList()
    {
        const QString path = QStringLiteral("/kds/product-variants/pv-lagman/availability");
        // Fetches the list on every call and picks the one variant. If it is not listed the result
        // is an empty object, and the comparisons on its status then fail.
        auto itemOf = [&] {
            const QJsonObject list = station->get(QStringLiteral("/kds/stop-list"), inRestaurant()).json;
            for (const QJsonValue &value : list.value(QStringLiteral("items")).toArray())
                if (value.toObject().value(QStringLiteral("productVariantId")).toString() == QLatin1String("pv-lagman"))
                    return value.toObject();
            return QJsonObject();
        };
        QCOMPARE(station->get(QStringLiteral("/kds/stop-list"), inRestaurant()).json.value(QStringLiteral("canManage")).toBool(), true);
        QCOMPARE(itemOf().value(QStringLiteral("status")).toString(), QStringLiteral("ACTIVE"));
        QCOMPARE(station->put(path, {{QStringLiteral("restaurantId"), restaurant}, {QStringLiteral("status"), QStringLiteral("STOP_LIST")},
                                     {QStringLiteral("reason"), QStringLiteral("Закончилась лапша")}})
                     .status,
                 200);
        QCOMPARE(itemOf().value(QStringLiteral("status")).toString(), QStringLiteral("STOP_LIST"));
        QCOMPARE(itemOf().value(QStringLiteral("reason")).toString(), QStringLiteral("Закончилась лапша"));
        // A null reason is allowed when a product is stopped; the client need not leave the key
        // out.
        QCOMPARE(station->put(path, {{QStringLiteral("restaurantId"), restaurant}, {QStringLiteral("status"), QStringLiteral("STOP_LIST")},
                                     {QStringLiteral("reason"), QJsonValue::Null}})
                     .status,
                 200);
        QCOMPARE(station->put(path, {{QStringLiteral("restaurantId"), restaurant}, {QStringLiteral("status"), QStringLiteral("ACTIVE")}}).status, 200);
        // After the return to ACTIVE the reason must be an explicit null, so an old explanation
        // cannot linger on a product that is on sale again.
        QVERIFY(itemOf().value(QStringLiteral("reason")).isNull());
        QCOMPARE(station->put(path, {{QStringLiteral("restaurantId"), restaurant}, {QStringLiteral("status"), QStringLiteral("GONE")}}).status, 422);
        QCOMPARE(station->put(path, {{QStringLiteral("restaurantId"), QStringLiteral("r-dostyk")}, {QStringLiteral("status"), QStringLiteral("ACTIVE")}}).status, 403);
        QCOMPARE(station->put(QStringLiteral("/kds/product-variants/pv-none/availability"),
                              {{QStringLiteral("restaurantId"), restaurant}, {QStringLiteral("status"), QStringLiteral("ACTIVE")}})
                     .status,
                 404);
        // With management switched off the list can still be read and says canManage false, while
        // the same change that worked above now gives 403. A screen can thus hide its controls
        // before a cook runs into the refusal.
        server->setStopListManaged(false);
        QCOMPARE(station->get(QStringLiteral("/kds/stop-list"), inRestaurant()).json.value(QStringLiteral("canManage")).toBool(), false);
        QCOMPARE(station->put(path, {{QStringLiteral("restaurantId"), restaurant}, {QStringLiteral("status"), QStringLiteral("ACTIVE")}}).status, 403);
    }

    // Lists who is assigned to a station and ends one assignment. With the stationId filter there
    // are two entries, after the end call one, and ending the same assignment again gives 404,
    // because it is no longer there to end.
    void stationAssignments()
    {
        const DemoIds &demo = server->demo();
        QUrlQuery hot = inRestaurant();
        hot.addQueryItem(QStringLiteral("stationId"), demo.hotStationId);
        QJsonArray items = station->get(QStringLiteral("/station-assignments"), hot).json.value(QStringLiteral("items")).toArray();
        QCOMPARE(items.size(), 2);
        for (const QJsonValue &item : items)
            QCOMPARE(item.toObject().value(QStringLiteral("stationId")).toString(), demo.hotStationId);
        const QJsonArray all = station->get(QStringLiteral("/station-assignments"), inRestaurant()).json.value(QStringLiteral("items")).toArray();
        // Without the filter the list also holds people with no station. Their stationId has to be
        // present as null; a missing key would not satisfy isNull().
        QVERIFY(std::any_of(all.begin(), all.end(), [](const QJsonValue &item) { return item.toObject().value(QStringLiteral("stationId")).isNull(); }));

        const QString end = QStringLiteral("/station-assignments/%1/end").arg(demo.assignmentOfStation.value(demo.hotStationId));
        QCOMPARE(station->post(end).status, 200);
        QCOMPARE(station->get(QStringLiteral("/station-assignments"), hot).json.value(QStringLiteral("items")).toArray().size(), 1);
        QCOMPARE(station->post(end).status, 404);
    }

    // A cancelled task stays visible with its reason and time. A remake leaves the finished task
    // alone and creates a new one that points back to it through remakeOf, and the order then
    // counts as unfinished again.
    void cancelledAndRemadeTasks()
    {
        const SeededOrder cancelled = server->addOrder(server->demo().hotStationId, {QStringLiteral("Манты")});
        server->cancelOrder(cancelled.orderId, QStringLiteral("Гость отказался"));
        const QJsonObject gone = findTask(hotQueue().value(QStringLiteral("cancelled")).toArray(), cancelled.taskIds.first());
        QCOMPARE(gone.value(QStringLiteral("cancelReason")).toString(), QStringLiteral("Гость отказался"));
        QVERIFY(gone.value(QStringLiteral("cancelledAt")).isString());

        const SeededOrder order = server->addOrder(server->demo().hotStationId, {QStringLiteral("Стейк рибай")});
        const QString task = order.taskIds.first();
        server->setTaskStatus(task, QStringLiteral("STATION_READY"));
        // A reason made of blanks counts as none. The refusal must not use up the task either,
        // because the next line remakes that same task.
        QCOMPARE(station->post(QStringLiteral("/kitchen-tasks/%1/remake").arg(task), stepBody({{QStringLiteral("reason"), QStringLiteral("  ")}})).status, 422);
        const Answer remade = station->post(QStringLiteral("/kitchen-tasks/%1/remake").arg(task), stepBody({{QStringLiteral("reason"), QStringLiteral("Подгорело")}}));
        QCOMPARE(remade.status, 200);
        const QJsonObject fresh = remade.json.value(QStringLiteral("task")).toObject();
        // The remake has its own id, so from here on the variable task means the old portion and
        // fresh means the new one.
        QVERIFY(fresh.value(QStringLiteral("id")).toString() != task);
        QCOMPARE(fresh.value(QStringLiteral("remakeOf")).toString(), task);
        QCOMPARE(fresh.value(QStringLiteral("remakeReason")).toString(), QStringLiteral("Подгорело"));
        QCOMPARE(fresh.value(QStringLiteral("status")).toString(), QStringLiteral("QUEUED"));
        QVERIFY(!findTask(hotQueue().value(QStringLiteral("active")).toArray(), fresh.value(QStringLiteral("id")).toString()).isEmpty());
        // The station works on the order again, and the assembly point sees it.
        const QJsonObject card = findOrder(server->assembly(), order.orderId);
        QCOMPARE(card.value(QStringLiteral("stations")).toArray().first().toObject().value(QStringLiteral("status")).toString(), QStringLiteral("QUEUED"));
        QCOMPARE(card.value(QStringLiteral("allStationsReady")).toBool(), false);

        // The assembly screen may ask for a remake too (without "occurredAt"), but not cook.
        auto assembly = peerFor(server->bindAssembly());
        // The new task was queued, and an unfinished task cannot be remade, so it is forced to
        // ready before the assembly screen asks for another remake.
        server->setTaskStatus(fresh.value(QStringLiteral("id")).toString(), QStringLiteral("STATION_READY"));
        QCOMPARE(assembly->post(QStringLiteral("/kitchen-tasks/%1/remake").arg(fresh.value(QStringLiteral("id")).toString()),
                                {{QStringLiteral("reason"), QStringLiteral("Не тот соус")}, {QStringLiteral("clientEventId"), eventId()}})
                     .status,
                 200);
        QCOMPARE(assembly->post(QStringLiteral("/kitchen-tasks/%1/start").arg(task), stepBody()).status, 403);
        // Another station's screen may not touch this station's task.
        auto cold = peerFor(server->bindStation(server->demo().coldStationId));
        // The hot task is finished, so its state would allow undo-ready. The refusal is 403
        // because the device belongs to another station.
        QCOMPARE(cold->post(QStringLiteral("/kitchen-tasks/%1/undo-ready").arg(task), stepBody()).status, 403);
    }

    // Checks lateness worked out from the clock first, then a value forced by the test, which must
    // win over the computed one.
    void latenessFollowsTheClock()
    {
        NewOrder seed;
        // The order is 25 minutes old and must be at least 4 minutes late, so its deadline may lie
        // no more than 21 minutes after creation. The bound is a minimum because the clock keeps
        // running during the test.
        seed.createdAt = QDateTime::currentDateTimeUtc().addSecs(-25 * 60);
        seed.dishes = {{QStringLiteral("Плов"), {}, {}, 1, {}, {}, {}, 1}};
        const SeededOrder late = server->addOrder(seed);
        const QJsonObject task = server->task(late.taskIds.first());
        QCOMPARE(task.value(QStringLiteral("orderLate")).toBool(), true);
        QVERIFY(task.value(QStringLiteral("orderLateMinutes")).toInt() >= 4);
        QCOMPARE(task.value(QStringLiteral("visualState")).toString(), QStringLiteral("OVERDUE"));
        QVERIFY(task.value(QStringLiteral("orderStartLateAt")).isString());
        // The assembly card has its own late flag under another name, and it must agree with what
        // the kitchen task says.
        QCOMPARE(findOrder(server->assembly(), late.orderId).value(QStringLiteral("late")).toBool(), true);

        const SeededOrder fresh = server->addOrder(server->demo().hotStationId, {QStringLiteral("Лагман")});
        QCOMPARE(server->task(fresh.taskIds.first()).value(QStringLiteral("visualState")).toString(), QStringLiteral("NORMAL"));
        Lateness forced;
        // WARNING together with late differs from the computed case above, where a late order was
        // OVERDUE. Seeing the pair unchanged shows that the forced values are passed on as given
        // and not worked out again.
        forced.visualState = QStringLiteral("WARNING");
        forced.late = true;
        forced.startLateAt = QDateTime::currentDateTimeUtc().addSecs(30);
        server->setTaskLateness(fresh.taskIds.first(), forced);
        const QJsonObject shown = server->task(fresh.taskIds.first());
        QCOMPARE(shown.value(QStringLiteral("visualState")).toString(), QStringLiteral("WARNING"));
        QCOMPARE(shown.value(QStringLiteral("orderLate")).toBool(), true);
    }

    // A dish split into parts gives one line per part, and each part is cooked on its own. Both
    // lines belong to the same order item, so a step has to name the part it means.
    void dishPartsAreSeparateLines()
    {
        NewOrder seed;
        seed.dishes = {{QStringLiteral("Манты"), {}, {}, 5, {}, {}, {}, 2}};
        const SeededOrder order = server->addOrder(seed);
        const QJsonArray items = server->task(order.taskIds.first()).value(QStringLiteral("items")).toArray();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).toObject().value(QStringLiteral("partNo")).toInt(), 0);
        QCOMPARE(items.at(1).toObject().value(QStringLiteral("partNo")).toInt(), 1);
        // Five portions in two parts cannot be split evenly. The test fixes the sum alone, so
        // either line may have the larger share, but no portion may be lost or added.
        QCOMPARE(items.at(0).toObject().value(QStringLiteral("quantity")).toInt() + items.at(1).toObject().value(QStringLiteral("quantity")).toInt(), 5);
        const QString start = QStringLiteral("/kitchen-tasks/%1/items/%2/start").arg(order.taskIds.first(), order.orderItemIds.first());
        QCOMPARE(station->post(start, stepBody({{QStringLiteral("partNo"), 1}})).status, 200);
        // Each call to stepBody makes a new event id, so this is a second action and not a replay.
        // It is refused because part 1 already cooks, while part 0 on the next line can still be
        // started.
        QCOMPARE(station->post(start, stepBody({{QStringLiteral("partNo"), 1}})).status, 409);
        QCOMPARE(station->post(start, stepBody({{QStringLiteral("partNo"), 0}})).status, 200);
        // Parts count from 0, so with two parts the number 2 is one past the end and is answered
        // as not found, not as an invalid value.
        QCOMPARE(station->post(start, stepBody({{QStringLiteral("partNo"), 2}})).status, 404);
    }
};

// Runs the tests under a QCoreApplication, which supplies the event loop that network code needs
// but requires no display. The moc include after it is needed because the class with Q_OBJECT is
// defined in a .cpp file.
QTEST_GUILESS_MAIN(DevServerKitchenTest)
#include "tst_devserver_kitchen.moc"
