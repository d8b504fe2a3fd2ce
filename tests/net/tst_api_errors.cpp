// The error types and the texts shown for them, the gateway rule and the server clock rule.

#include "app/i18n/kk_strings.h"
#include "app/i18n/strings.h"
#include "kit/i18n/kelmar_strings.h"
#include "app/kitchen/clock.h"
#include "kit/net/api_exception.h"
#include "app/net/kds_api.h"
#include "kit/net/offline_exception.h"
#include "app/net/server_clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace std::chrono_literals;

namespace {

// Text that is not valid JSON gives an empty object without any error, so a typo in a row would
// make it test the case without details.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// A no-break space keeps a number and its unit on one line. It looks like a normal space in
// failure output, so the expected texts name it explicitly.
const QString nb = QStringLiteral("\u00A0");

} // namespace

// Covers error texts, lock waiting times, the gateway check, HTTP dates and the clock offset. The
// cases are independent of each other; the one piece of global state is kdsServerOffset, which
// serverClock() sets for each row before using it.
class TestApiErrors : public QObject
{
    Q_OBJECT

private slots:
    void textForms()
    {
        const ApiException api(409, QStringLiteral("BUSINESS_RULE_VIOLATED"),
                               QStringLiteral("Заказ уже выдан"));
        QCOMPARE(api.toString(), QStringLiteral("ApiException(409 BUSINESS_RULE_VIOLATED: Заказ уже выдан)"));
        // what() has to give the same text encoded as UTF-8, so a log that only knows
        // std::exception still shows the Cyrillic message.
        QCOMPARE(QString::fromUtf8(api.what()), api.toString());
        QCOMPARE(OfflineException(QStringLiteral("HTTP 502")).toString(),
                 QStringLiteral("OfflineException(HTTP 502)"));
    }

    void rule_data()
    {
        QTest::addColumn<QJsonObject>("details");
        QTest::addColumn<QString>("rule"); // empty: none
        QTest::newRow("text") << object(R"({"rule":"ACCOUNT_LOCKED"})") << "ACCOUNT_LOCKED";
        // A rule that is not a string counts as no rule; the number is not turned into text.
        QTest::newRow("number") << object(R"({"rule":7})") << "";
        QTest::newRow("absent") << QJsonObject() << "";
    }

    void rule()
    {
        QFETCH(QJsonObject, details);
        QFETCH(QString, rule);
        const ApiException error(403, QStringLiteral("X"), QStringLiteral("m"), details);
        QCOMPARE(error.rule().value_or(QString()), rule);
    }

