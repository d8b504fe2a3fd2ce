// The kitchen and shared text tables: every entry in both languages (a Kazakh entry that still
// shows the Russian text fails unless it is one of the entries kept in Russian), the Russian plural
// rule, durations, and how tables are found.

#include "kit/i18n/kelmar_strings.h"
#include "kit/i18n/kelmar_strings_kk.h"
#include "app/i18n/kk_strings.h"
#include "kit/i18n/kk_words.h"
#include "kit/i18n/russian_plural.h"
#include "app/i18n/strings.h"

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

// One entry of a table in both languages: the Russian text is there and has no Kazakh letters; the
// Kazakh one is a translation unless the entry is listed as the same in both.
void checkEntry(const QString &ru, const QString &kk, bool shared)
{
    QVERIFY(!ru.isEmpty());
    QVERIFY2(!hasKazakhLetters(ru), qPrintable("Kazakh letters in the Russian table: " + ru));
    if (shared)
        QCOMPARE(kk, ru);
    else
        QVERIFY2(kk != ru, qPrintable("no Kazakh translation: " + ru));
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
        const std::optional<QString> at = QStringLiteral("14:30");
        const std::optional<QString> none;
        row("appTitle", [](const Strings &s) { return s.appTitle(); });
        row("noServer", [](const Strings &s) { return s.noServer(); });
        row("retryingAuto", [](const Strings &s) { return s.retryingAuto(); });
        row("pairAgain", [](const Strings &s) { return s.pairAgain(); }, true);
        row("unpairTitle", [](const Strings &s) { return s.unpairTitle(); });
        row("unpairText", [](const Strings &s) { return s.unpairText(); });
        row("unpairAction", [](const Strings &s) { return s.unpairAction(); });
        row("tapsNotSent", [](const Strings &s) { return s.tapsNotSent(); });
        row("tapsNotSentUnpaired", [](const Strings &s) { return s.tapsNotSentUnpaired(); });
        row("unknownError", [](const Strings &s) { return s.unknownError(); });
        row("offlinePanel(time, 2)", [at](const Strings &s) { return s.offlinePanel(at, 2); });
        row("offlinePanel(none, 0)", [none](const Strings &s) { return s.offlinePanel(none, 0); });
        row("offlineAssembly(time)", [at](const Strings &s) { return s.offlineAssembly(at); });
        row("offlineAssembly(none)", [none](const Strings &s) { return s.offlineAssembly(none); });
        row("flagCancelled", [](const Strings &s) { return s.flagCancelled(); });
        row("flagProblem", [](const Strings &s) { return s.flagProblem(); });
        row("flagRemake", [](const Strings &s) { return s.flagRemake(); });
        row("flagLate", [](const Strings &s) { return s.flagLate(); });
        row("flagNew", [](const Strings &s) { return s.flagNew(); });
        row("flagPaused", [](const Strings &s) { return s.flagPaused(); });
        row("flagUrgent", [](const Strings &s) { return s.flagUrgent(); });
        row("flagBy", [](const Strings &s) { return s.flagBy(QStringLiteral("14:30")); });
        row("flagStartAt", [](const Strings &s) { return s.flagStartAt(QStringLiteral("14:30")); });
        row("orderLine(time)", [at](const Strings &s) { return s.orderLine(12, s.orderType("PICKUP"), at); });
        row("cancelledRibbon(time)", [at](const Strings &s) { return s.cancelledRibbon(at); });
        row("cancelledRibbon(none)", [none](const Strings &s) { return s.cancelledRibbon(none); });
        row("cancelReasonLine", [](const Strings &s) { return s.cancelReasonLine(QStringLiteral("x")); });
        row("remakeLine", [](const Strings &s) { return s.remakeLine(QStringLiteral("x")); });
        row("problemLine", [](const Strings &s) { return s.problemLine(QStringLiteral("x"), QStringLiteral("y")); });
        row("comment", [](const Strings &s) { return s.comment(QStringLiteral("x")); });
        row("comesWithOrder", [](const Strings &s) { return s.comesWithOrder(); });
        row("waitsForNetwork", [](const Strings &s) { return s.waitsForNetwork(); });
        row("orderReady", [](const Strings &s) { return s.orderReady(); });
        row("cardActions", [](const Strings &s) { return s.cardActions(); });
        row("queueEmpty", [](const Strings &s) { return s.queueEmpty(); });
        row("nobodyOnLine", [](const Strings &s) { return s.nobodyOnLine(); });
        row("joinLineHint", [](const Strings &s) { return s.joinLineHint(); });
        row("totalNow", [](const Strings &s) { return s.totalNow(); });
        row("nothingToCook", [](const Strings &s) { return s.nothingToCook(); });
        row("cancelSeen", [](const Strings &s) { return s.cancelSeen(); });
        row("pauseAction", [](const Strings &s) { return s.pauseAction(); });
        row("resumeAction", [](const Strings &s) { return s.resumeAction(); });
        row("resolveAction", [](const Strings &s) { return s.resolveAction(); });
        row("problemAction", [](const Strings &s) { return s.problemAction(); });
        row("problemOrder", [](const Strings &s) { return s.problemOrder(12); });
        row("whatHappened", [](const Strings &s) { return s.whatHappened(); });
        row("whatRanOut", [](const Strings &s) { return s.whatRanOut(); });
        row("commentIfNeeded", [](const Strings &s) { return s.commentIfNeeded(); });
        row("adminSeesAtOnce", [](const Strings &s) { return s.adminSeesAtOnce(); });
        row("send", [](const Strings &s) { return s.send(); });
        row("remake", [](const Strings &s) { return s.remake(); });
        row("remakeOrder", [](const Strings &s) { return s.remakeOrder(12); });
        for (const char *code : {"BURNT", "WRONG", "DROPPED", "RETURNED", "OTHER"}) {
            const QByteArray name = QByteArray("remakeCause ") + code;
            row(name.constData(), [code](const Strings &s) { return s.remakeCause(code); });
        }
        row("undoLast", [](const Strings &s) { return s.undoLast(); });
        row("modeOrders", [](const Strings &s) { return s.modeOrders(); });
        row("modeDishes", [](const Strings &s) { return s.modeDishes(); });
        row("dataFrom", [](const Strings &s) { return s.dataFrom(QStringLiteral("14:30")); });
        row("noInternet", [](const Strings &s) { return s.noInternet(); });
        row("waitingToSend", [](const Strings &s) { return s.waitingToSend(3); });
        row("screenSettings", [](const Strings &s) { return s.screenSettings(); });
        row("teamTap", [](const Strings &s) { return s.teamTap(); });
        row("remakeReady", [](const Strings &s) { return s.remakeReady(); });
        row("readyAt", [](const Strings &s) { return s.readyAt(12, QStringLiteral("14:30")); }, true);
        row("preorders", [](const Strings &s) { return s.preorders(); });
        row("upcoming", [](const Strings &s) { return s.upcoming(12, QStringLiteral("14:30")); });
        row("screenLanguage", [](const Strings &s) { return s.screenLanguage(); });
        row("screenThemeTitle", [](const Strings &s) { return s.screenThemeTitle(); });
        row("refresh", [](const Strings &s) { return s.refresh(); });
        row("unpair", [](const Strings &s) { return s.unpair(); });
        row("staffStale", [](const Strings &s) { return s.staffStale(); });
        row("onLine", [](const Strings &s) { return s.onLine(); });
        row("team", [](const Strings &s) { return s.team(); }, true);
        row("leaveLine", [](const Strings &s) { return s.leaveLine(); });
        row("leaveLineTitle", [](const Strings &s) { return s.leaveLineTitle(QStringLiteral("x")); });
        row("leaveLineText", [](const Strings &s) { return s.leaveLineText(); });
        row("startNow", [](const Strings &s) { return s.startNow(); });
        row("startNowTitle", [](const Strings &s) { return s.startNowTitle(12); });
        row("startNowText", [](const Strings &s) { return s.startNowText(QStringLiteral("14:30")); });
    }

    void kitchenEntries()
    {
        QFETCH(KitchenEntry, entry);
        QFETCH(bool, shared);
        const QString ru = entry(Strings::instance());
        const QString kk = entry(stringsFor(QStringLiteral("kk")));
        checkEntry(ru, kk, shared);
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
        row("aboutVersion", [](const KelmarStrings &s) { return s.aboutVersion(); });
        row("aboutTitle", [](const KelmarStrings &s) { return s.aboutTitle(); });
        row("aboutDevice", [](const KelmarStrings &s) { return s.aboutDevice(); });
        row("aboutBranch", [](const KelmarStrings &s) { return s.aboutBranch(); }, true);
        row("aboutStation", [](const KelmarStrings &s) { return s.aboutStation(); }, true);
        row("versionWithBuild", [](const KelmarStrings &s) { return s.versionWithBuild(QStringLiteral("0.1.0"), 17); });
        row("connectionSettings", [](const KelmarStrings &s) { return s.connectionSettings(); });
        row("connectionSettingsText", [](const KelmarStrings &s) { return s.connectionSettingsText(); });
        row("branchAddress", [](const KelmarStrings &s) { return s.branchAddress(); });
        row("branchAddressHelp", [](const KelmarStrings &s) { return s.branchAddressHelp(); });
        row("save", [](const KelmarStrings &s) { return s.save(); });
        row("cancel", [](const KelmarStrings &s) { return s.cancel(); });
        row("testServer", [](const KelmarStrings &s) { return s.testServer(); });
        row("done", [](const KelmarStrings &s) { return s.done(); });
        row("theme", [](const KelmarStrings &s) { return s.theme(); });
        row("themeLight", [](const KelmarStrings &s) { return s.themeLight(); });
        row("themeDark", [](const KelmarStrings &s) { return s.themeDark(); });
        row("themeSystem", [](const KelmarStrings &s) { return s.themeSystem(); });
        row("language", [](const KelmarStrings &s) { return s.language(); });
        row("linkOnline", [](const KelmarStrings &s) { return s.linkOnline(); });
        row("linkSyncing", [](const KelmarStrings &s) { return s.linkSyncing(); });
        row("offline", [](const KelmarStrings &s) { return s.offline(); });
        row("changeNetwork", [](const KelmarStrings &s) { return s.changeNetwork(); });
        row("changeNetworkTitle", [](const KelmarStrings &s) { return s.changeNetworkTitle(); });
        row("changeNetworkAction", [](const KelmarStrings &s) { return s.changeNetworkAction(); });
    }

    void sharedEntries()
    {
        QFETCH(SharedEntry, entry);
        QFETCH(bool, shared);
        const QString ru = entry(KelmarStrings::instance());
        const QString kk = entry(kelmarStringsFor(QStringLiteral("kk")));
        checkEntry(ru, kk, shared);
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

    // Texts with parameters the screens build on, pinned exactly.
    void stationTexts()
    {
        const Strings &ru = Strings::instance();
        const Strings &kk = stringsFor(QStringLiteral("kk"));
        QCOMPARE(ru.orderLine(12, ru.orderType(QStringLiteral("DINE_IN")), QStringLiteral("18:30")),
                 QStringLiteral("№ 12 · Зал к 18:30"));
        QCOMPARE(ru.orderLine(12, ru.orderType(QStringLiteral("DINE_IN")), std::nullopt),
                 QStringLiteral("№ 12 · Зал"));
        QCOMPARE(kk.orderLine(12, kk.orderType(QStringLiteral("DINE_IN")), QStringLiteral("18:30")),
                 QStringLiteral("№ 12 · Зал ") + kkCase(QStringLiteral("18:30"), KkCase::dat));
        QCOMPARE(kk.flagBy(QStringLiteral("14:30")), kkCase(QStringLiteral("14:30"), KkCase::dat));
        QVERIFY(!kk.flagBy(QStringLiteral("14:30")).startsWith(QStringLiteral("к ")));
        QCOMPARE(ru.offlinePanel(std::nullopt, 0),
                 QStringLiteral("Нет связи с Vemba. Новые заказы не приходят, нажатия сохраняются на экране"));
        QCOMPARE(ru.offlinePanel(QStringLiteral("14:05"), 3),
                 QStringLiteral("Нет связи с 14:05. Новые заказы не приходят, нажатия сохраняются на "
                                "экране · ждут отправки: 3"));
        QCOMPARE(kk.offlinePanel(QStringLiteral("14:05"), 0),
                 QStringLiteral("Байланыс жоқ, соңғы жаңарту 14:05. Жаңа тапсырыстар келмейді, басулар "
                                "экранда сақталады"));
        QCOMPARE(ru.cancelledRibbon(QStringLiteral("14:05")), QStringLiteral("Отменён в 14:05. Не доделывайте"));
        QCOMPARE(kk.cancelledRibbon(QStringLiteral("14:05")), QStringLiteral("14:05 жойылды. Аяқтамаңыз"));
        QCOMPARE(ru.problemLine(QStringLiteral("Оборудование"), std::nullopt), QStringLiteral("Проблема: Оборудование"));
        QCOMPARE(ru.leaveLineTitle(QStringLiteral("Данияр Серикович Абенов")),
                 QStringLiteral("Уйти с линии: Данияр Серикович Абенов?"));
        QCOMPARE(ru.readyAt(7, QStringLiteral("14:05")), QStringLiteral("№ 7 · 14:05"));
        QCOMPARE(ru.upcoming(7, QStringLiteral("18:00")), QStringLiteral("№ 7 · старт 18:00"));
        QCOMPARE(kk.upcoming(7, QStringLiteral("18:00")), QStringLiteral("№ 7 · басталуы 18:00"));
        QCOMPARE(kk.remakeCause(QStringLiteral("BURNT")), QStringLiteral("Тым қатты пісті"));
        QCOMPARE(ru.remakeCause(QStringLiteral("burnt")), QStringLiteral("Другое"));
    }

    void brandCaption()
    {
        QVERIFY(!KelmarStrings::instance().vembaCaption());
        QCOMPARE(kelmarStringsFor(QStringLiteral("kk")).vembaCaption(), QStringLiteral("Асхана"));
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
