/*
 * Checks the kdsjson readers and kdsLocal against literal texts whose results are written out by
 * hand. Date texts go straight to parseDateTime, which answers bad input with an empty optional.
 * JSON texts are first parsed into a QJsonObject and then read by key, where bad input raises a
 * DecodeError whose message starts with the path of the failing value. Expected local times hold
 * only under Asia/Almaty, so the tests depend on the main at the end of the file setting that
 * zone. The cases share no other state.
 */
#include "app/kitchen/json_read.h"
#include "app/kitchen/local_time.h"

#include "almaty_main.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

// The shared key reads and the date-time parser.
class TestJsonRead : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test doesn't run a slot ending in _data as a test: it fills the table for the slot of the
    // same name without the suffix, which then runs once per row. Rename the two together, or
    // QFETCH finds no data.
    void parsesDateTimes_data();
    void parsesDateTimes();
    void rejectsMalformedDateTimes_data();
    void rejectsMalformedDateTimes();
    void keepsLocalOffsetOfEachInstant();
    void readsIntegers_data();
    void readsIntegers();
    void typedReads_data();
    void typedReads();
    void listsReportElementPaths();
};

// Each row states the instant and its wall-clock reading separately, so a wrong offset in the text
// and a wrong conversion to local time show up as different failures.
void TestJsonRead::parsesDateTimes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("utc");   // the instant, as Qt writes it in UTC
    QTest::addColumn<QString>("local"); // how it reads on an Almaty wall clock

    QTest::newRow("Z") << "2025-04-01T12:30:00Z" << "2025-04-01T12:30:00.000Z" << "2025-04-01 17:30:00.000";
    QTest::newRow("space separator") << "2025-04-01 12:30:00Z" << "2025-04-01T12:30:00.000Z" << "2025-04-01 17:30:00.000";
    QTest::newRow("lower-case t and z") << "2025-04-01t12:30:00z" << "2025-04-01T12:30:00.000Z" << "2025-04-01 17:30:00.000";
    QTest::newRow("no seconds") << "2025-04-01T12:30Z" << "2025-04-01T12:30:00.000Z" << "2025-04-01 17:30:00.000";
    QTest::newRow("one fraction digit") << "2025-04-01T12:30:00.5Z" << "2025-04-01T12:30:00.500Z" << "2025-04-01 17:30:00.500";
    QTest::newRow("comma fraction") << "2025-04-01T12:30:00,25Z" << "2025-04-01T12:30:00.250Z" << "2025-04-01 17:30:00.250";
    // Digits past the milliseconds are cut, not rounded: .123999999 stays .123, where rounding
    // would give .124.
    QTest::newRow("nine fraction digits") << "2025-04-01T12:30:00.123999999Z" << "2025-04-01T12:30:00.123Z" << "2025-04-01 17:30:00.123";
    QTest::newRow("+hh:mm") << "2025-04-01T12:30:00+05:00" << "2025-04-01T07:30:00.000Z" << "2025-04-01 12:30:00.000";
    QTest::newRow("+hhmm") << "2025-04-01T12:30:00+0500" << "2025-04-01T07:30:00.000Z" << "2025-04-01 12:30:00.000";
    QTest::newRow("+hh") << "2025-04-01T12:30:00+05" << "2025-04-01T07:30:00.000Z" << "2025-04-01 12:30:00.000";
    // A negative offset is added to reach UTC: 12:30 + 3:30 = 16:00, and five hours more give
    // 21:00 in Almaty.
    QTest::newRow("negative half hour") << "2025-04-01T12:30:00-03:30" << "2025-04-01T16:00:00.000Z" << "2025-04-01 21:00:00.000";
    QTest::newRow("-00:00") << "2025-04-01T12:30:00-00:00" << "2025-04-01T12:30:00.000Z" << "2025-04-01 17:30:00.000";
    // Midnight less 14 hours is 10:00 on the day before, so day, month and year all have to roll
    // back.
    QTest::newRow("offset crosses the day") << "2025-01-01T00:00:00+14:00" << "2024-12-31T10:00:00.000Z" << "2024-12-31 15:00:00.000";
    QTest::newRow("fraction and offset") << "2025-12-31T23:59:59.999+05:00" << "2025-12-31T18:59:59.999Z" << "2025-12-31 23:59:59.999";
    QTest::newRow("no zone is local") << "2025-04-01T12:30:00" << "2025-04-01T07:30:00.000Z" << "2025-04-01 12:30:00.000";
    QTest::newRow("no zone, space, fraction") << "2025-04-01 12:30:00.250" << "2025-04-01T07:30:00.250Z" << "2025-04-01 12:30:00.250";
    // The offset in force on the date itself applies, not today's: 10:00 less 6 hours is 04:00
    // UTC.
    QTest::newRow("no zone before the 2024 change") << "2023-11-15T10:00:00" << "2023-11-15T04:00:00.000Z" << "2023-11-15 10:00:00.000";
    QTest::newRow("Z before the 2024 change") << "2023-11-15T04:00:00Z" << "2023-11-15T04:00:00.000Z" << "2023-11-15 10:00:00.000";
    // Still UTC+6, because this instant is 18 hours ahead of the 2024 change.
    QTest::newRow("leap day") << "2024-02-29T00:00:00Z" << "2024-02-29T00:00:00.000Z" << "2024-02-29 06:00:00.000";
    // Clocks jumped from 02:00 to 03:00 that night, so 02:30 never occurred. It is read with the
    // offset before the jump, 02:30 - 6 h = 20:30 UTC, which the clock after the jump (UTC+7)
    // shows as 03:30.
    QTest::newRow("local time skipped by a clock change") << "2004-03-28T02:30:00" << "2004-03-27T20:30:00.000Z" << "2004-03-28 03:30:00.000";
    // Five hours later is 23:00, still in year 9999. The rejected text with 20:00Z would read as
    // 01:00 in year 10000.
    QTest::newRow("last representable day") << "9999-12-31T18:00:00Z" << "9999-12-31T18:00:00.000Z" << "9999-12-31 23:00:00.000";
    // 2000 is a leap year because it divides by 400; 1900 does not, and its 29 February is among
    // the rejected texts.
    QTest::newRow("year 2000 leap day") << "2000-02-29T23:00:00Z" << "2000-02-29T23:00:00.000Z" << "2000-03-01 05:00:00.000";
}

