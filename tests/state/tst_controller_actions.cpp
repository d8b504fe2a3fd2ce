// Assembly, stop-list and staff actions against the real local server.
#include "server_fixture.h"

#include "app/i18n/strings.h"
#include "kit/net/api_exception.h"

#include <QJsonArray>
#include <QJsonDocument>

using devserver::FaultRule;

namespace {

// The base constructor has already started the server, so this one can seed an order and bind an
// assembly device straight away. The controller is left to run(), which lets a test change the
// server's state before the first load.
struct Assembly : ServerFixture
{
    devserver::SeededOrder order;

    Assembly()
    {
        // Two dishes give the order at least one task and one assembly item, which the tests reach
        // with first(). Seeding before run() puts the order in the controller's first load.
        order = server->addOrder(server->demo().hotStationId, {QStringLiteral("Плов"), QStringLiteral("Лагман")});
        pair(server->bindAssembly());
    }

    KdsController &run()
    {
        KdsController &c = build(quick());
        start();
        return c;
    }

    // The suffix is compared as plain text with the path alone; the query sits in a separate
    // field. A "$" anchor, as used in the fault rules, would match nothing here.
    QList<devserver::RecordedRequest> requests(const QByteArray &method, const QString &suffix) const
    {
        QList<devserver::RecordedRequest> found;
        for (const auto &request : server->front().log().recorded())
            if (request.method == method && request.path.endsWith(suffix))
                found.append(request);
        return found;
    }

    // Without a matching request this returns an empty object. A check that a key is absent would
    // then pass too, so pair it with a check on a key that must be there.
    QJsonObject lastBody(const QByteArray &method, const QString &suffix) const
    {
        const auto found = requests(method, suffix);
        return found.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(found.last().body).object();
    }

    // Ending the assignments changes the server's side; the controller keeps its old list until
    // the refresh has finished.
    void emptyTheLine(KdsController &c)
    {
        for (const Staff &person : c.staff())
            server->endAssignment(person.id);
        waitForTask(c.refresh());
    }
};

using Command = std::function<QCoro::Task<void>(KdsController &, Assembly &)>;

} // namespace

// QtTest carries column values through the meta-type system, so the std::function type must be
// declared to it. The macro specialises a Qt template and therefore stands outside the anonymous
// namespace.
Q_DECLARE_METATYPE(Command)

class TestControllerActions : public QObject
{
    Q_OBJECT

private slots:
    void assemblyStaffIsTheLineWithoutStation();
    void lineCommandsNeedSomebody_data();
    void lineCommandsNeedSomebody();
    void assemblyFlow();
    void overrideSignsManagerInAndOut();
    void stopListBodies();
    void staffKeptWhenAssignmentsFail();
    void boardNeverLoadsStaff();
};

void TestControllerActions::assemblyStaffIsTheLineWithoutStation()
{
    Assembly a;
    KdsController &c = a.run();
    const auto loads = a.requests("GET", QStringLiteral("/station-assignments"));
    // The exact count shows that start() loads the line once, and it guards the first() calls
    // below against an empty list.
    QCOMPARE(loads.size(), 1);
    QVERIFY(!loads.first().query.contains(QStringLiteral("stationId")));
    QVERIFY(loads.first().query.contains(QStringLiteral("restaurantId=") + a.server->demo().restaurantId));
    QCOMPARE(c.staff().size(), 1);
    QCOMPARE(c.staff().first().id, a.server->demo().assemblerAssignmentId);
}

// Each row pairs a command with the path suffix its POST would have. The ids come from the fixture
// passed in, because they exist only once the row's own server has been seeded.
void TestControllerActions::lineCommandsNeedSomebody_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("path");
    QTest::newRow("check") << Command([](KdsController &c, Assembly &a) {
        return c.check(a.order.orderId, a.order.assemblyItemIds.first(), true);
    }) << "/check";
    QTest::newRow("readyForPickup") << Command([](KdsController &c, Assembly &a) {
        return c.readyForPickup(a.order.orderId);
    }) << "/ready-for-pickup";
    QTest::newRow("startAssembly") << Command([](KdsController &c, Assembly &a) {
        return c.startAssembly(a.order.orderId);
    }) << "/assembly/start";
    QTest::newRow("startNow") << Command([](KdsController &c, Assembly &a) {
        return c.startNow(a.order.orderId);
    }) << "/start-now";
    QTest::newRow("remakeFromAssembly") << Command([](KdsController &c, Assembly &a) {
        return c.remakeFromAssembly(a.order.taskIds.first(), QStringLiteral("BURNT"));
    }) << "/remake";
    QTest::newRow("orderReady") << Command([](KdsController &c, Assembly &a) {
        // A task with just its two ids is enough here, since the command has to be refused before
        // anything is sent.
        KitchenTask task;
        task.id = a.order.taskIds.first();
        task.orderId = a.order.orderId;
        return c.orderReady(task);
    }) << "/ready-for-pickup";
}

