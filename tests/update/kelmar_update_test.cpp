// The update checker against a real HTTP server on 127.0.0.1, through the program's PinnedClient:
// the server's environment word, the minimum version, the check schedule, the foreground, the
// repeat check the user asks for, and a checker destroyed while it waits.

#include "app/net/kds_api.h"
#include "kit/net/pinned_client.h"
#include "kit/update/kelmar_update.h"

#include "task_wait.h"
#include "test_server.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The environment word sits at the root of the server, outside "/api/v1". The version path is the
// bound address plus "/version", as the API client in services() asks for it.
const QString kEnvironmentPath = QStringLiteral("/.well-known/kelmar-environment");
const QString kVersionPath = QStringLiteral("/api/v1/version");

// Takes a QJsonValue and not a string, so that a row can also send a minimum of the wrong type,
// such as the number 2.
QJsonObject versionReply(const QJsonValue &kds)
{
    return QJsonObject{{QStringLiteral("minAppVersions"), QJsonObject{{QStringLiteral("kds"), kds}}}};
}

} // namespace

// Runs a real checker over a loopback server, with a new server, client and folder for each test
// function and row. A test scripts the server's replies, lets a check run to its end, then
// compares the checker's state and the number of its changed signals. The checker is a local of
// the test, so it is gone before cleanup() takes the client and the server away.
class TestKelmarUpdate : public QObject
{
    Q_OBJECT

private:
    // The services read these members when they are called, not when the checker is made.
    // Assigning another address or route in mid-test therefore affects the next check of a checker
    // that already exists.
    std::unique_ptr<TestServer> server;
    std::unique_ptr<PinnedClient> client;
    std::unique_ptr<QTemporaryDir> folder;
    // What serverAddress gives.
    std::optional<QString> address;
    // fetchVersion calls started and ended, and the limit of the last one.
    int versionAsks = 0;
    // Failed requests count as answers too. A call without an address does not: it raises
    // versionAsks alone.
    int versionAnswers = 0;
    // init() does not reset this, so a test reads it after a check of its own.
    std::chrono::milliseconds versionLimit{0};

    // The checker's services as the entry builds them: "/version" through the device's API client,
    // the environment through the pinned client.
    KelmarUpdateServices services()
    {
        // The lambdas hold the fixture's pointer and own nothing.
        KelmarUpdateServices result;
        result.serverAddress = [this] { return address; };
        // A coroutine: it runs up to the co_await within the call, so versionAsks has already
        // risen when the caller gets its task. Tests that compare versionAsks straight after an
        // emit or a start() rely on this.
        result.fetchVersion = [this](std::chrono::milliseconds limit) -> QCoro::Task<std::optional<QJsonValue>> {
            ++versionAsks;
            versionLimit = limit;
            if (!address)
                co_return std::nullopt;
            // Built anew for each call from the current address. It lives in the coroutine's
            // frame, so it is still there when the awaited reply arrives.
            const KdsApi api = KdsApi(*address, client.get())
                                   .withDeviceToken(QStringLiteral("dev-token"))
                                   .withTimeout(limit);
            try {
                const QJsonValue reply = co_await api.get(QStringLiteral("/version"));
                ++versionAnswers;
                co_return reply;
            } catch (...) {
                // Counted before the error goes on to the checker, so that a test can wait for the
                // end of a failed request in the same way as for a good one.
                ++versionAnswers;
                throw;
            }
        };
        result.send = [this](PinnedRequest request) { return client->send(std::move(request)); };
        // The manifest on the same server (no route: no release) and a folder of the test's own.
        result.read = [this](const QString &key) -> std::optional<QString> {
            // The one key with a value. Other keys give nullopt, as if nothing were configured for
            // them.
            if (key == KelmarUpdate::manifestUrlKey)
                return server->url(QStringLiteral("/manifest.json"));
            return std::nullopt;
        };
        // Both folders are the same temporary one, which is removed when the next init() replaces
        // it.
        result.installer = std::make_shared<const WindowsUpdateInstaller>(folder->path(), folder->path());
        return result;
    }

