// Taps, refreshes and start-up against a misbehaving server: nothing a cook taps is lost, the screen
// keeps its data, and no failure escapes a refresh, a start or a tap.
#include "server_fixture.h"

#include "app/i18n/kk_strings.h"
#include "app/net/uuid_v7.h"
#include "kit/net/api_exception.h"
#include "app/state/kds_message.h"

#include "app/state/realtime.h"
#include "test_server.h"

#include <QJsonArray>
#include <QWebSocket>
#include <QJsonDocument>

using devserver::FaultRule;

namespace {

// The parts are joined as they come, with no JSON escaping, so code and message must hold no
// quotes or backslashes. envelope("BUSY", "x") gives {"error":{"code":"BUSY","message":"x"}}.
QByteArray envelope(const QByteArray &code, const QByteArray &message)
{
    return "{\"error\":{\"code\":\"" + code + "\",\"message\":\"" + message + "\"}}";
}

// A station with one order of two dishes.
struct Station : ServerFixture
{
    devserver::SeededOrder order;
    QString taskId;

    // The order is on the server before any controller starts, so the first load already brings
    // the task and tests may dereference shown(c) right after run(). Dish 0 is "Плов", the one the
    // tests tap.
    Station()
    {
        order = server->addOrder(server->demo().hotStationId, {QStringLiteral("Плов"), QStringLiteral("Лагман")});
        taskId = order.taskOfStation.value(server->demo().hotStationId);
        pair(server->bindStation(server->demo().hotStationId));
    }

    KdsController &run(KdsControllerOptions options = quick())
    {
        KdsController &c = build(std::move(options));
        start();
        return c;
    }

    // Searches both lists, so the task is still found after it leaves the active one. The pointer
    // leads into the controller's own queue and is null when the task is in neither list; ask
    // again after a tap or refresh instead of keeping it.
    const KitchenTask *shown(const KdsController &c) const
    {
        for (const QList<KitchenTask> *list : {&c.queue().active, &c.queue().recentlyReady})
            for (const KitchenTask &t : *list)
                if (t.id == taskId)
                    return &t;
        return nullptr;
    }

    // Reads the server's own record, not the screen, so a test can tell a dish only shown as
    // COOKING from one the server has really moved. An index out of range gives an empty string,
    // which fails the comparison.
    QString serverDish(int index) const
    {
        return server->task(taskId).value(QStringLiteral("items")).toArray().at(index).toObject().value(QStringLiteral("status")).toString();
    }

    // The queue as persisted, to be compared with c.pending() in memory. A missing or empty entry
    // counts as no taps and is not handed to the decoder.
    QList<QueuedAction> stored() const
    {
        const QString text = secure->values.value(QStringLiteral("pendingTaps"));
        return text.isEmpty() ? QList<QueuedAction>{} : decodePending(text);
    }

    // Taps the first dish while no server answers: one tap waits in the queue.
    void queueOneTap(KdsController &c)
    {
        // The listener is down only for the tap itself. It must be back before the caller's next
        // refresh, which is to carry the replay to a server that answers.
        server->front().stopListening();
        waitForTask(c.markDish(*shown(c), shown(c)->items.first()));
        QCOMPARE(c.pending().size(), 1);
        QVERIFY(server->front().resumeListening());
    }

    // A tap on a dish as the store keeps it, made before this run (a queue left by the last one).
    QueuedAction storedTap(int dish, const QString &step = QStringLiteral("start")) const
    {
        const QJsonObject item = server->task(taskId).value(QStringLiteral("items")).toArray().at(dish).toObject();
        const QJsonObject body{{QStringLiteral("partNo"), item.value(QStringLiteral("partNo"))},
                               {QStringLiteral("clientEventId"), uuidV7()},
                               {QStringLiteral("occurredAt"), isoUtc(QDateTime::currentDateTimeUtc())}};
        return QueuedAction(taskId, QStringLiteral("items/") + order.orderItemIds.at(dish) + QLatin1Char('/') + step, body);
    }

    bool showsTask(const KdsController &c, const QString &id) const
    {
        for (const KitchenTask &t : c.queue().active)
            if (t.id == id)
                return true;
        return false;
    }

