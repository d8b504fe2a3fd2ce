/*
 * Runs kelmarSendHttp() against a FakeHttpServer on this machine and checks how each outcome is
 * classified: a reply of whatever status is a success, while silence, a refused connection, an
 * unsupported address and an oversized body each have their own failure. Each test registers a
 * canned reply, builds a request with getOf(), adjusts its limits where needed and waits for the
 * coroutine to end. The tests share no server; the trust in the test certificate set up at the
 * start is the one thing they have in common.
 */
#include "kit/net/kelmar_http.h"

#include "task_wait.h"
#include "fake_http_server.h"

#include <QTest>

using namespace std::chrono_literals;

// Failures of a request told apart: time limits, no connection, size; replies of every status kept.
class KelmarHttpTest : public QObject
{
    Q_OBJECT

private:
    // The limits are short so that the tests of silent servers end quickly; tests in which time
    // should not decide, or decides differently, set their own.
    static KelmarHttpRequest getOf(const QString &url)
    {
        KelmarHttpRequest request;
        request.url = QUrl(url);
        request.headersLimit = 300ms;
        request.bodyLimit = 300ms;
        return request;
    }

private Q_SLOTS:
    // Has to run before the first TLS connection, because the default configuration is only picked
    // up by connections made after it changes.
    void initTestCase() { FakeHttpServer::trustTestCertificate(); }

