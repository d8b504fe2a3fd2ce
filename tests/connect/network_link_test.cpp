/*
 * Checks that a network link can be written as JSON text and read back unchanged, and that
 * unusable text is refused as a whole. Exact-text tests pin the key order, the nulls and the
 * padded Base64, while the round trip feeds toJsonText() straight into fromJsonText() and compares
 * whole values. Other tests cover what reading tolerates, what copyWith() keeps and what isSound()
 * demands. The slots build their own links and share no state, so their order does not matter.
 */
#include "kit/connect/network_link.h"

#include <QTest>

// QTest keeps table values in a QVariant, so a NetworkLink column needs this declaration, at
// global scope and ahead of the first addColumn or QFETCH.
Q_DECLARE_METATYPE(NetworkLink)

namespace {

// JSON written with single quotes, for readability.
QString json(const char *utf8)
{
    // Every apostrophe becomes a quotation mark, so a value written this way cannot contain one.
    return QString::fromUtf8(utf8).replace(QLatin1Char('\''), QLatin1Char('"'));
}

} // namespace

// The stored form of the joined network and what is refused when it is read back.
class NetworkLinkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storedFormWithoutLogoHasEveryKeyInOrder()
    {
        const NetworkLink link(QStringLiteral("K7M4PX"), std::nullopt, QStringLiteral("Дастархан"),
                               QStringLiteral("https://kds.example.kz/api/v1"));
        QCOMPARE(link.toJsonText(),
                 QStringLiteral("{\"code\":\"K7M4PX\",\"networkId\":null,\"name\":\"Дастархан\","
                                "\"serverUrl\":\"https://kds.example.kz/api/v1\",\"logoUrl\":null,"
                                "\"logo\":null}"));
    }

    void storedFormWithLogoIsPaddedBase64()
    {
        const NetworkLink link(std::nullopt, QStringLiteral("net-1"), QStringLiteral("A \"quoted\" name"),
                               QStringLiteral("http://localhost:3000/api/v1"),
                               QStringLiteral("https://cdn.example.kz/logo.png"), QByteArray("\x89PN", 3));
        // The three bytes 89 50 4E fill four Base64 characters exactly, giving iVBO with no
        // padding.
        QCOMPARE(link.toJsonText(),
                 QStringLiteral("{\"code\":null,\"networkId\":\"net-1\",\"name\":\"A \\\"quoted\\\" name\","
                                "\"serverUrl\":\"http://localhost:3000/api/v1\","
                                "\"logoUrl\":\"https://cdn.example.kz/logo.png\",\"logo\":\"iVBO\"}"));
        // Two bytes leave the last group one character short, so "ab" must end in "=": YWI=.
        const QByteArray twoBytes("ab");
        QVERIFY(link.copyWith(std::nullopt, twoBytes).toJsonText().contains(QStringLiteral("\"YWI=\"")));
    }

    void roundTrip_data()
    {
        QTest::addColumn<NetworkLink>("link");
        // All 256 byte values, including zero and those above 127, show that the logo is handled
        // as bytes and not as text.
        QByteArray binary;
        for (int i = 0; i < 256; ++i)
            binary.append(char(i));
        QTest::newRow("by code, no logo")
            << NetworkLink(QStringLiteral("K7M4PX"), std::nullopt, QStringLiteral("Дастархан"),
                           QStringLiteral("https://kds.example.kz/api/v1"));
        QTest::newRow("by phone, with every byte in the logo")
            << NetworkLink(std::nullopt, QStringLiteral("net-1"), QStringLiteral("Сеть\n«Ромашка»"),
                           QStringLiteral("http://10.0.2.2:3000/api/v1"),
                           QStringLiteral("https://cdn.example.kz/logo.png"), binary);
        // Empty differs from absent: the id and the logo must come back present but empty, not as
        // nullopt.
        QTest::newRow("code and id, empty logo")
            << NetworkLink(QStringLiteral("ABCDEF"), QStringLiteral(""), QString(),
                           QStringLiteral("http://127.0.0.1:3000/api/v1"), std::nullopt, QByteArray());
    }
    void roundTrip()
    {
        QFETCH(NetworkLink, link);
        QCOMPARE(NetworkLink::fromJsonText(link.toJsonText()), std::optional<NetworkLink>(link));
    }

    void storedCodeIsNormalised()
    {
        const auto link = NetworkLink::fromJsonText(
            json("{'code':'k7m 4px','networkId':null,'name':'N','serverUrl':'https://a.kz/api/v1',"
                 "'logoUrl':null,'logo':null}"));
        // QVERIFY leaves the test when the link is empty, so the dereference below is not reached.
        QVERIFY(link);
        QCOMPARE(link->code(), std::optional<QString>(QStringLiteral("K7M4PX")));
    }

    void missingOptionalKeysCountAsNone()
    {
        // The keys code, logoUrl and logo are left out here instead of being null; the id alone is
        // enough to identify the network.
        const auto link = NetworkLink::fromJsonText(
            json("{'networkId':'n1','name':'N','serverUrl':'https://a.kz/api/v1'}"));
        QVERIFY(link);
        QCOMPARE(link->code(), std::nullopt);
        QCOMPARE(link->logo(), std::nullopt);
    }

    void badStoredText_data()
    {
        QTest::addColumn<QString>("text");
        // Puts braces around the members. The server member is appended without a comma of its
        // own, so the text before it has to end with one.
        const auto with = [](const QString &members) {
            return QStringLiteral("{") + members + QStringLiteral("}");
        };
        const QString server = json("'serverUrl':'https://a.kz/api/v1'");
        QTest::newRow("not JSON") << "{code:";
        QTest::newRow("empty text") << "";
        // The object inside would be accepted on its own, so the enclosing array is the reason for
        // refusal.
        QTest::newRow("an array") << json("[{'networkId':'n1','name':'N','serverUrl':'https://a.kz/api/v1'}]");
        QTest::newRow("a string") << json("'K7M4PX'");
        QTest::newRow("LAN address over http")
            << with(json("'code':'K7M4PX','name':'N','serverUrl':'http://192.168.1.5:3000/api/v1'"));
        QTest::newRow("no server") << with(json("'code':'K7M4PX','name':'N'"));
        QTest::newRow("no name") << with(json("'code':'K7M4PX',") + server);
        QTest::newRow("null name") << with(json("'code':'K7M4PX','name':null,") + server);
        QTest::newRow("neither code nor id") << with(json("'name':'N',") + server);
        QTest::newRow("code that cannot be a code") << with(json("'code':'K7M0PX','name':'N',") + server);
        QTest::newRow("code of another type") << with(json("'code':123456,'name':'N',") + server);
        QTest::newRow("id of another type") << with(json("'networkId':7,'name':'N',") + server);
        QTest::newRow("name of another type") << with(json("'networkId':'n1','name':['N'],") + server);
        // Id, name and server are valid here: an optional key may be missing, but one of the wrong
        // type spoils the whole text.
        QTest::newRow("logoUrl of another type")
            << with(json("'networkId':'n1','name':'N','logoUrl':false,") + server);
        QTest::newRow("logo not Base64") << with(json("'networkId':'n1','name':'N','logo':'***',") + server);
        // YWI would decode to "ab" if padding were optional; reading insists on YWI=.
        QTest::newRow("logo without padding")
            << with(json("'networkId':'n1','name':'N','logo':'YWI',") + server);
        QTest::newRow("logo of another type")
            << with(json("'networkId':'n1','name':'N','logo':{'b':'YWI='},") + server);
    }
    void badStoredText()
    {
        QFETCH(QString, text);
        QCOMPARE(NetworkLink::fromJsonText(text), std::nullopt);
    }

    void noStoredText()
    {
        QCOMPARE(NetworkLink::fromJsonText(std::nullopt), std::nullopt);
    }

    void copyWithReplacesOnlyWhatIsGiven()
    {
        const NetworkLink link(QStringLiteral("K7M4PX"), std::nullopt, QStringLiteral("N"),
                               QStringLiteral("https://a.kz/api/v1"), QStringLiteral("https://a.kz/l.png"),
                               QByteArray("old"));
        // An argument left out, or given as nullopt, means "keep", so copyWith() has no way here
        // to clear a code or a logo.
        const NetworkLink recoded = link.copyWith(QStringLiteral("ABCDEF"));
        QCOMPARE(recoded.code(), std::optional<QString>(QStringLiteral("ABCDEF")));
        QCOMPARE(recoded.logo(), std::optional<QByteArray>("old"));
        QCOMPARE(recoded.serverUrl(), link.serverUrl());
        const NetworkLink relogoed = link.copyWith(std::nullopt, QByteArray("new"));
        QCOMPARE(relogoed.code(), link.code());
        QCOMPARE(relogoed.logo(), std::optional<QByteArray>("new"));
    }

    void soundness_data()
    {
        QTest::addColumn<NetworkLink>("link");
        QTest::addColumn<bool>("sound");
        const QString server = QStringLiteral("https://a.kz/api/v1");
        QTest::newRow("code") << NetworkLink(QStringLiteral("K7M4PX"), {}, "N", server) << true;
        QTest::newRow("id") << NetworkLink({}, QStringLiteral("n1"), "N", server) << true;
        QTest::newRow("neither") << NetworkLink({}, {}, "N", server) << false;
        // Construction does not correct the code, so a lower-case one stays as given and makes the
        // link unsound, whereas fromJsonText() would normalise it.
        QTest::newRow("code not normalised") << NetworkLink(QStringLiteral("k7m4px"), {}, "N", server) << false;
        QTest::newRow("LAN http server")
            << NetworkLink({}, QStringLiteral("n1"), "N", QStringLiteral("http://192.168.1.5/api/v1")) << false;
    }
    void soundness()
    {
        QFETCH(NetworkLink, link);
        QFETCH(bool, sound);
        QCOMPARE(link.isSound(), sound);
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(NetworkLinkTest)
#include "network_link_test.moc"
