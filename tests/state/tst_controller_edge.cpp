// The branch edge server and a moved network, against real local servers over HTTP, HTTPS and WSS:
// switching to a pinned edge server, leaving it when it falls silent, returning at the recheck, and
// following the network when the directory names a new address.
#include "server_fixture.h"

#include "app/i18n/strings.h"
#include "kit/net/edge_pin.h"
#include "test_certificate.h"

#include <QSslConfiguration>

namespace {

// A device of a joined network whose cloud is the local server, with the branch edge server on TLS.
struct EdgeStation : ServerFixture
{
    TestCertificate edgeCertificate = TestCertificate::generate();

    EdgeStation()
    {
        pair(server->bindStation(server->demo().hotStationId));
        prefs->write(QStringLiteral("kelmar.networkLink"), linkTo(server->base()));
    }

    static QString linkTo(const QString &serverUrl)
    {
        return QStringLiteral("{\"code\":\"K7M4PX\",\"networkId\":\"n-demo\",\"name\":\"Demo\",\"serverUrl\":\"%1\","
                              "\"logoUrl\":null,\"logo\":null}")
            .arg(serverUrl);
    }

    devserver::HttpFront &startEdge()
    {
        QString error;
        devserver::HttpFront *edge = server->startEdge(edgeCertificate.certificate, edgeCertificate.key, {}, 0, &error);
        if (!edge)
            qFatal("the edge server does not start: %s", qPrintable(error));
        return *edge;
    }

    static KdsControllerOptions options()
    {
        KdsControllerOptions o = quick();
        o.deviceRecheck = 800ms;
        return o;
    }

    // The route header of the last station-queue request (the live channel's upgrade and the
    // directory's code check carry none).
    static QByteArray routeOfLast(devserver::HttpFront &front)
    {
        const auto recorded = front.log().recorded();
        for (auto it = recorded.crbegin(); it != recorded.crend(); ++it)
            if (it->path.endsWith(QStringLiteral("/tasks")))
                return it->header("X-Kelmar-Route");
        return {};
    }
};

} // namespace

class TestControllerEdge : public QObject
{
    Q_OBJECT

private slots:
    void init() { currentEdgeFingerprint.reset(); }
    void switchesToPinnedEdge();
    void silentEdgeLeavesForCloudAndReturns();
    void errorWhileAwayFollowsLanguage();
    void unusableEdgeNeverUsed_data();
    void unusableEdgeNeverUsed();
    void followsMovedNetwork();
    void refusedHandshakeAtEdgeFailsOverAndQueues();
};

void TestControllerEdge::switchesToPinnedEdge()
{
    EdgeStation s;
    devserver::HttpFront &edge = s.startEdge();
    KdsController &c = s.build(EdgeStation::options());
    s.start();
    QVERIFY(c.device());
    QVERIFY(c.onBranchEdge());
    QCOMPARE(c.serverUrl(), edge.baseUrlText());
    QCOMPARE(s.prefs->read(QStringLiteral("coreUrl")), edge.baseUrlText());
    QCOMPARE(s.prefs->read(QStringLiteral("edgeFingerprint")), s.edgeCertificate.fingerprint());
    QCOMPARE(c.api()->route(), QStringLiteral("EDGE"));
    QCOMPARE(EdgeStation::routeOfLast(edge), QByteArray("EDGE"));
    QTRY_VERIFY_WITH_TIMEOUT(c.live(), 5000);
    QCOMPARE(edge.realtime().authenticatedCount(), 1);
}

void TestControllerEdge::silentEdgeLeavesForCloudAndReturns()
{
    EdgeStation s;
    devserver::HttpFront &edge = s.startEdge();
    KdsController &c = s.build(EdgeStation::options());
    s.start();
    QVERIFY(c.onBranchEdge());
    const QString notice = stringsFor(QStringLiteral("ru")).edgeNotice();

    edge.stopListening();
    edge.realtime().abortAll();
    waitForTask(c.refresh());
    QTRY_VERIFY_WITH_TIMEOUT(!c.onBranchEdge(), 5000);
    QVERIFY(c.edgeAway());
    QCOMPARE(s.prefs->read(QStringLiteral("edgeAway")), QStringLiteral("1"));
    QCOMPARE(c.serverUrl(), s.server->base());
    QCOMPARE(c.message(), notice);
    QTRY_VERIFY_WITH_TIMEOUT(c.live(), 5000);
    waitForTask(c.refresh());
    QCOMPARE(EdgeStation::routeOfLast(s.server->front()), QByteArray("CLOUD"));
    QCOMPARE(c.message(), notice); // a good refresh keeps the notice while away

    // The edge answers again: the next recheck of the device record moves the device back.
    QVERIFY(edge.resumeListening());
    QTest::qWait(900);
    waitForTask(c.refresh());
    QVERIFY(c.onBranchEdge());
    QVERIFY(!c.edgeAway());
    QVERIFY(!s.prefs->read(QStringLiteral("edgeAway")));
    QVERIFY(!c.message());
    QTRY_VERIFY_WITH_TIMEOUT(edge.realtime().authenticatedCount() == 1, 5000);
}