    // VALIDATION_FAILED shows the first reason of the first field, a locked account gets its own
    // waiting text, and the rest show the server's message.
    void userMessage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QJsonObject>("details");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain error gives the message")
            << "CONFLICT" << QJsonObject() << "server text";
        QTest::newRow("first field reason")
            << "VALIDATION_FAILED"
            << object(R"({"fields":[{"reasons":[{"message":"Слишком короткий"},{"message":"b"}]},
                                    {"reasons":[{"message":"c"}]}]})")
            << "Слишком короткий";
        QTest::newRow("empty reasons") << "VALIDATION_FAILED"
                                       << object(R"({"fields":[{"reasons":[]}]})") << "server text";
        // The search does not move on to the second field, although that one has a usable message.
        // Only the first position counts, and a bad value there falls back to the server text.
        QTest::newRow("first field not an object")
            << "VALIDATION_FAILED" << object(R"({"fields":["x",{"reasons":[{"message":"c"}]}]})")
            << "server text";
        QTest::newRow("reason message not text")
            << "VALIDATION_FAILED" << object(R"({"fields":[{"reasons":[{"message":5}]}]})")
            << "server text";
        QTest::newRow("fields of another code ignored")
            << "BUSINESS_RULE_VIOLATED" << object(R"({"fields":[{"reasons":[{"message":"c"}]}]})")
            << "server text";
        // Uses a number of seconds and not lockedUntil, because userMessage() is given no time
        // here and the result must not depend on when the test runs. 61 seconds round up to 2
        // minutes.
        QTest::newRow("locked account")
            << "BUSINESS_RULE_VIOLATED" << object(R"({"rule":"ACCOUNT_LOCKED","retryAfterSeconds":61})")
            << "Слишком много попыток, попробуйте через 2 минуты";
    }

    void userMessage()
    {
        QFETCH(QString, code);
        QFETCH(QJsonObject, details);
        QFETCH(QString, expected);
        const ApiException error(422, code, QStringLiteral("server text"), details);
        QCOMPARE(error.userMessage(KelmarStrings::instance()), expected);
    }

    // Waiting time is rounded up to whole minutes and is at least 1, so nobody is told to retry
    // too early: 60 s gives 1 minute, 61 s gives 2. From 60 minutes on, the text switches to hours
    // and minutes.
    void lockedMessage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QJsonObject>("details");
        QTest::addColumn<QString>("expected");
        const QString ru = QStringLiteral("ru");
        const QString kk = QStringLiteral("kk");
        const QString start = QStringLiteral("Слишком много попыток, попробуйте ");
        QTest::newRow("no time") << ru << QJsonObject() << start + "позже";
        QTest::newRow("0 s") << ru << object(R"({"retryAfterSeconds":0})") << start + "через 1 минуту";
        QTest::newRow("30 s") << ru << object(R"({"retryAfterSeconds":30})") << start + "через 1 минуту";
        QTest::newRow("60 s") << ru << object(R"({"retryAfterSeconds":60})") << start + "через 1 минуту";
        QTest::newRow("61 s") << ru << object(R"({"retryAfterSeconds":61})") << start + "через 2 минуты";
        QTest::newRow("61.9 s truncated") << ru << object(R"({"retryAfterSeconds":61.9})")
                                          << start + "через 2 минуты";
        QTest::newRow("5 min") << ru << object(R"({"retryAfterSeconds":300})") << start + "через 5 минут";
        // Russian picks the noun form by the last digits: 11 takes the form used for 5, while 21
        // goes with 1 and 22 with 2.
        QTest::newRow("11 min") << ru << object(R"({"retryAfterSeconds":660})") << start + "через 11 минут";
        QTest::newRow("21 min") << ru << object(R"({"retryAfterSeconds":1260})") << start + "через 21 минуту";
        QTest::newRow("22 min") << ru << object(R"({"retryAfterSeconds":1320})") << start + "через 22 минуты";
        QTest::newRow("59 min") << ru << object(R"({"retryAfterSeconds":3540})") << start + "через 59 минут";
        // Exactly 60 minutes is the first value in the hour form, and a zero minute part is left
        // out. 7500 s below is 125 minutes, so 2 hours and 5 minutes.
        QTest::newRow("an hour") << ru << object(R"({"retryAfterSeconds":3600})")
                                 << start + "через 1" + nb + "ч";
        QTest::newRow("2 h 5 min") << ru << object(R"({"retryAfterSeconds":7500})")
                                   << start + "через 2" + nb + "ч 5" + nb + "мин";
        QTest::newRow("locked until, 90 s ahead")
            << ru << object(R"({"lockedUntil":"2030-01-01T10:01:30Z"})") << start + "через 2 минуты";
        // 15:10 at +05:00 is 10:10 UTC, ten minutes after the fixed time of the test.
        QTest::newRow("locked until with offset")
            << ru << object(R"({"lockedUntil":"2030-01-01T15:10:00+05:00"})")
            << start + "через 10 минут";
        QTest::newRow("locked until not a time")
            << ru << object(R"({"lockedUntil":"soon"})") << start + "позже";
        // The two values disagree on purpose: 120 s is 2 minutes while lockedUntil is an hour
        // away, so the text shows which one was used.
        QTest::newRow("seconds win over locked until")
            << ru << object(R"({"retryAfterSeconds":120,"lockedUntil":"2030-01-01T11:00:00Z"})")
            << start + "через 2 минуты";
        // Seconds sent as a string are not converted; they are treated as absent, and the 5
        // minutes come from lockedUntil.
        QTest::newRow("seconds as text fall back to locked until")
            << ru << object(R"({"retryAfterSeconds":"120","lockedUntil":"2030-01-01T10:05:00Z"})")
            << start + "через 5 минут";
        QTest::newRow("Kazakh, no time") << kk << QJsonObject()
                                         << "Әрекет тым көп, кейінірек қайталаңыз";
        // In Kazakh the case ending sits on the last unit: on the minutes here and in the
        // 90-minute row, on the hour when there are no minutes.
        QTest::newRow("Kazakh, 61 s") << kk << object(R"({"retryAfterSeconds":61})")
                                      << "Әрекет тым көп, 2" + nb + "минуттан кейін қайталаңыз";
        QTest::newRow("Kazakh, an hour") << kk << object(R"({"retryAfterSeconds":3600})")
                                         << "Әрекет тым көп, 1" + nb + "сағаттан кейін қайталаңыз";
        QTest::newRow("Kazakh, 90 min") << kk << object(R"({"retryAfterSeconds":5400})")
                                        << "Әрекет тым көп, 1" + nb + "сағ 30" + nb
                + "минуттан кейін қайталаңыз";
    }

    void lockedMessage()
    {
        QFETCH(QString, language);
        QFETCH(QJsonObject, details);
        QFETCH(QString, expected);
        // A fixed time makes the lockedUntil rows give the same result on each run.
        const QDateTime now(QDate(2030, 1, 1), QTime(10, 0), QTimeZone::utc());
        // The leading :: is needed because this slot has the same name and would otherwise hide
        // the free function.
        QCOMPARE(::lockedMessage(details, now, kelmarStringsFor(language)), expected);
    }

    // Statuses 502, 503 and 504 mean that the gateway is down, unless the body is a JSON object
    // whose error is itself an object. Such a body shows that the application answered, so its
    // error should be shown instead.
    void gatewayDown_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("down");
        QTest::newRow("502 HTML") << 502 << QByteArray("<html/>") << true;
        QTest::newRow("503 empty") << 503 << QByteArray() << true;
        QTest::newRow("504 array") << 504 << QByteArray("[]") << true;
        // The shape is that of a proper error, but the byte 0xFF can never occur in UTF-8, so the
        // body does not count as an answer from the application.
        QTest::newRow("503 not UTF-8") << 503 << QByteArray("{\"error\":{\"code\":\"\xff\"}}") << true;
        QTest::newRow("503 envelope") << 503 << QByteArray(R"({"error":{"code":"OFFLINE_UNAVAILABLE"}})")
                                      << false;
        QTest::newRow("502 error not object") << 502 << QByteArray(R"({"error":null})") << true;
        // Other statuses are not a gateway failure, even with a body that cannot be read.
        QTest::newRow("500 HTML") << 500 << QByteArray("<html/>") << false;
        QTest::newRow("200 empty") << 200 << QByteArray() << false;
    }

    void gatewayDown()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, down);
        QCOMPARE(::gatewayDown(status, body), down);
    }

    // HTTP allows three date forms, and a receiver has to accept them all. The first three rows
    // spell the same instant in each form.
    void httpDate_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: does not parse
        const QDateTime time(QDate(1994, 11, 6), QTime(8, 49, 37), QTimeZone::utc());
        QTest::newRow("IMF fixdate") << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT") << time;
        QTest::newRow("RFC 850") << QByteArray("Sunday, 06-Nov-94 08:49:37 GMT") << time;
        // This form pads a one-digit day with a space, which gives two spaces in a row after the
        // month.
        QTest::newRow("asctime") << QByteArray("Sun Nov  6 08:49:37 1994") << time;
        // The two-digit year needs a century: 94 above means 1994, and 30 here means 2030.
        QTest::newRow("RFC 850 after 2000")
            << QByteArray("Tuesday, 01-Jan-30 00:00:00 GMT")
            << QDateTime(QDate(2030, 1, 1), QTime(0, 0), QTimeZone::utc());
        QTest::newRow("not GMT") << QByteArray("Sun, 06 Nov 1994 08:49:37 +0500") << QDateTime();
        // The text has the right shape but names a day that does not exist; it must be refused,
        // not moved into March.
        QTest::newRow("no such day") << QByteArray("Sun, 31 Feb 1994 08:49:37 GMT") << QDateTime();
        QTest::newRow("no such month") << QByteArray("Sun, 06 Foo 1994 08:49:37 GMT") << QDateTime();
        QTest::newRow("hour 25") << QByteArray("Sun, 06 Nov 1994 25:49:37 GMT") << QDateTime();
        QTest::newRow("ISO") << QByteArray("1994-11-06T08:49:37Z") << QDateTime();
        QTest::newRow("empty") << QByteArray() << QDateTime();
    }

    void httpDate()
    {
        QFETCH(QByteArray, text);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> parsed = parseHttpDate(text);
        // An invalid QDateTime in the row stands for "no result", so a single column serves both
        // outcomes.
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed)
            QCOMPARE(*parsed, expected);
    }

    // The offset is server time minus local time, in milliseconds. A difference of 5 s or more in
    // either direction is stored, and a smaller one sets the offset to zero, since the Date header
    // has only whole seconds and the reply takes time to arrive.
    void serverClock_data()
    {
        QTest::addColumn<qint64>("before");    // offset in ms before the reply
        QTest::addColumn<QByteArray>("date");  // empty: no header
        QTest::addColumn<qint64>("after");
        const QByteArray now = "Tue, 01 Jan 2030 10:00:00 GMT";
        QTest::newRow("4 s ahead") << qint64(0) << QByteArray("Tue, 01 Jan 2030 10:00:04 GMT") << qint64(0);
        QTest::newRow("exactly 5 s ahead") << qint64(0) << QByteArray("Tue, 01 Jan 2030 10:00:05 GMT")
                                           << qint64(5000);
        QTest::newRow("6 s ahead") << qint64(0) << QByteArray("Tue, 01 Jan 2030 10:00:06 GMT") << qint64(6000);
        QTest::newRow("6 s behind") << qint64(0) << QByteArray("Tue, 01 Jan 2030 09:59:54 GMT")
                                    << qint64(-6000);
        // The earlier 6000 ms are not kept: a reply that is only 3 s off shows that no correction
        // is needed any more.
        QTest::newRow("small drift resets") << qint64(6000) << QByteArray("Tue, 01 Jan 2030 10:00:03 GMT")
                                            << qint64(0);
        QTest::newRow("in step resets") << qint64(-9000) << now << qint64(0);
        // Without a readable date nothing is known about the server's clock, so the last offset
        // stays in force instead of being reset.
        QTest::newRow("no header keeps") << qint64(7000) << QByteArray() << qint64(7000);
        QTest::newRow("bad header keeps") << qint64(7000) << QByteArray("yesterday") << qint64(7000);
    }

    void serverClock()
    {
        QFETCH(qint64, before);
        QFETCH(QByteArray, date);
        QFETCH(qint64, after);
        kdsServerOffset = std::chrono::milliseconds(before);
        const QDateTime local(QDate(2030, 1, 1), QTime(10, 0), QTimeZone::utc());
        // The local time is passed in, so the difference is exact and does not depend on the
        // machine's clock. Empty bytes become nullopt, which is how a reply without the header is
        // reported.
        kdsHeardServer(date.isEmpty() ? std::nullopt : std::optional<QByteArray>(date), local);
        QCOMPARE(qint64(kdsServerOffset.count()), after);
        // The offset is a global that outlives the row, so it goes back to zero for code that runs
        // afterwards.
        kdsServerOffset = 0ms;
    }
};

// These tests need no windows or fonts, so they run with a core application and work on a machine
// without a display.
QTEST_GUILESS_MAIN(TestApiErrors)
#include "tst_api_errors.moc"