    // Limits a rule to one request: the first match meets the fault and the next reaches the real
    // handler. Tests that expect the following round to succeed depend on this; a rule added
    // without it stays in force until it is removed.
    static FaultRule once(FaultRule rule)
    {
        rule.times = 1;
        return rule;
    }
};

// The live channel of a server that says "ready" again and again.
class ReadyFlood : public RealtimeStream
{
public:
    // The timer fires from the event loop, so the first "ready" comes one interval after
    // construction, when the owner has had time to connect to the signal.
    explicit ReadyFlood(std::chrono::milliseconds every)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { emit message(QJsonObject{{QStringLiteral("type"), QStringLiteral("ready")}}); });
        m_timer.start(every);
    }

private:
    QTimer m_timer;
};

} // namespace

class TestControllerFaults : public QObject
{
    Q_OBJECT

private slots:
    void replayMeetsRefusal_data();
    void replayMeetsRefusal();
    void replayMeetsRevokedTokenKeepsQueue();
    void tapMeetsRefusal_data();
    void tapMeetsRefusal();
    void tapMeetsRevokedTokenKeepsIt();
    void tapMeetsRedirect_data();
    void tapMeetsRedirect();
    void appliedTapThenUnreadableRefresh();
    void refreshReplyNotObject_data();
    void refreshReplyNotObject();
    void replyNotUnderstoodFollowsLanguage();
    void startMeetsUnreadableDevice();
    void readyFloodDoesNotPutOffPolls();
    void oversizedLiveMessageEndsTheChannel();
    void longServerTextIsCut();
    void quickTapsOnOneDishKeepOrder();
    void stuckReplayHoldsNoRefresh_data();
    void stuckReplayHoldsNoRefresh();
    void laterTapDoesNotWaitOutEarlierOne();
    void tapWhoseSaveFails_data();
    void tapWhoseSaveFails();
    void damagedStoredQueue_data();
    void damagedStoredQueue();
};

namespace {

// The refusals a tap or its replay can meet, and whether the server may yet take it (it is then
// kept and sent again) or never will (the cook is told).
void addRefusalRows(const char *mayYetSucceed)
{
    // The name of the second column is a parameter because QFETCH looks a column up by the name of
    // the local variable: "keptForNextRound" in the replay test, "queued" in the tap test. Rename
    // the variable and the string together.
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>(mayYetSucceed);
    QTest::newRow("500 server fault") << 500 << true;
    QTest::newRow("503 with an error envelope") << 503 << true;
    QTest::newRow("429 too many requests") << 429 << true;
    QTest::newRow("408 request time-out") << 408 << true;
    QTest::newRow("409 conflict") << 409 << false;
    QTest::newRow("422 refused") << 422 << false;
}

} // namespace

void TestControllerFaults::replayMeetsRefusal_data()
{
    addRefusalRows("keptForNextRound");
}

void TestControllerFaults::replayMeetsRefusal()
{
    QFETCH(int, status);
    QFETCH(bool, keptForNextRound);
    Station s;
    KdsController &c = s.run();
    s.queueOneTap(c);
    // The tap is already queued, so the refresh below replays it and meets this one refusal. The
    // rule answers in place of the handler, which is why the dish is still WAITING on the server
    // afterwards.
    s.server->faults().addRule(Station::once(ServerFixture::answer("POST", QStringLiteral("/start$"), status,
                                                                   envelope("BUSY", "Сервер занят"))));
    waitForTask(c.refresh());
    QCOMPARE(s.serverDish(0), QStringLiteral("WAITING"));
    // A refusal that may pass must leave the tap in memory, in the store and marked on the dish. A
    // final one must clear both copies, or the same tap would be refused again each round, and
    // must show the server's text.
    if (keptForNextRound) {
        QCOMPARE(c.pending().size(), 1);
        QCOMPARE(s.stored().size(), 1);
        QVERIFY(s.shown(c)->items.first().pending);
        // The next round sends it, once.
        waitForTask(c.refresh());
        QVERIFY(c.pending().isEmpty());
        QCOMPARE(s.serverDish(0), QStringLiteral("COOKING"));
        QCOMPARE(s.server->appliedEvents(s.device.id).size(), 1);
    } else {
        QVERIFY(c.pending().isEmpty());
        QVERIFY(s.stored().isEmpty());
        QVERIFY(c.message());
        QVERIFY(c.message()->contains(QStringLiteral("Сервер занят")));
    }
}