void TestControllerEdge::errorWhileAwayFollowsLanguage()
{
    EdgeStation s;
    devserver::HttpFront &edge = s.startEdge();
    KdsController &c = s.build(EdgeStation::options());
    s.start();
    edge.stopListening();
    edge.realtime().abortAll();
    waitForTask(c.refresh());
    QTRY_VERIFY_WITH_TIMEOUT(!c.onBranchEdge(), 5000);

    // A server error while away comes after the notice; a change of language rewords the notice only.
    const devserver::FaultRule busy = ServerFixture::answer(
        "GET", QStringLiteral("/tasks$"), 500, R"({"error":{"code":"INTERNAL_ERROR","message":"Сервер занят"}})");
    const int rule = s.server->faults().addRule(busy);
    waitForTask(c.refresh());
    const QString ru = stringsFor(QStringLiteral("ru")).edgeNotice();
    const QString kk = stringsFor(QStringLiteral("kk")).edgeNotice();
    QCOMPARE(c.message(), ru + QStringLiteral(". Сервер занят"));
    QCOMPARE(c.lastError(), c.message());
    s.language->choose(QStringLiteral("kk"));
    QCOMPARE(c.message(), kk + QStringLiteral(". Сервер занят"));
    QCOMPARE(c.lastError(), c.message());

    // A good refresh clears the error and leaves the notice, in the language of the moment (the
    // refresh the change of language started may still end with the error first).
    s.server->faults().removeRule(rule);
    waitForTask(c.refresh());
    QTRY_COMPARE_WITH_TIMEOUT(c.message(), kk, 5000);
    QVERIFY(!c.lastError());
}

void TestControllerEdge::unusableEdgeNeverUsed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("plain http address") << "http";
    QTest::newRow("no fingerprint") << "no fingerprint";
    QTest::newRow("certificate of another server") << "wrong certificate";
}

void TestControllerEdge::unusableEdgeNeverUsed()
{
    QFETCH(QString, kind);
    EdgeStation s;
    devserver::HttpFront &edge = s.startEdge();
    const QString https = edge.baseUrlText();
    if (kind == u"http")
        s.server->announceEdge(QString(https).replace(QStringLiteral("https://"), QStringLiteral("http://")),
                               s.edgeCertificate.fingerprint());
    else if (kind == u"no fingerprint")
        s.server->announceEdge(https, QString());
    else
        s.server->announceEdge(https, TestCertificate::generate().fingerprint());
    KdsController &c = s.build(EdgeStation::options());
    s.start();
    QVERIFY(c.device());
    QVERIFY(!c.onBranchEdge());
    QCOMPARE(c.serverUrl(), s.server->base());
    QCOMPARE(c.api()->route(), QStringLiteral("CLOUD"));
    QVERIFY(c.online());
}

void TestControllerEdge::followsMovedNetwork()
{
    // The network's new server shares the old one's state (a second listener), on TLS with a
    // certificate this test trusts like a public one. A third server plays the directory.
    EdgeStation s;
    devserver::HttpFront &moved = s.startEdge();
    s.server->announceEdge(QString(), QString());
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificate(s.edgeCertificate.certificate);
    QSslConfiguration::setDefaultConfiguration(tls);
    devserver::DevServer directory(devserver::Config::forTests());
    QVERIFY(directory.start());
    directory.network().directory().setNetwork({QStringLiteral("K7M4PX"), QStringLiteral("Demo"), moved.baseUrlText(), QString()});

    KdsController &c = s.build(EdgeStation::options(), directory.base());
    s.start();
    QVERIFY(c.device());
    QTRY_VERIFY_WITH_TIMEOUT(c.live(), 5000);

    s.server->front().stopListening();
    s.server->front().realtime().abortAll();
    waitForTask(c.refresh());
    QTRY_COMPARE_WITH_TIMEOUT(c.serverUrl(), moved.baseUrlText(), 5000);
    QCOMPARE(s.prefs->read(QStringLiteral("coreUrl")), moved.baseUrlText());
    QCOMPARE(s.join->link()->serverUrl(), moved.baseUrlText());
    QTRY_VERIFY_WITH_TIMEOUT(c.online() && c.live(), 5000);
    QCOMPARE(moved.realtime().authenticatedCount(), 1);
    QCOMPARE(c.api()->route(), QStringLiteral("CLOUD"));
}

void TestControllerEdge::refusedHandshakeAtEdgeFailsOverAndQueues()
{
    EdgeStation s;
    s.startEdge();
    const devserver::SeededOrder order = s.server->addOrder(s.server->demo().hotStationId, {QStringLiteral("Плов")});
    const QString taskId = order.taskOfStation.value(s.server->demo().hotStationId);
    KdsControllerOptions options = EdgeStation::options();
    options.deviceRecheck = 60s;
    KdsController &c = s.build(std::move(options));
    s.start();
    QVERIFY(c.onBranchEdge());
    const auto task = std::find_if(c.queue().active.cbegin(), c.queue().active.cend(),
                                   [&taskId](const KitchenTask &t) { return t.id == taskId; });
    QVERIFY(task != c.queue().active.cend());
    const KitchenTask shown = *task;

    // The edge now shows a certificate other than the pinned one: its handshake is refused.
    currentEdgeFingerprint = TestCertificate::generate().fingerprint();
    waitForTask(c.markDish(shown, shown.items.first()));
    QCOMPARE(c.pending().size(), 1);
    waitForTask(c.refresh());
    QTRY_VERIFY_WITH_TIMEOUT(!c.onBranchEdge(), 5000);
    QVERIFY(c.edgeAway());
    QCOMPARE(c.serverUrl(), s.server->base());
    waitForTask(c.refresh());
    QVERIFY(c.pending().isEmpty());
    QCOMPARE(s.server->appliedEvents(s.device.id).size(), 1);
}

QTEST_GUILESS_MAIN(TestControllerEdge)
#include "tst_controller_edge.moc"
