// HTTPS and WSS of the local server with a certificate made by openssl at test time, and a second listener that
// plays the branch edge server on the same network state.
#include "devserver/dev_server.h"
#include "peer.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace devserver;

namespace {

// The time is fixed, so two bodies with the same id differ at most in offline. That field is left
// out entirely when false instead of being sent as false.
QJsonObject stepBody(const QString &id, bool offline = false)
{
    QJsonObject body{{QStringLiteral("clientEventId"), id}, {QStringLiteral("occurredAt"), QStringLiteral("2026-12-21T10:00:00.000Z")}};
    if (offline)
        body.insert(QStringLiteral("offline"), true);
    return body;
}

// Works on its own copy of the address. The scheme https becomes wss and anything else becomes ws,
// so the live channel is encrypted exactly when the base is. The path is extended, not replaced:
// /x becomes /x/realtime.
QUrl liveOf(QUrl base)
{
    base.setScheme(base.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    base.setPath(base.path() + QStringLiteral("/realtime"));
    return base;
}

} // namespace

// The slots share only the folder and the two certificates, which initTestCase makes before any
// other slot runs. Each slot starts its own server, so no network state passes from one to the
// next.
class DevServerTlsTest : public QObject {
    Q_OBJECT

private:
    // A member rather than a local, because later slots still read the certificate and key files
    // in it.
    QTemporaryDir folder;
    TestCertificate cloudCert;
    TestCertificate edgeCert;

