/*
 * Words the kitchen screens in Kazakh, from fixed sentences to lines built around an order number,
 * a time or a name. Times, names and reasons arrive as finished text and are inserted as they
 * come, except where kkCase() puts a time into a case form. Codes are turned into words by chains
 * of exact comparisons that end in a general word, so an unknown code still gives readable text.
 * No method changes the table, so one instance serves all callers.
 */
#include "app/i18n/kk_strings.h"

#include "kit/i18n/kk_words.h"

const KkStrings &KkStrings::instance()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference; two threads arriving together still build it once.
    static const KkStrings table;
    return table;
}

QString KkStrings::code() const
{
    return QStringLiteral("kk");
}

QString KkStrings::addressEmpty() const
{
    return QStringLiteral("Филиал компьютерінің мекенжайын көрсетіңіз");
}

QString KkStrings::addressMalformed() const
{
    return QStringLiteral("Бұл филиал компьютерінің мекенжайына ұқсамайды. Әкімшіден тексеріңіз");
}

QString KkStrings::addressCleartext() const
{
    // Adjacent literals are joined with nothing between them, so the space that closes a piece is
    // what keeps its last word apart from the next one.
    return QStringLiteral("Қорғалған қосылымсыз тек филиал ішіндегі компьютермен жұмыс істеуге "
                          "болады. Мекенжайды әкімшіден тексеріңіз");
}

QString KkStrings::edgeNotice() const
{
    return QStringLiteral(
        "Филиал компьютері жауап бермейді. Экран интернет арқылы жұмыс істейді");
}

QString KkStrings::noServerRetrying() const
{
    // A complete notice that does not call noServer(), though its first sentence has the same
    // words; a change to that wording has to be made in both.
    return QStringLiteral("Vemba жүйесімен байланыс жоқ. Өзіміз қайталаймыз");
}

QString KkStrings::deviceRevoked() const
{
    return QStringLiteral("Құрылғыны әкімші ажыратты: қайта қосыңыз");
}

QString KkStrings::secureStore() const
{
    return QStringLiteral(
        "Құрылғының қорғалған сақтау орны қолжетімсіз: қосылу кілтін сақтау мүмкін емес. "
        "Әкімшіден құрылғыны қайта қосуды сұраңыз; қате қайталанса, құрылғыны қайта іске қосыңыз "
        "немесе қосымшаны қайта орнатыңыз");
}

QString KkStrings::notApplied(const QString &reason) const
{
    // The reason closes the line unchanged, so it should arrive as readable text and not as a
    // code.
    return QStringLiteral("Байланыс қалпына келген соң қолданылмады: ") + reason;
}

QString KkStrings::assemblyTitle() const
{
    return QStringLiteral("Жинау");
}

QString KkStrings::boardTitle() const
{
    return QStringLiteral("Дайындық экраны");
}

QString KkStrings::orderType(const QString &code) const
{
    // The comparison is exact: "dine_in" or an empty code falls through to the general word at the
    // end.
    if (code == u"DINE_IN")
        return QStringLiteral("Зал");
    if (code == u"PICKUP")
        return QStringLiteral("Өзі алып кету");
    if (code == u"DELIVERY")
        return QStringLiteral("Жеткізу");
    return QStringLiteral("Тапсырыс");
}

QString KkStrings::dish(const QString &status) const
{
    if (status == u"COOKING")
        return QStringLiteral("Дайындалуда");
    if (status == u"READY")
        return QStringLiteral("Дайын");
    // Every status but the two above reads as waiting, so a new status looks like a dish not yet
    // started until it gets its own branch.
    return QStringLiteral("Күтуде");
}

QString KkStrings::problemReason(const QString &code) const
{
    if (code == u"NO_INGREDIENT")
        return QStringLiteral("Ингредиент жоқ");
    if (code == u"EQUIPMENT")
        return QStringLiteral("Жабдық");
    if (code == u"ORDER_ERROR")
        return QStringLiteral("Тапсырыс қатесі");
    if (code == u"CLARIFICATION")
        return QStringLiteral("Нақтылау керек");
    if (code == u"REMAKE")
        return QStringLiteral("Қайта жасау");
    // An unknown code and a deliberate "other" look the same to the cook; the code itself is not
    // shown.
    return QStringLiteral("Басқа");
}

