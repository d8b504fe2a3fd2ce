// The kitchen and shared text tables: every entry in both languages (a Kazakh entry that still
// shows the Russian text fails unless it is one of the entries kept in Russian), the Russian plural
// rule, durations, and how tables are found.

#include "kit/i18n/kelmar_strings.h"
#include "kit/i18n/kelmar_strings_kk.h"
#include "app/i18n/kk_strings.h"
#include "kit/i18n/kk_words.h"
#include "kit/i18n/russian_plural.h"
#include "app/i18n/strings.h"

#include <QMetaMethod>
#include <QSet>
#include <QTest>

#include <array>
#include <climits>

namespace {

// The no-break space that keeps a number and its unit on one line. Expected texts are built with
// it, so an ordinary space in a table fails the comparison.
const QString nb = QStringLiteral("\u00A0");

// Sample arguments of one call of an entry, of the entry's own parameter types.
struct Sample
{
    // Compared with the method name from the meta-object, so the spelling must match exactly.
    // `listsAndTablesAgree` catches a name that matches nothing.
    const char *entry;
    // The type held by each variant must be exactly the parameter's type, since `call` converts
    // nothing: an int given for a qint64 parameter finds no method.
    QVariantList args;
    // Set per call and not per entry, because one entry can mix both: `orderType` keeps the
    // Russian word for DINE_IN but translates PICKUP.
    bool keptInRussian = false;
};

QVariant text(const char *value) { return QString::fromUtf8(value); }
// Wraps the optional itself, not its content, so the variant's type is `std::optional<QString>`
// even when there is no value.
QVariant maybeText(std::optional<QString> value) { return QVariant::fromValue(value); }
QVariant maybeMinutes(std::optional<int> value) { return QVariant::fromValue(value); }
// For parameters declared as qint64. Entries that take a plain int get bare numbers in the lists,
// as `duration` does with 5.
QVariant number(qint64 value) { return QVariant::fromValue(value); }

// The two cases of an optional time. Entries that take one are sampled with both where the
// sentence changes when the time is unknown.
const std::optional<QString> at = QStringLiteral("14:30");
const std::optional<QString> none;

// The kitchen entries with parameters: every one needs at least one call here.
const QList<Sample> kitchenSamples = {
    {"lockedFor", {maybeMinutes(std::nullopt)}},
    {"lockedFor", {maybeMinutes(3)}},
    {"lockedFor", {maybeMinutes(61)}},
    {"notApplied", {text("x")}},
    {"orderType", {text("DINE_IN")}, true}, // "Зал"
    {"orderType", {text("PICKUP")}},
    {"orderType", {text("DELIVERY")}},
    {"orderType", {text("KIOSK")}},
    {"dish", {text("COOKING")}},
    {"dish", {text("READY")}},
    {"dish", {text("QUEUED")}},
    {"problemReason", {text("NO_INGREDIENT")}},
    {"problemReason", {text("EQUIPMENT")}},
    {"problemReason", {text("ORDER_ERROR")}},
    {"problemReason", {text("CLARIFICATION")}},
    {"problemReason", {text("REMAKE")}},
    {"problemReason", {text("OTHER")}},
    {"stationState", {text("STATION_READY")}},
    {"stationState", {text("QUEUED")}},
    {"stationState", {text("PROBLEM")}},
    {"stationState", {text("PAUSED")}},
    {"stationState", {text("COOKING")}},
    {"offlinePanel", {maybeText(at), number(2)}},
    {"offlinePanel", {maybeText(none), number(0)}},
    {"offlineAssembly", {maybeText(at)}},
    {"offlineAssembly", {maybeText(none)}},
    {"flagBy", {text("14:30")}},
    {"flagStartAt", {text("14:30")}},
    {"orderLine", {number(12), text("Самовывоз"), maybeText(at)}},
    {"cancelledRibbon", {maybeText(at)}},
    {"cancelledRibbon", {maybeText(none)}},
    {"cancelReasonLine", {text("x")}},
    {"remakeLine", {text("x")}},
    {"problemLine", {text("x"), maybeText(QStringLiteral("y"))}},
    {"comment", {text("x")}},
    {"problemOrder", {number(12)}},
    {"remakeOrder", {number(12)}},
    {"voiceBranchOn", {number(0)}},
    {"voiceBranchOn", {number(3)}},
    {"voiceWay", {text("ru"), text("asShown")}},
    {"voiceWay", {text("kk"), text("asShown")}},
    {"voiceWay", {text("kk"), text("russian")}},
    {"voiceWay", {text("ru"), text("soundOnly")}},
    {"remakeCause", {text("BURNT")}},
    {"remakeCause", {text("WRONG")}},
    {"remakeCause", {text("DROPPED")}},
    {"remakeCause", {text("RETURNED")}},
    {"remakeCause", {text("OTHER")}},
    {"dataFrom", {text("14:30")}},
    {"waitingToSend", {number(3)}},
    {"tapsWaiting", {number(2)}},
    {"storedTapsAside", {number(1)}},
    {"readyAt", {number(12), text("14:30")}, true},
    {"upcoming", {number(12), text("14:30")}},
    {"leaveLineTitle", {text("x")}},
    {"startNowTitle", {number(12)}},
    {"startNowText", {text("14:30")}},
    {"assemblyCounts", {number(1), number(1)}},
    {"assemblyCounts", {number(3), number(2)}},
    {"assemblyCounts", {number(11), number(11)}},
    {"readyMarkedBy", {text("KITCHEN")}},
    {"readyMarkedBy", {text("TILL")}},
    {"readyMarkedBy", {text("ASSEMBLY")}},
    {"waitForButton", {text("Бар")}},
    {"waitFor", {text("Бар")}},
    {"stationStatus", {text("Бар"), text("готово")}, true},
    {"remakeStation", {text("Бар"), number(12)}},
    {"overrideTitle", {number(12)}},
    {"notReady", {text("Бар")}},
    {"notChecked", {text("Плов")}},
    {"dishBack", {text("Плов")}},
    {"dishStopped", {text("Плов")}},
    {"dishStopTitle", {text("Плов")}},
    {"stopCause", {text("RAN_OUT")}},
    {"stopCause", {text("EQUIPMENT")}},
    {"stopCause", {text("PACKAGING")}},
    {"stopCause", {text("OTHER")}},
};
// Kitchen entries without parameters that the Kazakh table keeps in Russian.
const QSet<QByteArray> kitchenKeptInRussian = {"pairAgain", "team"};

// Same form as the kitchen samples. The bare numbers become int variants, which is what these
// entries' parameters need.
const QList<Sample> sharedSamples = {
    {"duration", {5}, true},
    {"duration", {125}, true},
    {"hoursMinutesShort", {2, 5}, true},
    {"minutesShort", {5}, true},
    {"inMinutes", {5}},
    {"inMinutes", {90}},
    {"updateVersions", {text("0.1.0"), text("0.2.0")}},
    {"network", {text("Дастархан")}},
    {"lockedFor", {maybeMinutes(std::nullopt)}},
    {"lockedFor", {maybeMinutes(3)}},
    {"lockedFor", {maybeMinutes(61)}},
    {"networkUnavailable", {text("Дастархан")}, true},
    {"totpAccount", {text("+7 701 000 00 02")}},
    {"bindSignedInAs", {text("Дастархан")}},
    {"changeNetworkText", {maybeText(none)}},
    {"changeNetworkText", {maybeText(QStringLiteral("Дастархан"))}},
    {"versionAndBuild", {text("0.1.0"), 17}},
    {"updateOpenFailed", {text("Google Play")}},
};
// Every key each table must have, as the screens and the other programs of the family name them.
const QStringList kitchenKeys = {
    "addressCleartext", "addressEmpty", "addressMalformed", "adminSeesAtOnce", "appTitle", "assemblyCounts",
    "assemblyEmpty", "assemblyTitle", "boardTitle", "canPickUp", "cancelReasonLine", "cancelSeen",
    "cancelledRibbon", "cardActions", "comesWithOrder", "comment", "commentIfNeeded", "common", "dataFrom",
    "deviceRevoked", "dish", "dishBack", "dishStopTitle", "dishStopped", "edgeNotice", "findDish", "flagBy",
    "flagCancelled", "flagLate", "flagNew", "flagPaused", "flagProblem", "flagRemake", "flagStartAt",
    "flagUrgent", "handOut", "inStop", "joinLineHint", "justNow", "leaveLine", "leaveLineText",
    "leaveLineTitle", "lockedFor", "modeDishes", "modeOrders", "noDishes", "noInternet", "noServer",
    "noServerRetrying", "nobodyOnLine", "nobodyOnStation", "notApplied", "notChecked", "notReady",
    "nothingToCook", "numberOnReceipt", "offlineAssembly", "offlinePanel", "onLine", "onSale", "orderLine",
    "orderReady", "orderType", "overrideButton", "overrideNote", "overrideTitle", "pairAgain", "pauseAction",
    "preorders", "preparing", "problemAction", "problemLine", "problemOrder", "problemReason", "putInStop",
    "queueEmpty", "readyAt", "readyMarkedBy", "reason", "remake", "remakeCause", "remakeLine", "remakeOrder",
    "remakeReady", "remakeStation", "resolveAction", "resumeAction", "retryingAuto", "screenLanguage",
    "screenSettings", "screenThemeTitle", "secureStore", "send", "staffStale", "startAssembly", "startNow",
    "startNowText", "startNowTitle", "stationInWork", "stationState", "stationStatus", "stopCause", "stopList",
    "stopListHint", "stopListReadOnly", "storedTapsAside", "tapNotSaved", "tapsNotSent", "tapsNotSentUnpaired", "tapsWaiting", "team", "teamTap", "totalNow",
    "undoLast", "unknownError", "unpair", "unpairAction", "unpairText", "unpairTitle", "upcoming",
    "voiceBranchOff", "voiceBranchOn", "voiceFrom", "voiceListen", "voiceOnHere", "voiceQuiet",
    "voiceQuietNote", "voiceTitle", "voiceTo", "voiceVolume", "voiceWay", "waitFor", "waitForButton",
    "waitForChecks", "waitingToSend", "waitsForNetwork", "whatHappened", "whatRanOut", "whyStop"};
const QStringList sharedKeys = {
    "aboutBranch", "aboutDevice", "aboutStation", "aboutTitle", "aboutVersion", "back", "backupCode",
    "backupCodeText", "backupSaved", "backupText", "backupTitle", "bindAction", "bindAgain", "bindIntro",
    "bindKitchen", "bindNoBranches", "bindNoRight", "bindNoStations", "bindOtherPerson", "bindSignedInAs",
    "binding", "branchAddress", "branchAddressHelp", "cancel", "cannotReachVemba", "changeNetwork",
    "changeNetworkAction", "changeNetworkText", "changeNetworkTitle", "checkAgain", "chooseNetworkText",
    "chooseNetworkTitle", "close", "codeLabel", "codeText", "codeTitle", "connectionSettings",
    "connectionSettingsText", "copied", "copy", "copyCodes", "deleteAccount", "deleteAccountDevice",
    "deviceUnbound", "directoryDown", "directoryUnavailable", "done", "duration", "enrolRequiredText",
    "enrolText", "enrolTitle", "forgotPassword", "forgotText", "forgotTitle", "hidePassword",
    "hoursMinutesShort", "inMinutes", "language", "linkOnline", "linkSyncing", "login", "minutesShort",
    "network", "networkCheckFailed", "networkLogo", "networkNotFound", "networkUnavailable", "newPasswordAgain", "newPasswordLabel", "newPasswordLength",
    "newPasswordRules", "newPasswordSame", "newPasswordSave", "newPasswordText", "newPasswordTitle",
    "notMyNetwork", "offline", "password", "passwordsDiffer", "phoneHint", "phoneNeeded", "phoneNumber",
    "retry", "save", "screenKind", "serverError", "showPassword", "signIn", "signingIn", "testServer", "theme",
    "themeDark", "themeLight", "themeSystem", "tooManyTries", "totpAccount", "totpKey", "unboundText",
    "updateAvailable", "updateDownload", "updateDownloadFailed", "updateDownloading", "updateFailed",
    "updateHowAndroid", "updateHowAppStore", "updateHowApple", "updateHowAsk", "updateHowPlay",
    "updateHowServer", "updateHowWeb", "updateInstallingText", "updateInstallingTitle", "updateLater",
    "updateNow", "updateOpenAppStore", "updateOpenFailed", "updateOpenPlay", "updateOpenTestFlight",
    "updateRequiredText", "updateRequiredTitle", "updateVersions", "updating", "useAppCode", "useBackupCode",
    "vembaCaption", "versionAndBuild", "wrongPhoneOrPassword"};
// Covers entries without parameters. For an entry with parameters the flag on its samples decides,
// and a name put here would have no effect on its rows.
const QSet<QByteArray> sharedKeptInRussian = {"phoneHint", "codeLabel", "screenKind", "aboutBranch",
                                              "aboutStation", "networkNotFound", "networkCheckFailed"};

// The table's entries: the invokable methods it declares itself.
QList<QMetaMethod> entriesOf(const QMetaObject &table)
{
    QList<QMetaMethod> entries;
    // Starting at the offset leaves out what QObject brings along, such as `deleteLater`, which is
    // no text and would otherwise get a row of its own.
    for (int i = table.methodOffset(); i < table.methodCount(); ++i)
        entries.append(table.method(i));
    return entries;
}

// Turns an argument into text for the row's name. Optionals are unpacked by hand because
// `toString` has no conversion for them and would give an empty text.
QString argumentName(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<std::optional<QString>>())
        return value.value<std::optional<QString>>().value_or(QStringLiteral("none"));
    if (value.metaType() == QMetaType::fromType<std::optional<int>>()) {
        const auto m = value.value<std::optional<int>>();
        return m ? QString::number(*m) : QStringLiteral("none");
    }
    return value.toString();
}

