// The live channel of the local server over a real WebSocket: the auth message, "ready", events to the devices
// whose view changed, and the channel faults.
#include "devserver/dev_server.h"
#include "peer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace devserver;

// The tests hold a real WebSocket conversation with an in-process server and check which messages
// arrive and how the channel closes. init() builds and starts a new server before each test and
// cleanup() destroys it, so fault switches, timeouts and bindings set by one test don't reach the
// next. Where a device has to be online first, open() connects, authenticates and waits for
// "ready"; the tests of refusals drive a LiveClient step by step instead.
class DevServerLiveTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DevServer> server;

    QUrl liveUrl() const
    {
        QUrl url = server->baseUrl();
        url.setScheme(QStringLiteral("ws"));
        url.setPath(url.path() + QStringLiteral("/realtime"));
        return url;
    }
    // Failure is reported as null because QVERIFY returns without a value and can't be used in a
    // function with a result. Callers must check the pointer before they use the client.
    std::unique_ptr<LiveClient> open(const DeviceHandle &device)
    {
        auto client = std::make_unique<LiveClient>(liveUrl());
        if (!client->connectNow())
            return nullptr;
        client->sendAuth(device.authorization());
        if (!client->waitFor(QStringLiteral("ready")))
            return nullptr;
        return client;
    }
    // Whether an "event" came before the marker event that the test pushes last.
    static bool eventBeforeMarker(const LiveClient &client)
    {
        // Messages are read in order of arrival, and the marker is tested before the type because
        // the marker message may itself be an "event". So ready, marker gives false and ready,
        // event, marker gives true. Text that isn't a JSON object parses to an empty object and is
        // passed over.
        for (const QString &text : client.messages) {
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            if (message.value(QStringLiteral("marker")).toBool())
                return false;
            if (message.value(QStringLiteral("type")) == QLatin1String("event"))
                return true;
        }
        return false;
    }