void TestControllerFaults::replayMeetsRevokedTokenKeepsQueue()
{
    Station s;
    KdsController &c = s.run();
    s.queueOneTap(c);
    const QString eventId = c.pending().first().clientEventId();
    // Method and path are left empty so that the 401 meets whichever request the refresh sends
    // first, and the rule has no limit, so no later request gets through.
    s.server->faults().addRule(ServerFixture::answer(QByteArray(), QString(), 401,
                                                     envelope("UNAUTHORIZED", "Устройство отвязано")));
    waitForTask(c.refresh());
    // The device is forgotten, the queue is not.
    QVERIFY(!c.device());
    QCOMPARE(c.pending().size(), 1);
    QCOMPARE(c.pending().first().clientEventId(), eventId);
    QCOMPARE(s.stored().size(), 1);
    QVERIFY(s.server->appliedEvents(s.device.id).isEmpty());
}

void TestControllerFaults::tapMeetsRefusal_data()
{
    addRefusalRows("queued");
}

void TestControllerFaults::tapMeetsRefusal()
{
    QFETCH(int, status);
    QFETCH(bool, queued);
    Station s;
    KdsController &c = s.run();
    s.server->faults().addRule(Station::once(ServerFixture::answer("POST", QStringLiteral("/start$"), status,
                                                                   envelope("BUSY", "Сервер занят"))));
    // The task is held rather than awaited, so that the event id can be read from the controller's
    // list of taps while the request is still under way. The same id must later turn up in the
    // queue and on the server.
    auto tap = c.markDish(*s.shown(c), s.shown(c)->items.first());
    const QString eventId = KdsControllerTestSeam::taps(c).last().clientEventId;
    const bool failed = taskFailure<ApiException>(std::move(tap)).has_value();
    QCOMPARE(s.serverDish(0), QStringLiteral("WAITING"));
    if (queued) {
        // Nothing reaches the cook: the tap waits, stored and shown with the waiting mark.
        QVERIFY(!failed);
        QCOMPARE(c.pending().size(), 1);
        QCOMPARE(c.pending().first().clientEventId(), eventId);
        QCOMPARE(s.stored().size(), 1);
        QCOMPARE(s.shown(c)->items.first().status, QStringLiteral("COOKING"));
        QVERIFY(s.shown(c)->items.first().pending);
        QVERIFY(c.lastTap());
        // The next round sends it once, with the event id of the tap.
        waitForTask(c.refresh());
        QVERIFY(c.pending().isEmpty());
        QVERIFY(s.stored().isEmpty());
        QCOMPARE(s.serverDish(0), QStringLiteral("COOKING"));
        const auto applied = s.server->appliedEvents(s.device.id);
        QCOMPARE(applied.size(), 1);
        QCOMPARE(applied.first().clientEventId, eventId);
        // The event arrives marked as offline because it was delivered by a replay, not by the
        // tap's own request.
        QVERIFY(applied.first().offline);
    } else {
        // Refused for good: the cook is told, and nothing waits.
        QVERIFY(failed);
        QVERIFY(c.pending().isEmpty());
        QVERIFY(s.stored().isEmpty());
        QVERIFY(!c.lastTap());
        // The dish was shown as COOKING ahead of the answer and has to fall back to WAITING. That
        // may happen after the task has ended, hence the wait.
        QTRY_COMPARE(s.shown(c)->items.first().status, QStringLiteral("WAITING"));
    }
}

void TestControllerFaults::tapMeetsRevokedTokenKeepsIt()
{
    Station s;
    KdsController &c = s.run();
    s.server->faults().addRule(ServerFixture::answer(QByteArray(), QString(), 401,
                                                     envelope("UNAUTHORIZED", "Устройство отвязано")));
    auto tap = c.markDish(*s.shown(c), s.shown(c)->items.first());
    const QString eventId = KdsControllerTestSeam::taps(c).last().clientEventId;
    QVERIFY(!taskFailure<ApiException>(std::move(tap)));
    // The device is forgotten, the tap is not.
    QTRY_VERIFY(!c.device());
    QVERIFY(!c.api());
    QCOMPARE(c.pending().size(), 1);
    QCOMPARE(c.pending().first().clientEventId(), eventId);
    QCOMPARE(s.stored().size(), 1);
    QVERIFY(s.server->appliedEvents(s.device.id).isEmpty());

    // Bound again (here: the token back in the store and a new start), the tap goes, once.
    s.server->faults().clearRules();
    s.secure->values.insert(QStringLiteral("deviceToken"), s.device.token);
    KdsController &again = s.run();
    QTRY_VERIFY(again.pending().isEmpty());
    const auto applied = s.server->appliedEvents(s.device.id);
    QCOMPARE(applied.size(), 1);
    QCOMPARE(applied.first().clientEventId, eventId);
    QVERIFY(s.stored().isEmpty());
}