void TestJsonRead::parsesDateTimes()
{
    QFETCH(QString, text);
    QFETCH(QString, utc);
    QFETCH(QString, local);

    const std::optional<QDateTime> parsed = kdsjson::parseDateTime(text);
    // QVERIFY leaves the function on failure, so the dereferences below are reached only with a
    // value.
    QVERIFY(parsed);
    QCOMPARE(parsed->toUTC().toString(Qt::ISODateWithMs), utc);
    QCOMPARE(parsed->toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s), local);
    // QDateTime equality compares instants and ignores the offset they are expressed in, so the
    // next line checks the offset on its own.
    QCOMPARE(*parsed, QDateTime::fromString(utc, Qt::ISODateWithMs));
    QCOMPARE(parsed->offsetFromUtc(), parsed->toLocalTime().offsetFromUtc());
}

void TestJsonRead::rejectsMalformedDateTimes_data()
{
    QTest::addColumn<QString>("text");

    // Hour 24 and second 60 are refused even though ISO 8601 has uses for them, and so is a date
    // without a time. The year limits apply after conversion: 0001-01-01T04:00+05:00 is 23:00 UTC
    // in year 0, and 9999-12-31T23:59:59-23:59 is 23:58:59 UTC on the first day of year 10000.
    const char *const bad[] = {
        "",
        "garbage",
        "2025-04-01",
        "2025-04-01T",
        "2025-04-01T12",
        "2025-04-01T12:3",
        "2025-4-01T12:00:00Z",
        "25-04-01T12:00:00Z",
        "+2025-04-01T12:00:00Z",
        "20250401T123000Z",
        "2025-04-01X12:30:00Z",
        "2025-04-01T12:30:00ZZ",
        "2025-04-01T12:30:00 Z",
        "2025-04-01T12:30:00 +05:00",
        " 2025-04-01T12:30:00Z",
        "2025-04-01T12:30:00Z ",
        "2025-04-01T12:30:00\n",
        "2025-02-29T00:00:00Z",
        "1900-02-29T00:00:00Z",
        "2025-13-01T00:00:00Z",
        "2025-00-10T00:00:00Z",
        "2025-04-31T00:00:00Z",
        "2025-04-00T00:00:00Z",
        "2025-04-01T24:00:00Z",
        "2025-04-01T12:60:00Z",
        "2025-04-01T12:30:60Z",
        "2025-04-01T12:30:00.Z",
        "2025-04-01T12:30:00.",
        "2025-04-01T12:30.5Z",
        "2025-04-01T12:30:00+5",
        "2025-04-01T12:30:00+05:0",
        "2025-04-01T12:30:00+050",
        "2025-04-01T12:30:00+05:",
        "2025-04-01T12:30:00+",
        "2025-04-01T12:30:00+24:00",
        "2025-04-01T12:30:00+05:60",
        "2025-04-01T12:30:00+05:00:00",
        "2025-04-01T12:30:00+05:00Z",
        "2025-04-01T12:30:00 GMT",
        "2025-04-01T12:30:00UTC",
        "2025-04-01T-1:30:00Z",
        "Tue, 01 Apr 2025 12:30:00 GMT",
        "1743510600",
        // Years Qt cannot show: year 0 and instants that would read as year 10000.
        "0000-01-01T00:00:00Z",
        "0001-01-01T04:00:00+05:00",
        "9999-12-31T23:59:59-23:59",
        "9999-12-31T20:00:00Z",
    };
    // The text doubles as the row name, so a failure report shows the input itself.
    for (const char *text : bad)
        QTest::newRow(text) << QString::fromLatin1(text);
    // Digits other than ASCII ones are not date digits.
    QTest::newRow("arabic-indic digits") << u"٢٠٢٥-04-01T12:30:00Z"_s;
    // QChar::isDigit is true for these characters too, so a digit check built on it would let them
    // through.
    QTest::newRow("full-width digits") << u"２０２５-04-01T12:30:00Z"_s;
    // Cut at the nul, this would be a valid local time; with the nul dropped, a valid UTC one. It
    // has to fail as a whole.
    QTest::newRow("embedded nul") << u"2025-04-01T12:30:00"_s + QChar(0) + u"Z"_s;
}