// One row per call: every entry without parameters once, every other one with each of its
// samples; an entry with parameters and no sample gets a row that fails.
void addEntryRows(const QMetaObject &table, const QList<Sample> &samples, const QSet<QByteArray> &kept)
{
    // The column names and types must match the QFETCH lines in `checkEntry`, which reads these
    // rows for both the kitchen and the shared table.
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<bool>("keptInRussian");
    for (const QMetaMethod &method : entriesOf(table)) {
        const QByteArray name = method.name();
        if (method.parameterCount() == 0) {
            QTest::newRow(name.constData()) << name << QVariantList() << kept.contains(name);
            continue;
        }
        // Samples are looked up from the table's side, so a sample with a misspelled entry is
        // passed over silently here; `checkListsName` is what reports it.
        bool sampled = false;
        for (const Sample &sample : samples) {
            if (name != sample.entry)
                continue;
            sampled = true;
            QStringList shown;
            for (const QVariant &arg : sample.args)
                shown.append(argumentName(arg));
            // The arguments are part of the name so that calls of one entry can be told apart in
            // the report, for example "lockedFor(none)" and "lockedFor(61)".
            const QByteArray row = name + '(' + shown.join(u',').toUtf8() + ')';
            QTest::newRow(row.constData()) << name << sample.args << sample.keptInRussian;
        }
        // The row fails through its empty argument list: `call` finds no method with zero
        // parameters, returns an empty string, and `checkEntry` rejects that. A new entry with
        // parameters therefore cannot slip in untested.
        if (!sampled)
            QTest::newRow((name + " without samples").constData()) << name << QVariantList() << false;
    }
}

