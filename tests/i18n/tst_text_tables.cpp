// The kitchen and shared text tables: every entry in both languages (a Kazakh entry that still
// shows the Russian text fails unless it is one of the entries kept in Russian), the Russian plural
// rule, durations, and how tables are found.

#include "i18n/kelmar_strings.h"
#include "i18n/kelmar_strings_kk.h"
#include "i18n/kk_strings.h"
#include "i18n/russian_plural.h"
#include "i18n/strings.h"

#include <QTest>

#include <climits>
#include <functional>

using KitchenEntry = std::function<QString(const Strings &)>;
using SharedEntry = std::function<QString(const KelmarStrings &)>;
Q_DECLARE_METATYPE(KitchenEntry)
Q_DECLARE_METATYPE(SharedEntry)

namespace {

const QString nb = QStringLiteral("\u00A0");

// Letters of Kazakh that Russian does not have.
bool hasKazakhLetters(const QString &text)
{
    for (const QChar c : text) {
        if (QStringLiteral("әғқңөұүһіӘҒҚҢӨҰҮҺІ").contains(c))
            return true;
    }
    return false;
}

} // namespace

class TestTextTables : public QObject
{
    Q_OBJECT

private slots:
    // Every kitchen entry, with sample arguments. When you add an entry, add its rows here; mark
    // it shared only when the tables keep it in Russian on purpose.
    void kitchenEntries_data()
    {
        QTest::addColumn<KitchenEntry>("entry");
        QTest::addColumn<bool>("shared");
        const auto row = [](const char *name, KitchenEntry entry, bool shared = false) {
            QTest::newRow(name) << entry << shared;
        };
        row("addressEmpty", [](const Strings &s) { return s.addressEmpty(); });
        row("addressMalformed", [](const Strings &s) { return s.addressMalformed(); });
        row("addressCleartext", [](const Strings &s) { return s.addressCleartext(); });
        row("lockedFor()", [](const Strings &s) { return s.lockedFor(std::nullopt); });
        row("lockedFor(3)", [](const Strings &s) { return s.lockedFor(3); });
        row("lockedFor(61)", [](const Strings &s) { return s.lockedFor(61); });
        row("edgeNotice", [](const Strings &s) { return s.edgeNotice(); });
        row("noServerRetrying", [](const Strings &s) { return s.noServerRetrying(); });
        row("deviceRevoked", [](const Strings &s) { return s.deviceRevoked(); });
        row("secureStore", [](const Strings &s) { return s.secureStore(); });
        row("notApplied", [](const Strings &s) { return s.notApplied(QStringLiteral("x")); });
        row("nobodyOnStation", [](const Strings &s) { return s.nobodyOnStation(); });
        row("assemblyTitle", [](const Strings &s) { return s.assemblyTitle(); });
        row("boardTitle", [](const Strings &s) { return s.boardTitle(); });
        row("orderType DINE_IN", [](const Strings &s) { return s.orderType("DINE_IN"); }, true); // "Зал"
        row("orderType PICKUP", [](const Strings &s) { return s.orderType("PICKUP"); });
        row("orderType DELIVERY", [](const Strings &s) { return s.orderType("DELIVERY"); });
        row("orderType other", [](const Strings &s) { return s.orderType("KIOSK"); });
        row("dish COOKING", [](const Strings &s) { return s.dish("COOKING"); });
        row("dish READY", [](const Strings &s) { return s.dish("READY"); });
        row("dish other", [](const Strings &s) { return s.dish("QUEUED"); });
        for (const char *code : {"NO_INGREDIENT", "EQUIPMENT", "ORDER_ERROR", "CLARIFICATION", "REMAKE",
                                 "OTHER"}) {
            const QByteArray name = QByteArray("problemReason ") + code;
            row(name.constData(), [code](const Strings &s) { return s.problemReason(code); });
        }
        for (const char *code : {"STATION_READY", "QUEUED", "PROBLEM", "PAUSED", "COOKING"}) {
            const QByteArray name = QByteArray("stationState ") + code;
            row(name.constData(), [code](const Strings &s) { return s.stationState(code); });
        }
    }

    void kitchenEntries()
    {
        QFETCH(KitchenEntry, entry);
        QFETCH(bool, shared);
        const QString ru = entry(Strings::instance());
        const QString kk = entry(stringsFor(QStringLiteral("kk")));
        QVERIFY(!ru.isEmpty());
        QVERIFY2(!hasKazakhLetters(ru), qPrintable("Kazakh letters in the Russian table: " + ru));
        if (shared)
            QCOMPARE(kk, ru);
        else
            QVERIFY2(kk != ru, qPrintable("no Kazakh translation: " + ru));
    }