void TestJsonRead::rejectsMalformedDateTimes()
{
    QFETCH(QString, text);
    QCOMPARE(kdsjson::parseDateTime(text), std::nullopt);
}

// Takes two instants one second apart, on either side of the offset change, and checks that each
// keeps the offset valid at its own moment.
void TestJsonRead::keepsLocalOffsetOfEachInstant()
{
    // Almaty moved from UTC+6 to UTC+5 at 2024-03-01 00:00 local (2024-02-29 18:00 UTC).
    const std::optional<QDateTime> before = kdsjson::parseDateTime(u"2024-02-29T17:59:59Z");
    const std::optional<QDateTime> after = kdsjson::parseDateTime(u"2024-02-29T18:00:00Z");
    QVERIFY(before && after);
    QCOMPARE(before->offsetFromUtc(), 6 * 3600);
    QCOMPARE(after->offsetFromUtc(), 5 * 3600);
    QCOMPARE(before->toString(u"HH:mm:ss"_s), u"23:59:59"_s);
    QCOMPARE(after->toString(u"HH:mm:ss"_s), u"23:00:00"_s);
    // By wall clock the second instant looks 59 minutes 59 seconds earlier, so order and distance
    // must come from the instants, not from the local readings.
    QVERIFY(*before < *after);
    QCOMPARE(before->msecsTo(*after), 1000);

    // Other representations of an instant convert to the same local form.
    const QDateTime utc = kdstest::at("2024-02-29T17:59:59Z");
    QCOMPARE(kdsLocal(utc), *before);
    QCOMPARE(kdsLocal(utc).offsetFromUtc(), 6 * 3600);
    // Berlin shows 18:59:59 at this instant (UTC+1 in February); the result must depend on the
    // instant and not on the zone it arrives in.
    QCOMPARE(kdsLocal(utc.toTimeZone(QTimeZone("Europe/Berlin"))).toString(Qt::ISODate), u"2024-02-29T23:59:59+06:00"_s);
    // An invalid date-time stays invalid instead of turning into some real moment.
    QVERIFY(!kdsLocal(QDateTime()).isValid());
}

