/*
 * Supplies the Kazakh wording of the shared entry kit by overriding the virtual entries of the
 * Russian table. A caller holds a KelmarStrings reference, so virtual dispatch picks these bodies
 * once kelmarStringsFor has returned the Kazakh table, and an entry the class leaves alone still
 * answers in Russian. Most bodies return one fixed literal, which QStringLiteral builds at compile
 * time. Entries with arguments are reassembled rather than translated piece by piece, because
 * Kazakh puts its case endings and postpositions after the word they govern. Wording that depends
 * on a number goes through kkDuration and kkCase from kk_words.h.
 */
#include "kit/i18n/kelmar_strings_kk.h"

#include "kit/i18n/kk_words.h"

const KelmarStringsKk &KelmarStringsKk::instance()
{
    static const KelmarStringsKk table;
    return table;
}

QString KelmarStringsKk::code() const
{
    // Must stay exactly "kk": kelmarStringsFor and KelmarLanguage recognise Kazakh by this
    // spelling, and the inherited entry answers "ru".
    return QStringLiteral("kk");
}

QString KelmarStringsKk::serverError() const
{
    return QStringLiteral("Бірдеңе дұрыс болмады. Бір минуттан кейін қайталаңыз");
}

QString KelmarStringsKk::inMinutes(int minutes) const
{
    // The postposition follows the duration, where the Russian text opens with its preposition.
    // The minutes go straight to kkDuration and not through duration(), so a change to duration(),
    // hoursMinutesShort() or minutesShort() does not alter this phrase.
    return kkDuration(minutes) + QStringLiteral(" кейін");
}

QString KelmarStringsKk::phoneNumber() const
{
    return QStringLiteral("Телефон нөмірі");
}

QString KelmarStringsKk::password() const
{
    return QStringLiteral("Құпиясөз");
}

QString KelmarStringsKk::showPassword() const
{
    return QStringLiteral("Құпиясөзді көрсету");
}

QString KelmarStringsKk::hidePassword() const
{
    return QStringLiteral("Құпиясөзді жасыру");
}

QString KelmarStringsKk::signIn() const
{
    return QStringLiteral("Кіру");
}

QString KelmarStringsKk::signingIn() const
{
    return QStringLiteral("Кіріп жатырмыз");
}

QString KelmarStringsKk::forgotPassword() const
{
    return QStringLiteral("Құпиясөзді ұмыттыңыз ба?");
}

QString KelmarStringsKk::notMyNetwork() const
{
    return QStringLiteral("Бұл менің желім емес");
}

QString KelmarStringsKk::retry() const
{
    return QStringLiteral("Қайталау");
}

QString KelmarStringsKk::back() const
{
    return QStringLiteral("Артқа");
}

QString KelmarStringsKk::network(const QString &name) const
{
    // The word for network comes after the quoted name and carries the possessive ending, so the
    // name itself is never inflected: "Dala" gives "«Dala» желісі". An empty name still leaves the
    // pair of quotes.
    return u'«' + name + QStringLiteral("» желісі");
}

QString KelmarStringsKk::networkLogo() const
{
    return QStringLiteral("Желі логотипі");
}

QString KelmarStringsKk::bindKitchen() const
{
    return QStringLiteral("Ас үй экранын қосыңыз");
}

QString KelmarStringsKk::bindIntro() const
{
    return QStringLiteral("Әкімші өз нөмірімен және құпиясөзімен кіреді. Бұл бір рет керек");
}

QString KelmarStringsKk::wrongPhoneOrPassword() const
{
    return QStringLiteral("Нөмір немесе құпиясөз қате");
}

QString KelmarStringsKk::phoneNeeded() const
{
    return QStringLiteral("Телефон нөмірін енгізіңіз: бұл құрылғыда алғаш кіру тек нөмір арқылы");
}

QString KelmarStringsKk::tooManyTries() const
{
    // The ten minutes are part of the sentence, as in the Russian entry. A wait that varies
    // belongs in lockedFor, which takes the minutes as an argument.
    return QStringLiteral("Әрекет тым көп. 10 минут күтіп, қайталап көріңіз");
}

QString KelmarStringsKk::directoryUnavailable() const
{
    // The quoted button name repeats the text of retry() letter for letter. Rename the button
    // there and this sentence has to change with it, or it will point at a label the user cannot
    // find.
    return QStringLiteral("Алғаш қосылу үшін интернет керек. Құрылғыны интернетке немесе Wi-Fi-ға қосып, «Қайталау» түймесін басыңыз");
}