    // The two periods are far longer than a test waits, so a second check within a test comes from
    // the test and not from the timer. They differ so that nextCheckPeriod() shows which of them
    // was chosen. The short request limit lets the rows with a hanging server end after half a
    // second.
    static KelmarUpdateTimings timings()
    {
        KelmarUpdateTimings result;
        result.answeredPeriod = 40min;
        result.silentPeriod = 2min;
        result.requestLimit = 500ms;
        return result;
    }

    // The defaults suit most tests. A test that needs another version, build or source changes a
    // loaded copy of the info and passes it in.
    std::unique_ptr<KelmarUpdate> makeUpdate(KelmarUpdateTimings times = timings(),
                                             KelmarAppInfo info = KelmarAppInfo::load())
    {
        return std::make_unique<KelmarUpdate>(std::move(info), services(), times);
    }

    // A later reply for the same path replaces the earlier one, which is how a test changes the
    // server's mind between two checks.
    void serveEnvironment(const TestReply &reply) { server->on("GET", kEnvironmentPath, reply); }
    void serveMinimum(const QJsonValue &kds) { server->on("GET", kVersionPath, TestReply::json(200, versionReply(kds))); }

private slots:
    // The server must listen before its address is taken, because the address holds the port. By
    // default "/version" answers an empty object, which is an answer without a minimum, and the
    // environment path has no route. A test adds what it needs on top.
    void init()
    {
        server = std::make_unique<TestServer>();
        QVERIFY(server->listen());
        folder = std::make_unique<QTemporaryDir>();
        client = std::make_unique<PinnedClient>([] { return std::optional<QString>(); });
        address = server->url(QStringLiteral("/api/v1"));
        server->on("GET", kVersionPath, TestReply::json(200, QJsonObject()));
        versionAsks = 0;
        versionAnswers = 0;
    }

    // The client goes first, while the server it may still be connected to exists.
    void cleanup()
    {
        client.reset();
        server.reset();
    }

    // Together the rows give the rule for a word: status 200, spaces and line ends around it
    // trimmed, a small letter first, then small letters, digits, dashes or underscores, 32
    // characters at most. Trimming does not reach inside, so "staging\nproduction" is refused.
    // "production" is a valid word, but it does not make a test server.
    void environment_data()
    {
        QTest::addColumn<TestReply>("reply");
        QTest::addColumn<QString>("word"); // empty: none
        QTest::addColumn<bool>("testServer");
        QTest::newRow("staging") << TestReply::raw(200, "staging", "text/plain") << "staging" << true;
        QTest::newRow("with spaces and newline") << TestReply::raw(200, "  staging \r\n", "text/plain") << "staging"
                                                 << true;
        QTest::newRow("digits, dash, underscore") << TestReply::raw(200, "dev_2-eu", "text/plain") << "dev_2-eu"
                                                  << true;
        QTest::newRow("production") << TestReply::raw(200, "production", "text/plain") << "production" << false;
        QTest::newRow("not found") << TestReply::error(404, "NOT_FOUND", "no") << "" << false;
        QTest::newRow("capital letter") << TestReply::raw(200, "Staging", "text/plain") << "" << false;
        QTest::newRow("word on an error status") << TestReply::raw(500, "staging", "text/plain") << "" << false;
        QTest::newRow("starts with a digit") << TestReply::raw(200, "1staging", "text/plain") << "" << false;
        QTest::newRow("33 characters") << TestReply::raw(200, QByteArray(33, 'a'), "text/plain") << "" << false;
        QTest::newRow("32 characters") << TestReply::raw(200, QByteArray(32, 'a'), "text/plain")
                                       << QString(32, QLatin1Char('a')) << true;
        QTest::newRow("two words") << TestReply::raw(200, "staging\nproduction", "text/plain") << "" << false;
        QTest::newRow("empty body") << TestReply::empty(200) << "" << false;
    }

