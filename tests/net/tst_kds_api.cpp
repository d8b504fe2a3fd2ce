// KdsApi against a real HTTP server on 127.0.0.1: headers on the wire, reply decoding, the error
// envelope, gateways, its time limit, cancels, the server clock and asPerson.

#include "kit/i18n/kelmar_language.h"
#include "app/kitchen/clock.h"
#include "kit/net/api_exception.h"
#include "kit/net/format_error.h"
#include "app/net/kds_api.h"
#include "kit/net/offline_exception.h"
#include "kit/net/pinned_client.h"
#include "kit/net/transport_error.h"

#include "task_wait.h"
#include "test_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The texts a person sees when an error reply brings no usable message of its own. The replies()
// rows compare them whole, so a change of wording in the client has to be made here too.
const QString kRuServerError = QStringLiteral("Что-то пошло не так. Повторите через минуту");
const QString kKkServerError =
    QStringLiteral("Бірдеңе дұрыс болмады. Бір минуттан кейін қайталаңыз");
// Headers outside this list, such as Host, come from the transport and are left out of the
// comparisons.
const QList<QByteArray> kOwnHeaders = {"Accept",        "X-Client",      "X-Kelmar-Route",
                                       "Accept-Language", "Content-Type", "Authorization",
                                       "Idempotency-Key"};

// The headers this client sets, in the order they arrived.
QList<QByteArray> ownHeaderNames(const TestRequest &request)
{
    // The names are taken in the spelling of kOwnHeaders, not in that of the wire, so a test can
    // compare lists without regard to letter case. The outer loop runs over the request, which
    // keeps the order of arrival.
    QList<QByteArray> names;
    for (const QByteArray &name : request.headerNames()) {
        for (const QByteArray &own : kOwnHeaders) {
            if (name.compare(own, Qt::CaseInsensitive) == 0)
                names.append(own);
        }
    }
    return names;
}

// Checks the form only: the third group starts with the version digit 7 and the fourth with 8, 9,
// a or b for the variant. Upper-case digits don't match, and the time held in the first 48 bits is
// not looked at.
bool isUuidV7(const QByteArray &text)
{
    static const QRegularExpression layout(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    return layout.match(QString::fromLatin1(text)).hasMatch();
}

} // namespace

// init() gives each test its own plain HTTP server, client and zero clock offset. A test registers
// the replies it needs, makes calls through api(), and then checks both sides: what the task gave
// or threw, and what the server recorded.
class TestKdsApi : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestServer> server;
    std::unique_ptr<PinnedClient> client;

    // Carries the device token by default; a test about calls before binding takes it off again
    // with withDeviceToken(std::nullopt).
    KdsApi api() const
    {
        return KdsApi(server->url(QStringLiteral("/api/v1")), client.get())
            .withDeviceToken(QStringLiteral("dev-token"));
    }