QString KelmarStringsKk::directoryDown() const
{
    // The ending after the hyphen is typed by hand to suit how the Latin name is pronounced.
    // Kazakh endings follow the sounds of the word before them, so replacing the name means
    // choosing the ending again; the same goes for the other Latin names in this table that carry
    // one.
    return QStringLiteral("Vemba-мен байланыс орнамады. Интернетті тексеріп, қайталап көріңіз немесе қолдау қызметіне жазыңыз");
}

QString KelmarStringsKk::cannotReachVemba() const
{
    return QStringLiteral("Vemba-мен байланыс жоқ. Интернетті немесе Wi-Fi-ды тексеріп, қайталап көріңіз");
}

QString KelmarStringsKk::chooseNetworkTitle() const
{
    return QStringLiteral("Желіні таңдаңыз");
}

QString KelmarStringsKk::chooseNetworkText() const
{
    return QStringLiteral("Бұл нөмір мен құпиясөз бірнеше желіге сәйкес келеді. Қайсысына кіретініңізді таңдаңыз");
}

QString KelmarStringsKk::codeTitle() const
{
    return QStringLiteral("Қосымшадағы код");
}

QString KelmarStringsKk::codeText() const
{
    // The number of digits is fixed in the sentence, here and in the Russian entry, so a different
    // code length means editing both.
    return QStringLiteral("Аутентификатор қосымшасын ашып, Vemba үшін 6 цифрды енгізіңіз");
}

QString KelmarStringsKk::backupCode() const
{
    return QStringLiteral("Резервтік код");
}

QString KelmarStringsKk::backupCodeText() const
{
    // The count of ten codes is plain text and not an argument; it has to agree with the Russian
    // entry and with the number of codes actually handed out.
    return QStringLiteral("Қосқан кезде сақтаған 10 кодтың бірі. Әр код бір рет жұмыс істейді");
}

QString KelmarStringsKk::useBackupCode() const
{
    return QStringLiteral("Резервтік кодты енгізу");
}

QString KelmarStringsKk::useAppCode() const
{
    return QStringLiteral("Қосымшадағы кодты енгізу");
}

QString KelmarStringsKk::enrolTitle() const
{
    return QStringLiteral("Аутентификатор қосымшасын қосыңыз");
}

QString KelmarStringsKk::enrolRequiredText() const
{
    return QStringLiteral("Сіздің рөліңіз үшін кіру тек қосымшадағы кодпен. Оны бір рет қосыңыз");
}

QString KelmarStringsKk::enrolText() const
{
    return QStringLiteral("Аутентификатор қосымшасында, мысалы Google Authenticator-да QR-ды сканерлеңіз немесе кілтті қолмен енгізіңіз");
}

QString KelmarStringsKk::totpKey() const
{
    return QStringLiteral("Кілт");
}

QString KelmarStringsKk::totpAccount(const QString &account) const
{
    // The colon keeps the account outside the grammar of the sentence, so any account name can be
    // appended without a case ending.
    return QStringLiteral("Қосымшадағы жазба: ") + account;
}

QString KelmarStringsKk::copy() const
{
    return QStringLiteral("Көшіру");
}

QString KelmarStringsKk::copied() const
{
    return QStringLiteral("Көшірілді");
}

QString KelmarStringsKk::backupTitle() const
{
    return QStringLiteral("Резервтік кодтар");
}

QString KelmarStringsKk::backupText() const
{
    return QStringLiteral("Оларды сенімді жерде сақтаңыз. Телефон қолыңызда болмаса, әр код бір рет жұмыс істейді. Біз оларды қайта көрсетпейміз");
}

QString KelmarStringsKk::copyCodes() const
{
    return QStringLiteral("Кодтарды көшіру");
}

QString KelmarStringsKk::backupSaved() const
{
    return QStringLiteral("Кодтар сақталды, жалғастыру");
}

QString KelmarStringsKk::forgotTitle() const
{
    return QStringLiteral("Әкімшіден құпиясөзді қайта орнатуды сұраңыз");
}

QString KelmarStringsKk::forgotText() const
{
    return QStringLiteral("Желі әкімшісі сізге уақытша құпиясөз береді. Онымен кіріңіз, қолданба жаңа құпиясөз ойлап табуды сұрайды");
}

QString KelmarStringsKk::newPasswordTitle() const
{
    return QStringLiteral("Өз құпиясөзіңізді ойлап табыңыз");
}

QString KelmarStringsKk::newPasswordText() const
{
    return QStringLiteral("Сізге уақытша құпиясөз берілді. Өзіңіздікін ойлап табыңыз: әрі қарай тек соны енгізіп кіресіз");
}