void TestJsonRead::readsIntegers_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("zero") << "0"_ba << true << qint64(0);
    QTest::newRow("negative") << "-7"_ba << true << qint64(-7);
    // The value decides, not the notation: 2.0 and 1e3 are whole numbers and count as integers.
    QTest::newRow("whole double") << "2.0"_ba << true << qint64(2);
    QTest::newRow("exponent") << "1e3"_ba << true << qint64(1000);
    // This is 2^53 + 1, which a double would round to 9007199254740992, so the read must not pass
    // through double.
    QTest::newRow("beyond double precision") << "9007199254740993"_ba << true << qint64(9007199254740993LL);
    QTest::newRow("qint64 max") << "9223372036854775807"_ba << true << std::numeric_limits<qint64>::max();
    QTest::newRow("qint64 min") << "-9223372036854775808"_ba << true << std::numeric_limits<qint64>::min();
    // In the failing rows the expected column is only a filler; readsIntegers does not look at it.
    QTest::newRow("fraction") << "2.5"_ba << false << qint64(0);
    // Not zero, however small, so a whole-number check with a tolerance would wrongly accept it as
    // 0.
    QTest::newRow("tiny fraction") << "1e-300"_ba << false << qint64(0);
    // One more than the maximum, 2^63. Converted to double, the maximum becomes this same number,
    // so a range check in doubles has to exclude the bound.
    QTest::newRow("past qint64") << "9223372036854775808"_ba << false << qint64(0);
    QTest::newRow("huge") << "1e300"_ba << false << qint64(0);
    QTest::newRow("text") << "\"2\""_ba << false << qint64(0);
    QTest::newRow("boolean") << "true"_ba << false << qint64(0);
    QTest::newRow("list") << "[1]"_ba << false << qint64(0);
}

void TestJsonRead::readsIntegers()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(qint64, expected);

    const QJsonObject o = kdstest::object("{\"n\": " + json + "}");
    if (ok) {
        QCOMPARE(kdsjson::requiredInteger(o, "n"_L1), expected);
        // The default 42 differs from the expected values in the table, so a fallback used by
        // mistake would be noticed.
        QCOMPARE(kdsjson::integerOr(o, "n"_L1, 42), expected);
    } else {
        QVERIFY_THROWS_EXCEPTION(DecodeError, kdsjson::requiredInteger(o, "n"_L1));
        // A present value of the wrong kind must raise an error rather than yield 42. The
        // exception is caught by hand here because its message is compared as well.
        try {
            kdsjson::integerOr(o, "n"_L1, 42);
            QFAIL("no error");
        } catch (const DecodeError &e) {
            QCOMPARE(e.message(), u"n: expected an integer"_s);
        }
    }
}