// The error looks like a server answer, with status 422 and a rule code, but the controller raises
// it itself. The empty request log at the end is what proves that.
void TestControllerActions::lineCommandsNeedSomebody()
{
    QFETCH(Command, command);
    QFETCH(QString, path);
    Assembly a;
    KdsController &c = a.run();
    a.emptyTheLine(c);
    QVERIFY(c.staff().isEmpty());
    const auto error = taskFailure<ApiException>(command(c, a));
    QVERIFY(error);
    QCOMPARE(error->status(), 422);
    QCOMPARE(error->code(), QStringLiteral("BUSINESS_RULE_VIOLATED"));
    QCOMPARE(error->message(), stringsFor(QStringLiteral("ru")).nobodyOnStation());
    QVERIFY(a.requests("POST", path).isEmpty());
}

void TestControllerActions::assemblyFlow()
{
    Assembly a;
    // The dishes are marked as finished by the kitchen before run(), so the controller's first
    // load already shows an order that can be assembled.
    for (const QString &task : a.order.taskIds)
        a.server->setTaskStatus(task, QStringLiteral("STATION_READY"));
    KdsController &c = a.run();
    // The exception is caught to get the server's status and words into the test report; one that
    // escaped the slot would end the run without them.
    try {
        waitForTask(c.check(a.order.orderId, a.order.assemblyItemIds.first(), true));
    } catch (const ApiException &e) {
        QFAIL(qPrintable(e.toString()));
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    // The whole body is compared, so an extra field would fail the test as well.
    QCOMPARE(a.lastBody("POST", QStringLiteral("/check")), (QJsonObject{{QStringLiteral("checked"), true}}));
    QVERIFY(c.assembly().first().items.first().checked);
    try {
        waitForTask(c.startAssembly(a.order.orderId));
    } catch (const ApiException &e) {
        QFAIL(qPrintable(e.toString()));
    }
    QVERIFY(c.assembly().first().assembling());
    try {
        waitForTask(c.remakeFromAssembly(a.order.taskIds.first(), QStringLiteral("BURNT")));
    } catch (const ApiException &e) {
        QFAIL(qPrintable(e.toString()));
    }
    // A remake carries its own event id but no time of the event. The reason is checked first,
    // which also proves that a request was found.
    const QJsonObject remake = a.lastBody("POST", QStringLiteral("/remake"));
    QCOMPARE(remake.value(QStringLiteral("reason")).toString(), QStringLiteral("BURNT"));
    QVERIFY(remake.value(QStringLiteral("clientEventId")).isString());
    QVERIFY(!remake.contains(QStringLiteral("occurredAt")));
}

void TestControllerActions::overrideSignsManagerInAndOut()
{
    Assembly a;
    KdsController &c = a.run();
    a.emptyTheLine(c); // an override needs no cook on the line
    // The spaces around the phone and the reason are deliberate: the sign-in must still succeed,
    // and the reason must arrive trimmed.
    waitForTask(c.overrideReady(a.order.orderId, QStringLiteral("  ") + a.server->adminPhone() + QStringLiteral(" "),
                                a.server->adminPassword(), QStringLiteral("  гость торопится ")));
    const auto ready = a.requests("POST", QStringLiteral("/ready-for-pickup"));
    QCOMPARE(ready.size(), 1);
    QVERIFY(ready.first().header("Authorization").startsWith("Bearer "));
    QCOMPARE(QJsonDocument::fromJson(ready.first().body).object().value(QStringLiteral("overrideReason")).toString(),
             QStringLiteral("гость торопится"));
    // One login and one logout show that the manager's session lasts for this single override and
    // is closed after it.
    QCOMPARE(a.requests("POST", QStringLiteral("/auth/login")).size(), 1);
    QCOMPARE(a.requests("POST", QStringLiteral("/auth/logout")).size(), 1);

    // A wrong password: the sign-in's error, no override sent.
    const auto error = taskFailure<ApiException>(
        c.overrideReady(a.order.orderId, a.server->adminPhone(), QStringLiteral("wrong"), QStringLiteral("x")));
    QVERIFY(error);
    // The count is still the 1 from the successful override above, so the failed sign-in stopped
    // the second one before it was sent.
    QCOMPARE(a.requests("POST", QStringLiteral("/ready-for-pickup")).size(), 1);
}

void TestControllerActions::stopListBodies()
{
    Assembly a;
    KdsController &c = a.run();
    a.emptyTheLine(c); // the stop list needs nobody on the line either
    const StopList list = waitForTask(c.stopList());
    QVERIFY(!list.items.isEmpty());
    const QString variant = list.items.first().productVariantId;
    waitForTask(c.setStop(variant, std::nullopt, true));
    QJsonObject body = a.lastBody("PUT", QStringLiteral("/availability"));
    QCOMPARE(body.value(QStringLiteral("status")).toString(), QStringLiteral("STOP_LIST"));
    // Stopping a dish without a reason sends an explicit null. A missing key would read as
    // undefined, for which isNull() is false.
    QVERIFY(body.contains(QStringLiteral("reason")) && body.value(QStringLiteral("reason")).isNull());
    QCOMPARE(body.value(QStringLiteral("restaurantId")).toString(), a.server->demo().restaurantId);
    QVERIFY(waitForTask(c.stopList()).items.first().stopped);
    // A reason is passed on purpose although the dish goes back on sale: the controller has to
    // drop it from the body.
    waitForTask(c.setStop(variant, QStringLiteral("RAN_OUT"), false));
    body = a.lastBody("PUT", QStringLiteral("/availability"));
    QCOMPARE(body.value(QStringLiteral("status")).toString(), QStringLiteral("ACTIVE"));
    QVERIFY(!body.contains(QStringLiteral("reason")));
}

void TestControllerActions::staffKeptWhenAssignmentsFail()
{
    ServerFixture f;
    f.pair(f.server->bindStation(f.server->demo().hotStationId));
    KdsController &c = f.build(ServerFixture::quick());
    f.start();
    const QList<Staff> cooks = c.staff();
    QVERIFY(!cooks.isEmpty());
    // The rule fails the assignments request alone, so the rest of the refresh still gets real
    // answers.
    FaultRule rule = ServerFixture::answer("GET", QStringLiteral("/station-assignments$"), 500, "{\"error\":{\"code\":\"INTERNAL_ERROR\",\"message\":\"x\"}}");
    f.server->faults().addRule(rule);
    waitForTask(c.refresh());
    QVERIFY(c.staffUnknown());
    // The last known cooks stay on screen, and staffUnknown() is what tells that the list may be
    // out of date.
    QCOMPARE(c.staff(), cooks);
    QVERIFY(!c.message()); // the refresh itself went well
    // signOut ends an assignment without needing the line.
    f.server->faults().clearRules();
    // With the fault gone, signing one cook out also brings a fresh list: the unknown mark clears
    // and the line is one shorter.
    waitForTask(c.signOut(cooks.first()));
    QVERIFY(!c.staffUnknown());
    QCOMPARE(c.staff().size(), cooks.size() - 1);
}

void TestControllerActions::boardNeverLoadsStaff()
{
    ServerFixture f;
    f.pair(f.server->bindBoard());
    KdsController &c = f.build(ServerFixture::quick());
    f.start();
    waitForTask(c.refresh());
    QCOMPARE(f.requestsTo(QStringLiteral("/station-assignments")), 0);
    // One load comes from start() and one from the explicit refresh.
    QCOMPARE(f.requestsTo(QStringLiteral("/status-board")), 2);
}

// The tests need an event loop for sockets, timers and coroutines but no display, so a
// QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestControllerActions)
#include "tst_controller_actions.moc"
