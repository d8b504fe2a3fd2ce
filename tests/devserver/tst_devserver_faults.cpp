// The fault switches of the local server, seen from a real client: late, missing and gateway answers, a stopped
// listener, bodies that are not JSON, the "date" clock, scripted rules, and the loopback-only control endpoint.
#include "devserver/dev_server.h"
#include "peer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace devserver;

namespace {

// The time is taken at each call, so a repeat with the same id carries a different occurredAt; the
// id is what ties the two together. The offline key is added only when true, never sent as false.
QJsonObject stepBody(const QString &id, bool offline = false)
{
    QJsonObject body{{QStringLiteral("clientEventId"), id},
                     {QStringLiteral("occurredAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
    if (offline)
        body.insert(QStringLiteral("offline"), true);
    return body;
}

// The C locale is used because the header has English day and month names whatever the machine's
// language. A missing or unreadable header gives an invalid date.
QDateTime dateOf(const Answer &answer)
{
    return QLocale::c().toDateTime(QString::fromLatin1(answer.header("date")), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
}

} // namespace

// Each test starts with a fresh server without faults, a bound station and one order with a dish
// to start. The tests look from two sides: the Answer shows what the client saw, while
// appliedEvents() shows what took effect on the server. The difference between the two is what
// most faults are about, since a lost answer does not tell whether the step was applied.
class DevServerFaultsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DevServer> server;
    std::unique_ptr<Peer> peer;
    DeviceHandle device;
    SeededOrder order;

    // The address of the step that the tests send, built from the order made in init(). It stays
    // the same within a test, so repeats hit the same item.
    QString startPath() const
    {
        return QStringLiteral("/kitchen-tasks/%1/items/%2/start").arg(order.taskIds.first(), order.orderItemIds.first());
    }

private slots:
    // The order of the steps matters: the device can be bound once the server runs, and peer needs
    // the device's authorization before a test sends its first request.
    void init()
    {
        server = std::make_unique<DevServer>(Config::forTests());
        QString error;
        QVERIFY2(server->start(&error), qPrintable(error));
        device = server->bindStation();
        peer = std::make_unique<Peer>(server->baseUrl());
        peer->authorization = device.authorization();
        order = server->addOrder(server->demo().hotStationId, {QStringLiteral("Лагман")});
    }

    void cleanup()
    {
        peer.reset();
        server.reset();
    }

    void delayHoldsTheAnswerBack()
    {
        server->faults().setDelay(400);
        QElapsedTimer timer;
        timer.start();
        const Answer answer = peer->get(QStringLiteral("/version"));
        QCOMPARE(answer.status, 200);
        // The bound is 10 ms below the delay set, which leaves room for the rounding of timers.
        QVERIFY(timer.elapsed() >= 390);
    }

    // A hanging request is neither answered nor carried out, so the step may be sent later without
    // counting twice.
    void hangNeverAnswersAndAppliesNothing()
    {
        server->faults().setHang(true);
        // Each unanswered request lasts for the full wait, so it is shortened while the fault is
        // on and put back before a real answer is expected.
        peer->waitMs = 700;
        QVERIFY(!peer->get(QStringLiteral("/version")).finished);
        QVERIFY(!peer->post(startPath(), stepBody(QStringLiteral("e-1"))).finished);
        QVERIFY(server->appliedEvents(device.id).isEmpty());
        server->faults().setHang(false);
        peer->waitMs = 5000;
        QCOMPARE(peer->get(QStringLiteral("/version")).status, 200);
    }

    // Stopping the listener must also cut the connections that are already open, both the live
    // channel and the kept-alive HTTP one; otherwise a client would go on being served.
    void stoppedListenerRefusesAndComesBackOnTheSamePort()
    {
        QCOMPARE(peer->get(QStringLiteral("/version")).status, 200);  // a kept-alive connection now exists
        LiveClient live(QUrl(server->base().replace(QStringLiteral("http:"), QStringLiteral("ws:")) + QStringLiteral("/realtime")));
        QVERIFY(live.connectNow());
        const quint16 port = server->port();

        server->front().stopListening();
        QVERIFY(live.waitClosed());
        const Answer dropped = peer->get(QStringLiteral("/version"));
        QVERIFY(dropped.finished);
        // Status 0 means that no HTTP answer came. The exact network error is left open here,
        // because the request may have met the old connection while it was closing.
        QCOMPARE(dropped.status, 0);
        // The macro evaluates its expression again on each try, so every try sends a new request
        // until the port itself refuses.
        QTRY_COMPARE(peer->get(QStringLiteral("/version")).error, QNetworkReply::ConnectionRefusedError);

        QString error;
        QVERIFY2(server->front().resumeListening(&error), qPrintable(error));
        // Clients keep the address they were given, so resuming has to take the former port again.
        QCOMPARE(server->port(), port);
        QCOMPARE(peer->get(QStringLiteral("/version")).status, 200);
    }

    void gatewayAnswersWithAPage_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("502") << 502;
        QTest::newRow("503") << 503;
        QTest::newRow("504") << 504;
    }

    // A gateway fault answers in place of the server with an HTML page, and the step is not
    // applied.
    void gatewayAnswersWithAPage()
    {
        QFETCH(int, status);
        server->faults().setGateway(status);
        const Answer answer = peer->post(startPath(), stepBody(QStringLiteral("e-gw")));
        QCOMPARE(answer.status, status);
        QVERIFY(answer.header("content-type").startsWith("text/html"));
        QVERIFY(answer.body.startsWith("<!DOCTYPE html>"));
        QVERIFY(QJsonDocument::fromJson(answer.body).isNull());
        // The page still carries a readable date header, so a client can take the time even from a
        // failed answer.
        QVERIFY(dateOf(answer).isValid());
        QVERIFY(server->appliedEvents(device.id).isEmpty());
        server->faults().setGateway(0);
        // The same event id as before. It is accepted because the first attempt never reached the
        // server's own handling.
        QCOMPARE(peer->post(startPath(), stepBody(QStringLiteral("e-gw"))).status, 200);
    }

    // In contrast to the gateway fault the request is carried out and its status kept; just the
    // body is replaced, for a success as well as for a 404.
    void bodyThatIsNotJson()
    {
        server->faults().setNonJson(true);
        const Answer answer = peer->post(startPath(), stepBody(QStringLiteral("e-html")));
        QCOMPARE(answer.status, 200);
        QVERIFY(QJsonDocument::fromJson(answer.body).isNull());
        QCOMPARE(server->appliedEvents(device.id).size(), 1);  // applied, only the answer is spoilt
        const Answer refused = peer->get(QStringLiteral("/devices/nothing"));
        QCOMPARE(refused.status, 404);
        QVERIFY(QJsonDocument::fromJson(refused.body).isNull());
    }

    void dateClock()
    {
        const Answer plain = peer->get(QStringLiteral("/version"));
        // The header has whole seconds and the answer takes time to arrive, hence a tolerance of
        // two seconds.
        QVERIFY(qAbs(dateOf(plain).secsTo(QDateTime::currentDateTimeUtc())) <= 2);
        // The shift is in milliseconds: 3600 * 1000 is one hour. The header and the serverTime in
        // the body must both follow it, or a client would see two clocks.
        server->shiftClock(3600 * 1000);
        const Answer ahead = peer->get(QStringLiteral("/kds/stations/st-hot/tasks"), {{QStringLiteral("restaurantId"), server->demo().restaurantId}});
        QVERIFY(qAbs(dateOf(ahead).secsTo(QDateTime::currentDateTimeUtc().addSecs(3600))) <= 2);
        const QDateTime serverTime = QDateTime::fromString(ahead.json.value(QStringLiteral("serverTime")).toString(), Qt::ISODateWithMs);
        QVERIFY(qAbs(serverTime.secsTo(QDateTime::currentDateTimeUtc().addSecs(3600))) <= 2);

        // A set text is sent as it is, even when it is no date. The value "-" further down means
        // leaving the header out.
        server->faults().setDateHeader("yesterday, around noon");
        QCOMPARE(peer->get(QStringLiteral("/version")).header("date"), QByteArray("yesterday, around noon"));
        server->faults().setDateHeader("-");
        QVERIFY(peer->get(QStringLiteral("/version")).header("date").isEmpty());
    }

    // Two rules stand side by side. The first is limited by path and count, the second by method,
    // and a request matched by neither is answered normally.
    void rulesApplyToTheirRequestsAndCountDown()
    {
        FaultRule rule;
        rule.action = FaultRule::Action::status;
        rule.path = QStringLiteral("^/version$");
        rule.status = 500;
        rule.body = R"({"error":{"code":"INTERNAL_ERROR","message":"boom"}})";
        // The rule is spent after two matches: the first two requests get 500 and the third gets
        // 200, with no call to remove the rule.
        rule.times = 2;
        server->faults().addRule(rule);
        FaultRule onlyPosts;
        onlyPosts.action = FaultRule::Action::gateway;
        // No path is set, so this rule takes POST requests to any address while GET requests pass.
        // It has no count either and stands until it is removed by the number addRule() returned.
        onlyPosts.method = "POST";
        onlyPosts.status = 502;
        const int posts = server->faults().addRule(onlyPosts);

        QCOMPARE(peer->get(QStringLiteral("/version")).errorCode(), QStringLiteral("INTERNAL_ERROR"));
        QCOMPARE(peer->get(QStringLiteral("/version")).status, 500);
        QCOMPARE(peer->get(QStringLiteral("/version")).status, 200);
        QCOMPARE(peer->get(QStringLiteral("/devices/me")).status, 200);
        QCOMPARE(peer->post(startPath(), stepBody(QStringLiteral("e-r"))).status, 502);
        server->faults().removeRule(posts);
        QCOMPARE(peer->post(startPath(), stepBody(QStringLiteral("e-r"))).status, 200);
    }

    void answerLostAfterApplyingCountsOnce_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("connection dropped") << int(FaultRule::Action::applyThenDrop);
        QTest::newRow("never answered") << int(FaultRule::Action::applyThenHang);
    }

    // The worst case for a client: the step took effect but the answer was lost. A repeat with the
    // same event id has to succeed and be marked as a duplicate, without being applied again.
    void answerLostAfterApplyingCountsOnce()
    {
        QFETCH(int, action);
        // Every answer is lost while the rule stands (the HTTP client itself resends a request whose connection
        // closed before any answer, and that resend must not count again either).
        FaultRule rule;
        rule.action = FaultRule::Action(action);
        rule.path = QStringLiteral("^/kitchen-tasks/");
        server->faults().addRule(rule);
        peer->waitMs = 700;
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const Answer lost = peer->post(startPath(), stepBody(id));
        // Covers both rows: a hanging request is unfinished after the wait, and a dropped one
        // finishes with status 0.
        QVERIFY(!lost.finished || lost.status == 0);
        QCOMPARE(server->appliedEvents(device.id).size(), 1);

        // The rule has no count, so it would swallow the answer to the repeat as well if it were
        // left in place.
        server->faults().clearRules();
        peer->waitMs = 5000;
        const Answer replay = peer->post(startPath(), stepBody(id, true));
        QCOMPARE(replay.status, 200);
        QCOMPARE(replay.json.value(QStringLiteral("duplicate")).toBool(), true);
        QCOMPARE(server->appliedEvents(device.id).size(), 1);
    }

    // The counterpart of the test above: the client sees a closed connection here too, but nothing
    // was applied, so sending the same id later counts as the first time.
    void droppedBeforeApplyingAppliesNothing()
    {
        FaultRule rule;
        rule.action = FaultRule::Action::drop;
        server->faults().addRule(rule);
        const Answer dropped = peer->post(startPath(), stepBody(QStringLiteral("e-d")));
        QVERIFY(dropped.finished);
        QCOMPARE(dropped.status, 0);
        QCOMPARE(dropped.error, QNetworkReply::RemoteHostClosedError);
        QVERIFY(server->appliedEvents(device.id).isEmpty());
        server->faults().clearRules();
        QCOMPARE(peer->post(startPath(), stepBody(QStringLiteral("e-d"))).status, 200);
    }

    void controlEndpointFromLoopback()
    {
        // Built from origin() and not from baseUrl(), because the control addresses lie beside the
        // API and not below its path.
        Peer control(server->origin());
        server->faults().setHang(true);  // the control endpoint is not subject to the faults
        // One request can change several switches: the hang is lifted and the gateway fault takes
        // its place, as the next answer shows.
        QCOMPARE(control.post(QStringLiteral("/_control/faults"), {{QStringLiteral("hang"), false}, {QStringLiteral("gateway"), 503}}).status, 200);
        QCOMPARE(peer->get(QStringLiteral("/version")).status, 503);
        QCOMPARE(control.post(QStringLiteral("/_control/faults/reset")).status, 200);
        QCOMPARE(peer->get(QStringLiteral("/version")).status, 200);

        const Answer seeded = control.post(QStringLiteral("/_control/orders"),
                                           {{QStringLiteral("dishes"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Плов")}}}}});
        QCOMPARE(seeded.status, 200);
        // The tasks come as an object from station id to task id. The dish named no station, and
        // its task is found under the hot station.
        const QString taskId = seeded.json.value(QStringLiteral("tasks")).toObject().value(server->demo().hotStationId).toString();
        QVERIFY(!server->task(taskId).isEmpty());
        QCOMPARE(control.post(QStringLiteral("/_control/tasks/") + taskId, {{QStringLiteral("status"), QStringLiteral("PAUSED")}})
                     .json.value(QStringLiteral("status")).toString(),
                 QStringLiteral("PAUSED"));

        // This starts the item of the order from init(), not the dish seeded just above. It is the
        // device's first event, so the filtered list has one entry.
        QCOMPARE(peer->post(startPath(), stepBody(QStringLiteral("e-c"))).status, 200);
        const Answer events = control.get(QStringLiteral("/_control/events"), {{QStringLiteral("deviceId"), device.id}});
        QCOMPARE(events.json.value(QStringLiteral("items")).toArray().size(), 1);
        QCOMPARE(events.json.value(QStringLiteral("items")).toArray().first().toObject().value(QStringLiteral("clientEventId")).toString(), QStringLiteral("e-c"));

        const Answer bound = control.post(QStringLiteral("/_control/devices"), {{QStringLiteral("kind"), QStringLiteral("STATUS_BOARD")}});
        Peer board(server->baseUrl());
        board.authorization = QStringLiteral("Device ") + bound.json.value(QStringLiteral("deviceToken")).toString();
        QCOMPARE(board.get(QStringLiteral("/devices/me")).json.value(QStringLiteral("kind")).toString(), QStringLiteral("STATUS_BOARD"));
        QCOMPARE(control.post(QStringLiteral("/_control/devices/%1/unbind").arg(bound.json.value(QStringLiteral("deviceId")).toString())).status, 200);
        // Unbinding through the control endpoint ends the token at once, just as unbindDevice()
        // does.
        QCOMPARE(board.get(QStringLiteral("/devices/me")).status, 401);

        // The record of requests never shows a token or a password.
        Peer(server->baseUrl()).post(QStringLiteral("/auth/login"), {{QStringLiteral("login"), server->adminPhone()},
                                                                     {QStringLiteral("password"), server->adminPassword()}});
        const Answer record = control.get(QStringLiteral("/_control/requests"));
        // The record must hold something, and the sign-in in particular; otherwise finding no
        // token or password in it would prove nothing.
        QVERIFY(!record.json.value(QStringLiteral("items")).toArray().isEmpty());
        QVERIFY(record.body.contains("/auth/login"));
        QVERIFY(!record.body.contains(device.token.toUtf8()));
        QVERIFY(!record.body.contains(server->adminPassword().toUtf8()));
        QCOMPARE(control.post(QStringLiteral("/_control/no-such-switch")).status, 404);
    }

    // Needs an address of this machine that is not loopback, since the server judges by the
    // address the request comes from. Where there is none the test is skipped.
    void controlEndpointRefusesOtherPeers()
    {
        QHostAddress outside;
        for (const QHostAddress &address : QNetworkInterface::allAddresses())
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
                outside = address;
        if (outside.isNull())
            QSKIP("this machine has no address beyond loopback");
        Config config = Config::forTests();
        // Listens on every IPv4 interface, so the request can reach the server through the outside
        // address. This server runs beside the one from init().
        config.host = QStringLiteral("0.0.0.0");
        DevServer open(config);
        QVERIFY(open.start());
        Peer control(QUrl(QStringLiteral("http://%1:%2").arg(outside.toString()).arg(open.port())));
        const Answer refused = control.post(QStringLiteral("/_control/faults"), {{QStringLiteral("hang"), true}});
        QCOMPARE(refused.status, 403);
        // The status alone is not enough: the switch must also have stayed as it was.
        QCOMPARE(open.faults().hang(), false);
    }

    // With the control endpoint off its address answers 404, like one that does not exist, even
    // from loopback, and the switch stays untouched.
    void controlEndpointCanBeOff()
    {
        Config config = Config::forTests();
        config.control = false;
        DevServer closed(config);
        QVERIFY(closed.start());
        Peer control(closed.origin());
        QCOMPARE(control.post(QStringLiteral("/_control/faults"), {{QStringLiteral("hang"), true}}).status, 404);
        QCOMPARE(closed.faults().hang(), false);
    }

    void requestLog()
    {
        // The spy has to exist before the first request, because a signal sent earlier is not
        // seen.
        QSignalSpy lines(&server->front().log(), &RequestLog::line);
        QCOMPARE(peer->send("GET", QStringLiteral("/version"), {}, {}, {{"X-Client", "kelmar-kds/0.1.0"}}).status, 200);
        QCOMPARE(lines.size(), 1);
        const QString line = lines.first().first().toString();
        QVERIFY2(line.contains(QStringLiteral("GET /api/v1/version 200")), qPrintable(line));
        QVERIFY(line.endsWith(QStringLiteral(" ms")));
        // Sent as X-Client and looked up in lower case: header names are compared without regard
        // to case.
        QCOMPARE(server->front().log().recorded().constLast().header("x-client"), QByteArray("kelmar-kds/0.1.0"));
        peer->get(QStringLiteral("/devices/me"));
        // This request carried the token in its authorization, so its log line is where a leak
        // would show.
        QVERIFY(!lines.constLast().first().toString().contains(device.token));
    }
};

QTEST_GUILESS_MAIN(DevServerFaultsTest)
#include "tst_devserver_faults.moc"
