// PinnedClient on its own against a real HTTP(S) server on 127.0.0.1: what it sends, its two time
// limits, the failures that mean offline, a body longer than the request allows, and the entry
// flow's requests on clients of their own (kelmarSendHttp): any status arrives, no redirect is
// followed, no connection is shared, every failure is "no answer". The certificate pin: tst_edge_pin.

#include "kit/net/kelmar_http.h"
#include "kit/net/offline_exception.h"
#include "kit/net/pinned_client.h"
#include "kit/net/transport_error.h"

#include "task_wait.h"
#include "test_server.h"

#include <QScopeGuard>
#include <QSslConfiguration>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Sends HTTP and HTTPS requests to a scripted server and checks what comes back: a response, an
// exception or an empty optional. A helper builds a request from an address and a time limit, and
// tests adjust its other fields before sending. Tests on a client object wait for the response
// with waitForTask or for a given exception type with taskFailure. The entry flow tests call
// kelmarSendHttp, where a failure shows as std::nullopt. A plain HTTP server is rebuilt around
// every test row, and tests that need TLS start their own.
PinnedRequest getOf(const QString &url, std::chrono::milliseconds timeout = 2s)
{
    PinnedRequest request;
    request.url = QUrl(url);
    request.timeout = timeout;
    return request;
}

} // namespace

// Qt Test runs a slot once for each row made by the slot of the same name ending in _data, so a
// new case usually needs a new row and no new code. Rows that name a failure also need a branch in
// the test, because the last else takes any name it does not recognise.
class TestPinnedClient : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestServer> server;