// Calls the entry of the table with the arguments, which must be of the entry's parameter types.
QString call(const QObject &table, const QByteArray &entry, const QVariantList &args)
{
    // Asks the object for its real class, since the reference is a plain QObject. The loop then
    // starts at 0, not at the offset: the Kazakh classes declare no methods of their own, so their
    // entries sit in the inherited part.
    const QMetaObject *meta = table.metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() != entry || method.parameterCount() != args.size())
            continue;
        // `invoke` takes up to ten arguments. The places left default-constructed count as not
        // given, so one call serves entries of different lengths.
        std::array<QGenericArgument, 10> a;
        bool typesMatch = true;
        // Owns the type names until the call is over; QGenericArgument stores bare pointers, which
        // would dangle if the names were temporaries.
        QList<QByteArray> typeNames;
        for (int p = 0; p < args.size(); ++p) {
            // The types have to be identical. The arguments are handed over as raw addresses, so
            // reading a qint64 as an int, say, must be ruled out beforehand.
            typesMatch = typesMatch && args[p].metaType() == method.parameterMetaType(p);
            typeNames.append(method.parameterTypeName(p));
        }
        if (!typesMatch)
            continue;
        for (int p = 0; p < args.size(); ++p)
            a[p] = QGenericArgument(typeNames[p].constData(), args[p].constData());
        QString result;
        // A direct connection runs the method at once in this thread, which is what lets the
        // return value be collected. The call goes through the meta-object but still reaches the
        // override of a Kazakh table.
        const bool called = method.invoke(qmlTable(table), Qt::DirectConnection, Q_RETURN_ARG(QString, result),
                                          a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
        return called ? result : QString();
    }
    // No method fits by name, count and types. The empty result is not an error here; `checkEntry`
    // turns it into a failed row.
    return QString();
}

