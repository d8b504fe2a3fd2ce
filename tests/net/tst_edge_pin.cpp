// The edge pin against a real TLS server with a self-signed certificate made at test time: the
// certificate is accepted only by its exact fingerprint, read at each handshake, for HTTP requests
// through PinnedClient and for WebSockets.

#include "kit/net/edge_pin.h"
#include "app/net/kds_api.h"
#include "kit/net/offline_exception.h"
#include "kit/net/pinned_client.h"
#include "kit/net/pinned_network_access_manager.h"
#include "kit/net/transport_error.h"

#include "task_wait.h"
#include "test_server.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

using namespace std::chrono_literals;

// Each test runs on a fresh server and client made by init(). The client gets a function, not a
// fingerprint, so a test steers the pin by assigning the member between requests and sees in
// pinReads whether the function was asked.
class TestEdgePin : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestServer> server;
    std::optional<QString> pin; // what the fingerprint function gives
    int pinReads = 0;
    std::unique_ptr<PinnedClient> client;

    // The lambda captures this and not the pin's value, so a later change of the member reaches
    // users of the function made earlier. They must not call it after the test object is gone.
    FingerprintFn fingerprintFn()
    {
        return [this] {
            ++pinReads;
            return pin;
        };
    }

    // Every call builds a new KdsApi, but on the one shared client, so a connection kept alive
    // passes from one call to the next.
    KdsApi api() const
    {
        return KdsApi(server->url(QStringLiteral("/api/v1")), client.get()).withTimeout(5s);
    }

    // "ok", "refused" (TLS refused: TransportError, not offline) or the failure's text.
    QString outcome(const KdsApi &api)
    {
        try {
            waitForTask(api.get(QStringLiteral("/devices/me")));
            return QStringLiteral("ok");
        } catch (const TransportError &e) {
            return e.error() == QNetworkReply::SslHandshakeFailedError ? QStringLiteral("refused")
                                                                       : e.toString();
        } catch (const OfflineException &e) {
            return e.toString();
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(!TestCertificate::shared().certificate.isNull());
    }

    void init()
    {
        server = std::make_unique<TestServer>();
        QVERIFY(server->listenTls(TestCertificate::shared()));
        server->on("GET", QStringLiteral("/api/v1/devices/me"),
                   TestReply::json(200, QJsonObject{{QStringLiteral("id"), QStringLiteral("d1")}}));
        pin.reset();
        pinReads = 0;
        client = std::make_unique<PinnedClient>(fingerprintFn());
    }

    void cleanup()
    {
        // The client goes first, so that its connections end while the server is still there.
        client.reset();
        server.reset();
    }

    void fingerprintForm()
    {
        const QString fingerprint = certificateFingerprint(TestCertificate::shared().certificate);
        QCOMPARE(fingerprint.size(), 64);
        QCOMPARE(fingerprint, fingerprint.toLower());
        QCOMPARE(fingerprint, TestCertificate::shared().fingerprint());
    }

    void pinDecides_data()
    {
        QTest::addColumn<QString>("pinKind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("right pin") << "right" << "ok";
        QTest::newRow("no pin") << "none" << "refused";
        QTest::newRow("wrong pin") << "wrong" << "refused";
        QTest::newRow("right pin in upper case") << "upper" << "refused";
        QTest::newRow("right pin with colons") << "colons" << "refused";
        QTest::newRow("empty pin") << "empty" << "refused";
    }

    void pinDecides()
    {
        QFETCH(QString, pinKind);
        QFETCH(QString, expected);
        const QString right = TestCertificate::shared().fingerprint();
        // "none" has no branch and keeps the nullopt from init(), while "empty" stores a null
        // QString in the optional: a pin that is present but blank. The wrong pin has the right
        // length, so only its digits can refuse it. For "colons" the 64 digits become 32 pairs
        // with 31 colons, 95 characters in all.
        if (pinKind == u"right")
            pin = right;
        else if (pinKind == u"wrong")
            pin = QString(64, u'0');
        else if (pinKind == u"upper")
            pin = right.toUpper();
        else if (pinKind == u"colons")
            pin = QString::fromLatin1(QByteArray::fromHex(right.toLatin1()).toHex(':'));
        else if (pinKind == u"empty")
            pin = QString();
        QCOMPARE(outcome(api()), expected);
        QVERIFY(pinReads >= 1); // read at the handshake
        // The handshake fails before any HTTP is sent, so the server has no request on record.
        if (expected == u"refused")
            QCOMPARE(server->requests().size(), 0);
    }

    void changedPinReachesTheNextRequest()
    {
        const QString right = TestCertificate::shared().fingerprint();
        pin = right;
        QCOMPARE(outcome(api()), QStringLiteral("ok"));
        QCOMPARE(outcome(api()), QStringLiteral("ok"));
        // The connection is kept alive: the second request did not need a handshake.
        QCOMPARE(server->connectionCount(), 1);

        // If the connection kept from the two requests above served this call, the outcome would
        // be "ok" and the server would count three requests.
        pin = QString(64, u'a');
        QCOMPARE(outcome(api()), QStringLiteral("refused"));
        QCOMPARE(server->requests().size(), 2);

        pin = right;
        QCOMPARE(outcome(api()), QStringLiteral("ok"));
        pin.reset();
        QCOMPARE(outcome(api()), QStringLiteral("refused"));
        // Two requests from the start and one after the right pin came back; the refused calls add
        // nothing.
        QCOMPARE(server->requests().size(), 3);
    }

    void requestUnderWayOutlivesAPinChange()
    {
        const QString right = TestCertificate::shared().fingerprint();
        pin = right;
        server->on("GET", QStringLiteral("/api/v1/slow"),
                   TestReply::json(200, QJsonObject{{QStringLiteral("slow"), true}}).delayed(500ms));
        auto slow = api().get(QStringLiteral("/slow"));
        // Wait until the server holds the request, so the handshake is surely over before the pin
        // changes. The 500 ms delay keeps the answer back while the refused call runs.
        QTRY_COMPARE(server->requests().size(), 1);
        pin = QString(64, u'b');
        QCOMPARE(outcome(api()), QStringLiteral("refused"));
        QCOMPARE(waitForTask(std::move(slow)),
                 QJsonValue(QJsonObject{{QStringLiteral("slow"), true}}));
    }

    void trustedCertificatePassesWithoutPin()
    {
        TestCertificate::trustShared();
        // QCOMPARE returns from the function when it fails, so a guard takes the trust away on
        // that path too. Trust left in place would reach the tests that run after this one.
        const auto restore = qScopeGuard([] { TestCertificate::untrustShared(); });

        pin.reset();
        QCOMPARE(outcome(api()), QStringLiteral("ok"));
        QCOMPARE(pinReads, 1); // read for the request, never needed for the certificate
    }

    void managerOnItsOwnAppliesThePin()
    {
        pin = TestCertificate::shared().fingerprint();
        const auto manager = pinnedHttpClient(fingerprintFn());
        QNetworkReply *reply =
            manager->get(QNetworkRequest(QUrl(server->url(QStringLiteral("/api/v1/devices/me")))));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        reply->deleteLater();
    }

    void webSocket_data()
    {
        QTest::addColumn<bool>("rightPin");
        QTest::newRow("right pin connects") << true;
        QTest::newRow("wrong pin is refused") << false;
    }

    void webSocket()
    {
        QFETCH(bool, rightPin);
        server->acceptWebSockets(QStringLiteral("/api/v1/realtime"));
        pin = rightPin ? TestCertificate::shared().fingerprint() : QString(64, u'c');

        QWebSocket socket;
        // The pin has to be applied before open(), which starts the connection and with it the
        // handshake.
        pinWebSocket(&socket, fingerprintFn());
        QSignalSpy connected(&socket, &QWebSocket::connected);
        QSignalSpy disconnected(&socket, &QWebSocket::disconnected);
        QSignalSpy serverSide(server.get(), &TestServer::webSocketConnected);
        socket.open(KdsApi(server->url(QStringLiteral("/api/v1")), client.get()).realtimeUri());
        if (rightPin) {
            QVERIFY(connected.wait(5000));
            // The client may report the connection before the server emits its own signal, so this
            // waits; first() on the next line needs an entry in the list.
            QTRY_COMPARE(serverSide.size(), 1);
            QSignalSpy received(server->webSockets().first(), &QWebSocket::textMessageReceived);
            socket.sendTextMessage(QStringLiteral("{\"type\":\"auth\"}"));
            QVERIFY(received.wait(5000));
        } else {
            // A refused handshake ends in disconnected without connected being emitted, and the
            // server side never gets a WebSocket.
            QVERIFY(disconnected.wait(5000));
            QCOMPARE(connected.size(), 0);
            QCOMPARE(serverSide.size(), 0);
        }
        QVERIFY(pinReads >= 1);
    }
};

QTEST_GUILESS_MAIN(TestEdgePin)
#include "tst_edge_pin.moc"
