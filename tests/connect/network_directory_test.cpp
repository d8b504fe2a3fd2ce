/*
 * Checks NetworkDirectory from end to end against two local servers: one over TLS that plays the
 * directory, the networks' servers and the logo host, and one over plain http that plays the
 * internet probe and, in some rows, an http directory. The roles on the TLS server differ only by
 * path, so a test registers the replies it needs, runs one operation and then looks at the result
 * and at the requests that were recorded. Both servers are made anew for each data row, so hit
 * counts and replies do not carry over. Operations that report failures go through failureOf();
 * recheck(), currentCode() and logo() are expected to give none instead.
 */
#include "kit/connect/kelmar_argument_error.h"
#include "kit/connect/network_directory.h"

#include "task_wait.h"
#include "test_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

// Lets the two optional types be used as columns of test data and read back with QFETCH.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<std::chrono::seconds>)

namespace {

// JSON written with single quotes, for readability.
QByteArray json(const char *utf8)
{
    // Replaces every single quote, so a text inside the JSON cannot contain an apostrophe.
    return QByteArray(utf8).replace('\'', '"');
}

// Malformed text gives an empty object rather than an error, so a typing mistake in a literal
// shows up only in the comparison that uses it.
QJsonObject object(const char *utf8)
{
    return QJsonDocument::fromJson(json(utf8)).object();
}

// Runs the task and turns a NetworkConnectError into a value that can be compared. None means that
// the task succeeded, and its result is dropped; an exception of another type passes through and
// fails the test.
template<typename T>
std::optional<NetworkConnectError> failureOf(QCoro::Task<T> task)
{
    try {
        waitForTask(std::move(task));
    } catch (const NetworkConnectError &error) {
        return error;
    }
    return std::nullopt;
}

// The code in its normal form, upper case without separators. Replies and request paths use this
// form, while some tests pass "k7m-4px" or "k7m 4px", which must be read as the same code.
const QString code = QStringLiteral("K7M4PX");

} // namespace

// The directory client against a directory, network servers and a probe on 127.0.0.1.
class NetworkDirectoryTest : public QObject
{
    Q_OBJECT

private:
    // Both pointers are filled by init(), so the helpers below may only be called from inside a
    // running test.
    std::unique_ptr<TestServer> m_tls;   // the directory, the network's servers, logos
    std::unique_ptr<TestServer> m_plain; // the same over http, and the probe

    QString directoryUrl() const { return m_tls->url() + QStringLiteral("/api/v1"); }
    // The server the joined link points to; movedUrl() is where the network goes in the tests of a
    // move. Both are on the same TLS server and differ only in path.
    QString serverUrl() const { return m_tls->url() + QStringLiteral("/net/api/v1"); }
    QString movedUrl() const { return m_tls->url() + QStringLiteral("/moved/api/v1"); }
    // On the plain server, so that its hits can be counted apart from the requests to the TLS
    // directory.
    QString probeUrl() const { return m_plain->url() + QStringLiteral("/generate_204"); }
    QString deadProbeUrl() const { return TestServer::closedUrl(QStringLiteral("/generate_204")); }

    // The 2 s limit replaces the default of 10 s, so a test that goes wrong ends sooner; tests
    // that wait for a time-out shorten it further.
    NetworkDirectory directory(const QString &base) const
    {
        NetworkDirectory result(base, probeUrl());
        result.setTimeout(2s);
        return result;
    }
    NetworkDirectory directory() const { return directory(directoryUrl()); }

    // A link as it is after joining by code: no network id, the server at serverUrl(), and a logo
    // whose bytes are already loaded. The tests of a move depend on these old bytes and on their
    // address "/old-logo.png".
    NetworkLink joinedLink() const
    {
        return NetworkLink(code, std::nullopt, QStringLiteral("Дастархан"), serverUrl(),
                           m_tls->url() + QStringLiteral("/old-logo.png"), QByteArray("old logo"));
    }

    // Takes the server as an argument because serversOf() is also tested with a directory over
    // http; lookups are registered on the TLS server only.
    void answerSignIn(TestServer &server, const TestReply &reply)
    {
        server.on("POST", QStringLiteral("/api/v1/directory/sign-in"), reply);
    }
    void answerLookup(int status, const QByteArray &body)
    {
        m_tls->on("GET", QStringLiteral("/api/v1/directory/networks/") + code,
                  TestReply::raw(status, body, "application/json"));
    }
    // The spaces around the name are intended: whatever is taken from this body has to be trimmed.
    QByteArray lookupBody(const QString &server) const
    {
        return QJsonDocument(QJsonObject{{QStringLiteral("code"), code},
                                         {QStringLiteral("name"), QStringLiteral("  Дастархан ")},
                                         {QStringLiteral("serverUrl"), server}})
            .toJson();
    }
    // The server's path is part of the address, so the same code can be confirmed at
    // "/moved/api/v1" and stay unanswered at "/net/api/v1".
    void answerConnect(const QString &serverPath, int status, const QByteArray &body)
    {
        m_tls->on("GET", serverPath + QStringLiteral("/network-connect/") + code,
                  TestReply::raw(status, body, "application/json"));
    }

private Q_SLOTS:
    // Must come before the first TLS connection; without it the handshakes with m_tls would fail
    // and the tests would see an unreachable directory.
    void initTestCase() { TestCertificate::trustShared(); }