QString KelmarStringsKk::newPasswordLabel() const
{
    return QStringLiteral("Жаңа құпиясөз");
}

QString KelmarStringsKk::newPasswordAgain() const
{
    return QStringLiteral("Жаңа құпиясөзді қайталаңыз");
}

QString KelmarStringsKk::newPasswordRules() const
{
    // A range in Kazakh puts the lower bound in the ablative ("from") and the upper one in the
    // dative, which "дейін" ("up to") requires. kkCase adds the endings because they depend on how
    // each number is read aloud, so 10 and 128 cannot share a fixed suffix. These are only words:
    // the limits are not checked here, and they must match those in newPasswordLength and in both
    // Russian entries.
    return kkCase(QStringLiteral("10"), KkCase::abl) + u' ' + kkCase(QStringLiteral("128"), KkCase::dat) + QStringLiteral(" дейін таңба, уақытша құпиясөзбен және пайдаланушы атымен бірдей болмауы керек");
}

QString KelmarStringsKk::newPasswordLength() const
{
    // Builds the same range as newPasswordRules, with its own copy of both limits, so a new limit
    // has to be entered in both places.
    return QStringLiteral("Жаңа құпиясөз: ") + kkCase(QStringLiteral("10"), KkCase::abl) + u' ' + kkCase(QStringLiteral("128"), KkCase::dat) + QStringLiteral(" дейін таңба");
}

QString KelmarStringsKk::newPasswordSame() const
{
    return QStringLiteral("Жаңа құпиясөз уақытшамен бірдей");
}

QString KelmarStringsKk::passwordsDiffer() const
{
    return QStringLiteral("Құпиясөздер сәйкес келмейді");
}

QString KelmarStringsKk::newPasswordSave() const
{
    return QStringLiteral("Сақтау және кіру");
}

QString KelmarStringsKk::bindSignedInAs(const QString &name) const
{
    // The name sits in the middle, before "ретінде" ("as"), which takes the plain form of a noun,
    // so no ending has to be worked out for it. An empty name would leave two spaces in a row.
    return QStringLiteral("Сіз ") + name + QStringLiteral(" ретінде кірдіңіз");
}

QString KelmarStringsKk::bindNoBranches() const
{
    return QStringLiteral("Сіз құрылғы қоса алатын филиал жоқ");
}

QString KelmarStringsKk::bindNoStations() const
{
    return QStringLiteral("Бұл филиалда ас үй станциялары жоқ. Оларды Business-те қосыңыз");
}

QString KelmarStringsKk::bindAction() const
{
    return QStringLiteral("Қосу");
}

QString KelmarStringsKk::binding() const
{
    return QStringLiteral("Қосып жатырмыз");
}

QString KelmarStringsKk::bindOtherPerson() const
{
    return QStringLiteral("Басқа әкімші болып кіру");
}

QString KelmarStringsKk::bindNoRight() const
{
    return QStringLiteral("Сізде құрылғыларды қосу құқығы жоқ. Филиал әкімшісінен сұраңыз");
}

QString KelmarStringsKk::deviceUnbound() const
{
    return QStringLiteral("Құрылғыны әкімші өшірді");
}

QString KelmarStringsKk::unboundText() const
{
    return QStringLiteral("Қайта жұмыс істеу үшін әкімшіден құрылғыны өз нөмірімен және құпиясөзімен қосуды сұраңыз");
}

QString KelmarStringsKk::bindAgain() const
{
    return QStringLiteral("Қайта қосу");
}

QString KelmarStringsKk::changeNetworkText(const std::optional<QString> &network) const
{
    // The accusative ending falls on a different word in each case: with a name it is on "желісін"
    // after the quotes ("Қолданба шығып, «Dala» желісін осы құрылғыда ұмытады"), without one on
    // "желіні". The outer parentheses matter, since + binds tighter than ?: and the shared ending
    // would otherwise join only the nameless text. The test is for presence, so a present but
    // empty name prints empty quotes.
    return (network ? QStringLiteral("Қолданба шығып, «") + *network + QStringLiteral("» желісін") : QStringLiteral("Қолданба шығып, желіні")) + QStringLiteral(" осы құрылғыда ұмытады. Содан кейін өз нөміріңізбен және құпиясөзіңізбен кіріңіз.");
}

QString KelmarStringsKk::deleteAccount() const
{
    return QStringLiteral("Аккаунтты жою");
}