    // Every shared entry, with sample arguments; same rules as above.
    void sharedEntries_data()
    {
        QTest::addColumn<SharedEntry>("entry");
        QTest::addColumn<bool>("shared");
        const auto row = [](const char *name, SharedEntry entry, bool shared = false) {
            QTest::newRow(name) << entry << shared;
        };
        row("serverError", [](const KelmarStrings &s) { return s.serverError(); });
        row("duration(5)", [](const KelmarStrings &s) { return s.duration(5); }, true);
        row("duration(125)", [](const KelmarStrings &s) { return s.duration(125); }, true);
        row("hoursMinutesShort", [](const KelmarStrings &s) { return s.hoursMinutesShort(2, 5); }, true);
        row("minutesShort", [](const KelmarStrings &s) { return s.minutesShort(5); }, true);
        row("inMinutes(5)", [](const KelmarStrings &s) { return s.inMinutes(5); });
        row("inMinutes(90)", [](const KelmarStrings &s) { return s.inMinutes(90); });
        row("phoneNumber", [](const KelmarStrings &s) { return s.phoneNumber(); });
        row("phoneHint", [](const KelmarStrings &s) { return s.phoneHint(); }, true);
        row("password", [](const KelmarStrings &s) { return s.password(); });
        row("showPassword", [](const KelmarStrings &s) { return s.showPassword(); });
        row("hidePassword", [](const KelmarStrings &s) { return s.hidePassword(); });
        row("signIn", [](const KelmarStrings &s) { return s.signIn(); });
        row("signingIn", [](const KelmarStrings &s) { return s.signingIn(); });
        row("forgotPassword", [](const KelmarStrings &s) { return s.forgotPassword(); });
        row("notMyNetwork", [](const KelmarStrings &s) { return s.notMyNetwork(); });
        row("retry", [](const KelmarStrings &s) { return s.retry(); });
        row("back", [](const KelmarStrings &s) { return s.back(); });
        row("network", [](const KelmarStrings &s) { return s.network(QStringLiteral("Дастархан")); });
        row("networkLogo", [](const KelmarStrings &s) { return s.networkLogo(); });
        row("bindKitchen", [](const KelmarStrings &s) { return s.bindKitchen(); });
        row("bindIntro", [](const KelmarStrings &s) { return s.bindIntro(); });
        row("wrongPhoneOrPassword", [](const KelmarStrings &s) { return s.wrongPhoneOrPassword(); });
        row("phoneNeeded", [](const KelmarStrings &s) { return s.phoneNeeded(); });
        row("tooManyTries", [](const KelmarStrings &s) { return s.tooManyTries(); });
        row("directoryUnavailable", [](const KelmarStrings &s) { return s.directoryUnavailable(); });
        row("directoryDown", [](const KelmarStrings &s) { return s.directoryDown(); });
        row("cannotReachVemba", [](const KelmarStrings &s) { return s.cannotReachVemba(); });
        row("networkUnavailable", [](const KelmarStrings &s) { return s.networkUnavailable(QStringLiteral("Дастархан")); }, true);
        row("chooseNetworkTitle", [](const KelmarStrings &s) { return s.chooseNetworkTitle(); });
        row("chooseNetworkText", [](const KelmarStrings &s) { return s.chooseNetworkText(); });
        row("codeTitle", [](const KelmarStrings &s) { return s.codeTitle(); });
        row("codeText", [](const KelmarStrings &s) { return s.codeText(); });
        row("codeLabel", [](const KelmarStrings &s) { return s.codeLabel(); }, true);
        row("backupCode", [](const KelmarStrings &s) { return s.backupCode(); });
        row("backupCodeText", [](const KelmarStrings &s) { return s.backupCodeText(); });
        row("useBackupCode", [](const KelmarStrings &s) { return s.useBackupCode(); });
        row("useAppCode", [](const KelmarStrings &s) { return s.useAppCode(); });
        row("enrolTitle", [](const KelmarStrings &s) { return s.enrolTitle(); });
        row("enrolRequiredText", [](const KelmarStrings &s) { return s.enrolRequiredText(); });
        row("enrolText", [](const KelmarStrings &s) { return s.enrolText(); });
        row("totpKey", [](const KelmarStrings &s) { return s.totpKey(); });
        row("totpAccount", [](const KelmarStrings &s) { return s.totpAccount(QStringLiteral("+7 701 000 00 02")); });
        row("copy", [](const KelmarStrings &s) { return s.copy(); });
        row("copied", [](const KelmarStrings &s) { return s.copied(); });
        row("backupTitle", [](const KelmarStrings &s) { return s.backupTitle(); });
        row("backupText", [](const KelmarStrings &s) { return s.backupText(); });
        row("copyCodes", [](const KelmarStrings &s) { return s.copyCodes(); });
        row("backupSaved", [](const KelmarStrings &s) { return s.backupSaved(); });
        row("forgotTitle", [](const KelmarStrings &s) { return s.forgotTitle(); });
        row("forgotText", [](const KelmarStrings &s) { return s.forgotText(); });
        row("newPasswordTitle", [](const KelmarStrings &s) { return s.newPasswordTitle(); });
        row("newPasswordText", [](const KelmarStrings &s) { return s.newPasswordText(); });
        row("newPasswordLabel", [](const KelmarStrings &s) { return s.newPasswordLabel(); });
        row("newPasswordAgain", [](const KelmarStrings &s) { return s.newPasswordAgain(); });
        row("newPasswordRules", [](const KelmarStrings &s) { return s.newPasswordRules(); });
        row("newPasswordLength", [](const KelmarStrings &s) { return s.newPasswordLength(); });
        row("newPasswordSame", [](const KelmarStrings &s) { return s.newPasswordSame(); });
        row("passwordsDiffer", [](const KelmarStrings &s) { return s.passwordsDiffer(); });
        row("newPasswordSave", [](const KelmarStrings &s) { return s.newPasswordSave(); });
        row("bindSignedInAs", [](const KelmarStrings &s) { return s.bindSignedInAs(QStringLiteral("Дастархан")); });
        row("bindNoBranches", [](const KelmarStrings &s) { return s.bindNoBranches(); });
        row("screenKind", [](const KelmarStrings &s) { return s.screenKind(); }, true);
        row("bindNoStations", [](const KelmarStrings &s) { return s.bindNoStations(); });
        row("bindAction", [](const KelmarStrings &s) { return s.bindAction(); });
        row("binding", [](const KelmarStrings &s) { return s.binding(); });
        row("bindOtherPerson", [](const KelmarStrings &s) { return s.bindOtherPerson(); });
        row("bindNoRight", [](const KelmarStrings &s) { return s.bindNoRight(); });
        row("deviceUnbound", [](const KelmarStrings &s) { return s.deviceUnbound(); });
        row("unboundText", [](const KelmarStrings &s) { return s.unboundText(); });
        row("bindAgain", [](const KelmarStrings &s) { return s.bindAgain(); });
        row("changeNetworkText()", [](const KelmarStrings &s) { return s.changeNetworkText(std::nullopt); });
        row("changeNetworkText(name)", [](const KelmarStrings &s) { return s.changeNetworkText(QStringLiteral("Дастархан")); });
        row("deleteAccount", [](const KelmarStrings &s) { return s.deleteAccount(); });
        row("deleteAccountDevice", [](const KelmarStrings &s) { return s.deleteAccountDevice(); });
        row("close", [](const KelmarStrings &s) { return s.close(); });
        row("connectionSettings", [](const KelmarStrings &s) { return s.connectionSettings(); });
        row("connectionSettingsText", [](const KelmarStrings &s) { return s.connectionSettingsText(); });
        row("branchAddress", [](const KelmarStrings &s) { return s.branchAddress(); });
        row("branchAddressHelp", [](const KelmarStrings &s) { return s.branchAddressHelp(); });
        row("save", [](const KelmarStrings &s) { return s.save(); });
        row("cancel", [](const KelmarStrings &s) { return s.cancel(); });
        row("testServer", [](const KelmarStrings &s) { return s.testServer(); });
    }