    // Reads the two PEM files into the objects that startEdge takes. Returns false if a file
    // cannot be opened or either result is null; the key is parsed as RSA, so a key of another
    // type fails here too.
    static bool load(const TestCertificate &made, QSslCertificate *certificate, QSslKey *key)
    {
        QFile cert(made.certFile), keyFile(made.keyFile);
        if (!cert.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return false;
        *certificate = QSslCertificate(cert.readAll(), QSsl::Pem);
        *key = QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
        return !certificate->isNull() && !key->isNull();
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips all slots of the class, so none of them has to check for
        // TLS itself.
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS backend");
        QVERIFY(folder.isValid());
        // Cloud and edge get different certificates, so a client pinned to one listener's
        // fingerprint would notice if the other's certificate were presented.
        cloudCert = makeCertificate(folder.path(), QStringLiteral("cloud"));
        QVERIFY2(cloudCert.ok, qPrintable(cloudCert.error));
        edgeCert = makeCertificate(folder.path(), QStringLiteral("edge"));
        QVERIFY2(edgeCert.ok, qPrintable(edgeCert.error));
    }

    // Goes through one TLS server in steps: a client without the pin fails, a pinned one gets
    // answers, the live channel reaches ready, and large request bodies are either taken whole or
    // refused.
    void httpsAndWssWithThePinnedCertificate()
    {
        Config config = Config::forTests();
        config.tlsCertFile = cloudCert.certFile;
        config.tlsKeyFile = cloudCert.keyFile;
        DevServer server(config);
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        QCOMPARE(server.baseUrl().scheme(), QStringLiteral("https"));
        QCOMPARE(server.front().certificateFingerprint(), cloudCert.fingerprint);

        Peer untrusting(server.baseUrl());
        // This client has no fingerprint to compare with, and the certificate comes from no known
        // authority, so the handshake has to fail before any HTTP answer.
        QCOMPARE(untrusting.get(QStringLiteral("/version")).error, QNetworkReply::SslHandshakeFailedError);
        Peer pinned(server.baseUrl());
        pinned.pinnedFingerprint = cloudCert.fingerprint;
        const Answer version = pinned.get(QStringLiteral("/version"));
        QCOMPARE(version.status, 200);
        QVERIFY(!version.header("date").isEmpty());

        const DeviceHandle device = server.bindStation();
        // The live channel needs the same fingerprint as the requests. The order is fixed:
        // connect, send the device's authorization, then wait for ready.
        LiveClient live(liveOf(server.baseUrl()), cloudCert.fingerprint);
        QVERIFY(live.connectNow());
        live.sendAuth(device.authorization());
        QVERIFY(live.waitFor(QStringLiteral("ready")));

        // A body far larger than the connection's read buffer comes through TLS whole; one over the limit is refused.
        pinned.authorization = device.authorization();
        // The padding is 3 MiB (3145728 characters) in the first request and 17 MiB (17825792) in
        // the second, so the limit on a body lies between the two.
        QJsonObject body{{QStringLiteral("restaurantId"), server.demo().restaurantId},
                         {QStringLiteral("status"), QStringLiteral("STOP_LIST")},
                         {QStringLiteral("padding"), QString(3 * 1024 * 1024, QLatin1Char('x'))}};
        QCOMPARE(pinned.put(QStringLiteral("/kds/product-variants/pv-plov/availability"), body).status, 200);
        body.insert(QStringLiteral("padding"), QString(17 * 1024 * 1024, QLatin1Char('x')));
        QCOMPARE(pinned.put(QStringLiteral("/kds/product-variants/pv-plov/availability"), body).status, 413);
    }

    // The key file is a good one, so the missing certificate is the only reason to refuse the
    // start, and the error must name that file.
    void unreadableTlsFilesStopTheStart()
    {
        Config config = Config::forTests();
        config.tlsCertFile = folder.filePath(QStringLiteral("missing.pem"));
        config.tlsKeyFile = cloudCert.keyFile;
        DevServer server(config);
        QString error;
        QVERIFY(!server.start(&error));
        QVERIFY(error.contains(QStringLiteral("missing.pem")));
    }

    // The server's own listener runs here without TLS files while the edge has a certificate. Both
    // are asked with the same device authorization and must answer from one shared state.
    void edgeServesTheSameNetwork()
    {
        DevServer server(Config::forTests());
        QVERIFY(server.start());
        QSslCertificate certificate;
        QSslKey key;
        QVERIFY(load(edgeCert, &certificate, &key));
        QString error;
        HttpFront *edge = server.startEdge(certificate, key, {}, 0, &error);
        QVERIFY2(edge, qPrintable(error));
        QVERIFY(edge->port() != server.port());

        const DeviceHandle device = server.bindStation();
        Peer cloud(server.baseUrl());
        cloud.authorization = device.authorization();
        const Answer record = cloud.get(QStringLiteral("/devices/me"));
        // The device's record, read from the cloud, carries the address and fingerprint of the
        // edge, which is all a client needs to connect to it with a pin.
        QCOMPARE(record.json.value(QStringLiteral("branchEdgeUrl")).toString(), edge->baseUrlText());
        QVERIFY(record.json.value(QStringLiteral("branchEdgeUrl")).toString().startsWith(QStringLiteral("https://")));
        QCOMPARE(record.json.value(QStringLiteral("branchEdgeFingerprint")).toString(), edgeCert.fingerprint);

        Peer onEdge(edge->baseUrl());
        onEdge.authorization = device.authorization();
        onEdge.pinnedFingerprint = edgeCert.fingerprint;
        QCOMPARE(onEdge.get(QStringLiteral("/devices/me")).json.value(QStringLiteral("id")).toString(), record.json.value(QStringLiteral("id")).toString());

        // A dish step taken at the edge counts once, also when it is replayed to the cloud later.
        const SeededOrder order = server.addOrder(server.demo().hotStationId, {QStringLiteral("Плов")});
        const QString start = QStringLiteral("/kitchen-tasks/%1/items/%2/start").arg(order.taskIds.first(), order.orderItemIds.first());
        // The first report of this step goes to the edge. The replay below sends the same id to
        // the cloud, marked offline, and must come back as a duplicate, leaving one applied event
        // in total.
        QCOMPARE(onEdge.post(start, stepBody(QStringLiteral("e-edge"))).status, 200);
        const Answer replay = cloud.post(start, stepBody(QStringLiteral("e-edge"), true));
        QCOMPARE(replay.status, 200);
        QCOMPARE(replay.json.value(QStringLiteral("duplicate")).toBool(), true);
        QCOMPARE(server.appliedEvents(device.id).size(), 1);

        // The edge's live channel speaks for the same network.
        LiveClient live(liveOf(edge->baseUrl()), edgeCert.fingerprint);
        QVERIFY(live.connectNow());
        live.sendAuth(device.authorization());
        QVERIFY(live.waitFor(QStringLiteral("ready")));
        // Counted before the order is added, so that the wait below is for an event that follows
        // it and not for an earlier message.
        const int seen = int(live.messages.size());
        server.addOrder(server.demo().hotStationId, {QStringLiteral("Манты")});
        QVERIFY(live.waitFor(QStringLiteral("event"), 5000, seen));
    }

    // At the cap a TLS client that cannot be let in is still answered (503 with Retry-After once encrypted), not
    // cut off without a word.
    void turnedAwayOverTlsIsAnswered()
    {
        Config config = Config::forTests();
        config.tlsCertFile = cloudCert.certFile;
        config.tlsKeyFile = cloudCert.keyFile;
        // Kept small so that four sockets are enough to reach the cap.
        config.limits.maxConnections = 4;
        DevServer server(config);
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        // Holds the sockets until the end of the test, because a destroyed socket would close and
        // free a place. QTcpSocket cannot be copied, hence the pointers.
        std::vector<std::unique_ptr<QTcpSocket>> holders;
        for (int i = 0; i < 4; ++i) {
            holders.push_back(std::make_unique<QTcpSocket>());
            // Plain TCP sockets that never begin a TLS handshake; they still take up places.
            holders.back()->connectToHost(QHostAddress::LocalHost, server.port());
            QVERIFY(holders.back()->waitForConnected(5000));
        }
        // A socket counts as connected once the system has accepted it, which can be before the
        // server has taken it in. Waiting for 4 makes sure that the next client is the fifth and
        // meets a full server.
        QTRY_COMPARE(server.front().openConnections(), 4);
        Peer peer(server.baseUrl());
        peer.pinnedFingerprint = cloudCert.fingerprint;
        const Answer turned = peer.get(QStringLiteral("/version"));
        QCOMPARE(turned.status, 503);
        QCOMPARE(turned.errorCode(), QStringLiteral("SERVER_BUSY"));
        QVERIFY(!turned.header("Retry-After").isEmpty());
    }

    // Checks the two degrees of the cut-off, then stops and resumes the edge's listener, with the
    // cloud answering throughout.
    void cutOffEdgeRefusesDishSteps()
    {
        DevServer server(Config::forTests());
        QVERIFY(server.start());
        QSslCertificate certificate;
        QSslKey key;
        QVERIFY(load(edgeCert, &certificate, &key));
        HttpFront *edge = server.startEdge(certificate, key);
        QVERIFY(edge);
        const DeviceHandle device = server.bindStation();
        Peer onEdge(edge->baseUrl());
        onEdge.authorization = device.authorization();
        onEdge.pinnedFingerprint = edgeCert.fingerprint;
        Peer cloud(server.baseUrl());
        cloud.authorization = device.authorization();
        const SeededOrder order = server.addOrder(server.demo().hotStationId, {QStringLiteral("Плов"), QStringLiteral("Лагман")});
        const QString task = order.taskIds.first();
        // Both dishes belong to the order's first task; n is 0 or 1.
        auto dish = [&](int n) { return QStringLiteral("/kitchen-tasks/%1/items/%2/start").arg(task, order.orderItemIds.at(n)); };

        // With one argument only steps on single dishes are refused: dish 0 gets 503, while
        // starting the whole task just below still gets 200.
        edge->faults().setEdgeCutOff(true);
        const Answer refused = onEdge.post(dish(0), stepBody(QStringLiteral("e-1")));
        QCOMPARE(refused.status, 503);
        QCOMPARE(refused.errorCode(), QStringLiteral("OFFLINE_UNAVAILABLE"));
        QVERIFY(!refused.errorMessage().isEmpty());
        QCOMPARE(onEdge.post(QStringLiteral("/kitchen-tasks/%1/start").arg(task), stepBody(QStringLiteral("e-2"))).status, 200);
        QCOMPARE(cloud.post(dish(0), stepBody(QStringLiteral("e-1"))).status, 200);  // the cloud itself is not cut off
        // The second argument extends the refusal to steps on the whole task, so the pause is
        // turned away as well.
        edge->faults().setEdgeCutOff(true, true);
        QCOMPARE(onEdge.post(QStringLiteral("/kitchen-tasks/%1/pause").arg(task), stepBody(QStringLiteral("e-3"))).errorCode(),
                 QStringLiteral("OFFLINE_UNAVAILABLE"));
        // Of the four steps sent so far, the two refused at the edge (e-1 and e-3) left nothing.
        // Counted are e-2 from the edge and e-1, which the cloud took afterwards under the same
        // id.
        QCOMPARE(server.appliedEvents(device.id).size(), 2);

        // A stopped edge leaves the cloud working.
        edge->stopListening();
        // Status 0 means that no HTTP answer came at all, unlike the 503 of a cut-off edge that is
        // still listening.
        QVERIFY(onEdge.get(QStringLiteral("/devices/me")).status == 0);
        QCOMPARE(cloud.get(QStringLiteral("/devices/me")).status, 200);
        // onEdge keeps the address it was built with, so the listener has to come back at the same
        // one for the last request to reach it.
        QVERIFY(edge->resumeListening());
        edge->faults().setEdgeCutOff(false);
        // Uses dish 1, since dish 0 has already been started through the cloud.
        QCOMPARE(onEdge.post(dish(1), stepBody(QStringLiteral("e-4"))).status, 200);
    }
};

// Needs no display, only the event loop of a QCoreApplication, in which both the server and its
// clients run.
QTEST_GUILESS_MAIN(DevServerTlsTest)
#include "tst_devserver_tls.moc"