    void replyOfAnyStatusArrives_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("200") << 200;
        // A 204 reply has no body by definition, so the test sends and expects an empty one for
        // this row.
        QTest::newRow("204") << 204;
        QTest::newRow("302 is not followed") << 302;
        QTest::newRow("400") << 400;
        QTest::newRow("404") << 404;
        QTest::newRow("429") << 429;
        QTest::newRow("503") << 503;
    }
    void replyOfAnyStatusArrives()
    {
        QFETCH(int, status);
        FakeHttpServer server;
        // Every status carries a Location that points back to this server, so a followed redirect
        // would show up as a hit on "/elsewhere".
        server.answer("GET", QStringLiteral("/x"),
                      {status, status == 204 ? QByteArray() : QByteArray("body"),
                       {{"Location", (server.origin() + QStringLiteral("/elsewhere")).toLatin1()},
                        {"Retry-After", "7"}}});
        const KelmarHttpOutcome outcome = waitForTask(kelmarSendHttp(getOf(server.origin() + QStringLiteral("/x"))));
        QCOMPARE(outcome.failure, KelmarHttpFailure::none);
        QCOMPARE(outcome.status, status);
        QCOMPARE(outcome.body, status == 204 ? QByteArray() : QByteArray("body"));
        // Asked for in lower case although the server sends "Retry-After": the lookup must ignore
        // case.
        QCOMPARE(outcome.header("retry-after"), std::optional<QByteArray>("7"));
        QCOMPARE(server.hits(QStringLiteral("/elsewhere")), 0);
    }

    void sendsMethodHeadersAndBody()
    {
        // The one test with a full exchange over TLS; it depends on the certificate trusted in
        // initTestCase().
        FakeHttpServer server(FakeHttpServer::Tls::on);
        server.answer("POST", QStringLiteral("/in"), {201, "ok", {}});
        KelmarHttpRequest request = getOf(server.origin() + QStringLiteral("/in"));
        request.method = "POST";
        request.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}};
        request.body = R"({"phone":"+77071234567"})";
        const KelmarHttpOutcome outcome = waitForTask(kelmarSendHttp(request));
        QCOMPARE(outcome.status, 201);
        // Exactly one request: a repeated POST would be seen here.
        QCOMPARE(server.seen().size(), 1);
        const auto &seen = server.seen().first();
        QCOMPARE(seen.method, QByteArray("POST"));
        QCOMPARE(seen.body, QByteArray(R"({"phone":"+77071234567"})"));
        QCOMPARE(seen.header("accept"), std::optional<QByteArray>("application/json"));
        QCOMPARE(seen.header("content-type"), std::optional<QByteArray>("application/json"));
    }

    void silentServerTimesOut_data()
    {
        QTest::addColumn<FakeHttpServer::Stall>("stall");
        QTest::newRow("before the headers") << FakeHttpServer::Stall::beforeHeaders;
        QTest::newRow("inside the body") << FakeHttpServer::Stall::inBody;
    }
    void silentServerTimesOut()
    {
        QFETCH(FakeHttpServer::Stall, stall);
        FakeHttpServer server;
        // For the row inside the body, these 6 bytes arrive with a Content-Length of 106, so the
        // headers are in time and only the body limit can end the wait.
        server.answer("GET", QStringLiteral("/slow"), {200, "{\"part", {}, stall});
        const KelmarHttpOutcome outcome =
            waitForTask(kelmarSendHttp(getOf(server.origin() + QStringLiteral("/slow"))));
        QCOMPARE(outcome.failure, KelmarHttpFailure::timedOut);
        // The part of the body that did arrive is dropped, so a caller cannot take it for a whole
        // reply.
        QVERIFY(outcome.body.isEmpty());
    }

    void limitsApplyToHeadersAndBodySeparately_data()
    {
        QTest::addColumn<int>("headersDelay");
        QTest::addColumn<int>("bodyDelay");
        QTest::addColumn<KelmarHttpFailure>("failure");
        // Limits: 600 ms for the headers, then 600 ms for the body.
        QTest::newRow("prompt") << 0 << 0 << KelmarHttpFailure::none;
        // 1500 ms is well past the 600 ms limit, which leaves room for a slow machine without
        // making the result uncertain.
        QTest::newRow("headers late") << 1500 << 0 << KelmarHttpFailure::timedOut;
        QTest::newRow("body late") << 0 << 1500 << KelmarHttpFailure::timedOut;
        // Together the delays make 800 ms, more than either limit. The row fails if one 600 ms
        // limit covers the whole request, and passes only when the body's time starts anew after
        // the headers.
        QTest::newRow("both slow, each within its limit") << 400 << 400 << KelmarHttpFailure::none;
    }
    void limitsApplyToHeadersAndBodySeparately()
    {
        QFETCH(int, headersDelay);
        QFETCH(int, bodyDelay);
        QFETCH(KelmarHttpFailure, failure);
        FakeHttpServer server;
        // Sets status, body and headers only; the delays follow by name from the row.
        FakeHttpServer::Reply reply{200, "{}", {}};
        reply.headersDelayMs = headersDelay;
        reply.bodyDelayMs = bodyDelay;
        server.answer("GET", QStringLiteral("/x"), reply);
        KelmarHttpRequest request = getOf(server.origin() + QStringLiteral("/x"));
        request.headersLimit = 600ms;
        request.bodyLimit = 600ms;
        QCOMPARE(waitForTask(kelmarSendHttp(request)).failure, failure);
    }

    void refusedConnectionIsUnreachable()
    {
        const KelmarHttpOutcome outcome =
            waitForTask(kelmarSendHttp(getOf(FakeHttpServer::closedOrigin() + QStringLiteral("/x"))));
        QCOMPARE(outcome.failure, KelmarHttpFailure::unreachable);
    }

    void untrustedCertificateIsAnotherFailure()
    {
        // A plain server spoken to over TLS fails the handshake: neither time-out nor unreachable.
        FakeHttpServer server;
        QString url = server.origin() + QStringLiteral("/x");
        url.replace(QStringLiteral("http://"), QStringLiteral("https://"));
        const KelmarHttpOutcome outcome = waitForTask(kelmarSendHttp(getOf(url)));
        QVERIFY(outcome.failure != KelmarHttpFailure::none);
        QVERIFY(outcome.failure != KelmarHttpFailure::timedOut);
    }

    void unsupportedAddressIsAnotherFailure()
    {
        // No server is needed: an empty address and a scheme other than HTTP are reported as a
        // failure, not thrown.
        QCOMPARE(waitForTask(kelmarSendHttp(getOf(QString()))).failure, KelmarHttpFailure::other);
        QCOMPARE(waitForTask(kelmarSendHttp(getOf(QStringLiteral("ftp://127.0.0.1/x")))).failure,
                 KelmarHttpFailure::other);
    }

    void bodyLongerThanAllowedIsTooLarge_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<KelmarHttpFailure>("failure");
        // The limit is inclusive: 4096 bytes with maxBodyBytes 4096 pass, and 4097 do not.
        QTest::newRow("at the limit") << 4096 << KelmarHttpFailure::none;
        QTest::newRow("one byte more") << 4097 << KelmarHttpFailure::tooLarge;
        // 3 MiB does not arrive in one piece, so the limit must also hold for a body that comes in
        // parts.
        QTest::newRow("far more") << 3 * 1024 * 1024 << KelmarHttpFailure::tooLarge;
    }
    void bodyLongerThanAllowedIsTooLarge()
    {
        QFETCH(int, size);
        QFETCH(KelmarHttpFailure, failure);
        FakeHttpServer server;
        server.answer("GET", QStringLiteral("/big"), {200, QByteArray(size, 'x'), {}});
        KelmarHttpRequest request = getOf(server.origin() + QStringLiteral("/big"));
        // Wide time limits, so that the size alone decides the outcome even when 3 MiB are sent.
        request.headersLimit = 5000ms;
        request.bodyLimit = 5000ms;
        request.maxBodyBytes = 4096;
        const KelmarHttpOutcome outcome = waitForTask(kelmarSendHttp(request));
        QCOMPARE(outcome.failure, failure);
        // A body that is too large is not handed over cut to the limit; the outcome's body is
        // empty.
        QCOMPARE(outcome.body.size(), failure == KelmarHttpFailure::none ? size : 0);
    }
};

// Provides an application object without a GUI, which the event loop, timers and sockets need. The
// include after it brings in the meta-object code of a Q_OBJECT class declared in a .cpp file.
QTEST_GUILESS_MAIN(KelmarHttpTest)
#include "kelmar_http_test.moc"