    // The version reply holds no minimum here, so the word is the one thing that can raise
    // changed.
    void environment()
    {
        QFETCH(TestReply, reply);
        QFETCH(QString, word);
        QFETCH(bool, testServer);
        serveEnvironment(reply);
        const auto update = makeUpdate();
        QSignalSpy changed(update.get(), &KelmarUpdate::changed);

        waitForTask(update->check());
        QCOMPARE(update->environment(), word.isEmpty() ? std::nullopt : std::optional<QString>(word));
        QCOMPARE(update->testServer(), testServer);
        QCOMPARE(update->property("testServer").toBool(), testServer);
        QCOMPARE(update->askedAddress(), address);
        // A refused word leaves the checker as it began, with no word, so there is nothing to
        // announce.
        QCOMPARE(changed.size(), word.isEmpty() ? 0 : 1);

        // The same answer again changes nothing and says nothing.
        waitForTask(update->check());
        QCOMPARE(changed.size(), word.isEmpty() ? 0 : 1);
    }

    // The environment address is made from the scheme, host and port of the bound address. With
    // "/api/v1?branch=7#top" bound, the path, the query and the fragment must all be gone from the
    // request, while the port stays in the Host header.
    void environmentRequest()
    {
        serveEnvironment(TestReply::raw(200, "staging", "text/plain"));
        address = server->url(QStringLiteral("/api/v1?branch=7#top"));
        const auto update = makeUpdate();
        waitForTask(update->check());

        QCOMPARE(server->hits(kEnvironmentPath), 1);
        TestRequest request;
        // The version request is in the list as well. The hit count above has shown one
        // environment request, so the match is that one.
        for (const TestRequest &r : server->requests()) {
            if (r.path == kEnvironmentPath)
                request = r;
        }
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.query, QString());
        QCOMPARE(request.header("Host"), ("127.0.0.1:" + QByteArray::number(server->port())));
        QVERIFY(update->testServer());
    }

    // A server that cannot be asked this time keeps its word; another server does not inherit it.
    void failedRequest()
    {
        serveEnvironment(TestReply::raw(200, "staging", "text/plain"));
        const auto update = makeUpdate();
        QSignalSpy changed(update.get(), &KelmarUpdate::changed);
        waitForTask(update->check());
        QVERIFY(update->testServer());
        QCOMPARE(changed.size(), 1);

        // The connection breaks without a reply. That says nothing about the environment, so the
        // word stays.
        serveEnvironment(TestReply::close());
        waitForTask(update->check());
        QCOMPARE(update->environment(), std::optional<QString>(QStringLiteral("staging")));
        QVERIFY(update->testServer());

        // This request ends by the 500 ms limit and is treated like the broken connection, with no
        // signal.
        serveEnvironment(TestReply::hang());
        waitForTask(update->check());
        QCOMPARE(update->environment(), std::optional<QString>(QStringLiteral("staging")));
        QCOMPARE(changed.size(), 1);

        // Nobody listens on this port, so the request fails as the two before it did. What differs
        // is the address, and that alone clears the word. askedAddress() moves to the new server
        // although it gave no answer, and the clearing is the second signal.
        const QString other = QStringLiteral("http://127.0.0.1:%1/api/v1").arg(TestServer::unusedPort());
        address = other;
        waitForTask(update->check());
        QCOMPARE(update->environment(), std::nullopt);
        QVERIFY(!update->testServer());
        QCOMPARE(update->askedAddress(), std::optional<QString>(other));
        QCOMPARE(changed.size(), 2);
    }

    // Without an http(s) server address nothing is asked and the word is cleared.
    void noServerToAsk_data()
    {
        // The rows fail at different points: no address, a scheme other than http or https, http
        // without a host, and text that does not parse as an address.
        QTest::addColumn<std::optional<QString>>("unbound");
        QTest::newRow("unbound") << std::optional<QString>();
        QTest::newRow("other scheme") << std::optional<QString>(QStringLiteral("ftp://127.0.0.1/api/v1"));
        QTest::newRow("no host") << std::optional<QString>(QStringLiteral("http:/api/v1"));
        QTest::newRow("not an address") << std::optional<QString>(QStringLiteral("::"));
    }

    // The first check has to find a word, or the clearing in the second could not be seen.
    void noServerToAsk()
    {
        QFETCH(std::optional<QString>, unbound);
        serveEnvironment(TestReply::raw(200, "staging", "text/plain"));
        const auto update = makeUpdate();
        waitForTask(update->check());
        QVERIFY(update->testServer());

        // Forgets the first check's request, so that the hit count below belongs to the second
        // check alone.
        server->clearRequests();
        address = unbound;
        waitForTask(update->check());
        QCOMPARE(server->hits(kEnvironmentPath), 0);
        QCOMPARE(update->environment(), std::nullopt);
        // The unusable address is recorded as asked as well, exactly as it was given.
        QCOMPARE(update->askedAddress(), unbound);
        QVERIFY(!update->testServer());
    }

    // An answer overtaken by the answer of a later check (the address changed meanwhile) is not
    // applied over it.
    void overtakenEnvironment()
    {
        // The delay is shorter than the 500 ms limit. The late answer thus arrives as a good one
        // and can be dropped for no other reason than that it was overtaken.
        serveEnvironment(TestReply::raw(200, "staging", "text/plain").delayed(400ms));
        // Declared before the checker, so it is destroyed after it.
        TestServer production;
        QVERIFY(production.listen());
        production.on("GET", kEnvironmentPath, TestReply::raw(200, "production", "text/plain"));
        production.on("GET", kVersionPath, TestReply::json(200, QJsonObject()));
        const auto update = makeUpdate();

        // The check is already running while its task is kept here, not awaited.
        QCoro::Task<> first = update->check();
        // The address may change only once the first request has reached the old server. Otherwise
        // the first check could go to the new one, and nothing would be overtaken.
        QTRY_COMPARE(server->hits(kEnvironmentPath), 1);
        address = production.url(QStringLiteral("/api/v1"));
        waitForTask(update->check());
        QCOMPARE(update->environment(), std::optional<QString>(QStringLiteral("production")));
        // Lets the late "staging" arrive. Without this wait the comparison below would pass before
        // the answer had a chance to do harm.
        waitForTask(std::move(first));
        QCOMPARE(update->environment(), std::optional<QString>(QStringLiteral("production")));
        QCOMPARE(update->askedAddress(), address);
        QVERIFY(!update->testServer());
    }

    // Starts from a server that requires 0.2.0, then answers the row's reply.
    void minimum_data()
    {
        // The app's own version is 0.1.0, so 0.1.1 blocks and 0.1.0 does not. "0.1" compares as
        // 0.1.0 but is kept as it was written. Text that is not up to three plain numbers counts
        // as no minimum. Unlike the environment word, an earlier minimum does not outlive a failed
        // request: an error, a closed connection or a timeout clears it and lifts the block.
        QTest::addColumn<TestReply>("reply");
        QTest::addColumn<QString>("minimum"); // empty: none
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<int>("notices");
        const auto with = [](const QJsonValue &kds) { return TestReply::json(200, versionReply(kds)); };
        QTest::newRow("same minimum") << with(QStringLiteral("0.2.0")) << "0.2.0" << true << 0;
        QTest::newRow("equal to own") << with(QStringLiteral("0.1.0")) << "0.1.0" << false << 1;
        QTest::newRow("equal to own, short") << with(QStringLiteral("0.1")) << "0.1" << false << 1;
        QTest::newRow("older") << with(QStringLiteral("0.0.9")) << "0.0.9" << false << 1;
        QTest::newRow("newer patch") << with(QStringLiteral("0.1.1")) << "0.1.1" << true << 1;
        QTest::newRow("letter prefix") << with(QStringLiteral("v0.2.0")) << "" << false << 1;
        QTest::newRow("four numbers") << with(QStringLiteral("0.2.0.1")) << "" << false << 1;
        QTest::newRow("number") << with(2) << "" << false << 1;
        QTest::newRow("minAppVersions not an object")
            << TestReply::json(200, QJsonObject{{QStringLiteral("minAppVersions"), QJsonArray{}}}) << "" << false << 1;
        QTest::newRow("no minimum") << TestReply::json(200, QJsonObject()) << "" << false << 1;
        QTest::newRow("reply not an object") << TestReply::json(200, QJsonArray{}) << "" << false << 1;
        QTest::newRow("server error") << TestReply::error(500, "INTERNAL_ERROR", "down") << "" << false << 1;
        QTest::newRow("connection closed") << TestReply::close() << "" << false << 1;
        QTest::newRow("no answer in time") << TestReply::hang() << "" << false << 1;
    }

    void minimum()
    {
        QFETCH(TestReply, reply);
        QFETCH(QString, minimum);
        QFETCH(bool, blocked);
        QFETCH(int, notices);
        serveMinimum(QStringLiteral("0.2.0"));
        const auto update = makeUpdate();
        waitForTask(update->check());
        QVERIFY(update->blocked());
        QCOMPARE(update->property("minVersion").toString(), QStringLiteral("0.2.0"));
        QCOMPARE(versionLimit, timings().requestLimit);

        // Created after the first check, so it counts the second one alone. The minimum and the
        // block may both change in that check, yet they share one signal: from 0.2.0 to 0.1.0 the
        // value changes and the block ends, and the count is 1.
        QSignalSpy changed(update.get(), &KelmarUpdate::changed);
        server->on("GET", kVersionPath, reply);
        waitForTask(update->check());
        QCOMPARE(update->minVersion(), minimum.isEmpty() ? std::nullopt : std::optional<QString>(minimum));
        QCOMPARE(update->blocked(), blocked);
        QCOMPARE(update->property("blocked").toBool(), blocked);
        QCOMPARE(changed.size(), notices);
    }

    // With no version of its own the app cannot be compared with the minimum. The minimum is still
    // stored, but it does not block.
    void blockedNeedsOwnVersion()
    {
        serveMinimum(QStringLiteral("0.2.0"));
        KelmarAppInfo info = KelmarAppInfo::load();
        info.version.clear();
        const auto update = makeUpdate(timings(), info);
        waitForTask(update->check());
        QCOMPARE(update->minVersion(), std::optional<QString>(QStringLiteral("0.2.0")));
        QVERIFY(!update->blocked());
    }

    // The values of a checker made by released(), before it has checked anything. The version and
    // build asserted here are the ones that the rows of minimum_data() and
    // enabledNeedsOwnUpdates_data() are built around.
    void defaults()
    {
        const auto update = KelmarUpdate::released(services());
        QCOMPARE(update->info(), KelmarAppInfo::load());
        QCOMPARE(update->property("version").toString(), QStringLiteral("0.1.0"));
        QCOMPARE(update->property("build").toInt(), 17);
        QCOMPARE(update->state(), KelmarUpdate::None);
        QVERIFY(update->enabled());
        QVERIFY(!update->testServer());
        QVERIFY(!update->blocked());
        QVERIFY(!update->started());

        waitForTask(update->check());
        // The limit can be seen only through a request. Five seconds shows that released() brings
        // timings of its own, not the 500 ms used elsewhere in this class.
        QCOMPARE(versionLimit, std::chrono::milliseconds(5s));
    }

    // An install that came from the server does not update itself, and neither does build 0. The
    // store row uses build 1, the lowest number that still counts.
    void enabledNeedsOwnUpdates_data()
    {
        QTest::addColumn<KelmarInstallSource>("source");
        QTest::addColumn<int>("build");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("unknown source") << KelmarInstallSource::unknown << 17 << true;
        QTest::newRow("store source") << KelmarInstallSource::googlePlay << 1 << true;
        QTest::newRow("server source") << KelmarInstallSource::server << 17 << false;
        QTest::newRow("build 0") << KelmarInstallSource::unknown << 0 << false;
    }

    void enabledNeedsOwnUpdates()
    {
        QFETCH(KelmarInstallSource, source);
        QFETCH(int, build);
        QFETCH(bool, enabled);
        KelmarAppInfo info = KelmarAppInfo::load();
        info.source = source;
        info.build = build;
        // enabled() follows from the info alone, so the checker needs neither a check nor a start.
        QCOMPARE(makeUpdate(timings(), info)->enabled(), enabled);
    }

    // After start, each check schedules the next: soon while the server does not answer.
    void schedule_data()
    {
        // The word picks a branch in schedule(). "empty" has no branch there and keeps the empty
        // reply from init(), which counts as an answer although it names no minimum.
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("answers");
        QTest::newRow("answers") << "answers" << true;
        QTest::newRow("answers without a minimum") << "empty" << true;
        QTest::newRow("server error") << "error" << false;
        QTest::newRow("no answer in time") << "hang" << false;
        QTest::newRow("refused") << "refused" << false;
        QTest::newRow("unbound") << "unbound" << false;
    }

    void schedule()
    {
        // This local hides the member of the same name, hence this->server in the branches below.
        QFETCH(QString, server);
        QFETCH(bool, answers);
        if (server == QLatin1String("answers"))
            serveMinimum(QStringLiteral("0.1.0"));
        else if (server == QLatin1String("error"))
            this->server->on("GET", kVersionPath, TestReply::error(503, "UNAVAILABLE", "later"));
        else if (server == QLatin1String("hang"))
            this->server->on("GET", kVersionPath, TestReply::hang());
        else if (server == QLatin1String("refused"))
            address = QStringLiteral("http://127.0.0.1:%1/api/v1").arg(TestServer::unusedPort());
        else if (server == QLatin1String("unbound"))
            address.reset();

        const auto update = makeUpdate();
        // Before start a check schedules nothing.
        waitForTask(update->check());
        QCOMPARE(update->nextCheckPeriod(), std::nullopt);

        update->start();
        QVERIFY(update->started());
        // One answer from the check before start() and one from the check that start() runs at
        // once. The unbound row stays at 0, because fetchVersion returns before it counts an
        // answer.
        QTRY_COMPARE(versionAnswers, address ? 2 : 0);
        // The answer is counted before the checker has finished with it, so the period may appear
        // a little later.
        QTRY_VERIFY(update->nextCheckPeriod().has_value());
        QCOMPARE(*update->nextCheckPeriod(), answers ? timings().answeredPeriod : timings().silentPeriod);
    }

    // The schedule runs by itself and follows the server as it goes away and comes back.
    void scheduledChecks()
    {
        // The silent period is short enough for the timer to fire many times in the test. The
        // answered one is so long that checks stop once the server replies, which keeps the count
        // taken below steady.
        KelmarUpdateTimings times = timings();
        times.answeredPeriod = 2min;
        times.silentPeriod = 50ms;
        const QString reachable = *address;
        address = QStringLiteral("http://127.0.0.1:%1/api/v1").arg(TestServer::unusedPort());
        const auto update = makeUpdate(times);
        update->start();
        // The first comes from start(). Two more can come only from the timer.
        QTRY_VERIFY(versionAsks >= 3);
        // There is no period while a check runs, so this retries until it falls between two
        // checks. value_or turns the gap into a plain mismatch.
        QTRY_COMPARE(update->nextCheckPeriod().value_or(0ms), 50ms);

        address = reachable;
        serveMinimum(QStringLiteral("0.2.0"));
        QTRY_VERIFY(update->blocked());
        QTRY_COMPARE(update->nextCheckPeriod().value_or(0ms), std::chrono::milliseconds(2min));
        const int asks = versionAsks;
        // Between the slow checks, a return to the foreground checks at once.
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        // No waiting here: the signal starts the check within the emit.
        QCOMPARE(versionAsks, asks + 1);
    }

    // The states are emitted by hand, so the test does not depend on a window gaining or losing
    // focus.
    void foreground()
    {
        const auto update = makeUpdate();
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(versionAsks, 0); // not started: nothing listens yet

        update->start();
        update->start(); // once only
        // One check for two calls of start(). The single step from 1 to 2 further down shows that
        // the second call did not connect the signal again either.
        QCOMPARE(versionAsks, 1);
        // The first check must be over, so that the return to the foreground finds a pending check
        // to cancel.
        QTRY_VERIFY(update->nextCheckPeriod().has_value());

        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
        QCOMPARE(versionAsks, 1);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(versionAsks, 2);
        // A foreground check cancels the pending one until it has its answer.
        QCOMPARE(update->nextCheckPeriod(), std::nullopt);
        // The empty reply counts as answered, so the long period is set anew.
        QTRY_COMPARE(update->nextCheckPeriod().value_or(0ms), timings().answeredPeriod);
    }

    // Started before the screen knows its server: the first check has nobody to ask; the moment
    // the address is known the environment is asked, not at the next scheduled check.
    void serverKnownLater()
    {
        serveEnvironment(TestReply::raw(200, "staging", "text/plain"));
        const auto update = makeUpdate();
        update->serverChanged();
        QCOMPARE(versionAsks, 0); // not started: nothing is asked
        const std::optional<QString> later = address;
        address.reset();
        update->start();
        QTRY_VERIFY(update->nextCheckPeriod().has_value());
        QVERIFY(!update->testServer());
        // Two minutes is far beyond what this test waits, so the next request has to come from
        // serverChanged().
        QCOMPARE(update->nextCheckPeriod(), timings().silentPeriod);

        // The count of 1 is the call made by start(), which was counted although it had no address
        // to ask.
        update->serverChanged(); // still no address
        QCOMPARE(versionAsks, 1);
        address = later;
        update->serverChanged();
        QCOMPARE(versionAsks, 2);
        // The address is noted when its check begins, not when the answer arrives. A repeated
        // notice therefore starts nothing, either during that check or after it.
        update->serverChanged(); // the same address while that check runs
        QCOMPARE(versionAsks, 2);
        QTRY_VERIFY(update->testServer());
        QTRY_VERIFY(update->nextCheckPeriod().has_value());
        update->serverChanged(); // asked already
        QCOMPARE(versionAsks, 2);
    }

    void checkAgain()
    {
        // The delay keeps the first check open long enough for the second press to fall inside it.
        server->on("GET", kVersionPath, TestReply::json(200, versionReply(QStringLiteral("0.2.0"))).delayed(200ms));
        const auto update = makeUpdate();
        QSignalSpy changed(update.get(), &KelmarUpdate::changed);

        // Sets the flag and signals before it returns, so both can be compared without waiting.
        QCoro::Task<> first = update->checkAgainTask();
        QVERIFY(update->checkingAgain());
        QVERIFY(update->property("checkingAgain").toBool());
        QCOMPARE(changed.size(), 1);
        // A second press while the first runs is not a second check.
        waitForTask(update->checkAgainTask());
        QCOMPARE(versionAsks, 1);
        QVERIFY(update->checkingAgain());

        waitForTask(std::move(first));
        QVERIFY(!update->checkingAgain());
        QVERIFY(update->blocked());
        // Started, the minimum, finished.
        QCOMPARE(changed.size(), 3);
        // The checker was not started, and a check asked for by the user does not start the
        // schedule.
        QCOMPARE(update->nextCheckPeriod(), std::nullopt);

        // Once the first has finished, the next press is a real check again.
        waitForTask(update->checkAgainTask());
        QCOMPARE(versionAsks, 2);
    }

    // The checker may be destroyed while a check waits for the server; the check then ends
    // without touching it.
    void destroyedWhileChecking_data()
    {
        // A check asks for "/version" first and for the environment after it, so the rows cover
        // both places where it can be waiting.
        QTest::addColumn<bool>("duringEnvironment");
        QTest::newRow("waiting for /version") << false;
        QTest::newRow("waiting for the environment") << true;
    }

    void destroyedWhileChecking()
    {
        QFETCH(bool, duringEnvironment);
        if (duringEnvironment)
            serveEnvironment(TestReply::raw(200, "staging", "text/plain").delayed(200ms));
        else
            server->on("GET", kVersionPath, TestReply::json(200, versionReply(QStringLiteral("0.2.0"))).delayed(200ms));
        // Not const, unlike in the other tests, because it is reset below.
        auto update = makeUpdate();
        update->start();
        if (duringEnvironment)
            QTRY_COMPARE(server->hits(kEnvironmentPath), 1);
        else
            QTRY_COMPARE(server->hits(kVersionPath), 1);
        update.reset();

        // The client belongs to the fixture and outlives the checker, so the test can wait here
        // until no request is left.
        QTRY_COMPARE(client->requestsUnderWay(), 0);
        QCOMPARE(versionAnswers, 1);
        // In the "/version" row the environment was not asked yet. It must stay at 0: the reply
        // that arrives after the destruction does not carry the check on to its second request.
        QCOMPARE(server->hits(kEnvironmentPath), duringEnvironment ? 1 : 0);
    }
};

// Makes the application object before the tests run. The foreground tests emit its signal, and the
// requests and timers need its event loop.
QTEST_MAIN(TestKelmarUpdate)
#include "kelmar_update_test.moc"