// The read column names the function that typedReads calls, and result holds either the value as
// text or the error message, so one table covers both outcomes.
void TestJsonRead::typedReads_data()
{
    QTest::addColumn<QString>("read");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("result"); // the value read as text, or the error message

    // Required keys fail when absent, null or of another type.
    QTest::newRow("string") << "requiredString" << R"({"k": "a"})"_ba << "a";
    QTest::newRow("string absent") << "requiredString" << R"({})"_ba << "k: required key is missing";
    // A null key is present, so the error is about its type and not about a missing key.
    QTest::newRow("string null") << "requiredString" << R"({"k": null})"_ba << "k: expected a string";
    QTest::newRow("string number") << "requiredString" << R"({"k": 1})"_ba << "k: expected a string";
    QTest::newRow("integer absent") << "requiredInteger" << R"({})"_ba << "k: required key is missing";
    QTest::newRow("integer null") << "requiredInteger" << R"({"k": null})"_ba << "k: expected an integer";
    QTest::newRow("date") << "requiredDate" << R"({"k": "2025-04-01T12:30:00Z"})"_ba << "2025-04-01T17:30:00+05:00";
    QTest::newRow("date absent") << "requiredDate" << R"({})"_ba << "k: required key is missing";
    QTest::newRow("date null") << "requiredDate" << R"({"k": null})"_ba << "k: expected a date-time string";
    // Optional keys take their default when absent or null, and still fail on another type.
    QTest::newRow("optional string absent") << "optionalString" << R"({})"_ba << "<none>";
    QTest::newRow("optional string null") << "optionalString" << R"({"k": null})"_ba << "<none>";
    // An empty string is a value and stays distinct from none.
    QTest::newRow("optional string empty") << "optionalString" << R"({"k": ""})"_ba << "";
    QTest::newRow("optional string object") << "optionalString" << R"({"k": {}})"_ba << "k: expected a string";
    QTest::newRow("string default") << "stringOr" << R"({"k": null})"_ba << "fallback";
    QTest::newRow("string default list") << "stringOr" << R"({"k": []})"_ba << "k: expected a string";
    QTest::newRow("integer default") << "integerOr" << R"({"k": null})"_ba << "42";
    QTest::newRow("bool true") << "boolOr" << R"({"k": true})"_ba << "true";
    QTest::newRow("bool default") << "boolOr" << R"({})"_ba << "false";
    QTest::newRow("bool as text") << "boolOr" << R"({"k": "true"})"_ba << "k: expected a boolean";
    QTest::newRow("bool as number") << "boolOr" << R"({"k": 1})"_ba << "k: expected a boolean";
    QTest::newRow("optional date absent") << "optionalDate" << R"({})"_ba << "<none>";
    QTest::newRow("optional date null") << "optionalDate" << R"({"k": null})"_ba << "<none>";
    QTest::newRow("optional date number") << "optionalDate" << R"({"k": 1743510600})"_ba << "k: expected a date-time string";
    QTest::newRow("optional date garbage") << "optionalDate" << R"({"k": "yesterday"})"_ba << "k: not an ISO 8601 date-time";
    // An empty date text is malformed, not absent, so it fails even for the optional read.
    QTest::newRow("optional date empty") << "optionalDate" << R"({"k": ""})"_ba << "k: not an ISO 8601 date-time";
    QTest::newRow("strings") << "stringList" << R"({"k": ["a", "b"]})"_ba << "a|b";
    QTest::newRow("strings null") << "stringList" << R"({"k": null})"_ba << "";
    QTest::newRow("strings absent") << "stringList" << R"({})"_ba << "";
    // Element indexes in paths count from zero, so the second element is k[1].
    QTest::newRow("strings with a number") << "stringList" << R"({"k": ["a", 2]})"_ba << "k[1]: expected a string";
    QTest::newRow("strings as text") << "stringList" << R"({"k": "a"})"_ba << "k: expected a list";
}