void TestControllerFaults::tapMeetsRedirect_data()
{
    // HTTP clients commonly repeat a POST as a GET after a 302, while a 307 keeps the method.
    // Neither may make the tap look delivered.
    QTest::addColumn<int>("status");
    QTest::newRow("302") << 302;
    QTest::newRow("307") << 307;
}

void TestControllerFaults::tapMeetsRedirect()
{
    QFETCH(int, status);
    Station s;
    KdsController &c = s.run();
    s.server->faults().addRule(Station::once(ServerFixture::answer("POST", QStringLiteral("/start$"), status, QByteArray())));
    waitForTask(c.markDish(*s.shown(c), s.shown(c)->items.first()));
    // Not taken for a success: the tap waits in the queue, shown as waiting.
    QCOMPARE(s.serverDish(0), QStringLiteral("WAITING"));
    QCOMPARE(c.pending().size(), 1);
    QVERIFY(s.shown(c)->items.first().pending);
    waitForTask(c.refresh());
    QVERIFY(c.pending().isEmpty());
    QCOMPARE(s.serverDish(0), QStringLiteral("COOKING"));
    QCOMPARE(s.server->appliedEvents(s.device.id).size(), 1);
}

void TestControllerFaults::appliedTapThenUnreadableRefresh()
{
    Station s;
    KdsController &c = s.run();
    FaultRule rule;
    // Only the GET of the queue is spoiled; the POST of the tap goes through. This separates a tap
    // that failed from a tap that was applied and then followed by a bad refresh.
    rule.action = FaultRule::Action::nonJson;
    rule.method = "GET";
    rule.path = QStringLiteral("/tasks$");
    rule.times = 1;
    s.server->faults().addRule(rule);
    bool failed = false;
    try {
        waitForTask(c.markDish(*s.shown(c), s.shown(c)->items.first()));
    } catch (const std::exception &) {
        failed = true;
    }
    QVERIFY(!failed);
    // An applied tap must not be queued because of the refresh after it, or it would be sent a
    // second time.
    QVERIFY(c.pending().isEmpty());
    QCOMPARE(s.serverDish(0), QStringLiteral("COOKING"));
    QCOMPARE(s.shown(c)->items.first().status, QStringLiteral("COOKING"));
    QCOMPARE(s.server->appliedEvents(s.device.id).size(), 1);
}

void TestControllerFaults::refreshReplyNotObject_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("tooLarge");
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("array") << QByteArray("[]") << false;
    QTest::newRow("number") << QByteArray("42") << false;
    QTest::newRow("null") << QByteArray("null") << false;
    QTest::newRow("not JSON") << QByteArray("<html>ok</html>") << false;
    QTest::newRow("an object of another shape") << QByteArray("{\"active\": 7}") << false;
    // The filler alone is 17 * 1024 * 1024 = 17825792 bytes, above 16 MB = 16777216. The JSON is
    // valid, so size is the only reason to reject it.
    QTest::newRow("over 16 MB") << QByteArray("{\"x\":\"" + QByteArray(17 * 1024 * 1024, 'a') + "\"}") << true;
}

void TestControllerFaults::refreshReplyNotObject()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, tooLarge);
    Station s;
    KdsController &c = s.run();
    QVERIFY(s.shown(c));
    // No limit on this rule: a poll that ran between the refresh and the checks would otherwise
    // fetch a good reply and clear the message.
    s.server->faults().addRule(ServerFixture::answer("GET", QStringLiteral("/tasks$"), 200, body));
    waitForTask(c.refresh());
    // The last good data stays, and the screen says the reply was not understood.
    QVERIFY(s.shown(c));
    QCOMPARE(s.shown(c)->items.size(), 2);
    // An oversized reply is a failed request: told as an error or as no server.
    if (tooLarge)
        QVERIFY(c.message() || !c.online());
    else
        QCOMPARE(c.message(), Strings::instance().replyNotUnderstood());
}