// Letters of Kazakh that Russian does not have.
bool hasKazakhLetters(const QString &text)
{
    // One such letter is enough. The reverse does not hold: a Kazakh text may have none of them,
    // so false does not show that a text is Russian.
    for (const QChar c : text) {
        if (QStringLiteral("әғқңөұүһіӘҒҚҢӨҰҮҺІ").contains(c))
            return true;
    }
    return false;
}

// One call of an entry in both languages: the Russian text is there and has no Kazakh letters; the
// Kazakh one is a translation unless the entry is listed as kept in Russian.
void checkEntry(const QObject &ruTable, const QObject &kkTable)
{
    QFETCH(QByteArray, entry);
    QFETCH(QVariantList, args);
    QFETCH(bool, keptInRussian);
    const QString ru = call(ruTable, entry, args);
    const QString kk = call(kkTable, entry, args);
    // Comes before the comparison below because two failed calls both give an empty string, and
    // for an entry kept in Russian those would compare as equal and pass.
    QVERIFY2(!ru.isEmpty(), "no text: an entry with parameters needs sample arguments of its parameter types");
    QVERIFY2(!hasKazakhLetters(ru), qPrintable("Kazakh letters in the Russian table: " + ru));
    // Strict in both directions: once a listed entry gets a translation this fails too, so the
    // lists of entries kept in Russian have to be updated with the table.
    if (keptInRussian)
        QCOMPARE(kk, ru);
    else
        QVERIFY2(kk != ru, qPrintable("no Kazakh translation: " + ru));
}