QString KkStrings::stationState(const QString &code) const
{
    if (code == u"STATION_READY")
        return QStringLiteral("дайын");
    if (code == u"QUEUED")
        return QStringLiteral("күтуде");
    if (code == u"PROBLEM")
        return QStringLiteral("мәселе");
    if (code == u"PAUSED")
        return QStringLiteral("үзіліс");
    // The fallback differs from that of dish(): an unknown station code reads as being cooked, not
    // as waiting.
    return QStringLiteral("дайындалуда");
}

QString KkStrings::nobodyOnStation() const
{
    // Says in one line what nobodyOnLine() and joinLineHint() say in two parts, without naming the
    // moments at which a cook can join.
    return QStringLiteral("Линияда ешкім жоқ: линияға «Қызметкер» қосымшасында тұрыңыз");
}

// --- the station screen and its sheets

QString KkStrings::appTitle() const
{
    return QStringLiteral("Vemba · Асхана");
}

QString KkStrings::noServer() const
{
    return QStringLiteral("Vemba жүйесімен байланыс жоқ");
}

QString KkStrings::retryingAuto() const
{
    return QStringLiteral("Автоматты түрде қайталаймыз");
}

QString KkStrings::unpairTitle() const
{
    return QStringLiteral("Құрылғыны ажыратасыз ба?");
}

QString KkStrings::unpairText() const
{
    // This promises that unsent marks survive unpairing and go out after the next pairing, so the
    // text and the handling of those marks have to change together.
    return QStringLiteral("Экранды әкімші өз нөмірі мен құпиясөзімен қайта қоса алады. "
                          "Жіберілмеген белгілер жоғалмайды: олар қосылғаннан кейін жіберіледі.");
}

QString KkStrings::unpairAction() const
{
    return QStringLiteral("Ажырату");
}

QString KkStrings::tapsNotSent() const
{
    // Here the marks go out by themselves once the connection returns, so the user is told to wait
    // and try again; tapsNotSentUnpaired() instead says that an administrator has to connect the
    // screen first.
    return QStringLiteral("Кейбір белгілер әлі жіберілмеді. Байланысты күтіңіз, олар өздігінен "
                          "жіберіледі, содан кейін қайталап көріңіз");
}

QString KkStrings::tapsNotSentUnpaired() const
{
    return QStringLiteral(
        "Кейбір белгілер әлі жіберілмеді. Олар әкімші экранды осы желіде қайта қосқанда жіберіледі");
}

QString KkStrings::unknownError() const
{
    return QStringLiteral("Бірдеңе дұрыс болмады. Әрекетті қайталаңыз");
}

QString KkStrings::offlinePanel(const std::optional<QString> &time, qsizetype waiting) const
{
    // The parentheses matter: + binds tighter than ?:, so without them the sentence about new
    // orders would be added only when there is no time.
    QString text = (time ? QStringLiteral("Байланыс жоқ, соңғы жаңарту ") + *time : noServer())
        + QStringLiteral(". Жаңа тапсырыстар келмейді, басулар экранда сақталады");
    // A count of zero or less leaves the line without its last part; 3 adds " · жіберуді күтуде:
    // 3".
    if (waiting > 0)
        text += QStringLiteral(" · ") + waitingToSend(waiting);
    return text;
}

QString KkStrings::offlineAssembly(const std::optional<QString> &time) const
{
    // Opens like offlinePanel() but takes no count: the text says that assembly cannot be marked
    // while offline, where the panel says that taps are kept.
    return (time ? QStringLiteral("Байланыс жоқ, соңғы жаңарту ") + *time : noServer())
        + QStringLiteral(
               ". Жаңа тапсырыстар келмейді, жинауды белгілеу мүмкін емес: байланысты күтіңіз");
}

QString KkStrings::flagCancelled() const
{
    // The flag words are in lower case, while pauseAction(), problemAction() and remake() use the
    // same words with a capital, so the two groups cannot share entries.
    return QStringLiteral("жойылды");
}

QString KkStrings::flagProblem() const
{
    return QStringLiteral("мәселе");
}

QString KkStrings::flagRemake() const
{
    return QStringLiteral("қайта жасау");
}

QString KkStrings::flagLate() const
{
    return QStringLiteral("кешігуде");
}

QString KkStrings::flagNew() const
{
    return QStringLiteral("жаңа");
}

QString KkStrings::flagPaused() const
{
    return QStringLiteral("үзіліс");
}

QString KkStrings::flagUrgent() const
{
    return QStringLiteral("шұғыл");
}