private slots:
    // Runs before each row, not just once per slot, so replies, request counts and connection
    // counts start fresh. If listen() fails here, Qt Test skips the row's body.
    void init()
    {
        server = std::make_unique<TestServer>();
        QVERIFY(server->listen());
    }

    void cleanup() { server.reset(); }

    // --- PinnedClient

    void sendsMethodHeadersAndBody()
    {
        TestServer tls;
        QVERIFY(tls.listenTls(TestCertificate::shared()));
        tls.on("POST", QStringLiteral("/in"), TestReply::raw(201, "ok"));
        // The pin comes from a callback that returns the server's own fingerprint. That is what
        // lets this HTTPS request through, as the test never calls trustShared().
        PinnedClient client([] { return std::optional<QString>(TestCertificate::shared().fingerprint()); });
        PinnedRequest request = getOf(tls.url(QStringLiteral("/in")));
        request.method = "POST";
        request.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}};
        request.body = R"({"phone":"+77071234567"})";
        const PinnedResponse response = waitForTask(client.send(request));
        QCOMPARE(response.status, 201);
        QCOMPARE(response.body, QByteArray("ok"));
        // Exactly one request: a client that repeated the POST would fail here.
        QCOMPARE(tls.requests().size(), 1);
        const TestRequest seen = tls.lastRequest();
        QCOMPARE(seen.method, QByteArray("POST"));
        QCOMPARE(seen.body, QByteArray(R"({"phone":"+77071234567"})"));
        QCOMPARE(seen.header("accept"), QByteArray("application/json"));
        QCOMPARE(seen.header("content-type"), QByteArray("application/json"));
    }

    // The third argument of stallBody is how many bytes go out before the pause, and the optional
    // fourth is how long the pause lasts. Delays of 1500 ms are well past the 600 ms limit, while
    // 400 ms is well inside it.
    void timeLimits_data()
    {
        QTest::addColumn<TestReply>("reply");
        QTest::addColumn<QString>("timedOut"); // how the cause begins; empty: the reply arrives
        // The client waits 600 ms for the response to start and 600 ms more for the body.
        const QString headers = QStringLiteral("no response within");
        const QString body = QStringLiteral("response body not complete within");
        QTest::newRow("prompt") << TestReply::json(200, QJsonObject()) << QString();
        QTest::newRow("accepts and never answers") << TestReply::hang() << headers;
        QTest::newRow("headers, then the body stalls")
            << TestReply::stallBody(200, R"({"a":"0123456789"})", 5) << body;
        QTest::newRow("headers too late") << TestReply::json(200, QJsonObject()).delayed(1500ms) << headers;
        QTest::newRow("body too late") << TestReply::stallBody(200, "{}", 0, 1500ms) << body;
        // Takes about 400 + 400 = 800 ms in all, so it passes only if the two limits run one after
        // the other. One limit of 600 ms over the whole exchange would break this row.
        QTest::newRow("headers late, body late, each within its limit")
            << TestReply::stallBody(200, "{}", 0, 400ms).delayed(400ms) << QString();
    }
    void timeLimits()
    {
        QFETCH(TestReply, reply);
        QFETCH(QString, timedOut);
        server->on("GET", QStringLiteral("/slow"), reply);
        // The server speaks plain HTTP, so there is no certificate to pin and an empty fingerprint
        // function is enough.
        PinnedClient client{FingerprintFn()};
        const PinnedRequest request = getOf(server->url(QStringLiteral("/slow")), 600ms);
        if (timedOut.isEmpty()) {
            QCOMPARE(waitForTask(client.send(request)).status, 200);
        } else {
            const auto error = taskFailure<OfflineException>(client.send(request));
            QVERIFY(error);
            // The start of the cause tells which of the two limits ran out; the exception type
            // alone is the same for both.
            QVERIFY2(error->cause().startsWith(timedOut), qPrintable(error->toString()));
        }
    }

    void connectionFailuresAreOffline_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("connection refused") << "refused";
        QTest::newRow("closed before answering") << "close";
        QTest::newRow("closed in the middle of the body") << "midBody";
        QTest::newRow("host not found") << "noHost";
    }
    void connectionFailuresAreOffline()
    {
        QFETCH(QString, failure);
        QString url = server->url(QStringLiteral("/x"));
        if (failure == u"refused") {
            url = TestServer::closedUrl(QStringLiteral("/x"));
        } else if (failure == u"close") {
            server->on("GET", QStringLiteral("/x"), TestReply::close());
        } else if (failure == u"midBody") {
            // Sends 4 of the 18 body bytes and then stalls, so the connection is sure to close on
            // an unfinished body.
            server->on("GET", QStringLiteral("/x"), TestReply::stallBody(200, R"({"a":"0123456789"})", 4));
            // The close waits 100 ms after the request arrives, which leaves time for the headers
            // and the first bytes to go out. The server is the context of both the connection and
            // the timer, so a pending close is dropped when cleanup() destroys the server.
            connect(server.get(), &TestServer::requestReceived, server.get(),
                    [this] { QTimer::singleShot(100, server.get(), &TestServer::closeConnections); });
        } else {
            // The .invalid domain is reserved and never resolves, so the lookup fails on any
            // network.
            url = QStringLiteral("http://no-such-host.invalid/x");
        }
        PinnedClient client{FingerprintFn()};
        // With 5 s allowed, the close after 100 ms comes long before the client's own limit and is
        // what ends the midBody row.
        const auto error = taskFailure<OfflineException>(client.send(getOf(url, 5s)));
        QVERIFY(error);
        QVERIFY(!error->cause().isEmpty());
    }

    // The limit is inclusive: with 4096 allowed, 4096 bytes arrive whole and 4097 fail. Rows
    // without a length matter because the client then learns the size only by counting what it
    // receives, and has no header to refuse early.
    void bodyLongerThanAllowed_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("announced"); // with Content-Length, or until the connection closes
        QTest::addColumn<bool>("kept");
        QTest::newRow("at the limit") << 4096 << true << true;
        QTest::newRow("one byte more") << 4097 << true << false;
        QTest::newRow("far more") << 3 * 1024 * 1024 << true << false;
        QTest::newRow("at the limit, no length") << 4096 << false << true;
        QTest::newRow("one byte more, no length") << 4097 << false << false;
        QTest::newRow("far more, no length") << 3 * 1024 * 1024 << false << false;
    }
    void bodyLongerThanAllowed()
    {
        QFETCH(int, size);
        QFETCH(bool, announced);
        QFETCH(bool, kept);
        const TestReply reply = TestReply::raw(200, QByteArray(size, 'x'), "application/octet-stream");
        server->on("GET", QStringLiteral("/big"), announced ? reply : reply.withoutLength());
        PinnedClient client{FingerprintFn()};
        PinnedRequest request = getOf(server->url(QStringLiteral("/big")), 5s);
        request.maxBodyBytes = 4096;
        if (kept) {
            QCOMPARE(waitForTask(client.send(request)).body.size(), size);
        } else {
            // An oversized body is not reported as offline: it must be a TransportError, with a
            // code that says the content was at fault and with cancelled() false.
            const auto error = taskFailure<TransportError>(client.send(request));
            QVERIFY(error);
            QCOMPARE(error->error(), QNetworkReply::UnknownContentError);
            QVERIFY(!error->cancelled());
        }
    }

    void unsupportedAddressIsATransportError_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("empty") << QString();
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/x");
    }
    // An address the client cannot use fails through the task as a TransportError, where a caller
    // already handles failures, and does not count as a cancelled request.
    void unsupportedAddressIsATransportError()
    {
        QFETCH(QString, url);
        PinnedClient client{FingerprintFn()};
        const auto error = taskFailure<TransportError>(client.send(getOf(url)));
        QVERIFY(error);
        QVERIFY(!error->cancelled());
    }

    // --- the entry flow's requests

    void entryRequestGetsAnyStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("200") << 200;
        QTest::newRow("204") << 204;
        QTest::newRow("302 is not followed") << 302;
        QTest::newRow("307 is not followed") << 307;
        QTest::newRow("400") << 400;
        QTest::newRow("404") << 404;
        QTest::newRow("429") << 429;
        QTest::newRow("503") << 503;
    }
    void entryRequestGetsAnyStatus()
    {
        QFETCH(int, status);
        // A 204 response has no body by definition, so that row expects an empty one.
        const QByteArray body = status == 204 ? QByteArray() : QByteArray("body");
        // Location goes out with every status, so the 302 and 307 rows have a real target on the
        // same server. A client that followed it would raise the hit count of /elsewhere above 0.
        server->on("GET", QStringLiteral("/x"),
                   TestReply::raw(status, body)
                       .withHeader("Location", server->url(QStringLiteral("/elsewhere")).toLatin1())
                       .withHeader("Retry-After", "7"));
        const auto reply = waitForTask(kelmarSendHttp(getOf(server->url(QStringLiteral("/x")))));
        QVERIFY(reply);
        QCOMPARE(reply->status, status);
        QCOMPARE(reply->body, body);
        // The header is sent as Retry-After and looked up in lower case, so the lookup must not
        // depend on letter case.
        QCOMPARE(reply->header("retry-after"), std::optional<QByteArray>("7"));
        QCOMPARE(server->hits(QStringLiteral("/elsewhere")), 0);
    }

    void entryRequestsShareNoConnection()
    {
        server->on("GET", QStringLiteral("/x"), TestReply::raw(200, "a"));
        QVERIFY(waitForTask(kelmarSendHttp(getOf(server->url(QStringLiteral("/x"))))));
        QVERIFY(waitForTask(kelmarSendHttp(getOf(server->url(QStringLiteral("/x"))))));
        QCOMPARE(server->requests().size(), 2);
        // Two requests to one host over a shared client could reuse a kept-alive connection and
        // give a count of 1. A count of 2 shows that each request opened its own.
        QCOMPARE(server->connectionCount(), 2);
    }

    void entryRequestFailureIsNoAnswer_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("connection refused") << "refused";
        QTest::newRow("no answer in time") << "hang";
        QTest::newRow("body stalls") << "stall";
        QTest::newRow("body cut short") << "cut";
        QTest::newRow("body too long") << "long";
        QTest::newRow("untrusted certificate") << "certificate";
    }
    void entryRequestFailureIsNoAnswer()
    {
        QFETCH(QString, failure);
        TestServer tls;
        QVERIFY(tls.listenTls(TestCertificate::shared()));
        tls.on("GET", QStringLiteral("/x"), TestReply::raw(200, "{}"));
        // The short limit serves the hang and stall rows, which end only when it runs out.
        PinnedRequest request = getOf(server->url(QStringLiteral("/x")), 500ms);
        if (failure == u"refused") {
            request.url = QUrl(TestServer::closedUrl(QStringLiteral("/x")));
        } else if (failure == u"hang") {
            server->on("GET", QStringLiteral("/x"), TestReply::hang());
        } else if (failure == u"stall") {
            server->on("GET", QStringLiteral("/x"), TestReply::stallBody(200, R"({"a":"0123456789"})", 4));
        } else if (failure == u"cut") {
            server->on("GET", QStringLiteral("/x"), TestReply::stallBody(200, R"({"a":"0123456789"})", 4));
            // Same reply as in the stall row, but the longer limit makes the closed connection,
            // and not the timeout, end the request.
            request.timeout = 5s;
            connect(server.get(), &TestServer::requestReceived, server.get(),
                    [this] { QTimer::singleShot(100, server.get(), &TestServer::closeConnections); });
        } else if (failure == u"long") {
            server->on("GET", QStringLiteral("/x"), TestReply::raw(200, QByteArray(100, 'x')));
            // One byte less than the 100-byte body, the smallest excess that must fail.
            request.maxBodyBytes = 99;
        } else {
            request.url = QUrl(tls.url(QStringLiteral("/x")));
        }
        QCOMPARE(waitForTask(kelmarSendHttp(request)), std::nullopt);
        // The result alone cannot show when the request failed. Zero requests on the TLS server
        // proves that nothing was sent to a host whose certificate is not trusted.
        if (failure == u"certificate")
            QCOMPARE(tls.requests().size(), 0);
    }

    void entryRequestPassesTrustedCertificates()
    {
        TestServer tls;
        QVERIFY(tls.listenTls(TestCertificate::shared()));
        tls.on("GET", QStringLiteral("/x"), TestReply::raw(200, "{}"));
        TestCertificate::trustShared();
        // QVERIFY returns from the function when it fails, so the guard is needed to withdraw the
        // trust on that path too. Trust left in place could let the untrusted certificate row
        // succeed in a later run of that test.
        const auto restore = qScopeGuard([] { TestCertificate::untrustShared(); });
        const auto reply = waitForTask(kelmarSendHttp(getOf(tls.url(QStringLiteral("/x")))));
        QVERIFY(reply);
        QCOMPARE(reply->status, 200);
    }
};

// Starts a QCoreApplication without a GUI, which gives the network code and timers their event
// loop.
QTEST_GUILESS_MAIN(TestPinnedClient)
#include "tst_pinned_client.moc"