    void sharedEntries()
    {
        QFETCH(SharedEntry, entry);
        QFETCH(bool, shared);
        const QString ru = entry(KelmarStrings::instance());
        const QString kk = entry(kelmarStringsFor(QStringLiteral("kk")));
        QVERIFY(!ru.isEmpty());
        QVERIFY2(!hasKazakhLetters(ru), qPrintable("Kazakh letters in the Russian table: " + ru));
        if (shared)
            QCOMPARE(kk, ru);
        else
            QVERIFY2(kk != ru, qPrintable("no Kazakh translation: " + ru));
    }

    void tablesByCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("kazakh");
        QTest::newRow("kk") << "kk" << true;
        QTest::newRow("ru") << "ru" << false;
        QTest::newRow("kk-KZ") << "kk-KZ" << false;
        QTest::newRow("KK") << "KK" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("en") << "en" << false;
    }

    void tablesByCode()
    {
        QFETCH(QString, code);
        QFETCH(bool, kazakh);
        const QString language = kazakh ? QStringLiteral("kk") : QStringLiteral("ru");
        QCOMPARE(stringsFor(code).code(), language);
        QCOMPARE(kelmarStringsFor(code).code(), language);
        QCOMPARE(stringsFor(code).common().code(), language);
        // One instance per table and language.
        QCOMPARE(&stringsFor(code), &stringsFor(language));
        QCOMPARE(&kelmarStringsFor(code), &kelmarStringsFor(language));
    }

    void russianPlural_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("form");
        const QList<std::pair<qint64, const char *>> rows = {
            {0, "минут"},    {1, "минуту"},  {2, "минуты"},  {4, "минуты"},   {5, "минут"},
            {11, "минут"},   {12, "минут"},  {14, "минут"},  {21, "минуту"},  {22, "минуты"},
            {25, "минут"},   {101, "минуту"}, {111, "минут"}, {112, "минут"}, {1004, "минуты"},
            {-1, "минуту"},  {-12, "минут"}, {LLONG_MIN, "минут"}};
        for (const auto &[n, form] : rows)
            QTest::newRow(QByteArray::number(n).constData()) << n << QString::fromUtf8(form);
    }

    void russianPlural()
    {
        QFETCH(qint64, n);
        QFETCH(QString, form);
        QCOMPARE(ruPlural(n, QStringLiteral("минуту"), QStringLiteral("минуты"), QStringLiteral("минут")),
                 form);
    }

    void lockedFor_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("ending");
        QTest::newRow("1") << 1 << "через 1 минуту";
        QTest::newRow("3") << 3 << "через 3 минуты";
        QTest::newRow("11") << 11 << "через 11 минут";
        QTest::newRow("22") << 22 << "через 22 минуты";
        QTest::newRow("59") << 59 << "через 59 минут";
        QTest::newRow("60") << 60 << "через 1" + nb + "ч";
        QTest::newRow("61") << 61 << "через 1" + nb + "ч 1" + nb + "мин";
    }

    void lockedFor()
    {
        QFETCH(int, minutes);
        QFETCH(QString, ending);
        QCOMPARE(Strings::instance().lockedFor(minutes),
                 QStringLiteral("Слишком много попыток, попробуйте ") + ending);
    }

    void duration_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "0" + nb + "мин";
        QTest::newRow("59") << 59 << "59" + nb + "мин";
        QTest::newRow("60") << 60 << "1" + nb + "ч";
        QTest::newRow("125") << 125 << "2" + nb + "ч 5" + nb + "мин";
        QTest::newRow("-5") << -5 << QStringLiteral("\u2212") + "5" + nb + "мин";
        QTest::newRow("-125") << -125 << QStringLiteral("\u2212") + "2" + nb + "ч 5" + nb + "мин";
        QTest::newRow("smallest int") << INT_MIN
                                      << QStringLiteral("\u2212") + "35791394" + nb + "ч 8" + nb + "мин";
    }

    void duration()
    {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        QCOMPARE(KelmarStrings::instance().duration(minutes), text);
        QCOMPARE(kelmarStringsFor(QStringLiteral("kk")).duration(minutes), text);
    }

    void inMinutes()
    {
        QCOMPARE(KelmarStrings::instance().inMinutes(125), "через 2" + nb + "ч 5" + nb + "мин");
        QCOMPARE(kelmarStringsFor(QStringLiteral("kk")).inMinutes(125),
                 "2" + nb + "сағ 5" + nb + "минуттан кейін");
    }

    void codesCompareExactly()
    {
        const Strings &ru = Strings::instance();
        QCOMPARE(ru.orderType(QStringLiteral("DELIVERY")), QStringLiteral("Доставка"));
        QCOMPARE(ru.orderType(QStringLiteral("delivery")), QStringLiteral("Заказ"));
        QCOMPARE(ru.dish(QStringLiteral("READY ")), QStringLiteral("Ждёт"));
        QCOMPARE(ru.stationState(QString()), QStringLiteral("готовится"));
        QCOMPARE(stringsFor(QStringLiteral("kk")).problemReason(QStringLiteral("remake")),
                 QStringLiteral("Басқа"));
    }

    void titles()
    {
        QCOMPARE(Strings::instance().assemblyTitle(), QStringLiteral("Сборка"));
        QCOMPARE(Strings::instance().boardTitle(), QStringLiteral("Экран готовности"));
        QCOMPARE(stringsFor(QStringLiteral("kk")).assemblyTitle(), QStringLiteral("Жинау"));
        QCOMPARE(stringsFor(QStringLiteral("kk")).boardTitle(), QStringLiteral("Дайындық экраны"));
    }
};

QTEST_GUILESS_MAIN(TestTextTables)
#include "tst_text_tables.moc"