private slots:
    void init()
    {
        server = std::make_unique<TestServer>();
        QVERIFY(server->listen());
        // The answer for paths a test doesn't register. A reply given later with on() takes
        // precedence for its own method and path.
        server->onAny([](const TestRequest &) {
            return TestReply::json(200, QJsonObject{{QStringLiteral("ok"), true}});
        });
        // Plain HTTP has no TLS handshake, so there is no certificate to pin and the function
        // gives nothing.
        client = std::make_unique<PinnedClient>([] { return std::optional<QString>(); });
        // The offset is a global that replies can change, so it is zeroed before and after each
        // test. Otherwise serverClockFromReplies() could leave its value to the next one.
        kdsServerOffset = 0ms;
    }

    void cleanup()
    {
        client.reset();
        server.reset();
        kdsServerOffset = 0ms;
    }

    void headersOnTheWire_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QList<QByteArray>>("names");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<QByteArray>("acceptLanguage");
        QTest::addColumn<QByteArray>("body");

        // The order inside these lists counts, since the test compares them with the order of
        // arrival. A write adds Content-Type before Authorization and Idempotency-Key after it.
        const QList<QByteArray> get = {"Accept", "X-Client", "Accept-Language", "Authorization"};
        const QList<QByteArray> write = {"Accept",       "X-Client",      "Accept-Language",
                                         "Content-Type", "Authorization", "Idempotency-Key"};
        QTest::newRow("get") << "get" << get << QByteArray("Device dev-token") << QByteArray("ru")
                             << QByteArray();
        // The route header has its place between X-Client and Accept-Language. With Kazakh chosen,
        // Russian stays acceptable at half the weight, hence "kk, ru;q=0.5"; with Russian chosen,
        // "ru" stands alone.
        QTest::newRow("get, edge route, Kazakh")
            << "getEdgeKk"
            << QList<QByteArray>{"Accept", "X-Client", "X-Kelmar-Route", "Accept-Language",
                                 "Authorization"}
            << QByteArray("Device dev-token") << QByteArray("kk, ru;q=0.5") << QByteArray();
        QTest::newRow("post without body sends {}")
            << "post" << write << QByteArray("Device dev-token") << QByteArray("ru")
            << QByteArray("{}");
        QTest::newRow("post with body") << "postBody" << write << QByteArray("Device dev-token")
                                        << QByteArray("ru") << QByteArray("{\"part\":2}");
        QTest::newRow("put") << "put" << write << QByteArray("Device dev-token") << QByteArray("ru")
                             << QByteArray("{\"available\":false}");
        // The empty authorization column stands for a header that is not sent at all; the names
        // column, which lacks it, is what proves the absence.
        QTest::newRow("get before binding")
            << "getNoToken" << QList<QByteArray>{"Accept", "X-Client", "Accept-Language"}
            << QByteArray() << QByteArray("ru") << QByteArray();
        QTest::newRow("post before binding")
            << "postNoToken"
            << QList<QByteArray>{"Accept", "X-Client", "Accept-Language", "Content-Type",
                                 "Idempotency-Key"}
            << QByteArray() << QByteArray("ru") << QByteArray("{}");
        // The client still holds the device token here. The person's token takes its place in the
        // one Authorization header and is not sent beside it.
        QTest::newRow("get as a person") << "getAsPerson" << get << QByteArray("Bearer person")
                                         << QByteArray("ru") << QByteArray();
        QTest::newRow("post as a person") << "postAsPerson" << write
                                          << QByteArray("Bearer person") << QByteArray("ru")
                                          << QByteArray("{}");
    }

    void headersOnTheWire()
    {
        QFETCH(QString, call);
        QFETCH(QList<QByteArray>, names);
        QFETCH(QByteArray, authorization);
        QFETCH(QByteArray, acceptLanguage);
        QFETCH(QByteArray, body);

        // The object is const and the with... calls below return changed copies, so no branch can
        // affect another request made through it.
        const KdsApi device = api();
        const QString path = QStringLiteral("/x");
        if (call == u"get")
            waitForTask(device.get(path));
        else if (call == u"getEdgeKk")
            waitForTask(device.withRoute(QStringLiteral("EDGE")).withLanguageCode("kk").get(path));
        else if (call == u"post")
            waitForTask(device.post(path));
        else if (call == u"postBody")
            waitForTask(device.post(path, QJsonObject{{QStringLiteral("part"), 2}}));
        else if (call == u"put")
            waitForTask(device.put(path, QJsonObject{{QStringLiteral("available"), false}}));
        else if (call == u"getNoToken")
            waitForTask(device.withDeviceToken(std::nullopt).get(path));
        else if (call == u"postNoToken")
            waitForTask(device.withDeviceToken(std::nullopt).post(path));
        else if (call == u"getAsPerson")
            waitForTask(device.getAsPerson(QStringLiteral("person"), path));
        else if (call == u"postAsPerson")
            waitForTask(device.postAsPerson(QStringLiteral("person"), path));
        else
            QFAIL("unknown call");

        // One call must make exactly one request; this also makes sure that lastRequest() below is
        // the one meant.
        QCOMPARE(server->requests().size(), 1);
        const TestRequest request = server->lastRequest();
        QCOMPARE(request.path, QStringLiteral("/api/v1/x"));
        QCOMPARE(ownHeaderNames(request), names);
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QCOMPARE(request.header("X-Client"), QByteArray("kelmar-kds/0.1.0"));
        QCOMPARE(request.header("Accept-Language"), acceptLanguage);
        // value_or() makes a missing header and an empty one look the same. The comparison of
        // names above has already told them apart.
        QCOMPARE(request.header("Authorization").value_or(QByteArray()), authorization);
        if (names.contains("X-Kelmar-Route"))
            QCOMPARE(request.header("X-Kelmar-Route"), QByteArray("EDGE"));
        if (names.contains("Content-Type"))
            QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        // The comparison of names has shown that the header arrived, so the optional holds a value
        // and can be dereferenced.
        if (names.contains("Idempotency-Key"))
            QVERIFY2(isUuidV7(*request.header("Idempotency-Key")), *request.header("Idempotency-Key"));
        QCOMPARE(request.body, body);
    }

    void everyAttemptHasItsOwnIdempotencyKey()
    {
        // Path and body are the same in both calls, so a key derived from the content would come
        // out equal and fail the comparison below.
        waitForTask(api().post(QStringLiteral("/a")));
        waitForTask(api().post(QStringLiteral("/a")));
        QCOMPARE(server->requests().size(), 2);
        QVERIFY(server->requests()[0].header("Idempotency-Key")
                != server->requests()[1].header("Idempotency-Key"));
    }

    void languageFollowsTheLanguageObject()
    {
        KelmarLanguage language(QStringLiteral("ru"));
        // The client keeps a pointer to the language object and reads it at each request, which is
        // why one client sends "ru" first and Kazakh after choose(). The object has to outlive the
        // client; here it is declared first and so destroyed last.
        const KdsApi client = api().withLanguage(&language);
        waitForTask(client.get(QStringLiteral("/a")));
        language.choose(QStringLiteral("kk"));
        waitForTask(client.get(QStringLiteral("/a")));
        QCOMPARE(server->requests()[0].header("Accept-Language"), QByteArray("ru"));
        QCOMPARE(server->requests()[1].header("Accept-Language"), QByteArray("kk, ru;q=0.5"));
    }

    void queryReplacesTheAddressQuery()
    {
        // The local client hides the member of the same name, so the member is reached through
        // this.
        const KdsApi client(server->url(QStringLiteral("/api/v1")), this->client.get());
        // The value is full of characters with a meaning in a query. Left unescaped, "&x=y+z"
        // would start a third item named x and "+" could be read as a space. The count of two
        // items and the decoded comparison below rule that out, and the stale item in the path
        // must be gone.
        waitForTask(client.get(QStringLiteral("/kds/assembly?stale=1"),
                               {{QStringLiteral("restaurantId"), QStringLiteral("r 1&x=y+z/é")},
                                {QStringLiteral("stationId"), QStringLiteral("s2")}}));
        const TestRequest request = server->lastRequest();
        QCOMPARE(request.path, QStringLiteral("/api/v1/kds/assembly"));
        const QUrlQuery query = request.queryItems();
        QVERIFY(!query.hasQueryItem(QStringLiteral("stale")));
        QCOMPARE(query.queryItemValue(QStringLiteral("restaurantId"), QUrl::FullyDecoded),
                 QStringLiteral("r 1&x=y+z/é"));
        QCOMPARE(query.queryItemValue(QStringLiteral("stationId")), QStringLiteral("s2"));
        QCOMPARE(query.queryItems().size(), 2);
    }

    void replies_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // "value" (the JSON given in outcome), "api", "offline" or "format".
        QTest::addColumn<QString>("kind");
        // For "value" this is the expected JSON, empty meaning undefined; for "offline" it is the
        // cause text. The other kinds don't read it.
        QTest::addColumn<QByteArray>("outcome");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QJsonObject>("details");

        const QString ru = QStringLiteral("ru");
        const QJsonObject none;
        QTest::newRow("200 object") << ru << 200 << QByteArray(R"({"id":"d1"})") << "value"
                                    << QByteArray(R"({"id":"d1"})") << "" << "" << none;
        QTest::newRow("200 array") << ru << 200 << QByteArray("[1,2]") << "value"
                                   << QByteArray("[1,2]") << "" << "" << none;
        QTest::newRow("200 bare number") << ru << 200 << QByteArray("42") << "value"
                                         << QByteArray("42") << "" << "" << none;
        // A success without a body is a value and not a format error: the result is undefined,
        // which differs from JSON null.
        QTest::newRow("200 empty body") << ru << 200 << QByteArray() << "value" << QByteArray()
                                        << "" << "" << none;
        QTest::newRow("204 no content") << ru << 204 << QByteArray() << "value" << QByteArray()
                                        << "" << "" << none;
        QTest::newRow("200 HTML") << ru << 200 << QByteArray("<html>hi</html>") << "format"
                                  << QByteArray() << "" << "" << none;
        // Two values without brackets are not one JSON document. Reading a bare value by putting
        // it in brackets, as replies() does with its expectations, would take this for the array
        // [1,2], so the client has to refuse it.
        QTest::newRow("200 two values") << ru << 200 << QByteArray("1,2") << "format"
                                        << QByteArray() << "" << "" << none;
        // The bytes FF and FE never occur in UTF-8. The quotes around them are sound, so only the
        // encoding can cause the failure.
        QTest::newRow("200 not UTF-8") << ru << 200 << QByteArray("\"\xff\xfe\"") << "format"
                                       << QByteArray() << "" << "" << none;
        QTest::newRow("422 envelope")
            << ru << 422
            << QByteArray(R"({"error":{"code":"VALIDATION_FAILED","message":"Проверьте поля","details":{"fields":[]}}})")
            << "api" << QByteArray() << "VALIDATION_FAILED" << "Проверьте поля"
            << QJsonObject{{QStringLiteral("fields"), QJsonArray()}};
        // The details must be an object. An array is dropped for an empty object, while code and
        // message are kept.
        QTest::newRow("409 details not an object")
            << ru << 409
            << QByteArray(R"({"error":{"code":"BUSINESS_RULE_VIOLATED","message":"m","details":[1]}})")
            << "api" << QByteArray() << "BUSINESS_RULE_VIOLATED" << "m" << none;
        QTest::newRow("400 message missing")
            << ru << 400 << QByteArray(R"({"error":{"code":"BAD"}})") << "api" << QByteArray()
            << "BAD" << kRuServerError << none;
        // Each field of the envelope falls back alone: the number 7 is no code, so INTERNAL_ERROR
        // replaces it, yet the message "m" survives. In the row above it is the other way round,
        // with the code kept and the message replaced.
        QTest::newRow("400 code not text")
            << ru << 400 << QByteArray(R"({"error":{"code":7,"message":"m"}})") << "api"
            << QByteArray() << "INTERNAL_ERROR" << "m" << none;
        QTest::newRow("500 empty") << ru << 500 << QByteArray() << "api" << QByteArray()
                                   << "INTERNAL_ERROR" << kRuServerError << none;
        QTest::newRow("500 empty, Kazakh") << QStringLiteral("kk") << 500 << QByteArray() << "api"
                                           << QByteArray() << "INTERNAL_ERROR" << kKkServerError
                                           << none;
        QTest::newRow("500 HTML") << ru << 500 << QByteArray("<h1>oops</h1>") << "api"
                                  << QByteArray() << "INTERNAL_ERROR" << kRuServerError << none;
        QTest::newRow("500 error is a text")
            << ru << 500 << QByteArray(R"({"error":"boom"})") << "api" << QByteArray()
            << "INTERNAL_ERROR" << kRuServerError << none;
        QTest::newRow("401 envelope")
            << ru << 401 << QByteArray(R"({"error":{"code":"UNAUTHORIZED","message":"no"}})")
            << "api" << QByteArray() << "UNAUTHORIZED" << "no" << none;
        // The statuses 502, 503 and 504 count as offline when the body has no error object, and
        // the status goes into the cause, as in "HTTP 502". A 500 with an equally useless body
        // stays an ApiException.
        QTest::newRow("502 HTML") << ru << 502 << QByteArray("<html>bad gateway</html>")
                                  << "offline" << QByteArray("HTTP 502") << "" << "" << none;
        QTest::newRow("503 empty") << ru << 503 << QByteArray() << "offline"
                                   << QByteArray("HTTP 503") << "" << "" << none;
        QTest::newRow("504 object without error")
            << ru << 504 << QByteArray(R"({"message":"timeout"})") << "offline"
            << QByteArray("HTTP 504") << "" << "" << none;
        QTest::newRow("503 error not an object")
            << ru << 503 << QByteArray(R"({"error":"down"})") << "offline"
            << QByteArray("HTTP 503") << "" << "" << none;
        // With an error object in the body, even a gateway status is an answer of the API, so its
        // code and message reach the caller. The body is therefore looked at before the status
        // decides.
        QTest::newRow("503 envelope from the edge")
            << ru << 503
            << QByteArray(R"({"error":{"code":"OFFLINE_UNAVAILABLE","message":"cut off"}})")
            << "api" << QByteArray() << "OFFLINE_UNAVAILABLE" << "cut off" << none;
        QTest::newRow("502 envelope") << ru << 502
                                      << QByteArray(R"({"error":{"code":"UPSTREAM","message":"u"}})")
                                      << "api" << QByteArray() << "UPSTREAM" << "u" << none;
    }

    // Runs one row of replies_data() through a GET. The kind picks the check: an equal value, or
    // the type of exception together with the fields that the row gives for it.
    void replies()
    {
        QFETCH(QString, language);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, kind);
        QFETCH(QByteArray, outcome);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QJsonObject, details);

        // Every row is sent as application/json, the HTML ones too, so the outcome rests on status
        // and body and not on the content type.
        server->on("GET", QStringLiteral("/api/v1/r"),
                   TestReply::raw(status, body, "application/json"));
        const KdsApi client = api().withLanguageCode(language);
        const QString path = QStringLiteral("/r");
        if (kind == u"value") {
            const QJsonValue value = waitForTask(client.get(path));
            // The brackets let QJsonDocument read a bare value as well: "42" becomes [42], and its
            // first element is 42. An empty outcome needs its own case, since "[]" has no first
            // element to compare.
            const QJsonValue expected = outcome.isEmpty()
                ? QJsonValue(QJsonValue::Undefined)
                : QJsonDocument::fromJson("[" + outcome + "]").array().first();
            QCOMPARE(value, expected);
        } else if (kind == u"api") {
            const auto error = taskFailure<ApiException>(client.get(path));
            QVERIFY(error);
            QCOMPARE(error->status(), status);
            QCOMPARE(error->code(), code);
            QCOMPARE(error->message(), message);
            QCOMPARE(error->details(), details);
        } else if (kind == u"offline") {
            const auto error = taskFailure<OfflineException>(client.get(path));
            QVERIFY(error);
            QCOMPARE(error->cause(), QString::fromLatin1(outcome));
        } else {
            QVERIFY(taskFailure<FormatError>(client.get(path)));
        }
    }

    void compressedBodiesAreUnpacked_data()
    {
        QTest::addColumn<QByteArray>("json");
        // The packed form of a tiny body is longer than the body itself.
        QTest::newRow("tiny") << QByteArray("{}");
        // 500 times "1," and a last "1" make an array of 501 numbers in 1013 bytes, repetitive
        // enough to pack to far less.
        QTest::newRow("larger") << QByteArray(R"({"items":[)") + QByteArray("1,").repeated(500) + "1]}";
    }

    void compressedBodiesAreUnpacked()
    {
        QFETCH(QByteArray, json);
        // qCompress gives a 4-byte length and then a zlib stream, which is "deflate" in HTTP.
        server->on("GET", QStringLiteral("/api/v1/z"),
                   TestReply::raw(200, qCompress(json).mid(4), "application/json")
                       .withHeader("Content-Encoding", "deflate"));
        QCOMPARE(waitForTask(api().get(QStringLiteral("/z"))),
                 QJsonDocument::fromJson(json).object());
    }

    void redirectsStayOnTheServer()
    {
        // A second server listening at the same time stands for the foreign host. It answers
        // nothing of its own, and its record of requests must stay empty.
        TestServer other;
        QVERIFY(other.listen());
        server->on("GET", QStringLiteral("/api/v1/moved"),
                   TestReply::empty(302).withHeader("Location", "/api/v1/here"));
        server->on("GET", QStringLiteral("/api/v1/away"),
                   TestReply::empty(302).withHeader("Location", other.url("/steal").toLatin1()));
        server->on("GET", QStringLiteral("/api/v1/here"),
                   TestReply::json(200, QJsonObject{{QStringLiteral("here"), true}}));

        QCOMPARE(waitForTask(api().get(QStringLiteral("/moved"))),
                 QJsonValue(QJsonObject{{QStringLiteral("here"), true}}));
        // The last request is the one for the new address, so the token does go along when a
        // redirect stays on the same server.
        QCOMPARE(server->lastRequest().header("Authorization"), QByteArray("Device dev-token"));

        // The device token never travels to another server, and a redirect not followed never
        // reached the kitchen API: the request fails as if no server answered.
        QVERIFY(taskFailure<OfflineException>(api().get(QStringLiteral("/away")), 5s));
        QCOMPARE(other.requests().size(), 0);
    }

    void waitsAsLongAsItsTimeLimit()
    {
        // The two waits and the failures of the transport themselves: tst_pinned_client.
        server->on("GET", QStringLiteral("/api/v1/slow"), TestReply::hang());
        // The client gives up after its own 1 s. The 5 s are only how long the test waits for the
        // task, and have to be longer, or the test's wait would end before the client's limit is
        // reached.
        const auto error = taskFailure<OfflineException>(
            api().withTimeout(1s).get(QStringLiteral("/slow")), 5s);
        QVERIFY(error);
        QVERIFY2(error->cause().startsWith(QStringLiteral("no response within 1000 ms")),
                 qPrintable(error->toString()));
    }

    void cancelIsNotOffline_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancelAll") << "cancelAll";
        QTest::newRow("client destroyed") << "destroy";
    }

    void cancelIsNotOffline()
    {
        QFETCH(QString, how);
        server->on("GET", QStringLiteral("/api/v1/hang"), TestReply::hang());
        // The cancel is tied to the server's receipt of the request, so the call is surely under
        // way by then. In the "destroy" case the client is deleted while its own request still
        // waits for an answer.
        connect(server.get(), &TestServer::requestReceived, this, [this, how] {
            if (how == u"cancelAll")
                client->cancelAll();
            else
                client.reset();
        });
        std::optional<TransportError> error;
        try {
            // If the cancel had no effect, the 5 s limit would end the call as an
            // OfflineException, which the second catch reports as a failure. The test's own 10 s
            // wait is longer, so that this can happen first.
            waitForTask(api().withTimeout(5s).get(QStringLiteral("/hang")), 10s);
        } catch (const TransportError &e) {
            error = e;
        } catch (const OfflineException &e) {
            QFAIL(qPrintable(QStringLiteral("a cancel became ") + e.toString()));
        }
        QVERIFY(error);
        QVERIFY(error->cancelled());
    }

    void callsAfterTheClientIsGoneAreCancelled()
    {
        const KdsApi client = api();
        // The KdsApi outlives the client it was built on. Its calls must then end as cancelled,
        // with nothing sent, and not reach for the deleted object.
        this->client.reset();
        const auto error = taskFailure<TransportError>(client.get(QStringLiteral("/x")));
        QVERIFY(error);
        QVERIFY(error->cancelled());
        QCOMPARE(server->requests().size(), 0);
    }

    void serverClockFromReplies()
    {
        // Registers the route again with a Date the given time ahead of this machine's clock, and
        // makes one request so that the offset is taken from the reply.
        const auto answerWithDate = [this](std::chrono::seconds ahead) {
            server->on("GET", QStringLiteral("/api/v1/t"),
                       TestReply::json(200, QJsonObject())
                           .withHeader("Date", TestServer::httpDate(
                                                   QDateTime::currentDateTimeUtc().addSecs(ahead.count()))));
            waitForTask(api().get(QStringLiteral("/t")));
        };
        // Four seconds are within the tolerance and count as in step, so the offset stays exactly
        // zero instead of becoming 3 to 4 seconds.
        answerWithDate(4s);
        QCOMPARE(kdsServerOffset, 0ms);
        answerWithDate(8s);
        // The date has whole seconds, so the offset is 7 to 8 seconds.
        QVERIFY2(kdsServerOffset > 6500ms && kdsServerOffset <= 8000ms,
                 qPrintable(QString::number(kdsServerOffset.count())));
        // Cutting the date to whole seconds moves it back. For a clock ahead that shortens the
        // offset, but for one behind it lengthens it, to between 8 and 9 seconds.
        answerWithDate(-8s);
        QVERIFY(kdsServerOffset < -7000ms && kdsServerOffset >= -9000ms);

        // A gateway's reply says nothing about the server's clock.
        server->on("GET", QStringLiteral("/api/v1/t"),
                   TestReply::raw(502, "<html/>").withHeader(
                       "Date", TestServer::httpDate(QDateTime::currentDateTimeUtc())));
        // The gateway's date matches this machine's clock and would have reset the offset to zero,
        // so the value left from the previous reply shows that it was ignored.
        QVERIFY(taskFailure<OfflineException>(api().get(QStringLiteral("/t"))));
        QVERIFY(kdsServerOffset < -7000ms);

        // An error reply does, and a clock back in step resets the offset.
        server->on("GET", QStringLiteral("/api/v1/t"),
                   TestReply::error(404, QStringLiteral("NOT_FOUND"), QStringLiteral("x")));
        QVERIFY(taskFailure<ApiException>(api().get(QStringLiteral("/t"))));
        QCOMPARE(kdsServerOffset, 0ms);
    }

    void asPersonSignsInRunsAndSignsOut_data()
    {
        QTest::addColumn<int>("actionStatus");
        QTest::addColumn<int>("logoutStatus");
        QTest::newRow("action succeeds") << 200 << 200;
        QTest::newRow("action fails") << 409 << 200;
        QTest::newRow("action succeeds, sign-out fails") << 200 << 500;
        // A logout status of -1 stands for no answer at all: the server closes the connection.
        QTest::newRow("action fails, sign-out unreachable") << 409 << -1;
    }

    void asPersonSignsInRunsAndSignsOut()
    {
        QFETCH(int, actionStatus);
        QFETCH(int, logoutStatus);
        server->on("POST", QStringLiteral("/api/v1/auth/login"),
                   TestReply::json(200, QJsonObject{{QStringLiteral("accessToken"),
                                                     QStringLiteral("tok-1")}}));
        server->on("POST", QStringLiteral("/api/v1/orders/o1/ready-for-pickup"),
                   actionStatus == 200
                       ? TestReply::json(200, QJsonObject{{QStringLiteral("done"), true}})
                       : TestReply::error(actionStatus, QStringLiteral("CONFLICT"),
                                          QStringLiteral("already out")));
        server->on("POST", QStringLiteral("/api/v1/auth/logout"),
                   logoutStatus < 0 ? TestReply::close() : TestReply::empty(logoutStatus));

        const KdsApi device = api();
        // The login has spaces and a line break around it and the password has spaces, to show
        // below that the first is trimmed and the second is sent as typed. The action holds its
        // own copy of device, so it doesn't depend on the local one while the task runs.
        auto task = device.asPerson(
            QStringLiteral("  chef@example.kz \n"), QStringLiteral(" pass word "),
            [device](QString token) {
                return device.postAsPerson(token, QStringLiteral("/orders/o1/ready-for-pickup"),
                                           QJsonObject{{QStringLiteral("overrideReason"),
                                                        QStringLiteral("guest waits")}});
            });
        // The task ends as the action did. The rows with a failed sign-out expect the same result
        // as those where it succeeds, so that failure must neither replace the value nor hide the
        // action's own error.
        if (actionStatus == 200) {
            QCOMPARE(waitForTask(std::move(task)),
                     QJsonValue(QJsonObject{{QStringLiteral("done"), true}}));
        } else {
            const auto error = taskFailure<ApiException>(std::move(task));
            QVERIFY(error);
            QCOMPARE(error->status(), actionStatus);
        }

        // The transport may send a sign-out again when the server drops the connection unanswered.
        const QList<TestRequest> requests = server->requests();
        QVERIFY(requests.size() >= 3);
        QCOMPARE(requests[0].path, QStringLiteral("/api/v1/auth/login"));
        // No Authorization on the sign-in, not even the device token this client carries.
        QCOMPARE(ownHeaderNames(requests[0]),
                 (QList<QByteArray>{"Accept", "X-Client", "Accept-Language", "Content-Type",
                                    "Idempotency-Key"}));
        QCOMPARE(requests[0].json(),
                 QJsonValue(QJsonObject{{QStringLiteral("login"), QStringLiteral("chef@example.kz")},
                                        {QStringLiteral("password"), QStringLiteral(" pass word ")}}));
        // Action and sign-out both carry the token from the login reply in place of the device
        // token. Since the 409 rows pass here as well, the sign-out is sent after a failed action
        // too.
        QCOMPARE(requests[1].header("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(requests[2].path, QStringLiteral("/api/v1/auth/logout"));
        QCOMPARE(requests[2].header("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(requests[2].body, QByteArray("{}"));
    }

    void asPersonWithAFailedSignInRunsNothing()
    {
        server->on("POST", QStringLiteral("/api/v1/auth/login"),
                   TestReply::error(401, QStringLiteral("INVALID_CREDENTIALS"),
                                    QStringLiteral("wrong")));
        bool ran = false;
        // The action returns a task without a value, unlike the one above that gives JSON, so
        // asPerson takes both kinds.
        const auto error = taskFailure<ApiException>(api().asPerson(
            QStringLiteral("chef"), QStringLiteral("x"), [&ran](QString) -> QCoro::Task<> {
                ran = true;
                co_return;
            }));
        QVERIFY(error);
        QCOMPARE(error->code(), QStringLiteral("INVALID_CREDENTIALS"));
        QVERIFY(!ran);
        // Only the login was sent. Without a token there is no session to end, so no sign-out
        // follows.
        QCOMPARE(server->requests().size(), 1);
    }

    void realtimeUri_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("http") << "http://localhost:3000/api/v1"
                              << "ws://localhost:3000/api/v1/realtime";
        QTest::newRow("https with port") << "https://edge.lan:8443/api/v1"
                                         << "wss://edge.lan:8443/api/v1/realtime";
        // The new segment belongs to the path and goes before the query. Adding it to the end of
        // the text would put it into the value of net.
        QTest::newRow("query kept") << "https://kitchen.example.kz/api/v1?net=7"
                                    << "wss://kitchen.example.kz/api/v1/realtime?net=7";
        QTest::newRow("IPv6") << "http://[fd12::1]:3000/api/v1"
                              << "ws://[fd12::1]:3000/api/v1/realtime";
    }

    void realtimeUri()
    {
        QFETCH(QString, base);
        QFETCH(QString, expected);
        // Only the address is computed and nothing is sent, so the hosts in the rows need not
        // exist. The scheme turns from http to ws and from https to wss, with host and port kept.
        QCOMPARE(KdsApi(base, client.get()).realtimeUri().toString(), expected);
    }
};

QTEST_GUILESS_MAIN(TestKdsApi)
#include "tst_kds_api.moc"
