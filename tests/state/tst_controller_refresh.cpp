// Keeping the screen current against the real local server: device load, refresh, polling, the live
// channel and the status message through server trouble.
#include "server_fixture.h"

#include "app/i18n/strings.h"

using devserver::FaultRule;

// Runs the real controller against a server the fixture starts, with no window. Each test seeds
// orders and pairs a device first, then calls build and start, and after that compares the
// controller's getters with the requests the server has logged. The order matters, because the
// first load can show just what existed on the server before start. Conditions that come about
// later, such as the live channel opening, are waited for with QTRY_VERIFY_WITH_TIMEOUT. Failures
// are made either by closing the front listener, so no answer comes, or by a fault rule that
// answers with an error.
class TestControllerRefresh : public QObject
{
    Q_OBJECT

private slots:
    void stationLoadsAndGoesLive();
    void roleDecidesWhatIsFetched_data();
    void roleDecidesWhatIsFetched();
    void eventsRefresh_data();
    void eventsRefresh();
    void lostChannelPollsFasterAndReconnects();
    void garbageEndsChannelWithoutMessage();
    void unreachableBeforeDeviceLoads();
    void unreachableAfterLoadKeepsData();
    void revokedTokenForgetsDevice();
    void serverErrorSetsAndClearsMessage();
    void retryNowOnlyWithoutDevice();
};

void TestControllerRefresh::stationLoadsAndGoesLive()
{
    ServerFixture f;
    // Seeded before start, so the first load already carries it and the queue size of 1 below
    // needs no further refresh.
    const auto order = f.server->addOrder(f.server->demo().hotStationId, {QStringLiteral("Плов"), QStringLiteral("Лагман")});
    f.pair(f.server->bindStation(f.server->demo().hotStationId));
    KdsController &c = f.build(ServerFixture::quick());
    f.start();
    QVERIFY(c.device());
    QCOMPARE(c.device()->kind, QStringLiteral("KDS_STATION"));
    QVERIFY(c.online());
    QVERIFY(c.updatedAt());
    QCOMPARE(c.queue().active.size(), 1);
    QCOMPARE(c.queue().active.first().id, order.taskOfStation.value(f.server->demo().hotStationId));
    QVERIFY(!c.staff().isEmpty());
    QVERIFY(!c.message());
    // The channel opens on its own time after the data is there, so this is waited for while the
    // checks above are made straight away.
    QTRY_VERIFY_WITH_TIMEOUT(c.live(), 5000);
    // Polling is slow while the channel is live; the tests of a lost channel and an unreachable
    // server expect 1000 in the same timer.
    QCOMPARE(KdsControllerTestSeam::pollTimer(c).interval(), 2000);
}

// Each role reads its own list, and the board is the one role that must not ask for the cooks on
// the line.
void TestControllerRefresh::roleDecidesWhatIsFetched_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("staff");
    QTest::newRow("station") << "station" << "/tasks" << true;
    QTest::newRow("assembly") << "assembly" << "/kds/assembly" << true;
    QTest::newRow("board") << "board" << "/status-board" << false;
}

void TestControllerRefresh::roleDecidesWhatIsFetched()
{
    QFETCH(QString, role);
    QFETCH(QString, path);
    QFETCH(bool, staff);
    ServerFixture f;
    f.server->addOrder(f.server->demo().hotStationId, {QStringLiteral("Плов")});
    f.pair(role == u"station" ? f.server->bindStation(f.server->demo().hotStationId)
           : role == u"assembly" ? f.server->bindAssembly()
                                 : f.server->bindBoard());
    KdsController &c = f.build(ServerFixture::quick());
    f.start();
    QVERIFY(c.device());
    // Exactly one request: a second would mean that start loads the same list twice.
    QCOMPARE(f.requestsTo(path), 1);
    QCOMPARE(f.requestsTo(QStringLiteral("/station-assignments")), staff ? 1 : 0);
    // The same seeded order is seen from each role's side: one assembly entry, or one order being
    // prepared on the board.
    if (role == u"assembly")
        QCOMPARE(c.assembly().size(), 1);
    if (role == u"board")
        QCOMPARE(c.board().preparing.size(), 1);
}

void TestControllerRefresh::eventsRefresh_data()
{
    QTest::addColumn<int>("events");
    QTest::addColumn<int>("apart");
    QTest::addColumn<int>("fewest");
    QTest::addColumn<int>("most");
    // The first event after a quiet spell refreshes at once; the rest of a burst gives one refresh a
    // debounce after its last event; never two refreshes within a debounce; a burst that never ends
    // is still refreshed once a second.
    QTest::newRow("one event") << 1 << 0 << 1 << 1;
    // Events at 0, 100 and 200 ms: the first refreshes at once, the other two share one refresh a
    // debounce after 200.
    QTest::newRow("three events 100 ms apart") << 3 << 100 << 2 << 2;
    // The last event is at 180 ms, so the nine that follow the first still end in a single
    // refresh.
    QTest::newRow("ten events 20 ms apart") << 10 << 20 << 2 << 2;
    // The last event is at 49 x 50 = 2450 ms. One refresh at the start, one about each second and
    // one after the end give 4, or 5 if timing slips.
    QTest::newRow("2.5 s of events 50 ms apart") << 50 << 50 << 4 << 5;
}

