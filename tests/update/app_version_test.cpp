// The release rules: version order, newer releases, the manifest's release record and its
// stored form, the installer's file name, and reading the manifest.

#include "kit/update/app_info.h"
#include "kit/update/app_version.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

#include <ctime>

namespace {

// Sixty-four hex digits, the length of a SHA-256 in text. It is in lower case on purpose:
// fromJson() compares each accepted release with this very string, so the row with kSha.toUpper()
// passes only if the digest is stored in lower case.
const QString kSha = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

// A release that passes every rule.
QJsonObject soundRelease()
{
    // Build 18 is one above the 17 that appInfo() and newer() work with. The date carries a +03:00
    // offset, so a test that reads or writes it also shows the conversion: 10:00 there is 07:00 in
    // UTC.
    return QJsonObject{
        {QStringLiteral("version"), QStringLiteral("0.2.0")},
        {QStringLiteral("build"), 18},
        {QStringLiteral("url"), QStringLiteral("https://dl.example.test/kds/kds-0.2.0.exe")},
        {QStringLiteral("size"), 123456789},
        {QStringLiteral("sha256"), kSha},
        {QStringLiteral("date"), QStringLiteral("2026-03-01T10:00:00+03:00")},
    };
}

// Changes one member of the sound release and returns the parsed result. The value must keep to
// the rules of fromJson(). A breach ends the whole test program with qFatal, because QVERIFY
// returns from its function without a value and so does not fit a helper that returns one.
AppVersion releaseWith(const QString &key, const QJsonValue &value)
{
    QJsonObject object = soundRelease();
    object.insert(key, value);
    const std::optional<AppVersion> release = AppVersion::fromJson(object);
    if (!release)
        qFatal("the test release does not pass the rules");
    return *release;
}

// Wraps the given apps in the outer object of a manifest, {"apps": ...}, as JSON bytes. Rows that
// need a wrong type in place of "apps" itself build their text without it.
QByteArray manifestText(const QJsonObject &apps)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("apps"), apps}}).toJson();
}

} // namespace