QString KkStrings::flagBy(const QString &time) const
{
    // Kazakh marks "by" this time with an ending on the time itself, so kkCase() has to form it; a
    // fixed word in front would not do.
    return kkCase(time, KkCase::dat);
}

QString KkStrings::flagStartAt(const QString &time) const
{
    // With the label in front, the time needs no ending and is added as it is.
    return QStringLiteral("бастау: ") + time;
}

QString KkStrings::orderLine(qint64 number, const QString &type, const std::optional<QString> &time) const
{
    // The type is expected in words, as orderType() returns it: 12 and "Зал" without a time give
    // "№ 12 · Зал".
    QString text = QStringLiteral("№ ") + QString::number(number) + QStringLiteral(" · ") + type;
    if (time)
        text += u' ' + kkCase(*time, KkCase::dat);
    return text;
}

QString KkStrings::cancelledRibbon(const std::optional<QString> &time) const
{
    // Without a time the sentence begins with the verb and needs a capital; with one it begins
    // with the time, as in "14:05 жойылды. Аяқтамаңыз".
    if (!time)
        return QStringLiteral("Жойылды. Аяқтамаңыз");
    return *time + QStringLiteral(" жойылды. Аяқтамаңыз");
}

QString KkStrings::cancelReasonLine(const QString &reason) const
{
    return QStringLiteral("Себебі: ") + reason;
}

QString KkStrings::remakeLine(const QString &reason) const
{
    return QStringLiteral("Қайта жасау: ") + reason;
}

QString KkStrings::problemLine(const QString &reason, const std::optional<QString> &comment) const
{
    QString text = QStringLiteral("Мәселе: ") + reason;
    // Being present is what counts, not length: pass nullopt for no comment, since an empty string
    // would still bring the separator.
    if (comment)
        text += QStringLiteral(" · ") + *comment;
    return text;
}

QString KkStrings::comment(const QString &text) const
{
    return QStringLiteral("Түсініктеме: ") + text;
}

QString KkStrings::comesWithOrder() const
{
    return QStringLiteral("Тапсырыстың қалғанымен бірге шығады");
}

QString KkStrings::waitsForNetwork() const
{
    return QStringLiteral("Байланысты күтуде, өздігінен жіберіледі");
}

QString KkStrings::orderReady() const
{
    return QStringLiteral("Тапсырыс дайын");
}

QString KkStrings::cardActions() const
{
    return QStringLiteral("Тапсырыс әрекеттері");
}

QString KkStrings::queueEmpty() const
{
    return QStringLiteral("Кезек бос");
}

QString KkStrings::nobodyOnLine() const
{
    return QStringLiteral("Линияда ешкім жоқ");
}

QString KkStrings::joinLineHint() const
{
    // The quoted names tell the user which app and which button to look for, so they have to match
    // the labels shown there.
    return QStringLiteral("Линияға «Қызметкер» қосымшасында тұрыңыз: ауысым басында немесе «Цехты "
                          "ауыстыру» түймесімен");
}

QString KkStrings::totalNow() const
{
    return QStringLiteral("Қазір барлығы керек");
}

QString KkStrings::nothingToCook() const
{
    return QStringLiteral("Әзірге ештеңе жоқ");
}

QString KkStrings::cancelSeen() const
{
    return QStringLiteral("Түсінікті, алып тастау");
}

QString KkStrings::pauseAction() const
{
    return QStringLiteral("Үзіліс");
}

QString KkStrings::resumeAction() const
{
    return QStringLiteral("Жалғастыру");
}

QString KkStrings::resolveAction() const
{
    return QStringLiteral("Мәселе шешілді");
}

QString KkStrings::problemAction() const
{
    return QStringLiteral("Мәселе");
}

QString KkStrings::problemOrder(qint64 number) const
{
    // In Kazakh the number stands before the noun, so the word for order closes the line: "Мәселе
    // · № 12 тапсырыс".
    return QStringLiteral("Мәселе · № ") + QString::number(number) + QStringLiteral(" тапсырыс");
}

QString KkStrings::whatHappened() const
{
    return QStringLiteral("Не болды");
}

QString KkStrings::whatRanOut() const
{
    return QStringLiteral("Не таусылды");
}

QString KkStrings::commentIfNeeded() const
{
    return QStringLiteral("Қажет болса, түсініктеме");
}