// Every listed sample and entry kept in Russian names an entry of the table.
void checkListsName(const QMetaObject &table, const QList<Sample> &samples, const QSet<QByteArray> &kept)
{
    QSet<QByteArray> names;
    for (const QMetaMethod &method : entriesOf(table))
        names.insert(method.name());
    // A failed check leaves just this helper, not the test that called it, so the caller still
    // goes on to its remaining checks.
    for (const Sample &sample : samples)
        QVERIFY2(names.contains(sample.entry), sample.entry);
    for (const QByteArray &name : kept)
        QVERIFY2(names.contains(name), name.constData());
}

} // namespace

// Two kinds of test work together: walks over the meta-objects, which pick up new entries by
// themselves, and exact texts, which must be edited along with the wording they pin.
class TestTextTables : public QObject
{
    Q_OBJECT

private slots:
    // Every kitchen entry, through the table's invokable methods.
    void kitchenEntries_data() { addEntryRows(Strings::staticMetaObject, kitchenSamples, kitchenKeptInRussian); }
    // `Strings::instance()` is the Russian table, so it goes first; swapping the two would make
    // the check for Kazakh letters fail.
    void kitchenEntries() { checkEntry(Strings::instance(), stringsFor(QStringLiteral("kk"))); }

    // Every shared entry; same rules as above.
    void sharedEntries_data() { addEntryRows(KelmarStrings::staticMetaObject, sharedSamples, sharedKeptInRussian); }
    void sharedEntries() { checkEntry(KelmarStrings::instance(), kelmarStringsFor(QStringLiteral("kk"))); }

    // The lists above name only entries that exist, and the Kazakh tables declare no entry of
    // their own: every entry is written in Russian first.
    void listsAndTablesAgree()
    {
        checkListsName(Strings::staticMetaObject, kitchenSamples, kitchenKeptInRussian);
        checkListsName(KelmarStrings::staticMetaObject, sharedSamples, sharedKeptInRussian);
        // An equal count and offset mean that the class adds no method. Overrides pass as long as
        // they are not marked invokable again. The class also needs its own Q_OBJECT: without it
        // this would name the Russian class's meta-object, whose entries make the two numbers
        // differ.
        QCOMPARE(KkStrings::staticMetaObject.methodCount(), KkStrings::staticMetaObject.methodOffset());
        QCOMPARE(KelmarStringsKk::staticMetaObject.methodCount(), KelmarStringsKk::staticMetaObject.methodOffset());
        QCOMPARE(KkStrings::staticMetaObject.propertyCount(), KkStrings::staticMetaObject.propertyOffset());
        QCOMPARE(KelmarStringsKk::staticMetaObject.propertyCount(),
                 KelmarStringsKk::staticMetaObject.propertyOffset());
    }

