// Typed server addresses, the local-network test and the layout of event identifiers.

#include "app/i18n/kk_strings.h"
#include "app/i18n/strings.h"
#include "app/net/server_address.h"
#include "app/net/uuid_v7.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

// Checks how a typed server address becomes a base URL or a refusal, which hosts count as local,
// and how time and random bits are laid out in identifiers. Most cases are table rows fed to
// normalizeServerUrl or isLocalHost. The two tables are linked: whether a host is local decides
// the default scheme and port, and whether plain http is accepted. Identifier tests pass a fixed
// time where they need a known prefix and use the clock otherwise.
Q_DECLARE_METATYPE(ServerAddressProblem)

class TestServerAddress : public QObject
{
    Q_OBJECT

private slots:
    void normalize_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected"); // empty when refused
        // QFETCH can read this column because the enum is declared as a metatype at the top of the
        // file.
        QTest::addColumn<ServerAddressProblem>("problem");
        const auto ok = ServerAddressProblem::empty; // unused when an address is expected
        const auto add = [&](const char *name, const QString &typed, const QString &expected) {
            QTest::newRow(name) << typed << expected << ok;
        };
        // Leaves the expected address empty, which is how normalize() recognises a row that must
        // be refused.
        const auto refuse = [](const char *name, const QString &typed, ServerAddressProblem problem) {
            QTest::newRow(name) << typed << QString() << problem;
        };
        // With no scheme typed, a local host gets http, port 3000 and the path /api/v1.
        add("localhost", "localhost", "http://localhost:3000/api/v1");
        add("localhost with slash and spaces", "  localhost/ ", "http://localhost:3000/api/v1");
        add("private address", "192.168.1.20", "http://192.168.1.20:3000/api/v1");
        add("private address with port", "192.168.1.20:8443", "http://192.168.1.20:8443/api/v1");
        // Port 80 vanishes from the result as the http default, yet it still counts as typed: 3000
        // must not take its place.
        add("typed port 80 is kept as given", "192.168.1.20:80", "http://192.168.1.20/api/v1");
        add("single-label name", "kitchen-pc", "http://kitchen-pc:3000/api/v1");
        add(".lan name", "edge.branch.lan", "http://edge.branch.lan:3000/api/v1");
        // A public host with no scheme gets https and no explicit port; 3000 is for local hosts
        // only.
        add("public name", "kitchen.example.kz", "https://kitchen.example.kz/api/v1");
        add("public name with port", "kitchen.example.kz:8443", "https://kitchen.example.kz:8443/api/v1");
        add("public address", "8.8.8.8", "https://8.8.8.8/api/v1");
        add("https to local host", "https://192.168.1.20", "https://192.168.1.20/api/v1");
        // A typed scheme turns off the port 3000 default, so this means port 80, unlike plain
        // "localhost".
        add("http to local host keeps no port", "http://localhost", "http://localhost/api/v1");
        add("http to local host keeps its port", "http://10.0.0.5:8080", "http://10.0.0.5:8080/api/v1");
        add("https default port dropped", "https://kitchen.example.kz:443", "https://kitchen.example.kz/api/v1");
        add("typed path kept", "https://kitchen.example.kz/api/v2", "https://kitchen.example.kz/api/v2");
        add("typed path loses trailing slashes", "https://kitchen.example.kz/api/v1//",
            "https://kitchen.example.kz/api/v1");
        // The text before the first colon looks like a URL scheme, but must be read as host and
        // port.
        add("path without scheme", "localhost:3000/api/v1", "http://localhost:3000/api/v1");
        add("query kept", "https://kitchen.example.kz/api/v1?net=7", "https://kitchen.example.kz/api/v1?net=7");
        add("upper-case scheme and host", "HTTPS://Kitchen.Example.KZ", "https://kitchen.example.kz/api/v1");
        add("IPv6 link-local with zone", "http://[fe80::1%25eth0]:3000", "http://[fe80::1%25eth0]:3000/api/v1");
        add("IPv6 loopback", "http://[::1]", "http://[::1]/api/v1");
        refuse("nothing", "", ServerAddressProblem::empty);
        refuse("spaces only", "   ", ServerAddressProblem::empty);
        // Trailing slashes and outer spaces are dropped before the check for empty, so this counts
        // as nothing typed and not as malformed.
        refuse("slashes only", "///", ServerAddressProblem::empty);
        refuse("ftp", "ftp://192.168.1.20", ServerAddressProblem::malformed);
        refuse("no host", "http:///api/v1", ServerAddressProblem::malformed);
        refuse("spaces inside", "kitchen pc.example.kz", ServerAddressProblem::malformed);
        refuse("only a port", "http://:3000", ServerAddressProblem::malformed);
        // Plain http is accepted only for local hosts. The address is refused, not quietly changed
        // to https.
        refuse("http to public name", "http://kitchen.example.kz", ServerAddressProblem::cleartext);
        refuse("http to public address", "http://8.8.8.8:3000", ServerAddressProblem::cleartext);
        refuse("http to global IPv6", "http://[2001:db8::1]", ServerAddressProblem::cleartext);
    }

    void normalize()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QFETCH(ServerAddressProblem, problem);
        try {
            const QString result = normalizeServerUrl(typed);
            // Reaching this line means the address was accepted, so a row that expects a refusal
            // fails here and prints the address it got.
            QVERIFY2(!expected.isEmpty(), qPrintable("accepted as " + result));
            QCOMPARE(result, expected);
        } catch (const ServerAddressError &e) {
            QVERIFY2(expected.isEmpty(), qPrintable("refused: " + QString::number(int(e.problem()))));
            QCOMPARE(e.problem(), problem);
            // The message is the same fixed text for every problem; the wording for the user comes
            // from userMessage() in the chosen language.
            QCOMPARE(e.message(), QStringLiteral("bad server address"));
        }
    }

    void problemTexts()
    {
        const ServerAddressError empty(ServerAddressProblem::empty);
        const ServerAddressError cleartext(ServerAddressProblem::cleartext);
        QCOMPARE(empty.userMessage(Strings::instance()), QStringLiteral("Укажите адрес компьютера филиала"));
        QCOMPARE(cleartext.userMessage(stringsFor(QStringLiteral("kk"))),
                 QStringLiteral("Қорғалған қосылымсыз тек филиал ішіндегі компьютермен жұмыс істеуге "
                                "болады. Мекенжайды әкімшіден тексеріңіз"));
    }

    void localHost_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("local");
        const auto row = [](const char *host, bool local) { QTest::newRow(host) << QString::fromUtf8(host) << local; };
        row("localhost", true);
        row("LOCALHOST", true);
        row("kitchen-pc", true);
        row("edge.local", true);
        row("edge.lan", true);
        row("edge.lan.", true);
        row("box.home.arpa", true);
        row("svc.internal", true);
        // Only the ending of a name counts: "lan" as the first label does not make a host local.
        row("lan.example.kz", false);
        row("example.kz", false);
        row("10.1.2.3", true);
        row("127.0.0.1", true);
        row("172.15.0.1", false);
        row("172.16.0.1", true);
        row("172.31.255.255", true);
        row("172.32.0.1", false);
        row("192.168.0.1", true);
        row("192.169.0.1", false);
        row("169.254.10.10", true);
        row("100.63.0.1", false);
        row("100.64.0.1", true);
        row("100.127.0.1", true);
        row("100.128.0.1", false);
        row("8.8.8.8", false);
        row("10.999.999.999", true); // only the first two groups count
        row("::1", true);
        row("[::1]", true);
        row("fe80::1", true);
        // A zone after the percent sign is ignored, with or without brackets, and also in its URL
        // form %25.
        row("fe80::1%eth0", true);
        row("[fe80::1%eth0]", true);
        row("[FE80::ABCD%25eth0]", true);
        // Link-local fe80::/10 runs from fe80 to febf, so the first group cannot be compared with
        // fe80 alone.
        row("febf::1", true);
        row("fec0::1", false);
        row("fe00::1", false);
        // Unique local fc00::/7 takes in both fc and fd as the first byte, but not fb.
        row("fd12::1", true);
        row("fc00::1", true);
        row("fb00::1", false);
        row("2001:db8::1", false);
        row("::", false);
        row("::ffff:192.168.1.1", false);
        row("not:an:address", false);
        row("[]", true); // nothing between the brackets: a name without a dot
    }

    void localHost()
    {
        QFETCH(QString, host);
        QFETCH(bool, local);
        QCOMPARE(isLocalHost(host), local);
    }

    void uuidLayout()
    {
        // The third group starts with version 7, and the fourth with 8, 9, a or b, whose top two
        // bits are the variant 10.
        static const QRegularExpression layout(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        QSet<QString> seen;
        for (int i = 0; i < 1000; ++i) {
            const QString id = uuidV7();
            QVERIFY2(layout.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        // Many of these ids fall in the same millisecond, so it is the random part that must keep
        // them apart.
        QCOMPARE(seen.size(), 1000);
    }

    void uuidTime()
    {
        // 0x0123456789ab ms since the epoch, big-endian in the first 12 hex digits.
        const qint64 time = 0x0123456789abLL;
        const QString a = uuidV7(time);
        const QString b = uuidV7(time);
        // Thirteen characters are the 12 time digits and the hyphen after the eighth.
        QCOMPARE(a.left(13), QStringLiteral("01234567-89ab"));
        QCOMPARE(b.left(13), a.left(13));
        QVERIFY(a != b);
        // Later times sort later.
        QVERIFY(uuidV7(time + 1) > a);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const QString current = uuidV7();
        // Rebuilds the 48-bit time: 8 digits make the upper 32 bits, and the 4 digits after the
        // hyphen at index 8 make the lower 16.
        const qint64 stamped = current.left(8).toLongLong(nullptr, 16) << 16
            | current.mid(9, 4).toLongLong(nullptr, 16);
        // The clock is read before the id is made, so the stamp cannot be earlier; up to a second
        // is allowed for a slow run.
        QVERIFY(stamped >= now && stamped - now < 1000);
    }

    void uuidRandomBitsVary()
    {
        // Every random hex position takes more than one value over a few hundred ids.
        QList<QSet<QChar>> digits(36);
        for (int i = 0; i < 300; ++i) {
            // A fixed time leaves only the random digits free to change.
            const QString id = uuidV7(0);
            for (int p = 0; p < 36; ++p)
                digits[p].insert(id[p]);
        }
        for (int p = 15; p < 36; ++p) {
            if (p == 18 || p == 23 || p == 19)
                continue; // hyphens and the variant digit
            // A digit with two stuck bits can take only 4 values, so more than 4 are required.
            // With 300 draws from 16 values, a random digit passes with near certainty.
            QVERIFY2(digits[p].size() > 4, qPrintable(QString::number(p)));
        }
        QCOMPARE(digits[14].size(), 1); // the version digit
        // Two of the variant digit's four bits are fixed, which leaves at most 4 values.
        QVERIFY(digits[19].size() <= 4);
    }
};

QTEST_GUILESS_MAIN(TestServerAddress)
#include "tst_server_address.moc"