    // Qt Test calls this before every data row, not just once per test function. A server that
    // cannot listen fails the row here, before its body runs.
    void init()
    {
        m_tls = std::make_unique<TestServer>();
        QVERIFY(m_tls->listenTls(TestCertificate::shared()));
        m_plain = std::make_unique<TestServer>();
        QVERIFY(m_plain->listen());
        // By default the internet is there: the probe answers 204. Tests that need it to be
        // missing point the client at deadProbeUrl().
        m_plain->on("GET", QStringLiteral("/generate_204"), TestReply::empty(204));
    }

    void cleanup()
    {
        m_tls.reset();
        m_plain.reset();
    }

    void directoryAddressRules_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("kept"); // "!" for refused
        // All trailing slashes go, not just one, so that paths can be appended with a single
        // slash.
        QTest::newRow("https") << "https://dir.example.kz/api/v1//" << "https://dir.example.kz/api/v1";
        QTest::newRow("http localhost") << "http://localhost:8080/api/v1" << "http://localhost:8080/api/v1";
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:8080/api/v1/" << "http://127.0.0.1:8080/api/v1";
        // An empty address is accepted and means that there is no directory; operations then fail
        // with a NetworkConnectError, as unreachableDirectory() shows.
        QTest::newRow("empty: no directory") << "" << "";
        // Plain http is allowed for this machine only; an address in the local network is refused.
        QTest::newRow("http LAN") << "http://192.168.1.5/api/v1" << "!";
        // Refused as a directory, although serversOf() keeps the same host as a network's server
        // when the directory itself is reached over http.
        QTest::newRow("http emulator host") << "http://10.0.2.2:8080/api/v1" << "!";
        QTest::newRow("ftp") << "ftp://dir.example.kz/api/v1" << "!";
    }
    void directoryAddressRules()
    {
        QFETCH(QString, url);
        QFETCH(QString, kept);
        // The rule has to hold in both places that take an address. The constructor must throw,
        // and setBaseUrl() must throw and leave the address set before it as it was.
        if (kept == QLatin1String("!")) {
            try {
                NetworkDirectory refused(url);
                QFAIL("the address was taken");
            } catch (const KelmarArgumentError &error) {
                QCOMPARE(error.parameter(), QStringLiteral("url"));
                QCOMPARE(error.message(), QStringLiteral("the directory of networks is https only"));
            }
            NetworkDirectory kept(QStringLiteral("https://dir.example.kz/api/v1"));
            QVERIFY_THROWS_EXCEPTION(KelmarArgumentError, kept.setBaseUrl(url));
            QCOMPARE(kept.baseUrl(), QStringLiteral("https://dir.example.kz/api/v1"));
        } else {
            QCOMPARE(NetworkDirectory(url).baseUrl(), kept);
        }
    }

    void defaultsAreTheMakersHttpsEndpoints()
    {
        const NetworkDirectory directory;
        // Checks the shape of the built-in addresses and not their text, so another https host
        // does not break the test.
        QVERIFY(directory.baseUrl().startsWith(QLatin1String("https://")));
        QVERIFY(directory.baseUrl().endsWith(QLatin1String("/api/v1")));
        QVERIFY(directory.probeUrl().startsWith(QLatin1String("https://")));
        QCOMPARE(directory.timeout(), 10s);
    }

    // --- phone lookup

    void serversOf_data()
    {
        QTest::addColumn<bool>("overHttps");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("servers");
        QTest::addColumn<QStringList>("expected");
        // Traced through: the text, the number and the object without serverUrl are skipped; the
        // three spellings of a.kz become one once their slashes are cut; the localhost server is
        // dropped because the directory is https. That leaves a.kz and b.kz, in the order of the
        // reply.
        QTest::newRow("https directory drops http and duplicates") << true << 200
            << json("['x', {'serverUrl': 5}, {'name': 'n'}, {'serverUrl': 'https://a.kz/api/v1'},"
                    " {'serverUrl': 'https://a.kz/api/v1/'}, {'serverUrl': 'https://a.kz/api/v1//'},"
                    " {'serverUrl': 'http://localhost:3000/api/v1'}, {'serverUrl': 'https://b.kz/api/v1'}]")
            << QStringList{QStringLiteral("https://a.kz/api/v1"), QStringLiteral("https://b.kz/api/v1")};
        QTest::newRow("201 counts as 200") << true << 201
            << json("[{'serverUrl': 'https://a.kz/api/v1'}]")
            << QStringList{QStringLiteral("https://a.kz/api/v1")};
        QTest::newRow("http directory keeps local http servers") << false << 200
            << json("[{'serverUrl': 'http://localhost:3000/api/v1/'}, {'serverUrl': 'http://192.168.1.5/api/v1'},"
                    " {'serverUrl': 'https://a.kz/api/v1'}, {'serverUrl': 'http://10.0.2.2:3000/api/v1'},"
                    " {'serverUrl': 'ftp://a.kz'}]")
            << QStringList{QStringLiteral("http://localhost:3000/api/v1"), QStringLiteral("https://a.kz/api/v1"),
                           QStringLiteral("http://10.0.2.2:3000/api/v1")};
        // An empty list is a proper answer, a phone number without networks, and not a failure.
        QTest::newRow("no servers") << true << 200 << QByteArray("[]") << QStringList{};
    }
    void serversOf()
    {
        QFETCH(bool, overHttps);
        QFETCH(int, status);
        QFETCH(QByteArray, servers);
        QFETCH(QStringList, expected);
        // The scheme of the directory decides which servers are kept, so the row chooses the
        // server and with it the rule.
        TestServer &server = overHttps ? *m_tls : *m_plain;
        answerSignIn(server, TestReply::raw(status, "{\"servers\":" + servers + "}", "application/json"));
        // The base ends in a slash on purpose; the path checked below must still have a single
        // slash before "directory".
        const QStringList found = waitForTask(
            directory(server.url(QStringLiteral("/api/v1/"))).serversOf(QStringLiteral("+77071234567")));
        QCOMPARE(found, expected);

        QCOMPARE(server.requests().size(), 1);
        const TestRequest request = server.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QStringLiteral("/api/v1/directory/sign-in"));
        // Compares parsed objects, so spacing and the order of members in the request do not
        // matter.
        QCOMPARE(QJsonDocument::fromJson(request.body).object(), object("{'phone': '+77071234567'}"));
        QCOMPARE(request.header("accept"), std::optional<QByteArray>("application/json"));
        QCOMPARE(request.header("content-type"), std::optional<QByteArray>("application/json"));
    }

    void serversOfFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("retryHeader");
        QTest::addColumn<NetworkConnectProblem>("problem");
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<std::optional<std::chrono::seconds>>("retryAfter");
        using P = NetworkConnectProblem;
        const std::optional<QString> noMessage;
        const std::optional<std::chrono::seconds> noRetry;
        // 2.5 seconds are rounded up to 3, so that the caller does not come back too early; the
        // message is trimmed.
        QTest::newRow("429 with message and fractional seconds") << 429
            << json("{'error': {'message': ' Подождите 3 секунды ', 'details': {'retryAfterSeconds': 2.5}}}")
            << QByteArray() << P::tooManyTries
            << std::optional<QString>(QStringLiteral("Подождите 3 секунды"))
            << std::optional<std::chrono::seconds>(3s);
        // With no body to read, the wait comes from the header and there is no message.
        QTest::newRow("429 with a retry-after header") << 429 << QByteArray() << QByteArray("7")
            << P::tooManyTries << noMessage << std::optional<std::chrono::seconds>(7s);
        // The body's 10 wins over the header's 7, and a message of spaces counts as none.
        QTest::newRow("429: the body's seconds come before the header") << 429
            << json("{'error': {'message': '  ', 'details': {'retryAfterSeconds': 10}}}")
            << QByteArray("7") << P::tooManyTries << noMessage << std::optional<std::chrono::seconds>(10s);
        // A negative wait becomes 0 and not none: the server did give a time, and it has passed.
        QTest::newRow("429 with a negative wait") << 429
            << json("{'error': {'details': {'retryAfterSeconds': -4}}}")
            << QByteArray() << P::tooManyTries << noMessage << std::optional<std::chrono::seconds>(0s);
        // Cut to 86400 s, one day. A number like 1e300 does not fit an integer count of seconds,
        // so the limit has to be applied before the conversion.
        QTest::newRow("429 with an absurd wait") << 429
            << json("{'error': {'details': {'retryAfterSeconds': 1e300}}}")
            << QByteArray() << P::tooManyTries << noMessage << std::optional<std::chrono::seconds>(86400s);
        // Only a number of seconds is read from the header; a date leaves the wait unknown, while
        // the problem is still tooManyTries.
        QTest::newRow("429 with a date in retry-after") << 429 << QByteArray()
            << QByteArray("Wed, 21 Oct 2026 07:28:00 GMT") << P::tooManyTries << noMessage << noRetry;
        // The redirect is not followed; it counts as an answer that makes no sense for this
        // request.
        QTest::newRow("redirect") << 302 << QByteArray() << QByteArray() << P::badAnswer << noMessage << noRetry;
        // There is no "not found" for a phone number, so a 404 means a directory out of order
        // here, whereas lookup() reports it as notFound.
        QTest::newRow("404") << 404 << QByteArray() << QByteArray() << P::directoryDown << noMessage << noRetry;
        QTest::newRow("400") << 400 << QByteArray() << QByteArray() << P::directoryDown << noMessage << noRetry;
        QTest::newRow("503") << 503 << QByteArray() << QByteArray() << P::directoryDown << noMessage << noRetry;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << QByteArray() << P::badAnswer << noMessage << noRetry;
        QTest::newRow("an array") << 200 << QByteArray("[]") << QByteArray() << P::badAnswer << noMessage << noRetry;
        QTest::newRow("no servers member") << 200 << QByteArray("{}") << QByteArray() << P::badAnswer
                                           << noMessage << noRetry;
        QTest::newRow("servers not a list") << 200 << json("{'servers': {'serverUrl': 'https://a.kz'}}")
                                            << QByteArray() << P::badAnswer << noMessage << noRetry;
    }
    void serversOfFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, retryHeader);
        QFETCH(NetworkConnectProblem, problem);
        QFETCH(std::optional<QString>, message);
        QFETCH(std::optional<std::chrono::seconds>, retryAfter);
        TestReply reply = TestReply::raw(status, body, "application/json");
        // withHeader() returns the changed reply, hence the assignment. Rows with an empty value
        // send no header at all, which differs from sending an empty one.
        if (!retryHeader.isEmpty())
            reply = reply.withHeader("Retry-After", retryHeader);
        answerSignIn(*m_tls, reply);
        const auto error = failureOf(directory().serversOf(QStringLiteral("+77071234567")));
        QVERIFY(error);
        QCOMPARE(error->problem(), problem);
        QCOMPARE(error->message(), message);
        QCOMPARE(error->retryAfter(), retryAfter);
        // Any answer from the directory, even a bad one, already shows that the internet works, so
        // the probe must not be asked.
        QCOMPARE(m_plain->hits(QStringLiteral("/generate_204")), 0);
    }

    // --- a directory that cannot be reached: the probe tells no internet from a directory down

    void unreachableDirectory_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("directoryState");
        QTest::addColumn<bool>("probeAnswers");
        QTest::addColumn<NetworkConnectProblem>("problem");
        using P = NetworkConnectProblem;
        // Two operations, three states of the directory and two of the probe make 12 rows. The
        // expected problem depends on the probe alone: directoryDown when it answers,
        // directoryUnavailable when it does not.
        for (const char *operation : {"serversOf", "lookup"}) {
            for (const char *state : {"none", "closed", "silent"}) {
                const QByteArray name = QByteArray(operation) + ", directory " + state;
                QTest::newRow(name + ", probe answers") << operation << state << true << P::directoryDown;
                QTest::newRow(name + ", probe fails") << operation << state << false << P::directoryUnavailable;
            }
        }
    }
    void unreachableDirectory()
    {
        QFETCH(QString, operation);
        QFETCH(QString, directoryState);
        QFETCH(bool, probeAnswers);
        QFETCH(NetworkConnectProblem, problem);
        QString base;
        // In the state "none" the base stays empty, which stands for a client without a directory.
        if (directoryState == QLatin1String("closed"))
            base = TestServer::closedUrl(QStringLiteral("/api/v1"));
        if (directoryState == QLatin1String("silent")) {
            // The two operations meet silence at different points: the sign-in gets no reply at
            // all, while the lookup's reply stops inside its body. Both have to count as a
            // directory that cannot be reached.
            m_tls->on("POST", QStringLiteral("/api/v1/directory/sign-in"), TestReply::hang());
            m_tls->on("GET", QStringLiteral("/api/v1/directory/networks/") + code,
                      TestReply::stallBody(200, R"({"code":"K7M4PX"})", 3));
            base = directoryUrl();
        }
        NetworkDirectory dir = directory(base);
        // In the silent rows the whole limit is waited out, so it is cut from 2 s to 300 ms.
        dir.setTimeout(300ms);
        if (!probeAnswers)
            dir.setProbeUrl(deadProbeUrl());
        const auto error = operation == QLatin1String("lookup")
            ? failureOf(dir.lookup(code))
            : failureOf(dir.serversOf(QStringLiteral("+77071234567")));
        QVERIFY(error);
        QCOMPARE(error->problem(), problem);
        // One probe per failed operation. With the dead probe there is nothing to count, because
        // that address does not belong to m_plain.
        if (probeAnswers)
            QCOMPARE(m_plain->hits(QStringLiteral("/generate_204")), 1);
    }

    void probeAnswerOfAnyStatusMeansInternet()
    {
        // Replaces the 204 registered in init(). A server that answers 500 has still been reached,
        // which is all the probe has to show.
        m_plain->on("GET", QStringLiteral("/generate_204"), TestReply::raw(500, "down"));
        const auto error = failureOf(directory(QString()).serversOf(QStringLiteral("+77071234567")));
        QVERIFY(error);
        QCOMPARE(error->problem(), NetworkConnectProblem::directoryDown);
    }

    // --- code lookup

    void lookupReadsTheDirectory()
    {
        // The server's address is added at run time because its port differs from run to run; the
        // two slashes after it must be cut.
        QJsonObject body = object("{'code': 'K7M4PX', 'name': '  Дастархан  '}");
        body.insert(QStringLiteral("serverUrl"), serverUrl() + QStringLiteral("//"));
        body.insert(QStringLiteral("logoUrl"), QStringLiteral("https://cdn.example.kz/logo.png"));
        answerLookup(200, QJsonDocument(body).toJson());
        // Typed in lower case with a dash. The reply is registered under K7M4PX only, so the
        // lookup succeeds only if the code is put into its normal form before the request is made.
        const NetworkLink link = waitForTask(directory().lookup(QStringLiteral("k7m-4px")));
        QCOMPARE(link.code(), std::optional<QString>(code));
        QCOMPARE(link.networkId(), std::nullopt);
        QCOMPARE(link.name(), QStringLiteral("Дастархан"));
        QCOMPARE(link.serverUrl(), serverUrl());
        // lookup() passes on the address of the logo but does not load it; the bytes come with
        // confirm().
        QCOMPARE(link.logoUrl(), std::optional<QString>(QStringLiteral("https://cdn.example.kz/logo.png")));
        QCOMPARE(link.logo(), std::nullopt);
        QCOMPARE(m_tls->requests().first().method, QByteArray("GET"));
        // A GET has no body, so it must not announce a content type as the sign-in does.
        QCOMPARE(m_tls->requests().first().header("content-type"), std::nullopt);
    }

    void lookupFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<NetworkConnectProblem>("problem");
        using P = NetworkConnectProblem;
        // Starts each reply with the right code, so that a row fails because of the members it
        // passes and not because of the code.
        const auto reply = [](const char *members) {
            return json((std::string("{'code': 'K7M4PX', ") + members + "}").c_str());
        };
        QTest::newRow("404") << 404 << QByteArray() << P::notFound;
        // The body has a message, yet the test expects none: unlike serversOf(), a lookup does not
        // pass on the directory's text.
        QTest::newRow("429") << 429 << json("{'error': {'message': 'wait'}}") << P::tooManyTries;
        QTest::newRow("redirect") << 301 << QByteArray() << P::badAnswer;
        // The same status gives directoryDown in serversOf(); a lookup reports every status
        // without a case of its own, such as this 500 and the 403 below, as directoryUnavailable.
        QTest::newRow("500") << 500 << QByteArray() << P::directoryUnavailable;
        QTest::newRow("403") << 403 << QByteArray() << P::directoryUnavailable;
        QTest::newRow("not an object") << 200 << QByteArray("[1]") << P::badAnswer;
        QTest::newRow("another code") << 200
            << json("{'code': 'ABCDEF', 'name': 'N', 'serverUrl': 'https://a.kz/api/v1'}") << P::badAnswer;
        // Lower case is accepted from a person but not from the directory: the code in the reply
        // must equal the one asked for, character by character.
        QTest::newRow("code in lower case") << 200
            << json("{'code': 'k7m4px', 'name': 'N', 'serverUrl': 'https://a.kz/api/v1'}") << P::badAnswer;
        QTest::newRow("blank name") << 200 << reply("'name': '  ', 'serverUrl': 'https://a.kz/api/v1'")
                                    << P::badAnswer;
        QTest::newRow("no name") << 200 << reply("'serverUrl': 'https://a.kz/api/v1'") << P::badAnswer;
        // Even localhost is refused here: a server named by an https directory must itself be
        // https.
        QTest::newRow("http server") << 200 << reply("'name': 'N', 'serverUrl': 'http://localhost:3000/api/v1'")
                                     << P::badAnswer;
        QTest::newRow("no server") << 200 << reply("'name': 'N'") << P::badAnswer;
        // An unusable logo address spoils the whole reply in a lookup, while confirm() only leaves
        // the logo out.
        QTest::newRow("http logo") << 200
            << reply("'name': 'N', 'serverUrl': 'https://a.kz/api/v1', 'logoUrl': 'http://a.kz/l.png'") << P::badAnswer;
        QTest::newRow("logo of another type") << 200
            << reply("'name': 'N', 'serverUrl': 'https://a.kz/api/v1', 'logoUrl': 5") << P::badAnswer;
    }
    void lookupFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(NetworkConnectProblem, problem);
        answerLookup(status, body);
        const auto error = failureOf(directory().lookup(code));
        QVERIFY(error);
        QCOMPARE(error->problem(), problem);
        QCOMPARE(error->message(), std::nullopt);
    }

    void lookupOfWhatCannotBeACodeAsksNothing()
    {
        // Text with dots and slashes cannot be a code, so it is refused before it becomes part of
        // a request path. The result is the same notFound as for an unknown code, but with no
        // request made.
        const auto error = failureOf(directory().lookup(QStringLiteral("../../admin")));
        QVERIFY(error);
        QCOMPARE(error->problem(), NetworkConnectProblem::notFound);
        QVERIFY(m_tls->requests().isEmpty());
    }

    // --- confirmation on the network's server

    void confirmReadsTheNetworksServer_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withLogo");
        // "@logo" is a placeholder for the address of the logo on this run's server, filled in by
        // the test once the port is known.
        QTest::newRow("own name and logo") << json("{'code': 'K7M4PX', 'name': ' Новое имя ', 'logoUrl': '@logo'}")
                                           << QStringLiteral("Новое имя") << true;
        // A name of spaces counts as missing, so the name the directory gave stays.
        QTest::newRow("blank name keeps the link's") << json("{'code': 'K7M4PX', 'name': ' '}")
                                                     << QStringLiteral("Дастархан") << false;
        // The reply has no name either, so this row also covers a missing member, next to the
        // blank one above.
        QTest::newRow("http logo is ignored")
            << json("{'code': 'K7M4PX', 'logoUrl': 'http://localhost/l.png'}") << QStringLiteral("Дастархан") << false;
    }
    void confirmReadsTheNetworksServer()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, name);
        QFETCH(bool, withLogo);
        const QString logoUrl = m_tls->url() + QStringLiteral("/logo.png");
        reply.replace("@logo", logoUrl.toUtf8());
        m_tls->on("GET", QStringLiteral("/logo.png"), TestReply::raw(200, "PNG bytes", "image/png"));
        answerConnect(QStringLiteral("/moved/api/v1"), 200, reply);
        // The link points to the moved address, so the confirmation must be asked there; a request
        // to "/net/api/v1" would find no reply registered.
        const NetworkLink found(code, std::nullopt, QStringLiteral("Дастархан"), movedUrl());
        const NetworkLink confirmed = waitForTask(directory().confirm(found));
        QCOMPARE(confirmed.code(), std::optional<QString>(code));
        QCOMPARE(confirmed.networkId(), std::nullopt);
        QCOMPARE(confirmed.name(), name);
        QCOMPARE(confirmed.serverUrl(), movedUrl());
        QCOMPARE(confirmed.logoUrl(), withLogo ? std::optional<QString>(logoUrl) : std::nullopt);
        // Here the bytes are loaded as well, so a link that comes out of confirm() is complete.
        QCOMPARE(confirmed.logo(), withLogo ? std::optional<QByteArray>("PNG bytes") : std::nullopt);
    }

    void confirmFailures_data()
    {
        QTest::addColumn<int>("status"); // 0: the server is not there
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<NetworkConnectProblem>("problem");
        using P = NetworkConnectProblem;
        // A server that is missing or answers 5xx may come back, so both give networkUnavailable.
        // A server that does answer, but with a 404, a redirect or the wrong content, gives
        // badAnswer.
        QTest::newRow("not there") << 0 << QByteArray() << P::networkUnavailable;
        QTest::newRow("500") << 500 << QByteArray() << P::networkUnavailable;
        QTest::newRow("503") << 503 << QByteArray() << P::networkUnavailable;
        QTest::newRow("429") << 429 << QByteArray() << P::tooManyTries;
        QTest::newRow("404") << 404 << QByteArray() << P::badAnswer;
        QTest::newRow("redirect") << 307 << QByteArray() << P::badAnswer;
        QTest::newRow("another code") << 200 << json("{'code': 'ABCDEF'}") << P::badAnswer;
        // The code is required, unlike the name: without it nothing shows that the server belongs
        // to this network.
        QTest::newRow("no code") << 200 << json("{'name': 'N'}") << P::badAnswer;
        QTest::newRow("not JSON") << 200 << QByteArray("ok") << P::badAnswer;
    }
    void confirmFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(NetworkConnectProblem, problem);
        QString server = movedUrl();
        // closedUrl() gives an http address. It is turned into https so that the refused
        // connection is the only thing wrong with it.
        if (status == 0)
            server = TestServer::closedUrl(QStringLiteral("/api/v1"))
                         .replace(QStringLiteral("http:"), QStringLiteral("https:"));
        else
            answerConnect(QStringLiteral("/moved/api/v1"), status, body);
        const auto error = failureOf(
            directory().confirm(NetworkLink(code, std::nullopt, QStringLiteral("Дастархан"), server)));
        QVERIFY(error);
        QCOMPARE(error->problem(), problem);
        // When the network's server is out of reach, the error carries the network's name from the
        // link, since the server could not give one.
        if (problem == NetworkConnectProblem::networkUnavailable)
            QCOMPARE(error->networkName(), std::optional<QString>(QStringLiteral("Дастархан")));
    }

    // --- following a move

    void recheckFollowsAMove_data()
    {
        QTest::addColumn<QString>("logoPath");   // the moved server's logoUrl path; empty: none
        QTest::addColumn<bool>("logoLoads");
        QTest::addColumn<QByteArray>("logo");    // expected logo bytes; empty: none
        // The old bytes may be kept only while the address is unchanged, because then they still
        // show the right logo. For another address they would show the wrong one, so a failed load
        // leaves none.
        QTest::newRow("same logo address that does not load keeps the old bytes")
            << "/old-logo.png" << false << QByteArray("old logo");
        QTest::newRow("same logo address that loads takes the new bytes")
            << "/old-logo.png" << true << QByteArray("new logo");
        QTest::newRow("another logo address that does not load has no logo")
            << "/other-logo.png" << false << QByteArray();
        // The new server names no logo, so the old one goes even though its bytes are at hand.
        QTest::newRow("no logo address has no logo") << "" << false << QByteArray();
    }
    void recheckFollowsAMove()
    {
        QFETCH(QString, logoPath);
        QFETCH(bool, logoLoads);
        QFETCH(QByteArray, logo);
        // The slash at the end must be cut before the address goes into the link; movedUrl()
        // without it is expected below.
        answerLookup(200, lookupBody(movedUrl() + QStringLiteral("/")));
        QJsonObject confirmation{{QStringLiteral("code"), code}, {QStringLiteral("name"), QStringLiteral("Дастархан 2")}};
        if (!logoPath.isEmpty())
            confirmation.insert(QStringLiteral("logoUrl"), m_tls->url() + logoPath);
        answerConnect(QStringLiteral("/moved/api/v1"), 200, QJsonDocument(confirmation).toJson());
        // In the other rows no reply is registered for the logo's path, and that is what makes the
        // load fail.
        if (logoLoads)
            m_tls->on("GET", logoPath, TestReply::raw(200, "new logo", "image/png"));

        // The link points to "/net/api/v1" and the directory names "/moved/api/v1". The difference
        // makes recheck() ask the new server to confirm, and the result takes its name, "Дастархан
        // 2", from that confirmation rather than from the directory.
        const auto moved = waitForTask(directory().recheck(joinedLink()));
        QVERIFY(moved);
        QCOMPARE(moved->serverUrl(), movedUrl());
        QCOMPARE(moved->code(), std::optional<QString>(code));
        QCOMPARE(moved->name(), QStringLiteral("Дастархан 2"));
        QCOMPARE(moved->logo(), logo.isEmpty() ? std::nullopt : std::optional<QByteArray>(logo));
    }

    void recheckWithoutUsableAnswer_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("link without a code") << "no code";
        QTest::newRow("same server") << "same";
        // Compared after the slash is cut; otherwise every recheck would take the same server for
        // a move.
        QTest::newRow("same server with a trailing slash") << "same/";
        QTest::newRow("unknown code") << "404";
        QTest::newRow("malformed directory answer") << "malformed";
        QTest::newRow("new server does not confirm") << "unconfirmed";
        QTest::newRow("new server down") << "down";
        QTest::newRow("no internet") << "offline";
    }
    void recheckWithoutUsableAnswer()
    {
        QFETCH(QString, situation);
        NetworkLink link = joinedLink();
        NetworkDirectory dir = directory();
        // Such a link has only a network id, and the directory can be asked by code alone.
        if (situation == QLatin1String("no code"))
            link = NetworkLink(std::nullopt, QStringLiteral("net-1"), link.name(), link.serverUrl());
        else if (situation == QLatin1String("same"))
            answerLookup(200, lookupBody(serverUrl()));
        else if (situation == QLatin1String("same/"))
            answerLookup(200, lookupBody(serverUrl() + QStringLiteral("/")));
        else if (situation == QLatin1String("404"))
            answerLookup(404, {});
        else if (situation == QLatin1String("malformed"))
            answerLookup(200, "{\"code\":");
        else if (situation == QLatin1String("unconfirmed")) {
            // The directory names a new address, but the server there answers for another code.
            // The directory's word is not enough, so the link stays where it is.
            answerLookup(200, lookupBody(movedUrl()));
            answerConnect(QStringLiteral("/moved/api/v1"), 200, json("{'code': 'ABCDEF'}"));
        } else if (situation == QLatin1String("down")) {
            answerLookup(200, lookupBody(movedUrl()));
            answerConnect(QStringLiteral("/moved/api/v1"), 502, {});
        } else if (situation == QLatin1String("offline")) {
            // Neither the directory nor the probe can be reached, which elsewhere is a
            // NetworkConnectError; here it has to end as none.
            dir = directory(TestServer::closedUrl(QStringLiteral("/api/v1")));
            dir.setProbeUrl(deadProbeUrl());
        }
        // Also checks that nothing is thrown: recheck() keeps its failures to itself, and an
        // exception would leave waitForTask() and fail the row.
        QCOMPARE(waitForTask(dir.recheck(link)), std::nullopt);
        if (situation == QLatin1String("no code"))
            QVERIFY(m_tls->requests().isEmpty());
    }

    // --- the current code

    void currentCode_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // empty: none
        // The server may send the code as people type it: "abc-def" is read as ABCDEF.
        QTest::newRow("a new code, as typed") << 200 << json("{'code': 'K7M4PX', 'currentCode': 'abc-def'}")
                                              << "ABCDEF";
        QTest::newRow("the same code") << 200 << json("{'code': 'K7M4PX', 'currentCode': 'K7M4PX'}") << "";
        // Compared in the normal form, so another spelling of the old code is not reported as a
        // change.
        QTest::newRow("the same code, as typed") << 200 << json("{'code': 'K7M4PX', 'currentCode': 'k7m 4px'}")
                                                 << "";
        // The right length does not make a code; this text is refused for its characters.
        QTest::newRow("not a code") << 200 << json("{'code': 'K7M4PX', 'currentCode': 'OOOOOO'}") << "";
        QTest::newRow("not text") << 200 << json("{'code': 'K7M4PX', 'currentCode': 7}") << "";
        QTest::newRow("no current code") << 200 << json("{'code': 'K7M4PX'}") << "";
        // The reply must first repeat the link's own code. This one is about ABCDEF, so its new
        // code ABCDEG is not taken.
        QTest::newRow("answer for another code") << 200 << json("{'code': 'ABCDEF', 'currentCode': 'ABCDEG'}")
                                                 << "";
        // The body alone would give ABCDEF; the status has to rule it out.
        QTest::newRow("error status") << 500 << json("{'code': 'K7M4PX', 'currentCode': 'ABCDEF'}") << "";
        QTest::newRow("not JSON") << 200 << QByteArray("ABCDEF") << "";
        QTest::newRow("server not there") << 0 << QByteArray() << "";
    }
    void currentCode()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        NetworkLink link = joinedLink();
        // Status 0 stands for a server that is not there. In the other rows the reply is
        // registered at "/net/api/v1", the link's own server, because the current code is asked
        // there and not at the directory.
        if (status == 0)
            link = NetworkLink(code, std::nullopt, link.name(), TestServer::closedUrl(QStringLiteral("/api/v1")));
        else
            answerConnect(QStringLiteral("/net/api/v1"), status, body);
        const auto current = waitForTask(directory().currentCode(link));
        QCOMPARE(current, expected.isEmpty() ? std::nullopt : std::optional<QString>(expected));
    }

    void currentCodeOfALinkWithoutCodeAsksNothing()
    {
        // Without a code there is no address to ask, so the result is none with no request sent,
        // as in recheck().
        const NetworkLink link(std::nullopt, QStringLiteral("net-1"), QStringLiteral("N"), serverUrl());
        QCOMPARE(waitForTask(directory().currentCode(link)), std::nullopt);
        QVERIFY(m_tls->requests().isEmpty());
    }

    // --- logos

    void logo_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("kept");
        QTest::newRow("one byte") << 200 << 1 << true;
        // 1048576 is 1024 × 1024 and still allowed; the next row, one byte longer, is dropped
        // whole and not cut.
        QTest::newRow("exactly 1 MiB") << 200 << 1048576 << true;
        QTest::newRow("one byte more") << 200 << 1048577 << false;
        // A good status with no bytes is not a logo, so the result is none and not an empty array.
        QTest::newRow("empty") << 200 << 0 << false;
        QTest::newRow("not found") << 404 << 10 << false;
        // The reply has 10 bytes that could pass for a logo, but only the status of a success lets
        // them in; the redirect itself is not followed.
        QTest::newRow("redirect") << 302 << 10 << false;
    }
    void logo()
    {
        QFETCH(int, status);
        QFETCH(int, size);
        QFETCH(bool, kept);
        const QByteArray bytes(size, 'L');
        m_tls->on("GET", QStringLiteral("/logo.png"), TestReply::raw(status, bytes, "image/png"));
        const auto logo = waitForTask(directory().logo(m_tls->url() + QStringLiteral("/logo.png")));
        QCOMPARE(logo, kept ? std::optional<QByteArray>(bytes) : std::nullopt);
    }

    void logoOnlyFromHttps()
    {
        // This reply would be a good logo, so the none below can only come from the http scheme;
        // the hit count shows that it was not even asked for.
        m_plain->on("GET", QStringLiteral("/logo.png"), TestReply::raw(200, "L", "image/png"));
        QCOMPARE(waitForTask(directory().logo(m_plain->url() + QStringLiteral("/logo.png"))), std::nullopt);
        QCOMPARE(waitForTask(directory().logo(std::nullopt)), std::nullopt);
        QCOMPARE(m_plain->hits(QStringLiteral("/logo.png")), 0);
    }

    void logoThatStallsGivesNone()
    {
        // Some of the bytes arrive before the stall, but part of an image is not kept. A logo is
        // optional, so the time-out ends as none and not as an error.
        m_tls->on("GET", QStringLiteral("/logo.png"), TestReply::stallBody(200, "LLLL", 3));
        NetworkDirectory dir = directory();
        dir.setTimeout(300ms);
        QCOMPARE(waitForTask(dir.logo(m_tls->url() + QStringLiteral("/logo.png"))), std::nullopt);
    }
};

// An application object without a GUI is enough for the sockets and event loops used here; the
// include below adds the meta-object code of the test class.
QTEST_GUILESS_MAIN(NetworkDirectoryTest)
#include "network_directory_test.moc"