// Pushes a burst of live events and notes when each resulting /tasks request shows up in the
// server's log, then checks the number of refreshes and the gaps between them.
void TestControllerRefresh::eventsRefresh()
{
    QFETCH(int, events);
    QFETCH(int, apart);
    QFETCH(int, fewest);
    QFETCH(int, most);
    ServerFixture f;
    f.pair(f.server->bindStation(f.server->demo().hotStationId));
    KdsControllerOptions options = ServerFixture::quick();
    options.pollEvery = 60s; // no poll tick during the test
    KdsController &c = f.build(std::move(options));
    f.start();
    QTRY_VERIFY_WITH_TIMEOUT(c.live(), 5000);
    // Without this pause the first event could fall within a debounce of the refreshes made while
    // starting, and would then not be answered at once.
    QTest::qWait(400); // a quiet spell
    // Requests made while starting are subtracted, so the burst's own refreshes are all that is
    // counted.
    const int before = f.requestsTo(QStringLiteral("/tasks"));
    QElapsedTimer clock;
    clock.start();
    // When each refresh reached the server, sampled every few milliseconds.
    QList<qint64> refreshes;
    const auto sample = [&] {
        // A loop and not a single test, so two requests arriving between samples both get an
        // entry; their equal times then fail the gap check.
        while (f.requestsTo(QStringLiteral("/tasks")) - before > refreshes.size())
            refreshes.append(clock.elapsed());
    };
    qint64 lastEvent = 0;
    for (int i = 0; i < events; ++i) {
        if (i > 0) {
            // Due times are counted from the start of the clock, so a late wait does not push back
            // the events after it: event 3 at 50 ms apart is due at 150 however late event 2 was.
            const qint64 due = qint64(i) * apart;
            while (clock.elapsed() < due) {
                QTest::qWait(2);
                sample();
            }
        }
        lastEvent = clock.elapsed();
        f.server->pushLiveEvent(f.device.id);
    }
    // Sampling goes on for 800 ms past the last event, long enough to catch the trailing refresh
    // and any surplus one after it.
    const qint64 end = lastEvent + 800;
    while (clock.elapsed() < end) {
        QTest::qWait(2);
        sample();
    }
    const QString seen = [&] {
        QStringList times;
        for (const qint64 at : refreshes)
            times.append(QString::number(at));
        return times.join(u' ');
    }();
    // Checked before first() is called below: each row wants at least one refresh, so an empty
    // list ends the test here.
    QVERIFY2(refreshes.size() >= fewest && refreshes.size() <= most, qPrintable(seen));
    // At once: well under the debounce after the first event.
    QVERIFY2(refreshes.first() < 150, qPrintable(seen));
    for (qsizetype i = 1; i < refreshes.size(); ++i) {
        // The lower bound sits a little under the debounce and the upper one a little over the
        // one-second cap, to allow for sampling and timer drift.
        QVERIFY2(refreshes.at(i) - refreshes.at(i - 1) >= 250, qPrintable(seen));
        QVERIFY2(refreshes.at(i) - refreshes.at(i - 1) <= 1150, qPrintable(seen));
    }
    // The last one comes a debounce after the burst's last event, so nothing of it is missed.
    if (events > 1)
        QVERIFY2(refreshes.last() >= lastEvent + 250, qPrintable(seen));
}

void TestControllerRefresh::lostChannelPollsFasterAndReconnects()
{
    ServerFixture f;
    f.pair(f.server->bindStation(f.server->demo().hotStationId));
    KdsController &c = f.build(ServerFixture::quick());
    f.start();
    QTRY_VERIFY_WITH_TIMEOUT(c.live(), 5000);
    QCOMPARE(KdsControllerTestSeam::pollTimer(c).interval(), 2000);
    // Attached before the channel is closed, so the signal that announces the loss cannot slip by.
    QSignalSpy changed(&c, &KdsController::changed);
    f.server->realtime().closeAll();
    QTRY_VERIFY_WITH_TIMEOUT(!c.live(), 3000);
    QVERIFY(changed.count() >= 1);
    // With no channel to bring events, polling runs twice as often until the reconnect timer has
    // brought the channel back.
    QCOMPARE(KdsControllerTestSeam::pollTimer(c).interval(), 1000);
    QVERIFY(KdsControllerTestSeam::reconnectTimer(c).isActive());
    QTRY_VERIFY_WITH_TIMEOUT(c.live(), 3000);
    QCOMPARE(KdsControllerTestSeam::pollTimer(c).interval(), 2000);
    QVERIFY(!c.message());
}