QString KelmarStringsKk::deleteAccountDevice() const
{
    // The menu item in quotes is the text of deleteAccount() word for word; keep the two the same
    // so that people can find the item by the name given here.
    return QStringLiteral("Бұл экранда жеке аккаунт жоқ: ол филиал атынан жұмыс істейді. Қызметкер аккаунтын Vemba Қызметкер, Vemba Курьер немесе Vemba Business қосымшасында жоюға болады: «Аккаунтты жою» тармағы. Немесе мейрамханаңыздың әкімшісіне айтыңыз.");
}

QString KelmarStringsKk::close() const
{
    return QStringLiteral("Жабу");
}

QString KelmarStringsKk::aboutVersion() const
{
    return QStringLiteral("Нұсқа");
}

QString KelmarStringsKk::aboutTitle() const
{
    return QStringLiteral("Қосымша туралы");
}

QString KelmarStringsKk::aboutDevice() const
{
    return QStringLiteral("Құрылғы");
}

QString KelmarStringsKk::versionWithBuild(const QString &version, int build) const
{
    return build < 1 ? version : version + QStringLiteral(", ") + QString::number(build) + QStringLiteral(" құрастыру");
}

QString KelmarStringsKk::connectionSettings() const
{
    return QStringLiteral("Қызметтік қосылу");
}

QString KelmarStringsKk::connectionSettingsText() const
{
    return QStringLiteral("Vemba қолдауы мен тексеруге арналған. Әдетте қолданба желіні телефон нөмірі арқылы табады, ал филиал компьютерін өзі табады");
}

QString KelmarStringsKk::branchAddress() const
{
    return QStringLiteral("Мекенжай");
}

QString KelmarStringsKk::branchAddressHelp() const
{
    return QStringLiteral("Мысалы, 192.168.1.5. Қалғанын қосымша өзі толықтырады");
}

QString KelmarStringsKk::save() const
{
    return QStringLiteral("Сақтау");
}

QString KelmarStringsKk::cancel() const
{
    return QStringLiteral("Бас тарту");
}

QString KelmarStringsKk::testServer() const
{
    return QStringLiteral("Сынақ үшін қосылған: мұндағы тапсырыстар мен ақша нақты емес");
}

QString KelmarStringsKk::done() const
{
    return QStringLiteral("Дайын");
}

QString KelmarStringsKk::theme() const
{
    return QStringLiteral("Тақырып");
}

QString KelmarStringsKk::themeLight() const
{
    return QStringLiteral("Ашық");
}

QString KelmarStringsKk::themeDark() const
{
    return QStringLiteral("Қараңғы");
}

QString KelmarStringsKk::themeSystem() const
{
    return QStringLiteral("Жүйедегідей");
}

QString KelmarStringsKk::language() const
{
    return QStringLiteral("Тіл");
}

QString KelmarStringsKk::linkOnline() const
{
    return QStringLiteral("Желіде");
}

QString KelmarStringsKk::linkSyncing() const
{
    return QStringLiteral("Синхрондау");
}

QString KelmarStringsKk::offline() const
{
    return QStringLiteral("Байланыс жоқ");
}

std::optional<QString> KelmarStringsKk::vembaCaption() const
{
    // Having a value here is what makes the inherited vembaCaption property non-empty: its getter
    // calls this virtual method and turns nullopt, the Russian answer, into an empty string.
    return QStringLiteral("Асхана");
}

QString KelmarStringsKk::changeNetwork() const
{
    return QStringLiteral("Осы құрылғыда желіні ауыстыру");
}

QString KelmarStringsKk::changeNetworkTitle() const
{
    return QStringLiteral("Осы құрылғыда желіні ауыстырасыз ба?");
}

QString KelmarStringsKk::changeNetworkAction() const
{
    return QStringLiteral("Желіні ауыстыру");
}

QString KelmarStringsKk::lockedFor(std::optional<int> minutes) const
{
    // Tests whether a wait was given, not whether it is zero: 0 minutes passes on to the timed
    // text below, and only an absent value gives "try later".
    if (!minutes)
        return QStringLiteral("Әрекет тым көп, кейінірек қайталаңыз");
    // One wording serves every length of wait, so 45 and 90 both go to kkDuration. The Russian
    // entry has to split at 59, spelling out the plural of "minute" up to there and using
    // inMinutes above it. The duration and "кейін" are joined here separately from inMinutes, so a
    // change to that phrase has to be made in both.
    return QStringLiteral("Әрекет тым көп, ") + kkDuration(*minutes)
        + QStringLiteral(" кейін қайталаңыз");
}