void TestJsonRead::typedReads()
{
    QFETCH(QString, read);
    QFETCH(QByteArray, json);
    QFETCH(QString, result);

    const QJsonObject o = kdstest::object(json);
    const auto k = "k"_L1;
    // Gives an empty optional a visible mark, since otherwise it would look the same as an empty
    // string.
    const auto text = [](const std::optional<QString> &s) { return s.value_or(u"<none>"_s); };
    QString got;
    try {
        if (read == u"requiredString")
            got = kdsjson::requiredString(o, k);
        else if (read == u"requiredInteger")
            got = QString::number(kdsjson::requiredInteger(o, k));
        else if (read == u"requiredDate")
            got = kdsjson::requiredDate(o, k).toString(Qt::ISODate);
        else if (read == u"optionalString")
            got = text(kdsjson::optionalString(o, k));
        else if (read == u"stringOr")
            got = kdsjson::stringOr(o, k, "fallback"_L1);
        else if (read == u"integerOr")
            got = QString::number(kdsjson::integerOr(o, k, 42));
        else if (read == u"boolOr")
            got = kdsjson::boolOr(o, k, false) ? u"true"_s : u"false"_s;
        else if (read == u"optionalDate") {
            const auto d = kdsjson::optionalDate(o, k);
            got = d ? d->toString(Qt::ISODate) : u"<none>"_s;
        } else if (read == u"stringList")
            got = kdsjson::stringList(o, k).join(u'|');
        else
            QFAIL("unknown read");
    } catch (const DecodeError &e) {
        // The message takes the place of the value, so the final comparison also catches a read
        // that throws when it should not, and one that returns when it should throw.
        got = e.message();
        QCOMPARE(QString::fromStdString(e.what()), got);
    }
    QCOMPARE(got, result);
}

void TestJsonRead::listsReportElementPaths()
{
    // This callback knows only its own element and fails with a path starting at n. objectList has
    // to put the list and index in front, turning n into l[1].n.
    const auto decode = [](const QJsonObject &o) { return kdsjson::requiredInteger(o, "n"_L1); };
    const QJsonObject good = kdstest::object(R"({"l": [{"n": 1}, {"n": 2}]})");
    QCOMPARE(kdsjson::objectList<qint64>(good, "l"_L1, decode), (QList<qint64>{1, 2}));
    QCOMPARE(kdsjson::objectList<qint64>(kdstest::object("{}"), "l"_L1, decode), QList<qint64>{});
    // Null and absent lists read as empty here because the required argument is left out; the
    // cases below pass true and expect errors for both.
    QCOMPARE(kdsjson::objectList<qint64>(kdstest::object(R"({"l": null})"), "l"_L1, decode), QList<qint64>{});

    const struct
    {
        const char *json;
        bool required;
        const char *message;
    } cases[] = {
        {R"({"l": [{"n": 1}, 2]})", false, "l[1]: expected an object"},
        {R"({"l": [{"n": 1}, {"n": "2"}]})", false, "l[1].n: expected an integer"},
        {R"({"l": [{}]})", false, "l[0].n: required key is missing"},
        {R"({"l": {"n": 1}})", false, "l: expected a list"},
        {R"({"l": "x"})", false, "l: expected a list"},
        {R"({})", true, "l: required key is missing"},
        {R"({"l": null})", true, "l: expected a list"},
    };
    for (const auto &c : cases) {
        try {
            kdsjson::objectList<qint64>(kdstest::object(c.json), "l"_L1, decode, c.required);
            // Reached only if nothing was thrown; the JSON text then tells which case failed.
            QFAIL(c.json);
        } catch (const DecodeError &e) {
            QCOMPARE(e.message(), QString::fromLatin1(c.message));
        }
    }
}

// Defines main with the zone set before the application object exists. The moc include after it is
// needed because a class with Q_OBJECT is declared in this source file.
KDS_TEST_MAIN_ALMATY(TestJsonRead)
#include "tst_json_read.moc"
