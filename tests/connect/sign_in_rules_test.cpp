// The pure rules of the sign-in screens: phone numbers and the phone field, the new-password
// checks, the code field, five quick taps and the short form of a server address.
#include "kit/connect/five_taps.h"
#include "kit/connect/network_initial.h"
#include "kit/connect/phone_rules.h"
#include "kit/connect/short_address.h"
#include "kit/connect/sign_in_checks.h"
#include "kit/i18n/kelmar_strings.h"

#include <QTest>

using namespace std::chrono_literals;

// Checks the sign-in rules as plain functions from input to result, mostly in tables whose rows
// sit next to each other on both sides of a limit. Nothing is shared between the tests, and time
// is passed in as a value, so no test waits or depends on another. The phone tests belong
// together: normalizePhone decides what counts as a number, while the formatter rewrites the field
// during typing and is more reserved. The declaration here lets a test column carry an optional
// text.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const KelmarStrings &ru() { return kelmarStringsFor(QStringLiteral("ru")); }
const KelmarStrings &kk() { return kelmarStringsFor(QStringLiteral("kk")); }

} // namespace

class SignInRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalizePhone_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<QString>>("number");
        // Typed as an optional text because a row's value must have exactly the type of its
        // column; a bare std::nullopt would not match.
        const std::optional<QString> none;
        const std::optional<QString> kz = QStringLiteral("+77071234567");
        // The separators are dropped and the leading 8 of the eleven digits becomes +7, giving
        // +77071234567. The next two rows reach the same number from a leading 7 and from ten
        // digits alone.
        QTest::newRow("8 with brackets and hyphens") << "8 (707) 123-45-67" << kz;
        QTest::newRow("7 with blanks") << "7 707 123 45 67" << kz;
        QTest::newRow("ten digits") << "7071234567" << kz;
        QTest::newRow("dots and surrounding blanks") << "  +7.707.123.45.67 " << kz;
        QTest::newRow("international") << "+44 20 7946 0958" << std::optional<QString>("+442079460958");
        // With a plus the number of digits decides: eight pass here, while sixteen and seven are
        // refused in the next two rows.
        QTest::newRow("eight digits with +") << "+12345678" << std::optional<QString>("+12345678");
        QTest::newRow("sixteen digits with +") << "+1234567890123456" << none;
        QTest::newRow("seven digits with +") << "+1234567" << none;
        QTest::newRow("too short") << "12345" << none;
        QTest::newRow("leading zero after +") << "+0123456789" << none;
        // A plus is accepted only in front, even though the digits alone would make a valid
        // number.
        QTest::newRow("plus inside") << "7+7071234567" << none;
        QTest::newRow("letter") << "8707123456a" << none;
        // Eleven digits without a plus count only when they start with 7 or 8; a 9 there is not
        // replaced.
        QTest::newRow("eleven digits from 9") << "97071234567" << none;
        QTest::newRow("blank") << "   " << none;
        QTest::newRow("login name") << "manager" << none;
        // QChar::isDigit accepts these characters too, so the rule has to test for the ASCII
        // digits 0 to 9.
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("٧٠٧١٢٣٤٥٦٧") << none;
    }
    void normalizePhone()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<QString>, number);
        // The test method has the same name and hides the free function, hence the leading ::.
        QCOMPARE(::normalizePhone(typed), number);
        // Text that is no phone number is still a possible login name, so it comes back trimmed
        // rather than refused: "manager" stays "manager", and three blanks become an empty text.
        QCOMPARE(kelmarLoginOf(typed), number.value_or(typed.trimmed()));
    }

    void shownPhone()
    {
        QCOMPARE(::shownPhone(QStringLiteral("+77071234567")), QStringLiteral("+7 707 123 45 67"));
        QCOMPARE(::shownPhone(QStringLiteral("+442079460958")), QStringLiteral("+442079460958"));
        // Only nine digits follow +7 here, one short of a full number, so the text is not grouped.
        QCOMPARE(::shownPhone(QStringLiteral("+7707123456")), QStringLiteral("+7707123456"));
    }

    void phoneFormatter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("changed");
        // Ten digits from 8 are a number still being typed. The eleventh digit, in the next row,
        // is what triggers the rewrite to the +7 form.
        QTest::newRow("ten digits typed from 8 wait for the eleventh") << "8707123456" << "8707123456" << false;
        QTest::newRow("eleven digits from 8") << "87071234567" << "+7 707 123 45 67" << true;
        QTest::newRow("+7 and ten digits") << "+77071234567" << "+7 707 123 45 67" << true;
        // A text already in its final form reports no change, so formatting the formatter's own
        // result has no further effect.
        QTest::newRow("already shown") << "+7 707 123 45 67" << "+7 707 123 45 67" << false;
        // normalizePhone takes these ten digits as a full number, but the formatter leaves them
        // alone while the user types.
        QTest::newRow("ten digits without 8") << "7071234567" << "7071234567" << false;
        QTest::newRow("other country") << "+442079460958" << "+442079460958" << false;
        QTest::newRow("not a number") << "manager" << "manager" << false;
        QTest::newRow("half typed") << "8707" << "8707" << false;
    }
    void phoneFormatter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, changed);
        const KelmarPhoneEdit edit = KelmarPhoneFormatter::format(typed);
        QCOMPARE(edit.text, shown);
        QCOMPARE(edit.changed, changed);
        // After a rewrite the cursor goes to the end of the new text, 16 for "+7 707 123 45 67".
        // With no change it is -1, which is no position in the text.
        QCOMPARE(edit.cursor, changed ? int(shown.size()) : -1);
    }

    void newPasswordChecks_data()
    {
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("freshError");
        QTest::addColumn<QString>("repeatError");
        // The expected texts come from the same strings the check is given, so a new wording does
        // not break the rows.
        const QString length = ru().newPasswordLength();
        const QString same = ru().newPasswordSame();
        const QString differ = ru().passwordsDiffer();
        QTest::newRow("9 characters") << "abcdefgh1" << "abcdefgh1" << length << "";
        QTest::newRow("10 characters") << "abcdefgh12" << "abcdefgh12" << "" << "";
        QTest::newRow("128 characters") << QString(128, u'x') << QString(128, u'x') << "" << "";
        QTest::newRow("129 characters") << QString(129, u'x') << QString(129, u'x') << length << "";
        QTest::newRow("the temporary password") << "Temporary123" << "Temporary123" << same << "";
        // The two checks do not stop each other: the length error and the differing repeat are
        // reported together.
        QTest::newRow("repeat differs, both fields at once") << "short" << "other" << length << differ;
        // The leading blank is the tenth character, so the length passes. Trimming would make the
        // password too short and also hide that the repeat lacks the blank.
        QTest::newRow("blanks count as typed") << " abcdefghi" << "abcdefghi" << "" << differ;
        // Counted in UTF-16 units as the text stores them: five emoji are ten units.
        QTest::newRow("UTF-16 units") << QString::fromUtf8("😀😀😀😀😀") << QString::fromUtf8("😀😀😀😀😀") << "" << "";
    }
    void newPasswordChecks()
    {
        QFETCH(QString, fresh);
        QFETCH(QString, repeat);
        QFETCH(QString, freshError);
        QFETCH(QString, repeatError);
        const auto errors = kelmarNewPasswordErrors(fresh, repeat, QStringLiteral("Temporary123"), ru());
        QCOMPARE(errors.value(QStringLiteral("newPassword")), freshError);
        QCOMPARE(errors.value(QStringLiteral("repeat")), repeatError);
        // value() gives an empty text for a missing key too, so the size is what proves that a
        // field without an error has no entry and that no other key was added.
        QCOMPARE(errors.size(), int(!freshError.isEmpty()) + int(!repeatError.isEmpty()));
    }

    void newPasswordTextsInKazakh()
    {
        // U+2060 is the invisible word joiner: it keeps a number and its suffix from being split
        // between lines. It is written as an escape because it could not be seen in the expected
        // text.
        const QString joiner = QStringLiteral("\u2060");
        QCOMPARE(kk().newPasswordLength(),
                 QStringLiteral("Жаңа құпиясөз: 10-") + joiner + QStringLiteral("нан 128-") + joiner
                     + QStringLiteral("ге дейін таңба"));
        QVERIFY(kk().newPasswordRules().startsWith(QStringLiteral("10-") + joiner + QStringLiteral("нан 128-")));
    }

    void codeField_data()
    {
        QTest::addColumn<bool>("backup");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("sendsAtOnce");
        QTest::newRow("app: digits only") << false << "12 3-4a" << "1234" << false;
        QTest::newRow("app: six digits send") << false << "123456" << "123456" << true;
        // The text is cut before it is judged: eight digits become the first six, and these are
        // sent at once.
        QTest::newRow("app: at most six") << false << "12345678" << "123456" << true;
        QTest::newRow("backup: capitals") << true << "abcd-efgh" << "ABCD-EFGH" << false;
        // Nine characters are two groups of four and the hyphen, so the last two letters are
        // dropped.
        QTest::newRow("backup: at most nine") << true << "ABCD-EFGHIJ" << "ABCD-EFGH" << false;
        // Six characters complete an app code but not a backup code, and a backup code waits for
        // the user even so.
        QTest::newRow("backup: six never sends alone") << true << "123456" << "123456" << false;
    }
    void codeField()
    {
        QFETCH(bool, backup);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(bool, sendsAtOnce);
        const KelmarCodeKind kind = backup ? KelmarCodeKind::backup : KelmarCodeKind::app;
        const QString text = KelmarCodeField::accepted(kind, typed);
        QCOMPARE(text, kept);
        // Asked about the accepted text and not the typed one, so "12 3-4a" counts as four digits.
        QCOMPARE(KelmarCodeField::sendsAtOnce(kind, text), sendsAtOnce);
    }

    void codeFieldModes()
    {
        QCOMPARE(KelmarCodeField::identifier(KelmarCodeKind::app), QStringLiteral("totpCode"));
        QCOMPARE(KelmarCodeField::identifier(KelmarCodeKind::backup), QStringLiteral("backupCode"));
        QCOMPARE(KelmarCodeField::label(KelmarCodeKind::app, kk()), QStringLiteral("Код"));
        QCOMPARE(KelmarCodeField::label(KelmarCodeKind::backup, ru()), QStringLiteral("Резервный код"));
        QVERIFY(!KelmarCodeField::hint(KelmarCodeKind::app, ru()));
        QCOMPARE(KelmarCodeField::hint(KelmarCodeKind::backup, kk()),
                 std::optional<QString>(QStringLiteral("Қосқан кезде сақтаған 10 кодтың бірі. Әр код бір рет жұмыс істейді")));
        QCOMPARE(KelmarCodeField::switchText(KelmarCodeKind::app, ru()), QStringLiteral("Ввести резервный код"));
        QCOMPARE(KelmarCodeField::switchText(KelmarCodeKind::backup, ru()), QStringLiteral("Ввести код из приложения"));
        QCOMPARE(KelmarCodeField::toSend(QStringLiteral(" 123456 "), false), std::optional<QString>("123456"));
        // Trimming leaves nothing here, and an empty code is reported as none. The next line gets
        // none for a full code because its second argument is true.
        QCOMPARE(KelmarCodeField::toSend(QStringLiteral("   "), false), std::nullopt);
        QCOMPARE(KelmarCodeField::toSend(QStringLiteral("123456"), true), std::nullopt);
    }

    void fiveTaps()
    {
        // Times are made up from a fixed start, which keeps the test exact and lets it run without
        // waiting. The offset keeps the first tap away from the clock's zero point.
        const auto t0 = KelmarFiveTaps::Clock::time_point{} + 100s;
        KelmarFiveTaps taps;
        for (int i = 0; i < 4; ++i)
            QVERIFY(!taps.tap(t0 + i * 500ms));
        // The fifth tap comes 2.9 s after the first and still counts. It must also empty the list:
        // otherwise the tap at 3 s would make five within 2.5 s with the four before it.
        QVERIFY(taps.tap(t0 + 2900ms));
        // The list starts again: four more taps do nothing.
        for (int i = 0; i < 4; ++i)
            QVERIFY(!taps.tap(t0 + 3s + i * 100ms));

        // At 800 ms apart any five taps in a row span 3.2 s, which is too long, so not even twenty
        // of them may count.
        KelmarFiveTaps slow;
        for (int i = 0; i < 20; ++i)
            QVERIFY(!slow.tap(t0 + i * 800ms));
    }

    void networkInitial_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("leading blank") << QString::fromUtf8(" пицца") << QString::fromUtf8("П");
        // A name with nothing but blanks has no first letter and falls back to "K", as the empty
        // one does.
        QTest::newRow("blank") << "   " << "K";
        QTest::newRow("empty") << "" << "K";
        QTest::newRow("Kazakh letter") << QString::fromUtf8("әже") << QString::fromUtf8("Ә");
        // The letter and its breve are two UTF-16 units but one visible character. Taking only the
        // first unit would turn Й into И.
        QTest::newRow("combining mark stays with its letter") << QString::fromUtf8("и\u0306ога")
                                                              << QString::fromUtf8("И\u0306");
        QTest::newRow("digit") << "7 небо" << "7";
    }
    void networkInitial()
    {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QCOMPARE(kelmarNetworkInitial(name), initial);
    }

    void shortAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("shown");
        // For a LAN host http and port 3000 are the expected values and are left out, as is the
        // path /api/v1. What differs is shown: https in the next row, port 8080 in the one after
        // it.
        QTest::newRow("LAN http on 3000") << "http://192.168.1.5:3000/api/v1" << "192.168.1.5";
        QTest::newRow("LAN https") << "https://192.168.1.5/api/v1" << "https://192.168.1.5";
        QTest::newRow("LAN http on 8080") << "http://192.168.1.5:8080/api/v1" << "192.168.1.5:8080";
        QTest::newRow("public https") << "https://kitchen.example.kz/api/v1" << "kitchen.example.kz";
        // For a public host https is the expected scheme, so http stays visible, and the port 3000
        // stays with it.
        QTest::newRow("public http on 3000") << "http://kitchen.example.kz:3000/api/v1"
                                            << "http://kitchen.example.kz:3000";
        // The brackets stay, since without them the colons of the address would read like a port.
        QTest::newRow("IPv6") << "http://[fe80::1]:3000/api/v1" << "[fe80::1]";
        // Only the usual path is left out; another one is part of what tells two servers apart.
        QTest::newRow("other path") << "http://localhost:3000/custom" << "localhost/custom";
        QTest::newRow("no host") << "not an address" << "not an address";
    }
    void shortAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, shown);
        QCOMPARE(kelmarShortAddress(address), shown);
    }

    void localLooking_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("local");
        QTest::newRow("172.15.0.1") << "172.15.0.1" << false;
        QTest::newRow("172.16.0.1") << "172.16.0.1" << true;
        QTest::newRow("172.31.255.1") << "172.31.255.1" << true;
        QTest::newRow("100.128.0.1") << "100.128.0.1" << false;
        QTest::newRow("100.64.0.1") << "100.64.0.1" << true;
        QTest::newRow("169.254.1.1") << "169.254.1.1" << true;
        QTest::newRow("8.8.8.8") << "8.8.8.8" << false;
        // A name without a dot cannot be a usual public domain name, so it counts as local.
        QTest::newRow("single label") << "kitchen" << true;
        // Host names ignore case, so the suffix has to match in capitals too.
        QTest::newRow(".home.arpa") << "box.HOME.arpa" << true;
        QTest::newRow("public name") << "example.kz" << false;
    }
    void localLooking()
    {
        QFETCH(QString, host);
        QFETCH(bool, local);
        QCOMPARE(kelmarLocalLooking(host), local);
    }
};

QTEST_GUILESS_MAIN(SignInRulesTest)
#include "sign_in_rules_test.moc"
