/*
 * Supplies the Kazakh wording for the shared entry screens, from sign-in and device binding to app
 * updates, as virtual overrides that a caller reaches through the base table. The class adds no
 * fields, so a text depends only on the arguments passed and is built anew on each call. Most
 * entries return a fixed literal; the rest join arguments to fragments, with durations and number
 * endings delegated to kkDuration and kkCase. Spaces, quotes and case endings sit inside the
 * fragments, so a fragment can't be edited without checking the whole sentence. An entry with no
 * override here falls through to the base text without a compile error.
 */
#pragma once

#include "kit/i18n/kelmar_strings.h"
#include "kit/i18n/kk_words.h"

// The Kazakh texts of the shared entry kit, one override per translated entry. Entries not
// overridden here read as in Russian: duration, hoursMinutesShort, minutesShort,
// networkUnavailable, networkNotFound and networkCheckFailed (no Kazakh wording yet), and the words
// that are the same in both languages (aboutBranch, aboutStation, codeLabel, phoneHint, screenKind).
class KelmarStringsKk : public KelmarStrings
{
    Q_OBJECT

public:
    // The one Kazakh shared table.
    static const KelmarStringsKk &instance();

    // The ISO 639-1 code for Kazakh. It is an identifier and not display text, so it must not be
    // translated or reworded like the entries below.
    QString code() const override { return QStringLiteral("kk"); }
    QString serverError() const override { return QStringLiteral("Бірдеңе дұрыс болмады. Бір минуттан кейін қайталаңыз"); }
    // Kazakh puts "after" behind the duration, so the literal follows the number and carries its
    // own leading space. The minutes go to kkDuration unchecked: zero or a negative value gets
    // whatever wording that function gives it.
    QString inMinutes(int minutes) const override { return kkDuration(minutes) + QStringLiteral(" кейін"); }
    QString phoneNumber() const override { return QStringLiteral("Телефон нөмірі"); }
    QString password() const override { return QStringLiteral("Құпиясөз"); }
    QString login() const override { return QStringLiteral("Пайдаланушы аты"); }
    QString showPassword() const override { return QStringLiteral("Құпиясөзді көрсету"); }
    QString hidePassword() const override { return QStringLiteral("Құпиясөзді жасыру"); }
    QString signIn() const override { return QStringLiteral("Кіру"); }
    QString signingIn() const override { return QStringLiteral("Кіріп жатырмыз"); }
    QString forgotPassword() const override { return QStringLiteral("Құпиясөзді ұмыттыңыз ба?"); }
    QString notMyNetwork() const override { return QStringLiteral("Бұл менің желім емес"); }
    QString retry() const override { return QStringLiteral("Қайталау"); }
    QString back() const override { return QStringLiteral("Артқа"); }
    // The quoted name stays uninflected and the following noun takes the ending, so a network name
    // in any script fits. For example, North gives «North» желісі.
    QString network(const QString &name) const override { return u'«' + name + QStringLiteral("» желісі"); }
    QString networkLogo() const override { return QStringLiteral("Желі логотипі"); }
    QString bindKitchen() const override { return QStringLiteral("Ас үй экранын қосыңыз"); }
    QString bindIntro() const override { return QStringLiteral("Әкімші өз нөмірімен және құпиясөзімен кіреді. Бұл бір рет керек"); }
    // One text covers both a wrong number and a wrong password, so the message does not reveal
    // which of the two failed.
    QString wrongPhoneOrPassword() const override { return QStringLiteral("Нөмір немесе құпиясөз қате"); }
    // Tells the user that a login name is not enough for the first sign-in on a device, although
    // login() offers a label for one.
    QString phoneNeeded() const override { return QStringLiteral("Телефон нөмірін енгізіңіз: бұл құрылғыда алғаш кіру тек нөмір арқылы"); }
    // The 10 minutes are part of the literal. If the wait is known at run time, lockedFor() is the
    // entry that can state it; if the fixed wait changes, this text has to change by hand.
    QString tooManyTries() const override { return QStringLiteral("Әрекет тым көп. 10 минут күтіп, қайталап көріңіз"); }
    // Two sentences for one lock: without a value the user is told to retry later, with a value
    // the remaining time is named.
    QString lockedFor(std::optional<int> minutes) const override
    {
        // This tests whether a value is present, not whether it is nonzero. A present 0 therefore
        // goes on to the timed sentence, and the early return is what makes the dereference below
        // valid.
        if (!minutes)
            return QStringLiteral("Әрекет тым көп, кейінірек қайталаңыз");
        // The duration lands in the middle of the sentence, so the first fragment ends with a
        // space and the last one starts with one. Dropping either would glue the words together.
        return QStringLiteral("Әрекет тым көп, ") + kkDuration(*minutes)
            + QStringLiteral(" кейін қайталаңыз");
    }
    // The button named in quotes is the one labelled by retry(). Both must keep the same word, or
    // the instruction points to a button the user can't find.
    QString directoryUnavailable() const override { return QStringLiteral("Алғаш қосылу үшін интернет керек. Құрылғыны интернетке немесе Wi-Fi-ға қосып, «Қайталау» түймесін басыңыз"); }
    QString directoryDown() const override { return QStringLiteral("Vemba-мен байланыс орнамады. Интернетті тексеріп, қайталап көріңіз немесе қолдау қызметіне жазыңыз"); }
    QString cannotReachVemba() const override { return QStringLiteral("Vemba-мен байланыс жоқ. Интернетті немесе Wi-Fi-ды тексеріп, қайталап көріңіз"); }
    QString chooseNetworkTitle() const override { return QStringLiteral("Желіні таңдаңыз"); }
    QString chooseNetworkText() const override { return QStringLiteral("Бұл нөмір мен құпиясөз бірнеше желіге сәйкес келеді. Қайсысына кіретініңізді таңдаңыз"); }
    QString codeTitle() const override { return QStringLiteral("Қосымшадағы код"); }
    // The 6 digits are fixed in the text, so it must change together with the length of the code
    // that the app asks for.
    QString codeText() const override { return QStringLiteral("Аутентификатор қосымшасын ашып, Vemba үшін 6 цифрды енгізіңіз"); }
    QString backupCode() const override { return QStringLiteral("Резервтік код"); }
    // States 10 codes as a literal, with no count passed in. The single use of each code is
    // repeated in backupText(), so the two texts have to agree.
    QString backupCodeText() const override { return QStringLiteral("Қосқан кезде сақтаған 10 кодтың бірі. Әр код бір рет жұмыс істейді"); }
    // This label and useAppCode() form a pair: each names the method the user would switch to, not
    // the one now on screen.
    QString useBackupCode() const override { return QStringLiteral("Резервтік кодты енгізу"); }
    QString useAppCode() const override { return QStringLiteral("Қосымшадағы кодты енгізу"); }
    QString enrolTitle() const override { return QStringLiteral("Аутентификатор қосымшасын қосыңыз"); }
    // Wording for roles that can't sign in without an app code; enrolText() carries the actual
    // steps.
    QString enrolRequiredText() const override { return QStringLiteral("Сіздің рөліңіз үшін кіру тек қосымшадағы кодпен. Оны бір рет қосыңыз"); }
    QString enrolText() const override { return QStringLiteral("Аутентификатор қосымшасында, мысалы Google Authenticator-да QR-ды сканерлеңіз немесе кілтті қолмен енгізіңіз"); }
    QString totpKey() const override { return QStringLiteral("Кілт"); }
    // The account comes last, after a colon, so it needs no case ending and can be any string.
    QString totpAccount(const QString &account) const override { return QStringLiteral("Қосымшадағы жазба: ") + account; }
    QString copy() const override { return QStringLiteral("Көшіру"); }
    QString copied() const override { return QStringLiteral("Көшірілді"); }
    QString backupTitle() const override { return QStringLiteral("Резервтік кодтар"); }
    QString backupText() const override { return QStringLiteral("Оларды сенімді жерде сақтаңыз. Телефон қолыңызда болмаса, әр код бір рет жұмыс істейді. Біз оларды қайта көрсетпейміз"); }
    QString copyCodes() const override { return QStringLiteral("Кодтарды көшіру"); }
    QString backupSaved() const override { return QStringLiteral("Кодтар сақталды, жалғастыру"); }
    QString forgotTitle() const override { return QStringLiteral("Әкімшіден құпиясөзді қайта орнатуды сұраңыз"); }
    // Announces the next step: after signing in with the temporary password the user is asked for
    // a new one, which is where the newPassword texts come in.
    QString forgotText() const override { return QStringLiteral("Желі әкімшісі сізге уақытша құпиясөз береді. Онымен кіріңіз, қолданба жаңа құпиясөз ойлап табуды сұрайды"); }
    QString newPasswordTitle() const override { return QStringLiteral("Өз құпиясөзіңізді ойлап табыңыз"); }
    QString newPasswordText() const override { return QStringLiteral("Сізге уақытша құпиясөз берілді. Өзіңіздікін ойлап табыңыз: әрі қарай тек соны енгізіп кіресіз"); }
    QString newPasswordLabel() const override { return QStringLiteral("Жаңа құпиясөз"); }
    QString newPasswordAgain() const override { return QStringLiteral("Жаңа құпиясөзді қайталаңыз"); }
    // A range in Kazakh takes the ablative on the lower bound and the dative on the upper one,
    // which "дейін" requires. The endings depend on how the number is read aloud, so kkCase
    // derives them from the digits; changing 10 or 128 needs no manual suffix edit. The cases must
    // not be swapped.
    QString newPasswordRules() const override { return kkCase(QStringLiteral("10"), KkCase::abl) + u' ' + kkCase(QStringLiteral("128"), KkCase::dat) + QStringLiteral(" дейін таңба, уақытша құпиясөзбен және пайдаланушы атымен бірдей болмауы керек"); }
    // Repeats the bounds 10 and 128 from newPasswordRules(). They are separate literals, so a new
    // limit has to be entered in both places or the rule and the error will disagree.
    QString newPasswordLength() const override { return QStringLiteral("Жаңа құпиясөз: ") + kkCase(QStringLiteral("10"), KkCase::abl) + u' ' + kkCase(QStringLiteral("128"), KkCase::dat) + QStringLiteral(" дейін таңба"); }
    QString newPasswordSame() const override { return QStringLiteral("Жаңа құпиясөз уақытшамен бірдей"); }
    QString passwordsDiffer() const override { return QStringLiteral("Құпиясөздер сәйкес келмейді"); }
    QString newPasswordSave() const override { return QStringLiteral("Сақтау және кіру"); }
    // The name stands uninflected before "ретінде", which avoids working out an ending for an
    // arbitrary name.
    QString bindSignedInAs(const QString &name) const override { return QStringLiteral("Сіз ") + name + QStringLiteral(" ретінде кірдіңіз"); }
    QString bindNoBranches() const override { return QStringLiteral("Сіз құрылғы қоса алатын филиал жоқ"); }
    QString bindNoStations() const override { return QStringLiteral("Бұл филиалда ас үй станциялары жоқ. Оларды Business-те қосыңыз"); }
    QString bindAction() const override { return QStringLiteral("Қосу"); }
    QString binding() const override { return QStringLiteral("Қосып жатырмыз"); }
    QString bindOtherPerson() const override { return QStringLiteral("Басқа әкімші болып кіру"); }
    QString bindNoRight() const override { return QStringLiteral("Сізде құрылғыларды қосу құқығы жоқ. Филиал әкімшісінен сұраңыз"); }
    QString deviceUnbound() const override { return QStringLiteral("Құрылғыны әкімші өшірді"); }
    QString unboundText() const override { return QStringLiteral("Қайта жұмыс істеу үшін әкімшіден құрылғыны өз нөмірімен және құпиясөзімен қосуды сұраңыз"); }
    QString bindAgain() const override { return QStringLiteral("Қайта қосу"); }
    // Warns what switching networks does on this device. The named and the unnamed form need
    // different noun endings, "желісін" after a quoted name and "желіні" alone, so the noun
    // belongs to each branch and not to the shared tail.
    QString changeNetworkText(const std::optional<QString> &network) const override
    {
        // The parentheses matter: + binds tighter than ?:, so without them the shared tail would
        // join only the unnamed branch. The optional is dereferenced only when it holds a value.
        // With North the text begins: Қолданба шығып, «North» желісін осы құрылғыда ұмытады. A
        // present but empty name would leave empty quotes.
        return (network ? QStringLiteral("Қолданба шығып, «") + *network + QStringLiteral("» желісін")
                        : QStringLiteral("Қолданба шығып, желіні"))
            + QStringLiteral(" осы құрылғыда ұмытады. Содан кейін өз нөміріңізбен және құпиясөзіңізбен кіріңіз.");
    }
    QString deleteAccount() const override { return QStringLiteral("Аккаунтты жою"); }
    // Explains why there is nothing to delete here: the screen works for the branch, not for a
    // person. The menu item it quotes has the same wording as deleteAccount().
    QString deleteAccountDevice() const override { return QStringLiteral("Бұл экранда жеке аккаунт жоқ: ол филиал атынан жұмыс істейді. Қызметкер аккаунтын Vemba Қызметкер, Vemba Курьер немесе Vemba Business қосымшасында жоюға болады: «Аккаунтты жою» тармағы. Немесе мейрамханаңыздың әкімшісіне айтыңыз."); }
    QString close() const override { return QStringLiteral("Жабу"); }
    QString aboutVersion() const override { return QStringLiteral("Нұсқа"); }
    QString aboutTitle() const override { return QStringLiteral("Қосымша туралы"); }
    QString aboutDevice() const override { return QStringLiteral("Құрылғы"); }
    // Joins version and build number for display, leaving the build out when there is no positive
    // one.
    QString versionAndBuild(const QString &version, int build) const override
    {
        // A build below 1 counts as unknown. Version 2.4 with build 17 gives "2.4, 17 құрастыру";
        // with build 0 it gives just "2.4".
        return build < 1 ? version
                         : version + QStringLiteral(", ") + QString::number(build) + QStringLiteral(" құрастыру");
    }
    QString supportBundle() const override { return QStringLiteral("Қолдау қызметіне есеп жинау"); }
    QString supportBundleBusy() const override { return QStringLiteral("Есеп жиналып жатыр…"); }
    QString supportBundleSaved() const override { return QStringLiteral("Есеп сақталды"); }
    QString supportBundleFailed() const override { return QStringLiteral("Есепті сақтау мүмкін болмады. Қайталап көріңіз"); }
    QString connectionSettings() const override { return QStringLiteral("Қызметтік қосылу"); }
    QString connectionSettingsText() const override { return QStringLiteral("Vemba қолдауы мен тексеруге арналған. Әдетте қолданба желіні телефон нөмірі арқылы табады, ал филиал компьютерін өзі табады"); }
    QString branchAddress() const override { return QStringLiteral("Мекенжай"); }
    // The sample is a bare private-network IPv4 address without scheme or port, in line with the
    // sentence after it, which says the rest is filled in.
    QString branchAddressHelp() const override { return QStringLiteral("Мысалы, 192.168.1.5. Қалғанын қосымша өзі толықтырады"); }
    QString save() const override { return QStringLiteral("Сақтау"); }
    QString cancel() const override { return QStringLiteral("Бас тарту"); }
    QString testServer() const override { return QStringLiteral("Сынақ үшін қосылған: мұндағы тапсырыстар мен ақша нақты емес"); }
    QString done() const override { return QStringLiteral("Дайын"); }
    QString theme() const override { return QStringLiteral("Тақырып"); }
    QString themeLight() const override { return QStringLiteral("Ашық"); }
    QString themeDark() const override { return QStringLiteral("Қараңғы"); }
    QString themeSystem() const override { return QStringLiteral("Жүйедегідей"); }
    QString language() const override { return QStringLiteral("Тіл"); }
    QString linkOnline() const override { return QStringLiteral("Желіде"); }
    QString linkSyncing() const override { return QStringLiteral("Синхрондау"); }
    QString offline() const override { return QStringLiteral("Байланыс жоқ"); }
    // The return type allows for no caption, but this table always supplies one; the string
    // converts implicitly to a filled optional.
    std::optional<QString> vembaCaption() const override { return QStringLiteral("Асхана"); }
    QString changeNetwork() const override { return QStringLiteral("Осы құрылғыда желіні ауыстыру"); }
    QString changeNetworkTitle() const override { return QStringLiteral("Осы құрылғыда желіні ауыстырасыз ба?"); }
    QString changeNetworkAction() const override { return QStringLiteral("Желіні ауыстыру"); }
    QString updateAvailable() const override { return QStringLiteral("Жаңарту бар"); }
    QString updateNow() const override { return QStringLiteral("Жаңарту"); }
    QString updateLater() const override { return QStringLiteral("Кейінірек"); }
    QString updating() const override { return QStringLiteral("Жаңартып жатырмыз"); }
    QString updateFailed() const override { return QStringLiteral("Жаңарту мүмкін болмады. Кейінірек қайталаңыз"); }
    QString updateInstallingTitle() const override { return QStringLiteral("Жаңартуды орнатып жатырмыз"); }
    QString updateInstallingText() const override { return QStringLiteral("Қосымша жабылып, өзі қайта ашылады. Бұл шамамен бір минутқа созылады"); }
    QString updateRequiredTitle() const override { return QStringLiteral("Жаңа нұсқа керек"); }
    QString updateRequiredText() const override { return QStringLiteral("Қосымшаның бұл нұсқасы ескірді және енді жұмыс істемейді. Жұмысты жалғастыру үшін қосымшаны жаңартыңыз"); }
    // The installed version comes first and the minimum one second. Both are plain strings, so
    // swapped arguments would compile and reverse the meaning. With 1.8 and 2.0 the text reads:
    // Қазір 1.8 нұсқасы, 2.0 немесе жаңарағы керек.
    QString updateVersions(const QString &current, const QString &needed) const override { return QStringLiteral("Қазір ") + current + QStringLiteral(" нұсқасы, ") + needed + QStringLiteral(" немесе жаңарағы керек"); }
    QString updateDownloadFailed() const override { return QStringLiteral("Жаңа нұсқа жүктелмеді. Интернетті тексеріп, қайталап көріңіз"); }
    QString updateDownloading() const override { return QStringLiteral("Жаңа нұсқаны жүктеп жатырмыз"); }
    QString checkAgain() const override { return QStringLiteral("Қайта тексеру"); }
    QString updateDownload() const override { return QStringLiteral("Жүктеу"); }
    // The accusative ending after each store name is written by hand and follows its
    // pronunciation: Play-ді, Store-ды, TestFlight-ты. A name can't be replaced in these texts
    // without checking its suffix.
    QString updateHowPlay() const override { return QStringLiteral("Google Play-ді ашып, қосымшаны жаңартыңыз"); }
    QString updateHowAppStore() const override { return QStringLiteral("App Store-ды ашып, қосымшаны жаңартыңыз"); }
    QString updateHowApple() const override { return QStringLiteral("TestFlight-ты ашып, жаңа нұсқаны орнатыңыз"); }
    QString updateHowAndroid() const override { return QStringLiteral("Жаңа нұсқаны жүктеп, осы нұсқаның үстінен орнатыңыз"); }
    QString updateHowWeb() const override { return QStringLiteral("Бетті жаңартыңыз: жаңа нұсқа өздігінен жүктеледі"); }
    QString updateHowServer() const override { return QStringLiteral("Жаңа нұсқаны филиал серверінің әкімшісі орнатады"); }
    QString updateHowAsk() const override { return QStringLiteral("Әкімшіден осы құрылғыдағы қосымшаны жаңартуды сұраңыз"); }
    QString updateOpenPlay() const override { return QStringLiteral("Google Play-ді ашу"); }
    QString updateOpenAppStore() const override { return QStringLiteral("App Store-ды ашу"); }
    QString updateOpenTestFlight() const override { return QStringLiteral("TestFlight-ты ашу"); }
    // The store name is the subject of the sentence and stays in its base form, so any name can be
    // passed without an ending, unlike in the fixed texts above.
    QString updateOpenFailed(const QString &store) const override { return store + QStringLiteral(" ашылмады. Оны өзіңіз ашып, қосымшаны сол жерде жаңартыңыз"); }

private:
    // Private, so outside code can't create a second table and gets the shared one from instance()
    // by const reference.
    KelmarStringsKk() = default;
};