void TestControllerRefresh::garbageEndsChannelWithoutMessage()
{
    ServerFixture f;
    f.pair(f.server->bindStation(f.server->demo().hotStationId));
    KdsController &c = f.build(ServerFixture::quick());
    f.start();
    QTRY_VERIFY_WITH_TIMEOUT(c.live(), 5000);
    // Valid JSON but an array. The controller gives up the channel, yet requests still work, so it
    // stays online, shows nothing to the cook and reconnects by itself.
    f.server->realtime().sendGarbage(QStringLiteral("[]"));
    QTRY_VERIFY_WITH_TIMEOUT(!c.live(), 3000);
    QVERIFY(!c.message());
    QVERIFY(c.online());
    QTRY_VERIFY_WITH_TIMEOUT(c.live(), 3000);
}

void TestControllerRefresh::unreachableBeforeDeviceLoads()
{
    ServerFixture f;
    f.pair(f.server->bindStation(f.server->demo().hotStationId));
    // Closed before the controller exists, so its very first device load fails; the api is there
    // all the same, since the token is stored.
    f.server->front().stopListening();
    KdsController &c = f.build(ServerFixture::quick());
    f.start();
    QVERIFY(c.api());
    QVERIFY(!c.device());
    QVERIFY(!c.online());
    QCOMPARE(c.message(), stringsFor(QStringLiteral("ru")).noServerRetrying());
    QCOMPARE(KdsControllerTestSeam::pollTimer(c).interval(), 1000);
    QVERIFY(f.server->front().resumeListening());
    // Nothing here asks for a refresh: the controller must keep trying by itself until the device
    // loads.
    QTRY_VERIFY_WITH_TIMEOUT(c.device().has_value(), 5000);
    QVERIFY(c.online());
    QVERIFY(!c.message());
}

// Differs from the test above in that data is already on screen: a failed refresh turns online off
// but keeps the old queue and device and puts up no message.
void TestControllerRefresh::unreachableAfterLoadKeepsData()
{
    ServerFixture f;
    f.server->addOrder(f.server->demo().hotStationId, {QStringLiteral("Плов")});
    f.pair(f.server->bindStation(f.server->demo().hotStationId));
    KdsController &c = f.build(ServerFixture::quick());
    f.start();
    QCOMPARE(c.queue().active.size(), 1);
    f.server->front().stopListening();
    waitForTask(c.refresh());
    QVERIFY(!c.online());
    QCOMPARE(c.queue().active.size(), 1);
    QVERIFY(c.device());
    QVERIFY(!c.message());
}

void TestControllerRefresh::revokedTokenForgetsDevice()
{
    ServerFixture f;
    f.pair(f.server->bindStation(f.server->demo().hotStationId));
    KdsController &c = f.build(ServerFixture::quick());
    f.start();
    QVERIFY(c.device());
    // The server drops the binding while the controller still holds its token, so the next refresh
    // is the first to learn of it.
    QVERIFY(f.server->unbindDevice(f.device.id));
    waitForTask(c.refresh());
    QVERIFY(c.revoked());
    QVERIFY(!c.api());
    QVERIFY(!c.device());
    QCOMPARE(c.message(), stringsFor(QStringLiteral("ru")).deviceRevoked());
    // The token must leave the secure store as well as memory, or the next start would load a
    // token the server refuses.
    QVERIFY(!f.secure->values.contains(QStringLiteral("deviceToken")));
    QVERIFY(!KdsControllerTestSeam::pollTimer(c).isActive());
    QVERIFY(!KdsControllerTestSeam::socketOpen(c));
}

void TestControllerRefresh::serverErrorSetsAndClearsMessage()
{
    ServerFixture f;
    f.pair(f.server->bindStation(f.server->demo().hotStationId));
    KdsController &c = f.build(ServerFixture::quick());
    f.start();
    // The pattern ends in $, so the queue request fails while the other requests of the same
    // refresh are answered normally.
    FaultRule rule = ServerFixture::answer("GET", QStringLiteral("/tasks$"), 500, R"({"error":{"code":"INTERNAL_ERROR","message":"Сервер занят"}})");
    const int id = f.server->faults().addRule(rule);
    waitForTask(c.refresh());
    QCOMPARE(c.message(), QStringLiteral("Сервер занят"));
    QCOMPARE(c.lastError(), QStringLiteral("Сервер занят"));
    // An error answer is still an answer: the server was reached, so the controller stays online
    // and shows the server's own text.
    QVERIFY(c.online());
    f.server->faults().removeRule(id);
    waitForTask(c.refresh());
    QVERIFY(!c.message());
    QVERIFY(!c.lastError());
}

void TestControllerRefresh::retryNowOnlyWithoutDevice()
{
    ServerFixture f;
    f.pair(f.server->bindStation(f.server->demo().hotStationId));
    KdsController &c = f.build(ServerFixture::quick());
    f.start();
    // Taken as a baseline because start has already asked for the device; with it loaded, retryNow
    // must add no further request.
    const int before = f.requestsTo(QStringLiteral("/devices/me"));
    waitForTask(c.retryNow());
    QCOMPARE(f.requestsTo(QStringLiteral("/devices/me")), before);
}

QTEST_GUILESS_MAIN(TestControllerRefresh)
#include "tst_controller_refresh.moc"