// Most tests come in pairs: Qt Test calls the function ending in _data first, then runs the test
// of the same name once for each row of that table. QFETCH finds a column by name and type, so the
// two must agree. Tests of the release record start from soundRelease() and change what the row is
// about, so a refused row points at one rule.
class TestAppVersion : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once, before the first test function, so the zone is in place for all the
    // date rows.
    void initTestCase()
    {
        // A zone off UTC, so that a date without an offset shows whether it is read as UTC.
        qputenv("TZ", "Asia/Almaty");
        // Makes the C library take up the changed TZ; setting the variable alone need not affect a
        // zone it has already read.
        tzset();
    }

    // Pins what the test build reports about itself. newer() writes 0.1.0 and 17 as literals
    // instead of loading them, so a new program version changes the expectations here but leaves
    // the rows there valid.
    void appInfo()
    {
        const KelmarAppInfo info = KelmarAppInfo::load();
        QCOMPARE(info.version, QStringLiteral("0.1.0"));
        QCOMPARE(info.build, 17);
        QCOMPARE(info.source, KelmarInstallSource::unknown);
        QVERIFY(info.bundleId.isEmpty());
    }

    void compare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("missing part is 0") << "0.1.0" << "0.1" << 0;
        // Parts compare as numbers. As text "10" would come before "2", and 0.10.0 would wrongly
        // count as the older version.
        QTest::newRow("2 before 10") << "0.2.0" << "0.10.0" << -1;
        QTest::newRow("10 after 9") << "1.10" << "1.9" << 1;
        QTest::newRow("letter part is 0") << "1.0.x" << "1.0.0" << 0;
        QTest::newRow("letter part against 1") << "1.0.x" << "1.0.1" << -1;
        // The first part settles it, 2 against 1. Neither the larger parts after it nor the
        // greater number of parts weighs in.
        QTest::newRow("first difference decides") << "2" << "1.99.99" << 1;
        QTest::newRow("last part") << "1.0.0" << "1.0.1" << -1;
        QTest::newRow("leading zeros") << "01.2" << "1.2" << 0;
        // "-2" is not made of digits alone, so it counts as 0 and 1.0 equals 1.0. Read as a
        // negative number it would make the left side older.
        QTest::newRow("sign is not a number") << "1.-2" << "1.0" << 0;
        QTest::newRow("empty") << "" << "0.0" << 0;
        // Both first parts exceed the 64-bit maximum of 18446744073709551615. Converted to double
        // they would come out equal, and the second parts, 1 against 9, would then give the
        // opposite answer.
        QTest::newRow("beyond 64 bits") << "99999999999999999999.1" << "99999999999999999998.9" << 1;
        // These parts are 2^64 and 2^64 + 1. A conversion that stops at the 64-bit maximum would
        // call them equal.
        QTest::newRow("beyond 64 bits, other way") << "1.18446744073709551616" << "1.18446744073709551617"
                                                   << -1;
    }

    void compare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        // Reduces the result to -1, 0 or 1, so the test relies on the sign of compareAppVersions()
        // and not on its size.
        const auto sign = [](int x) { return (x > 0) - (x < 0); };
        QCOMPARE(sign(compareAppVersions(a, b)), expected);
        // Swapping the arguments must flip the sign, which checks each row in both directions; an
        // expected 0 stays 0.
        QCOMPARE(sign(compareAppVersions(b, a)), -expected);
    }

    void newer_data()
    {
        QTest::addColumn<QString>("releaseVersion");
        QTest::addColumn<int>("releaseBuild");
        QTest::addColumn<bool>("newer");
        // Against the running 0.1.0, build 17.
        QTest::newRow("same version, later build") << "0.1.0" << 18 << true;
        QTest::newRow("same version, same build") << "0.1.0" << 17 << false;
        QTest::newRow("same version, earlier build") << "0.1.0" << 16 << false;
        // 0.1 equals 0.1.0 once the absent part counts as 0, so the builds decide: 18 is above 17.
        QTest::newRow("equal version written short") << "0.1" << 18 << true;
        // The build counts only between equal versions. Here 0.2.0 wins in spite of build 1, and
        // in the next row 0.0.9 loses in spite of build 99.
        QTest::newRow("newer version, lower build") << "0.2.0" << 1 << true;
        QTest::newRow("older version, higher build") << "0.0.9" << 99 << false;
    }

    void newer()
    {
        QFETCH(QString, releaseVersion);
        QFETCH(int, releaseBuild);
        QFETCH(bool, newer);
        QJsonObject object = soundRelease();
        object.insert(QStringLiteral("version"), releaseVersion);
        object.insert(QStringLiteral("build"), releaseBuild);
        const std::optional<AppVersion> release = AppVersion::fromJson(object);
        // Stops the row here if the record was refused, since the next line dereferences the
        // optional.
        QVERIFY(release);
        QCOMPARE(release->isNewerThan(QStringLiteral("0.1.0"), 17), newer);
    }

    void fromJson_data()
    {
        QTest::addColumn<QString>("key");
        // Undefined removes the member.
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("sound") << "version" << QJsonValue(QStringLiteral("0.2.0")) << true;
        // A release version has two or three numbers. This row and the two after it mark the
        // limits, and are stricter than compareAppVersions(), which accepts one part or an empty
        // text.
        QTest::newRow("version of two numbers") << "version" << QJsonValue(QStringLiteral("1.2")) << true;
        QTest::newRow("version of one number") << "version" << QJsonValue(QStringLiteral("1")) << false;
        QTest::newRow("version of four numbers") << "version" << QJsonValue(QStringLiteral("1.2.3.4")) << false;
        QTest::newRow("version with prefix") << "version" << QJsonValue(QStringLiteral("v1.2")) << false;
        // A pattern that ends in "$" also matches just before a final newline, so a check written
        // that way would let this through.
        QTest::newRow("version with newline") << "version" << QJsonValue(QStringLiteral("1.2\n")) << false;
        // U+0662 is the Arabic-Indic digit two. Unicode counts it as a digit, but a version must
        // use 0 to 9.
        QTest::newRow("version with other digits")
            << "version" << QJsonValue(QStringLiteral("1.\u0662")) << false;
        QTest::newRow("version as number") << "version" << QJsonValue(1.2) << false;
        QTest::newRow("version missing") << "version" << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("build missing") << "build" << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("build fractional") << "build" << QJsonValue(17.5) << false;
        QTest::newRow("build as text") << "build" << QJsonValue(QStringLiteral("17")) << false;
        // A whole number, but far above 2147483647, the largest 32-bit int, so it is refused
        // instead of being cut down to some other build.
        QTest::newRow("build too large") << "build" << QJsonValue(1e12) << false;
        QTest::newRow("url relative path") << "url" << QJsonValue(QStringLiteral("/kds/kds.exe")) << false;
        QTest::newRow("url bare name") << "url" << QJsonValue(QStringLiteral("kds.exe")) << false;
        QTest::newRow("url as number") << "url" << QJsonValue(5) << false;
        QTest::newRow("url missing") << "url" << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("size 0") << "size" << QJsonValue(0) << false;
        QTest::newRow("size negative") << "size" << QJsonValue(-1) << false;
        QTest::newRow("size fractional") << "size" << QJsonValue(1.5) << false;
        QTest::newRow("size as text") << "size" << QJsonValue(QStringLiteral("100")) << false;
        // The smallest size accepted; together with the row for 0 it fixes the boundary.
        QTest::newRow("size 1") << "size" << QJsonValue(1) << true;
        QTest::newRow("sha256 of 63") << "sha256" << QJsonValue(kSha.left(63)) << false;
        QTest::newRow("sha256 of 65") << "sha256" << QJsonValue(kSha + QLatin1Char('0')) << false;
        QTest::newRow("sha256 not hex")
            << "sha256" << QJsonValue(kSha.left(63) + QLatin1Char('g')) << false;
        QTest::newRow("sha256 upper case") << "sha256" << QJsonValue(kSha.toUpper()) << true;
        // The date is the one member that cannot sink a release. Missing, unreadable or of the
        // wrong type, it still leaves the record accepted; date_data() shows that the first two
        // become the epoch.
        QTest::newRow("date missing") << "date" << QJsonValue(QJsonValue::Undefined) << true;
        QTest::newRow("date unreadable") << "date" << QJsonValue(QStringLiteral("yesterday")) << true;
        QTest::newRow("date as number") << "date" << QJsonValue(1700000000) << true;
    }

    void fromJson()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, accepted);
        QJsonObject object = soundRelease();
        if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
        const std::optional<AppVersion> release = AppVersion::fromJson(object);
        QCOMPARE(release.has_value(), accepted);
        if (release) {
            QCOMPARE(release->sha256(), kSha);
            // Holds for the rows without a usable date too: the fallback is also in UTC.
            QCOMPARE(release->date().timeSpec(), Qt::UTC);
        }
    }

    void fromJsonNeedsAnObject()
    {
        // The array holds a sound release, so it is the container that is refused and not the
        // content.
        QVERIFY(!AppVersion::fromJson(QJsonValue(QJsonArray{soundRelease()})));
        QVERIFY(!AppVersion::fromJson(QJsonValue(QStringLiteral("0.2.0"))));
        QVERIFY(!AppVersion::fromJson(QJsonValue()));
    }

    void date_data()
    {
        QTest::addColumn<QJsonValue>("date");
        QTest::addColumn<QDateTime>("expected");
        const QTimeZone utc = QTimeZone::utc();
        QTest::newRow("with offset") << QJsonValue(QStringLiteral("2026-03-01T10:00:00+03:00"))
                                     << QDateTime(QDate(2026, 3, 1), QTime(7, 0), utc);
        QTest::newRow("in UTC") << QJsonValue(QStringLiteral("2026-03-01T10:00:00.250Z"))
                                << QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0, 250), utc);
        // Qt reads an ISO date without an offset as local time. Under the zone set in
        // initTestCase() that would be hours away from 10:00 UTC, so this row fails if the UTC
        // rule is lost.
        QTest::newRow("without offset, read as UTC") << QJsonValue(QStringLiteral("2026-03-01T10:00:00"))
                                                     << QDateTime(QDate(2026, 3, 1), QTime(10, 0), utc);
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QDateTime::fromSecsSinceEpoch(0, utc);
        QTest::newRow("unreadable") << QJsonValue(QStringLiteral("2026-13-45")) << QDateTime::fromSecsSinceEpoch(0, utc);
    }

    void date()
    {
        QFETCH(QJsonValue, date);
        QFETCH(QDateTime, expected);
        QJsonObject object = soundRelease();
        if (date.isUndefined())
            object.remove(QStringLiteral("date"));
        else
            object.insert(QStringLiteral("date"), date);
        const std::optional<AppVersion> release = AppVersion::fromJson(object);
        QVERIFY(release);
        QCOMPARE(release->date(), expected);
        // QDateTime compares moments, so an equal moment in another zone would pass the line
        // above. The time spec therefore needs its own check.
        QCOMPARE(release->date().timeSpec(), Qt::UTC);
    }

    void toJson()
    {
        // 5000000000 is more than 32 bits can hold (4294967295), so the size has to stay 64-bit
        // through parsing, writing and reading back.
        const AppVersion release = releaseWith(QStringLiteral("size"), QJsonValue(qint64(5000000000)));
        // The comparison is byte for byte and so fixes the order of members as well. QJsonObject
        // sorts its keys and would put "build" first. The date comes out in UTC with milliseconds:
        // 10:00+03:00 becomes 07:00:00.000Z.
        const QByteArray expected = "{\"version\":\"0.2.0\",\"build\":18,"
                                    "\"url\":\"https://dl.example.test/kds/kds-0.2.0.exe\","
                                    "\"size\":5000000000,\"sha256\":\"" + kSha.toLatin1() + "\","
                                    "\"date\":\"2026-03-01T07:00:00.000Z\"}";
        QCOMPARE(release.toJson(), expected);

        // The stored form reads back as the same release.
        const std::optional<AppVersion> again = AppVersion::fromJson(QJsonDocument::fromJson(release.toJson()).object());
        QVERIFY(again);
        QCOMPARE(*again, release);
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::newRow("last segment") << "https://dl.example.test/kds/kds-0.2.0.exe" << "kds-0.2.0.exe";
        QTest::newRow("query and fragment left out") << "https://dl.example.test/kds.exe?x=1#top" << "kds.exe";
        QTest::newRow("encoded space") << "https://dl.example.test/kds%20setup.exe" << "kds setup.exe";
        QTest::newRow("no path") << "https://dl.example.test" << "setup.exe";
        QTest::newRow("root path") << "https://dl.example.test/" << "setup.exe";
        QTest::newRow("folder path") << "https://dl.example.test/kds/" << "setup.exe";
        // One segment in the address, but decoded it reads ../../evil.exe. A name that contains a
        // separator after decoding is dropped whole for setup.exe; its last part is not used.
        QTest::newRow("encoded slashes") << "https://dl.example.test/x/..%2F..%2Fevil.exe" << "setup.exe";
        QTest::newRow("encoded backslash") << "https://dl.example.test/x/..%5Cevil.exe" << "setup.exe";
        QTest::newRow("dot dot") << "https://dl.example.test/x/.." << "setup.exe";
        // Decodes to C:evil.exe, which Windows would take as a path on drive C and not as a plain
        // file name.
        QTest::newRow("drive colon") << "https://dl.example.test/C%3Aevil.exe" << "setup.exe";
        // Windows reserves device names even with an extension. The next two rows show that case
        // makes no difference and that the whole stem must match: console.exe is kept.
        QTest::newRow("device name") << "https://dl.example.test/x/CON.exe" << "setup.exe";
        QTest::newRow("device name, lower case") << "https://dl.example.test/x/nul" << "setup.exe";
        QTest::newRow("name starting like a device") << "https://dl.example.test/x/console.exe" << "console.exe";
    }

    void fileName()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(releaseWith(QStringLiteral("url"), url).fileName(), expected);
    }

    void latestOf_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("version"); // empty: none
        QJsonObject pos = soundRelease();
        // A version of its own for the second app, so that picking the wrong key shows up as 0.2.0
        // instead of 3.0.0.
        pos.insert(QStringLiteral("version"), QStringLiteral("3.0.0"));
        const QJsonObject apps{
            {QStringLiteral("kds"), QJsonObject{{QStringLiteral("latest"), soundRelease()}}},
            {QStringLiteral("pos"), QJsonObject{{QStringLiteral("latest"), pos}}},
        };
        QJsonObject bad = soundRelease();
        bad.insert(QStringLiteral("sha256"), kSha.left(63));

        QTest::newRow("kds") << manifestText(apps) << "kds" << "0.2.0";
        QTest::newRow("other key") << manifestText(apps) << "pos" << "3.0.0";
        QTest::newRow("key missing") << manifestText(apps) << "board" << "";
        QTest::newRow("syntax error") << QByteArray("{\"apps\":") << "kds" << "";
        QTest::newRow("empty text") << QByteArray() << "kds" << "";
        QTest::newRow("not an object") << QByteArray("[]") << "kds" << "";
        QTest::newRow("apps missing") << QByteArray("{}") << "kds" << "";
        QTest::newRow("apps not an object")
            << QJsonDocument(QJsonObject{{QStringLiteral("apps"), QJsonArray{apps}}}).toJson() << "kds" << "";
        QTest::newRow("app not an object")
            << manifestText(QJsonObject{{QStringLiteral("kds"), QJsonArray{}}}) << "kds" << "";
        QTest::newRow("latest missing")
            << manifestText(QJsonObject{{QStringLiteral("kds"), QJsonObject{{QStringLiteral("next"), soundRelease()}}}})
            << "kds" << "";
        QTest::newRow("latest not an object")
            << manifestText(QJsonObject{{QStringLiteral("kds"), QJsonObject{{QStringLiteral("latest"), 1}}}})
            << "kds" << "";
        QTest::newRow("latest breaks a rule")
            << manifestText(QJsonObject{{QStringLiteral("kds"), QJsonObject{{QStringLiteral("latest"), bad}}}})
            << "kds" << "";
    }

    void latestOf()
    {
        QFETCH(QByteArray, manifest);
        QFETCH(QString, key);
        QFETCH(QString, version);
        const std::optional<AppVersion> release = AppVersion::latestOf(manifest, key);
        // An empty version in the row means that no release is expected. A broken manifest and an
        // absent key give the same empty result.
        QCOMPARE(release.has_value(), !version.isEmpty());
        if (release)
            QCOMPARE(release->version(), version);
    }
};

QTEST_MAIN(TestAppVersion)
#include "app_version_test.moc"
