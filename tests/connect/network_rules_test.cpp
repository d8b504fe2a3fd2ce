/*
 * Checks the text rules for network codes and addresses and the wording of joining errors, with no
 * server or window. Most tests come in pairs: a _data function fills a table, and the function of
 * the same name runs once per row and reads it with QFETCH. Column names and types must agree on
 * both sides, since QFETCH looks them up by name at run time. Wording is compared in full, so a
 * changed text in the shared strings needs the same change here.
 */
#include "kit/connect/network_connect_error.h"
#include "kit/connect/network_rules.h"
#include "kit/i18n/kelmar_strings.h"

#include <QTest>

// Network codes as people type them, acceptable server addresses and the texts of joining errors.
class NetworkRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalizeNetworkCode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code"); // empty: none
        QTest::newRow("canonical") << "K7M4PX" << "K7M4PX";
        QTest::newRow("lower case with hyphen") << "k7m-4px" << "K7M4PX";
        QTest::newRow("with a space") << "K7M 4PX" << "K7M4PX";
        // Separators go wherever they stand, also at the ends and in mixed runs: what remains is
        // k7, m4 and px, which in capitals is K7M4PX.
        QTest::newRow("runs of spaces, tabs and hyphens") << " k7 -\t-m4 px\n" << "K7M4PX";
        QTest::newRow("no-break space") << QStringLiteral("K7M\u00A04PX") << "K7M4PX";
        // The escapes are Cyrillic letters that look like K, M, P and X but have other code
        // points; the digits 7 and 4 are ordinary ones.
        QTest::newRow("Cyrillic К М Р Х") << QStringLiteral("\u041A7\u041C4\u0420\u0425") << "K7M4PX";
        QTest::newRow("Cyrillic lower case") << QStringLiteral("\u043A7\u043C4\u0440\u0445") << "K7M4PX";
        QTest::newRow("all Cyrillic twins")
            << QStringLiteral("\u0410\u0412\u0415\u041D\u0421\u0422") << "ABEHCT";
        QTest::newRow("Cyrillic У") << QStringLiteral("\u0423\u04232345") << "YY2345";
        // U+041B has no Latin look-alike, so the whole code is refused; the letter is not dropped
        // or passed through.
        QTest::newRow("Cyrillic without a twin") << QStringLiteral("\u041B7M4PX") << "";
        // The digits 0 and 1 and the letters I, L and O are outside the code alphabet. They are
        // refused, not exchanged for a similar character.
        QTest::newRow("digit 0") << "K7M0PX" << "";
        QTest::newRow("digit 1") << "K7M1PX" << "";
        QTest::newRow("letter I") << "K7MIPX" << "";
        QTest::newRow("letter L") << "K7MLPX" << "";
        QTest::newRow("letter O") << "K7MOPX" << "";
        QTest::newRow("five characters") << "K7M4P" << "";
        QTest::newRow("seven characters") << "K7M4PXA" << "";
        // Without the underscore this would be the valid K7M4PX, so the row shows that an
        // underscore is not treated as a separator.
        QTest::newRow("underscore") << "K7M_4PX" << "";
        QTest::newRow("empty") << "" << "";
    }
    void normalizeNetworkCode()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        // The leading :: is needed: inside the class the plain name finds the test slot, which
        // takes no arguments and hides the function under test.
        const auto normalised = ::normalizeNetworkCode(typed);
        // An empty cell means that no code is expected. The comparison is with nullopt, so a
        // result holding an empty string would fail.
        if (code.isEmpty())
            QCOMPARE(normalised, std::nullopt);
        else
            QCOMPARE(normalised, std::optional<QString>(code));
    }

    void isKelmarServerUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://kds.example.kz/api/v1" << true;
        QTest::newRow("https with a port") << "https://192.168.1.5:8443/api/v1" << true;
        QTest::newRow("http localhost") << "http://localhost:3000/api/v1" << true;
        QTest::newRow("http localhost in capitals") << "HTTP://LOCALHOST:3000/api/v1" << true;
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:3000/api/v1" << true;
        QTest::newRow("http emulator host") << "http://10.0.2.2:3000/api/v1" << true;
        // The same host is accepted above with https, so here the scheme decides.
        QTest::newRow("http LAN host") << "http://192.168.1.5:3000/api/v1" << false;
        QTest::newRow("http public host") << "http://kds.example.kz/api/v1" << false;
        // The host merely begins with "localhost"; a check of the prefix instead of the whole host
        // would let it through.
        QTest::newRow("http localhost look-alike") << "http://localhost.example.kz/api/v1" << false;
        QTest::newRow("no host") << "https:///api/v1" << false;
        QTest::newRow("no scheme") << "kds.example.kz/api/v1" << false;
        QTest::newRow("ftp") << "ftp://kds.example.kz/api/v1" << false;
        QTest::newRow("ws") << "ws://localhost:3000/api/v1" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("spaces") << "https://kds example.kz/api/v1" << false;
    }
    void isKelmarServerUrl()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        QCOMPARE(::isKelmarServerUrl(url), accepted);
    }

    // Stricter than isKelmarServerUrl: http to localhost, accepted there, is refused here.
    void isHttpsUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("https");
        QTest::newRow("https") << "https://cdn.example.kz/logo.png" << true;
        QTest::newRow("http localhost") << "http://localhost:3000/api/v1" << false;
        QTest::newRow("no host") << "https://" << false;
        QTest::newRow("text") << "logo.png" << false;
    }
    void isHttpsUrl()
    {
        QFETCH(QString, url);
        QFETCH(bool, https);
        QCOMPARE(::isHttpsUrl(url), https);
    }

    void withoutTrailingSlashes()
    {
        // All three slashes at the end go, while those inside the address stay; an address without
        // any at the end comes back unchanged.
        QCOMPARE(::withoutTrailingSlashes(QStringLiteral("https://a.kz/api/v1///")),
                 QStringLiteral("https://a.kz/api/v1"));
        QCOMPARE(::withoutTrailingSlashes(QStringLiteral("https://a.kz/api/v1")),
                 QStringLiteral("https://a.kz/api/v1"));
    }

    void errorTexts_data()
    {
        QTest::addColumn<NetworkConnectProblem>("problem");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        using P = NetworkConnectProblem;
        const QString ru = QStringLiteral("ru"), kk = QStringLiteral("kk");
        QTest::newRow("notFound ru") << P::notFound << ru
            << QStringLiteral("Сеть с таким кодом не найдена. Проверьте код у администратора");
        QTest::newRow("tooManyTries ru") << P::tooManyTries << ru
            << QStringLiteral("Слишком много попыток. Подождите 10 минут и попробуйте снова");
        QTest::newRow("tooManyTries kk") << P::tooManyTries << kk
            << QStringLiteral("Әрекет тым көп. 10 минут күтіп, қайталап көріңіз");
        QTest::newRow("directoryUnavailable ru") << P::directoryUnavailable << ru
            << QStringLiteral("Для первого подключения нужен интернет. Подключите устройство к "
                              "интернету или Wi-Fi и нажмите «Повторить»");
        QTest::newRow("directoryUnavailable kk") << P::directoryUnavailable << kk
            << QStringLiteral("Алғаш қосылу үшін интернет керек. Құрылғыны интернетке немесе "
                              "Wi-Fi-ға қосып, «Қайталау» түймесін басыңыз");
        QTest::newRow("networkUnavailable ru") << P::networkUnavailable << ru
            << QStringLiteral("Сеть «Дастархан» сейчас не отвечает. Попробуйте ещё раз через минуту");
        // This problem is expected in Russian for "kk" too, so the row repeats the Russian text on
        // purpose.
        QTest::newRow("networkUnavailable kk is Russian") << P::networkUnavailable << kk
            << QStringLiteral("Сеть «Дастархан» сейчас не отвечает. Попробуйте ещё раз через минуту");
        QTest::newRow("directoryDown ru") << P::directoryDown << ru
            << QStringLiteral("Не получилось связаться с Vemba. Проверьте интернет и попробуйте "
                              "ещё раз, или обратитесь в поддержку");
        QTest::newRow("directoryDown kk") << P::directoryDown << kk
            << QStringLiteral("Vemba-мен байланыс орнамады. Интернетті тексеріп, қайталап көріңіз "
                              "немесе қолдау қызметіне жазыңыз");
        QTest::newRow("badAnswer ru") << P::badAnswer << ru
            << QStringLiteral("Не получилось проверить сеть. Попробуйте ещё раз");
        // The language code is matched whole: "kk-KZ" is not shortened to "kk" and gets the
        // Russian text.
        QTest::newRow("other codes are Russian") << P::tooManyTries << QStringLiteral("kk-KZ")
            << QStringLiteral("Слишком много попыток. Подождите 10 минут и попробуйте снова");
    }
    void errorTexts()
    {
        QFETCH(NetworkConnectProblem, problem);
        QFETCH(QString, language);
        QFETCH(QString, text);
        // Every row gets the network name, but only the networkUnavailable texts contain it,
        // between « and ».
        const NetworkConnectError error(problem, QStringLiteral("Дастархан"));
        QCOMPARE(error.messageIn(language), text);
        // The text is the shared table's.
        QCOMPARE(error.messageIn(kelmarStringsFor(language)), text);
    }

    void errorTextsOfTheErrorItself()
    {
        // A text passed as the third argument wins over the table in either language. It says 3
        // minutes where the table says 10, so a mix-up would show.
        const NetworkConnectError limited(NetworkConnectProblem::tooManyTries, std::nullopt,
                                          QStringLiteral("Подождите 3 минуты"));
        QCOMPARE(limited.messageIn(), QStringLiteral("Подождите 3 минуты"));
        QCOMPARE(limited.messageIn(QStringLiteral("kk")), QStringLiteral("Подождите 3 минуты"));
        QCOMPARE(QString::fromUtf8(limited.what()), QStringLiteral("Подождите 3 минуты"));

        const NetworkConnectError silent(NetworkConnectProblem::networkUnavailable);
        // Without a network name the quotation marks stay, with nothing between them.
        QCOMPARE(silent.toString(),
                 QStringLiteral("Сеть «» сейчас не отвечает. Попробуйте ещё раз через минуту"));
    }
};

// No window is needed, so a core application is enough. The moc include below is required because
// the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(NetworkRulesTest)
#include "network_rules_test.moc"