private slots:
    void init()
    {
        server = std::make_unique<DevServer>(Config::forTests());
        QVERIFY(server->start());
    }

    void cleanup()
    {
        server.reset();
    }

    void eventsGoToTheDevicesWhoseViewChanged()
    {
        const DemoIds &demo = server->demo();
        const DeviceHandle hotDevice = server->bindStation(demo.hotStationId);
        auto hot = open(hotDevice);
        const DeviceHandle coldDevice = server->bindStation(demo.coldStationId);
        auto cold = open(coldDevice);
        auto board = open(server->bindBoard());
        auto assembly = open(server->bindAssembly());
        QVERIFY(hot && cold && board && assembly);
        // The order is added only once the server counts all four channels as authenticated, so a
        // missing event can't be put down to a device that wasn't online yet.
        QTRY_COMPARE(server->realtime().authenticatedCount(), 4);

        const SeededOrder order = server->addOrder(demo.hotStationId, {QStringLiteral("Лагман")});
        QVERIFY(hot->waitFor(QStringLiteral("event")));
        QVERIFY(board->waitFor(QStringLiteral("event")));
        QVERIFY(assembly->waitFor(QStringLiteral("event")));
        // The cold station is not concerned: the marker event is the first it gets.
        QCOMPARE(server->realtime().devicesOnline().size(), 4);
        // Messages on one connection keep their order, so an event caused by the order would lie
        // ahead of this marker. That proves the silence without waiting for a fixed time.
        server->realtime().pushEvent(coldDevice.id, {{QStringLiteral("marker"), true}});
        QVERIFY(cold->waitFor(QStringLiteral("event")));
        QVERIFY(!eventBeforeMarker(*cold));

        // A dish step of the hot station tells the hot station (and the assembly point) again.
        Peer peer(server->baseUrl());
        peer.authorization = hotDevice.authorization();
        // Counted before the request, so that the wait below can tell the event for this step from
        // the order's event, which is already in the list.
        const int seen = int(hot->messages.size());
        QCOMPARE(peer.post(QStringLiteral("/kitchen-tasks/%1/items/%2/start").arg(order.taskIds.first(), order.orderItemIds.first()),
                           {{QStringLiteral("clientEventId"), QStringLiteral("e-1")}, {QStringLiteral("occurredAt"), QStringLiteral("2026-12-21T10:00:00Z")}})
                     .status,
                 200);
        QVERIFY(hot->waitFor(QStringLiteral("event"), 5000, seen));
    }

    void refusedAuth_data()
    {
        QTest::addColumn<QString>("authorization");
        QTest::addColumn<bool>("refuseFault");
        QTest::newRow("unknown token") << "Device dt_nonsense" << false;
        QTest::newRow("a person's token") << "Bearer pt_nonsense" << false;
        QTest::newRow("refused by the fault switch") << "" << true;
    }

    void refusedAuth()
    {
        QFETCH(QString, authorization);
        QFETCH(bool, refuseFault);
        const DeviceHandle device = server->bindStation();
        server->faults().setRefuseLiveAuth(refuseFault);
        LiveClient client(liveUrl());
        QVERIFY(client.connectNow());
        // An empty authorization is replaced by the bound device's real one. The refusal then has
        // to come from the fault switch and not from a bad token.
        client.sendAuth(authorization.isEmpty() ? device.authorization() : authorization);
        QVERIFY(client.waitClosed());
        QCOMPARE(client.closeCode, QWebSocketProtocol::CloseCodePolicyViolated);
        QCOMPARE(client.count(QStringLiteral("ready")), 0);
    }

    void firstMessageMustBeTheAuth()
    {
        LiveClient client(liveUrl());
        QVERIFY(client.connectNow());
        // This is well-formed JSON with a type, so the close is caused by the wrong kind of
        // message and not by a parse failure.
        client.socket.sendTextMessage(QStringLiteral("{\"type\":\"hello\"}"));
        QVERIFY(client.waitClosed());
        QCOMPARE(client.closeCode, QWebSocketProtocol::CloseCodePolicyViolated);
    }

    void silentAuthNeverSaysReady()
    {
        // Ten seconds is far beyond the 300 ms watched below, so the limit for authentication
        // can't end the connection while the test is looking for silence.
        server->realtime().authTimeoutMs = 10000;
        server->faults().setLiveSilent(true);
        const DeviceHandle device = server->bindStation();
        LiveClient client(liveUrl());
        QVERIFY(client.connectNow());
        client.sendAuth(device.authorization());
        // The server's own count shows that it took the auth. Without this check, a missing
        // "ready" could simply mean that the message hadn't been handled yet.
        QTRY_COMPARE(server->realtime().authenticatedCount(), 1);
        server->addOrder(server->demo().hotStationId, {QStringLiteral("Плов")});
        // The wait also gives the order's event 300 ms to arrive, which is why the events are
        // counted after it.
        QVERIFY(!client.waitFor(QStringLiteral("ready"), 300));
        QCOMPARE(client.count(QStringLiteral("event")), 0);
    }

    void closeGarbageAndUnbind()
    {
        const DeviceHandle device = server->bindStation();
        auto client = open(device);
        QVERIFY(client);
        // An empty array is valid JSON but not an object, so the test looks for the raw text and
        // not for a message type.
        server->realtime().sendGarbage(QStringLiteral("[]"));
        QTRY_VERIFY(client->messages.contains(QStringLiteral("[]")));
        server->realtime().closeAll();
        QVERIFY(client->waitClosed());
        // Polled, because the client may see the close before the server has dropped the
        // connection from its count.
        QTRY_COMPARE(server->realtime().connectionCount(), 0);

        // The same handle works again: closing the channel doesn't unbind the device, whereas
        // unbindDevice() below ends both the connection and the token.
        auto again = open(device);
        QVERIFY(again);
        QVERIFY(server->unbindDevice(device.id));
        QVERIFY(again->waitClosed());
        QCOMPARE(again->closeCode, QWebSocketProtocol::CloseCodePolicyViolated);
        LiveClient late(liveUrl());  // the old token no longer opens the channel
        QVERIFY(late.connectNow());
        late.sendAuth(device.authorization());
        QVERIFY(late.waitClosed());
        QCOMPARE(late.count(QStringLiteral("ready")), 0);
    }

    void upgradeRefused_data()
    {
        QTest::addColumn<bool>("gateway");
        QTest::newRow("refused upgrade") << false;
        QTest::newRow("gateway in front") << true;
    }

    void upgradeRefused()
    {
        QFETCH(bool, gateway);
        if (gateway)
            server->faults().setGateway(502);
        else
            server->faults().setRejectLiveUpgrade(true);
        LiveClient client(liveUrl());
        // The spy is attached before the test waits, so that it catches the error of the failed
        // handshake; connectNow() isn't used, as no connection is expected. qOverload is needed
        // because QWebSocket::error names both a getter and a signal.
        QSignalSpy errors(&client.socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error));
        QVERIFY(errors.wait(5000));
        QVERIFY(client.socket.state() != QAbstractSocket::ConnectedState);
        QCOMPARE(server->realtime().connectionCount(), 0);
    }

    void theClockAloneSendsEvents()
    {
        const DeviceHandle device = server->bindStation();
        auto client = open(device);
        QVERIFY(client);
        NewOrder seed;
        seed.timing = QStringLiteral("PREORDER");
        seed.promisedAt = QDateTime::currentDateTimeUtc().addSecs(3600);
        // The start lies 1.5 seconds ahead: late enough to see the station's active queue still
        // empty, and early enough to come due within the 4 second wait below.
        seed.plannedStartAt = QDateTime::currentDateTimeUtc().addMSecs(1500);
        seed.dishes = {{QStringLiteral("Плов"), {}, {}, 1, {}, {}, {}, 1}};
        server->addOrder(seed);
        QVERIFY(client->waitFor(QStringLiteral("event")));  // the new pre-order itself
        QVERIFY(server->stationQueue(server->demo().hotStationId).value(QStringLiteral("active")).toArray().isEmpty());
        // Messages up to here include the event for the new order, so the next wait has to be met
        // by a later one.
        const int seen = int(client->messages.size());
        // The pre-order comes due without any request: the station hears of it.
        QVERIFY(client->waitFor(QStringLiteral("event"), 4000, seen));
        const QJsonObject queue = server->stationQueue(server->demo().hotStationId);
        QCOMPARE(queue.value(QStringLiteral("active")).toArray().size(), 1);
    }

    void unauthenticatedConnectionsTimeOut()
    {
        // Set before the client connects, so that the connection is under the short limit from its
        // beginning. The client then sends nothing, and 3 seconds leave ample room for a 200 ms
        // limit.
        server->realtime().authTimeoutMs = 200;
        LiveClient client(liveUrl());
        QVERIFY(client.connectNow());
        QVERIFY(client.waitClosed(3000));
        QCOMPARE(client.closeCode, QWebSocketProtocol::CloseCodePolicyViolated);
    }
};

QTEST_GUILESS_MAIN(DevServerLiveTest)
#include "tst_devserver_live.moc"