QString KkStrings::adminSeesAtOnce() const
{
    return QStringLiteral("Хабарламаны әкімші бірден көреді.");
}

QString KkStrings::send() const
{
    return QStringLiteral("Жіберу");
}

QString KkStrings::remake() const
{
    return QStringLiteral("Қайта жасау");
}

QString KkStrings::remakeOrder(qint64 number) const
{
    // The noun is the object of the action here and carries an ending, so this tail cannot be
    // shared with problemOrder().
    return QStringLiteral("№ ") + QString::number(number) + QStringLiteral(" тапсырысты қайта жасау");
}

QString KkStrings::remakeCause(const QString &code) const
{
    if (code == u"BURNT")
        return QStringLiteral("Тым қатты пісті");
    if (code == u"WRONG")
        return QStringLiteral("Құрамы басқа");
    if (code == u"DROPPED")
        return QStringLiteral("Түсіп кетті");
    if (code == u"RETURNED")
        return QStringLiteral("Қонақ қайтарды");
    // The causes of a remake are a separate set of codes from those in problemReason(); "BURNT"
    // passed there would also read "Басқа".
    return QStringLiteral("Басқа");
}

QString KkStrings::undoLast() const
{
    return QStringLiteral("Қайтару");
}

QString KkStrings::modeOrders() const
{
    return QStringLiteral("Тапсырыстар");
}

QString KkStrings::modeDishes() const
{
    return QStringLiteral("Тағамдар");
}

QString KkStrings::dataFrom(const QString &time) const
{
    return QStringLiteral("Соңғы деректер: ") + time;
}

QString KkStrings::noInternet() const
{
    return QStringLiteral("Интернетсіз жұмыс істеп жатырмыз");
}

QString KkStrings::waitingToSend(qsizetype count) const
{
    // Begins in lower case because offlinePanel() places it after a separator. Zero is written out
    // as 0 here; leaving it out is up to the caller.
    return QStringLiteral("жіберуді күтуде: ") + QString::number(count);
}

QString KkStrings::screenSettings() const
{
    return QStringLiteral("Экран баптаулары");
}

QString KkStrings::teamTap() const
{
    return QStringLiteral("Басу линиядағылардың бәріне есептеледі");
}

QString KkStrings::remakeReady() const
{
    return QStringLiteral("Дайынды қайта жасау");
}

QString KkStrings::preorders() const
{
    return QStringLiteral("Алдын ала тапсырыстар");
}

QString KkStrings::upcoming(qint64 number, const QString &time) const
{
    return QStringLiteral("№ ") + QString::number(number) + QStringLiteral(" · басталуы ") + time;
}

QString KkStrings::screenLanguage() const
{
    return QStringLiteral("Экран тілі");
}

QString KkStrings::screenThemeTitle() const
{
    return QStringLiteral("Экран тақырыбы");
}

QString KkStrings::refresh() const
{
    return QStringLiteral("Жаңарту");
}

QString KkStrings::unpair() const
{
    return QStringLiteral("Құрылғыны ажырату");
}

QString KkStrings::staffStale() const
{
    return QStringLiteral("Аспаздар тізімі жаңармады");
}

QString KkStrings::onLine() const
{
    return QStringLiteral("Линияда");
}

QString KkStrings::leaveLine() const
{
    return QStringLiteral("Линиядан шығу");
}

QString KkStrings::leaveLineTitle(const QString &name) const
{
    // The name stands after a colon so that it needs no case ending, which would depend on how the
    // name sounds.
    return QStringLiteral("Линиядан шығу: ") + name + u'?';
}

QString KkStrings::leaveLineText() const
{
    return QStringLiteral(
        "Бұл экрандағы басулар енді сізге жазылмайды. Құрылғы қосулы қалады.");
}

QString KkStrings::startNow() const
{
    return QStringLiteral("Қазір бастау");
}

QString KkStrings::startNowTitle(qint64 number) const
{
    return QStringLiteral("№ ") + QString::number(number)
        + QStringLiteral(" тапсырысты қазір бастау керек пе?");
}

QString KkStrings::startNowText(const QString &time) const
{
    // The time falls inside the text, so the second literal has to begin with the full stop that
    // ends the first sentence.
    return QStringLiteral("Есеп бойынша басталуы ") + time
        + QStringLiteral(". Тапсырыс аспазшыларда кәдімгідей бірден пайда болады, тапсырыс "
                         "тарихында кім ертерек бастағаны көрінеді.");
}