    // Each table has every key (an entry of the Russian class, so the Kazakh one has it too);
    // `common` is the shared table of the same language; `vembaCaption` is the one entry that may
    // have no text, so it is not invokable.
    void everyKeyExists_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<const QMetaObject *>("table");
        // The prefix shows in the report which of the two tables lacks the key.
        for (const QString &key : kitchenKeys)
            QTest::newRow(qPrintable("kitchen " + key)) << key << &Strings::staticMetaObject;
        for (const QString &key : sharedKeys)
            QTest::newRow(qPrintable("shared " + key)) << key << &KelmarStrings::staticMetaObject;
    }

    void everyKeyExists()
    {
        QFETCH(QString, key);
        QFETCH(const QMetaObject *, table);
        // Handled apart because the walk over methods below cannot find it; it is called directly
        // instead, once per language.
        if (key == u"vembaCaption") {
            QVERIFY(!KelmarStrings::instance().vembaCaption().has_value());
            QCOMPARE(kelmarStringsFor(QStringLiteral("kk")).vembaCaption(), QStringLiteral("Асхана"));
            return;
        }
        bool found = false;
        for (const QMetaMethod &method : entriesOf(*table))
            found = found || method.name() == key.toUtf8();
        // A key may also be a property. `indexOfProperty` gives -1 for an unknown name, which lies
        // below the offset, and an inherited property such as `objectName` is below it as well, so
        // neither counts as found.
        found = found || table->indexOfProperty(key.toUtf8().constData()) >= table->propertyOffset();
        QVERIFY2(found, qPrintable("no entry " + key));
    }

    // Just the exact code "kk" gives the Kazakh table. Case and region are not folded, and an
    // unknown or empty code falls back to Russian instead of failing.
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
        // A mismatch here would show kitchen texts in one language and shared words in the other
        // on the same screen.
        QCOMPARE(stringsFor(code).common().code(), language);
        // One instance per table and language.
        QCOMPARE(&stringsFor(code), &stringsFor(language));
        // Addresses are compared, so two tables with equal content but separate instances would
        // fail.
        QCOMPARE(&kelmarStringsFor(code), &kelmarStringsFor(language));
        // What the views read: the kitchen table's shared words are those of its language.
        QCOMPARE(stringsFor(code).property("common").value<KelmarStrings *>(), &kelmarStringsFor(language));
    }

    // The last two digits decide first: 11 to 14 take the third form, so 111 and 112 give "минут".
    // Otherwise the last digit counts: 1 takes the first form (21, 101), 2 to 4 the second (22,
    // 1004), and the rest the third. The sign is ignored, so -1 reads as 1. The smallest qint64
    // ends in 08 and takes the third form; it has no positive counterpart, so simply negating it
    // would overflow.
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
        // The forms are passed in the order for 1, for 2 to 4, and for the rest. Swapping two of
        // them still compiles and shows up just as wrong grammar.
        QCOMPARE(ruPlural(n, QStringLiteral("минуту"), QStringLiteral("минуты"), QStringLiteral("минут")),
                 form);
    }

    // Below an hour the minutes are spelled out and follow the plural rule. From 60 on the short
    // units are used, and zero minutes are left out: 60 gives one hour alone, 61 one hour and one
    // minute.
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
        // The opening is the same in each row, so the rows carry just the ending, where the
        // number's form matters.
        QCOMPARE(Strings::instance().lockedFor(minutes),
                 QStringLiteral("Слишком много попыток, попробуйте ") + ending);
    }

    // Zero hours are dropped, and so are zero minutes unless nothing else would be left, which is
    // why 0 still shows its minutes.
    void duration_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "0" + nb + "мин";
        QTest::newRow("59") << 59 << "59" + nb + "мин";
        QTest::newRow("60") << 60 << "1" + nb + "ч";
        QTest::newRow("125") << 125 << "2" + nb + "ч 5" + nb + "мин";
        // The sign is the real minus U+2212, not a hyphen, and stands once before the whole text:
        // -125 is 2 × 60 + 5 with one minus in front, not a minus on both parts.
        QTest::newRow("-5") << -5 << QStringLiteral("\u2212") + "5" + nb + "мин";
        QTest::newRow("-125") << -125 << QStringLiteral("\u2212") + "2" + nb + "ч 5" + nb + "мин";
        // The magnitude 2147483648 is one more than an int can hold, so the sign cannot be dropped
        // by negating within int. It splits into 35791394 × 60 + 8.
        QTest::newRow("smallest int") << INT_MIN
                                      << QStringLiteral("\u2212") + "35791394" + nb + "ч 8" + nb + "мин";
    }

    void duration()
    {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        QCOMPARE(KelmarStrings::instance().duration(minutes), text);
        // Both languages share the short units, which agrees with the `duration` samples being
        // marked as kept in Russian.
        QCOMPARE(kelmarStringsFor(QStringLiteral("kk")).duration(minutes), text);
    }

    void inMinutes()
    {
        QCOMPARE(KelmarStrings::instance().inMinutes(125), "через 2" + nb + "ч 5" + nb + "мин");
        // The Kazakh text is not the word "через" swapped around `duration`: the word for "after"
        // stands at the end, the minutes carry a case ending, and the hour has its own
        // abbreviation.
        QCOMPARE(kelmarStringsFor(QStringLiteral("kk")).inMinutes(125),
                 "2" + nb + "сағ 5" + nb + "минуттан кейін");
    }

    // Codes are matched without trimming or folding case, and an unknown one gives a general word
    // instead of an empty text. So "delivery" reads as a plain order, and "READY " with its
    // trailing space reads as still waiting.
    void codesCompareExactly()
    {
        const Strings &ru = Strings::instance();
        QCOMPARE(ru.orderType(QStringLiteral("DELIVERY")), QStringLiteral("Доставка"));
        QCOMPARE(ru.orderType(QStringLiteral("delivery")), QStringLiteral("Заказ"));
        QCOMPARE(ru.dish(QStringLiteral("READY ")), QStringLiteral("Ждёт"));
        // A null code takes the same fallback path as an unknown one.
        QCOMPARE(ru.stationState(QString()), QStringLiteral("готовится"));
        QCOMPARE(stringsFor(QStringLiteral("kk")).problemReason(QStringLiteral("remake")),
                 QStringLiteral("Басқа"));
    }

    // Texts with parameters the screens build on, pinned exactly.
    void stationTexts()
    {
        const Strings &ru = Strings::instance();
        const Strings &kk = stringsFor(QStringLiteral("kk"));
        // `orderLine` expects the order type as text already in the reader's language, not as a
        // code, so `orderType` has to be called first on the same table.
        QCOMPARE(ru.orderLine(12, ru.orderType(QStringLiteral("DINE_IN")), QStringLiteral("18:30")),
                 QStringLiteral("№ 12 · Зал к 18:30"));
        // Without a time the preposition goes too, leaving no dangling "к" at the end.
        QCOMPARE(ru.orderLine(12, ru.orderType(QStringLiteral("DINE_IN")), std::nullopt),
                 QStringLiteral("№ 12 · Зал"));
        // Kazakh puts the time in the dative instead of using a preposition. The expected text is
        // built with `kkCase`, so this pins which case is used and leaves the spelling of the
        // ending to that function. "Зал" stays because DINE_IN is kept in Russian.
        QCOMPARE(kk.orderLine(12, kk.orderType(QStringLiteral("DINE_IN")), QStringLiteral("18:30")),
                 QStringLiteral("№ 12 · Зал ") + kkCase(QStringLiteral("18:30"), KkCase::dat));
        QCOMPARE(kk.flagBy(QStringLiteral("14:30")), kkCase(QStringLiteral("14:30"), KkCase::dat));
        // Guards against the Russian preposition being carried over in front of the time.
        QVERIFY(!kk.flagBy(QStringLiteral("14:30")).startsWith(QStringLiteral("к ")));
        // With no known time the sentence is worded differently, not left with a gap, and a count
        // of 0 drops the part about waiting taps.
        QCOMPARE(ru.offlinePanel(std::nullopt, 0),
                 QStringLiteral("Нет связи с Vemba. Новые заказы не приходят, нажатия сохраняются на экране"));
        QCOMPARE(ru.offlinePanel(QStringLiteral("14:05"), 3),
                 QStringLiteral("Нет связи с 14:05. Новые заказы не приходят, нажатия сохраняются на "
                                "экране · ждут отправки: 3"));
        // The Kazakh table follows the same rule for a count of 0: nothing is added after the
        // sentence.
        QCOMPARE(kk.offlinePanel(QStringLiteral("14:05"), 0),
                 QStringLiteral("Байланыс жоқ, соңғы жаңарту 14:05. Жаңа тапсырыстар келмейді, басулар "
                                "экранда сақталады"));
        QCOMPARE(ru.cancelledRibbon(QStringLiteral("14:05")), QStringLiteral("Отменён в 14:05. Не доделывайте"));
        QCOMPARE(kk.cancelledRibbon(QStringLiteral("14:05")), QStringLiteral("14:05 жойылды. Аяқтамаңыз"));
        // With no comment there is no separator left after the reason.
        QCOMPARE(ru.problemLine(QStringLiteral("Оборудование"), std::nullopt), QStringLiteral("Проблема: Оборудование"));
        QCOMPARE(ru.leaveLineTitle(QStringLiteral("Данияр Серикович Абенов")),
                 QStringLiteral("Уйти с линии: Данияр Серикович Абенов?"));
        // The same text serves both languages, hence the flag on this entry's sample; `upcoming`
        // below has a word in it and differs.
        QCOMPARE(ru.readyAt(7, QStringLiteral("14:05")), QStringLiteral("№ 7 · 14:05"));
        QCOMPARE(ru.upcoming(7, QStringLiteral("18:00")), QStringLiteral("№ 7 · старт 18:00"));
        QCOMPARE(kk.upcoming(7, QStringLiteral("18:00")), QStringLiteral("№ 7 · басталуы 18:00"));
        QCOMPARE(kk.remakeCause(QStringLiteral("BURNT")), QStringLiteral("Тым қатты пісті"));
        // A lower-case code is unknown here as well and gives the general answer.
        QCOMPARE(ru.remakeCause(QStringLiteral("burnt")), QStringLiteral("Другое"));
    }

    void brandCaption()
    {
        QVERIFY(!KelmarStrings::instance().vembaCaption());
        QCOMPARE(kelmarStringsFor(QStringLiteral("kk")).vembaCaption(), QStringLiteral("Асхана"));
        // The views read it as text, empty for none.
        QCOMPARE(KelmarStrings::instance().property("vembaCaption").toString(), QString());
        // Reading a property that does not exist also gives an empty text, so the Russian check
        // above proves little alone; this one shows that the property is really there.
        QCOMPARE(kelmarStringsFor(QStringLiteral("kk")).property("vembaCaption").toString(), QStringLiteral("Асхана"));
    }

    // The two numbers are declined separately. The orders follow the three-form rule, while the
    // word for ready has two forms: singular for 1 and 21, plural for the rest, including 0 and
    // 11. The row with 5 orders and 11 ready shows that neither number limits the other.
    void assemblyCounts_data()
    {
        QTest::addColumn<qint64>("orders");
        QTest::addColumn<qint64>("ready");
        QTest::addColumn<QString>("text");
        const QList<std::tuple<qint64, qint64, const char *>> rows = {
            {1, 1, "1 заказ · 1 готов к выдаче"},     {2, 2, "2 заказа · 2 готовы к выдаче"},
            {3, 2, "3 заказа · 2 готовы к выдаче"},   {5, 11, "5 заказов · 11 готовы к выдаче"},
            {11, 11, "11 заказов · 11 готовы к выдаче"}, {21, 21, "21 заказ · 21 готов к выдаче"},
            {21, 0, "21 заказ · 0 готовы к выдаче"},  {12, 0, "12 заказов · 0 готовы к выдаче"}};
        for (const auto &[orders, ready, text] : rows)
            QTest::newRow(text) << orders << ready << QString::fromUtf8(text);
    }

    void assemblyCounts()
    {
        QFETCH(qint64, orders);
        QFETCH(qint64, ready);
        QFETCH(QString, text);
        QCOMPARE(Strings::instance().assemblyCounts(orders, ready), text);
        // The Kazakh words stay the same after any number, so the expected text can be put
        // together here without a column of its own.
        QCOMPARE(stringsFor(QStringLiteral("kk")).assemblyCounts(orders, ready),
                 QString::number(orders) + QStringLiteral(" тапсырыс · ") + QString::number(ready)
                     + QStringLiteral(" беруге дайын"));
    }

    // Pinned word for word because the walks over the tables just prove that a title exists and
    // differs between the languages, not that it is the right one.
    void titles()
    {
        QCOMPARE(Strings::instance().assemblyTitle(), QStringLiteral("Сборка"));
        QCOMPARE(Strings::instance().boardTitle(), QStringLiteral("Экран готовности"));
        QCOMPARE(stringsFor(QStringLiteral("kk")).assemblyTitle(), QStringLiteral("Жинау"));
        QCOMPARE(stringsFor(QStringLiteral("kk")).boardTitle(), QStringLiteral("Дайындық экраны"));
    }
};

// Runs the tests with a core application, so no display is needed. The moc file has to be included
// after the class because the class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestTextTables)
#include "tst_text_tables.moc"