void TestControllerFaults::replyNotUnderstoodFollowsLanguage()
{
    Station s;
    KdsController &c = s.run();
    s.server->faults().addRule(Station::once(ServerFixture::answer("GET", QStringLiteral("/tasks$"), 200, "[1, 2]")));
    waitForTask(c.refresh());
    QCOMPARE(c.message(), Strings::instance().replyNotUnderstood());
    // The message is compared straight after the choice, with no request awaited, so the
    // controller has to reword the notice it already shows.
    s.language->choose(QStringLiteral("kk"));
    QCOMPARE(c.message(), KkStrings::instance().replyNotUnderstood());
    // A reply understood again clears it.
    waitForTask(c.refresh());
    QVERIFY(!c.message());
}

void TestControllerFaults::startMeetsUnreadableDevice()
{
    Station s;
    s.server->faults().addRule(Station::once(ServerFixture::answer("GET", QStringLiteral("/devices/me$"), 200,
                                                                   "{\"kind\": null}")));
    // Built and started in two steps instead of through run(), so that c is in scope after the try
    // block and an exception from the start can be caught on its own.
    KdsController &c = s.build(ServerFixture::quick());
    bool failed = false;
    try {
        s.start();
    } catch (const std::exception &) {
        failed = true;
    }
    QVERIFY(!failed);
    QVERIFY(c.message());
    // The polls go on and load the device once the server answers properly.
    QTRY_VERIFY_WITH_TIMEOUT(c.device().has_value(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(s.shown(c) != nullptr, 5000);
}

void TestControllerFaults::readyFloodDoesNotPutOffPolls()
{
    Station s;
    KdsControllerOptions options = ServerFixture::quick();
    options.pollEvery = 1000ms;
    // The factory ignores the address and token it is given; the flood needs no server. At 200 ms
    // against a poll period of 1000 ms, a poll countdown restarted by each "ready" would never run
    // out.
    options.realtime = [](const QUrl &, const QString &) -> std::unique_ptr<RealtimeStream> {
        return std::make_unique<ReadyFlood>(200ms);
    };
    KdsController &c = s.run(std::move(options));
    QVERIFY(s.shown(c));
    const int before = s.requestsTo(QStringLiteral("/tasks"));
    // "ready" five times a poll period: the polls still come.
    QTRY_VERIFY_WITH_TIMEOUT(s.requestsTo(QStringLiteral("/tasks")) >= before + 2, 8000);
}

void TestControllerFaults::oversizedLiveMessageEndsTheChannel()
{
    Station s;
    // The live channel on a real WebSocket peer: the first channel gets "ready" and then a message
    // just over 1 MB, later ones "ready" only.
    TestServer live;
    QVERIFY(live.listen());
    live.acceptWebSockets(QStringLiteral("/realtime"));
    int channels = 0;
    QList<QWebSocket *> sockets;
    connect(&live, &TestServer::webSocketConnected, &live, [&](QWebSocket *socket) {
        // Each connection captures its own number by value, so only the first one sends the large
        // message, even after the counter has moved on.
        const int number = ++channels;
        sockets.append(socket);
        connect(socket, &QWebSocket::textMessageReceived, socket, [socket, number](const QString &) {
            socket->sendTextMessage(QStringLiteral("{\"type\":\"ready\"}"));
            // The padding is 1024 * 1024 = 1048576 characters and the JSON around it adds 25, so
            // the message is 1048601 bytes long, just past 1 MB.
            if (number == 1)
                socket->sendTextMessage(QStringLiteral("{\"type\":\"event\",\"pad\":\"") + QString(1024 * 1024, u'x')
                                        + QStringLiteral("\"}"));
        });
    });
    KdsControllerOptions options = ServerFixture::quick();
    const QUrl uri(QStringLiteral("ws://127.0.0.1:%1/realtime").arg(live.port()));
    // The controller's own address is replaced by the local peer's, but its token is passed on, so
    // the real WebSocket client is what gets tested.
    options.realtime = [uri](const QUrl &, const QString &token) { return webSocketRealtime(uri, token); };
    KdsController &c = s.run(std::move(options));
    QVERIFY(s.shown(c));

    // The first channel is ended by the screen, which opens another; the polls go on meanwhile.
    const int polls = s.requestsTo(QStringLiteral("/tasks"));
    QTRY_VERIFY_WITH_TIMEOUT(channels >= 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(sockets.first()->state() == QAbstractSocket::UnconnectedState, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(s.requestsTo(QStringLiteral("/tasks")) >= polls + 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(c.live(), 5000);
    // Losing the live channel is not an error for the cook: the screen stays online and shows no
    // message.
    QVERIFY(c.online());
    QVERIFY(!c.message());
}

void TestControllerFaults::longServerTextIsCut()
{
    Station s;
    KdsController &c = s.run();
    const QByteArray text(200000, 'x');
    // A well-formed envelope, so the text is taken as the server's own words. The checks want it
    // cut to 500 characters at most with its beginning kept, not replaced by a general message.
    s.server->faults().addRule(ServerFixture::answer("GET", QStringLiteral("/tasks$"), 409, envelope("CONFLICT", text)));
    waitForTask(c.refresh());
    QVERIFY(c.message());
    QVERIFY(c.message()->size() <= 500);
    QVERIFY(c.message()->startsWith(QStringLiteral("xxxx")));
}

void TestControllerFaults::quickTapsOnOneDishKeepOrder()
{
    Station s;
    KdsController &c = s.run();
    // The first tap meets a server that never answers (a time-out), the second a quick 502.
    FaultRule hang;
    // The first request stays open until the client gives up, which leaves time for the second tap
    // to be made before the first has an outcome. A queue ordered by when requests fail could then
    // put "ready" before "start".
    hang.action = FaultRule::Action::hang;
    hang.method = "POST";
    hang.path = QStringLiteral("/start$");
    s.server->faults().addRule(Station::once(hang));
    FaultRule gateway;
    gateway.action = FaultRule::Action::gateway;
    gateway.status = 502;
    gateway.method = "POST";
    gateway.path = QStringLiteral("/ready$");
    s.server->faults().addRule(Station::once(gateway));

    auto first = c.markDish(*s.shown(c), s.shown(c)->items.first());
    // Kept in the store while it is on its way.
    const QString firstId = KdsControllerTestSeam::taps(c).last().clientEventId;
    QTRY_VERIFY_WITH_TIMEOUT(!s.stored().isEmpty(), 1000);
    QCOMPARE(s.stored().first().clientEventId(), firstId);
    QCOMPARE(s.shown(c)->items.first().status, QStringLiteral("COOKING"));
    // shown(c) is read again here: the dish now stands at COOKING, so the same call means "ready"
    // this time and goes to the other path.
    auto second = c.markDish(*s.shown(c), s.shown(c)->items.first());
    waitForTask(std::move(first));
    waitForTask(std::move(second));

    // Either fault may still be met by a replay, so one round may not empty the queue. The limit
    // of three makes a tap that never leaves fail the check below instead of looping forever.
    for (int round = 0; round < 3 && !c.pending().isEmpty(); ++round)
        waitForTask(c.refresh());
    QVERIFY(c.pending().isEmpty());
    QVERIFY(s.stored().isEmpty());
    QCOMPARE(s.serverDish(0), QStringLiteral("READY"));
    // Two events, one for each tap: neither was lost, and no retry was applied twice.
    QCOMPARE(s.server->appliedEvents(s.device.id).size(), 2);
}

void TestControllerFaults::stuckReplayHoldsNoRefresh_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("status");
    QTest::newRow("replay hangs") << int(FaultRule::Action::hang) << 0;
    QTest::newRow("replay loses its connection") << int(FaultRule::Action::drop) << 0;
    QTest::newRow("replay meets a 302 redirect") << int(FaultRule::Action::status) << 302;
    QTest::newRow("replay meets a 307 redirect") << int(FaultRule::Action::status) << 307;
    QTest::newRow("replay meets a 502 gateway") << int(FaultRule::Action::gateway) << 502;
    QTest::newRow("replay meets a 503 server fault") << int(FaultRule::Action::status) << 503;
}

void TestControllerFaults::stuckReplayHoldsNoRefresh()
{
    QFETCH(int, action);
    QFETCH(int, status);
    Station s;
    // The last run left one tap in the store; every resend of it fails until the fault goes.
    const QueuedAction left = s.storedTap(0);
    s.secure->values.insert(QStringLiteral("pendingTaps"), encodePending({left}));
    FaultRule rule;
    rule.action = FaultRule::Action(action);
    rule.method = "POST";
    rule.path = QStringLiteral("/start$");
    rule.status = status;
    rule.body = status >= 400 ? envelope("BUSY", "Сервер занят") : QByteArray();
    const int fault = s.server->faults().addRule(rule);
    KdsControllerOptions options = ServerFixture::quick();
    options.requestTimeout = 3000ms;
    options.replayBackoff = 300ms;
    QElapsedTimer clock;
    clock.start();
    KdsController &c = s.run(std::move(options));
    // The station queue came without waiting for the resend: well within its time limit.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(s.shown(c));
    QVERIFY(s.shown(c)->items.first().pending);
    QVERIFY(c.online());
    // Given up for now: the server answers, the tap waits, and the screen says just that.
    QTRY_COMPARE_WITH_TIMEOUT(c.message(), std::optional<QString>(stringsFor(QStringLiteral("ru")).tapsWaiting(1)), 5000);
    QVERIFY(c.online());
    QCOMPARE(c.pending().size(), 1);
    QCOMPARE(s.stored(), QList<QueuedAction>{left});
    // While it keeps failing, a new order still reaches the screen at once.
    QTRY_VERIFY_WITH_TIMEOUT(c.live(), 5000);
    const devserver::SeededOrder fresh = s.server->addOrder(s.server->demo().hotStationId, {QStringLiteral("Манты")});
    const QString freshTask = fresh.taskOfStation.value(s.server->demo().hotStationId);
    s.server->pushLiveEvent(s.device.id);
    QTRY_VERIFY_WITH_TIMEOUT(s.showsTask(c, freshTask), 1000);
    QCOMPARE(c.pending().size(), 1);
    // Healed: the back-off sends it by itself, once.
    s.server->faults().removeRule(fault);
    QTRY_VERIFY_WITH_TIMEOUT(c.pending().isEmpty(), 10000);
    QCOMPARE(s.serverDish(0), QStringLiteral("COOKING"));
    QCOMPARE(s.server->appliedEvents(s.device.id).size(), 1);
    QVERIFY(s.stored().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!c.message(), 2000);
}

void TestControllerFaults::laterTapDoesNotWaitOutEarlierOne()
{
    Station s;
    KdsControllerOptions options = ServerFixture::quick();
    options.requestTimeout = 5000ms;
    KdsController &c = s.run(std::move(options));
    // The first tap's send is never answered; the server answers everything else.
    FaultRule hang;
    hang.action = FaultRule::Action::hang;
    hang.method = "POST";
    hang.path = QStringLiteral("/start$");
    s.server->faults().addRule(Station::once(hang));
    auto first = c.markDish(*s.shown(c), s.shown(c)->items.first());
    QTRY_VERIFY_WITH_TIMEOUT(!s.stored().isEmpty(), 1000);
    QElapsedTimer clock;
    clock.start();
    auto second = c.markDish(*s.shown(c), s.shown(c)->items.first());
    // Both reach the server, in the order tapped, long before the first one's time limit.
    QTRY_COMPARE_WITH_TIMEOUT(s.serverDish(0), QStringLiteral("READY"), 1500);
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    const auto applied = s.server->appliedEvents(s.device.id);
    QCOMPARE(applied.size(), 2);
    QVERIFY(applied.at(0).step.endsWith(QStringLiteral("start")));
    QVERIFY(applied.at(1).step.endsWith(QStringLiteral("ready")));
    waitForTask(std::move(second));
    waitForTask(std::move(first));
    QVERIFY(c.pending().isEmpty());
    QVERIFY(s.stored().isEmpty());
    QCOMPARE(s.server->appliedEvents(s.device.id).size(), 2);
}

void TestControllerFaults::tapWhoseSaveFails_data()
{
    QTest::addColumn<bool>("serverAnswers");
    QTest::newRow("the server takes it") << true;
    QTest::newRow("no server answers") << false;
}

void TestControllerFaults::tapWhoseSaveFails()
{
    QFETCH(bool, serverAnswers);
    Station s;
    KdsController &c = s.run();
    const QString notSaved = stringsFor(QStringLiteral("ru")).tapNotSaved();
    QSignalSpy accepted(&c, &KdsController::actionAccepted);
    // The protected store refuses every write, as on a full disk.
    s.secure->failWrites = true;
    if (!serverAnswers)
        s.server->front().stopListening();
    waitForTask(c.markDish(*s.shown(c), s.shown(c)->items.first()));
    if (serverAnswers) {
        // Kept by the server: shown, and nothing to tell.
        QCOMPARE(s.serverDish(0), QStringLiteral("COOKING"));
        QCOMPARE(s.shown(c)->items.first().status, QStringLiteral("COOKING"));
        QCOMPARE(accepted.count(), 1);
        QVERIFY(c.message() != std::optional<QString>(notSaved));
        return;
    }
    // Not kept anywhere: not shown as kept, not reported safe, and the cook is told.
    QCOMPARE(c.pending().size(), 1);
    QCOMPARE(s.shown(c)->items.first().status, QStringLiteral("WAITING"));
    QCOMPARE(accepted.count(), 0);
    QCOMPARE(c.message(), std::optional<QString>(notSaved));
    // The station keeps working: the other dish takes its tap the same way.
    waitForTask(c.markDish(*s.shown(c), s.shown(c)->items.at(1)));
    QCOMPARE(c.pending().size(), 2);
    // The store takes writes again: both are stored by themselves, shown as waiting, reported safe.
    s.secure->failWrites = false;
    QTRY_COMPARE_WITH_TIMEOUT(s.stored().size(), 2, 5000);
    QTRY_VERIFY(s.shown(c)->items.first().pending);
    QCOMPARE(s.shown(c)->items.first().status, QStringLiteral("COOKING"));
    QVERIFY(c.message() != std::optional<QString>(notSaved));
    QVERIFY(s.server->front().resumeListening());
    waitForTask(c.refresh());
    QVERIFY(c.pending().isEmpty());
    QCOMPARE(s.server->appliedEvents(s.device.id).size(), 2);
}

void TestControllerFaults::damagedStoredQueue_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("unread");
    QTest::newRow("whole") << "" << 0;
    QTest::newRow("an entry of an unknown shape") << "{\"kind\":\"tap\",\"at\":1}" << 1;
    QTest::newRow("an entry of a newer version") << "newer" << 1;
    QTest::newRow("cut short inside the last entry") << "cut" << 1;
    QTest::newRow("a store of a newer version") << "store" << 1;
}

void TestControllerFaults::damagedStoredQueue()
{
    QFETCH(QString, damage);
    QFETCH(int, unread);
    Station s;
    const QueuedAction good = s.storedTap(0);
    const QueuedAction second = s.storedTap(1);
    QString text;
    if (damage.isEmpty()) {
        text = encodePending({good, second});
    } else if (damage == u"newer") {
        QJsonArray entries = QJsonDocument::fromJson(encodePending({good, second}).toUtf8()).array();
        QJsonObject newer = entries.at(1).toObject();
        newer.insert(QStringLiteral("version"), 2);
        entries.replace(1, newer);
        text = QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact));
    } else if (damage == u"cut") {
        const QString whole = encodePending({good, second});
        text = whole.left(whole.size() - 25);
    } else if (damage == u"store") {
        text = QStringLiteral("{\"version\":2,\"entries\":") + encodePending({good, second}) + QLatin1Char('}');
    } else {
        const QString whole = encodePending({good});
        text = whole.left(whole.size() - 1) + QLatin1Char(',') + damage + QLatin1Char(']');
    }
    s.secure->values.insert(QStringLiteral("pendingTaps"), text);
    if (unread > 0)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^KDS: the queue of waiting taps is unreadable: "));
    KdsController &c = s.run();
    // Every complete entry it understands is sent; what it does not is kept aside as it was.
    waitForTask(c.refresh());
    QVERIFY(c.pending().isEmpty());
    const int sent = damage == u"store" ? 0 : (unread > 0 ? 1 : 2);
    QCOMPARE(s.server->appliedEvents(s.device.id).size(), sent);
    if (sent > 0)
        QCOMPARE(s.serverDish(0), QStringLiteral("COOKING"));
    if (unread == 0) {
        QVERIFY(!s.secure->values.contains(QStringLiteral("pendingTapsAside1")));
        QVERIFY(!c.message());
        return;
    }
    QCOMPARE(s.secure->values.value(QStringLiteral("pendingTapsAside1")), text);
    QCOMPARE(c.message(), std::optional<QString>(stringsFor(QStringLiteral("ru")).storedTapsAside(unread)));
    // Later taps never write over what was kept aside.
    s.server->front().stopListening();
    waitForTask(c.markDish(*s.shown(c), s.shown(c)->items.at(1)));
    QCOMPARE(s.stored().size(), 1);
    QCOMPARE(s.secure->values.value(QStringLiteral("pendingTapsAside1")), text);
    QVERIFY(s.server->front().resumeListening());
    waitForTask(c.refresh());
    QCOMPARE(s.secure->values.value(QStringLiteral("pendingTapsAside1")), text);
}

// Runs the tests under a QCoreApplication, which gives the timers and sockets their event loop
// without a display.
QTEST_GUILESS_MAIN(TestControllerFaults)
#include "tst_controller_faults.moc"
