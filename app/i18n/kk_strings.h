/*
 * Replaces the Russian texts of the kitchen screens with Kazakh ones by overriding the virtual
 * methods of Strings. The overrides need no Q_INVOKABLE: the base class declares the entries
 * invokable, and a call from QML reaches the override virtually. Entries with arguments join fixed
 * pieces around the values, and some call smaller entries: offlinePanel() uses noServer() and
 * waitingToSend(), so rewording a small entry changes the longer ones too. Methods that take a
 * code must list the same codes as their base methods, or one code would mean different things in
 * the two languages.
 */
#pragma once

#include "app/i18n/strings.h"
#include "kit/i18n/kk_words.h"

// The Kazakh texts of the kitchen screens, one override per translated entry. Entries not
// overridden here read as in Russian: pairAgain, team, and readyAt and stationStatus, which are the
// same text in both languages.
class KkStrings : public Strings
{
    Q_OBJECT

public:
    // The one Kazakh kitchen table.
    static const KkStrings &instance();

    // Strings::common() passes this code to kelmarStringsFor(), which gives Kazakh for exactly
    // "kk". Another spelling here would leave the kitchen texts Kazakh while the shared words
    // turned Russian.
    QString code() const override { return QStringLiteral("kk"); }

    QString addressEmpty() const override { return QStringLiteral("Филиал компьютерінің мекенжайын көрсетіңіз"); }
    QString addressMalformed() const override { return QStringLiteral("Бұл филиал компьютерінің мекенжайына ұқсамайды. Әкімшіден тексеріңіз"); }
    QString addressCleartext() const override { return QStringLiteral("Қорғалған қосылымсыз тек филиал ішіндегі компьютермен жұмыс істеуге болады. Мекенжайды әкімшіден тексеріңіз"); }
    QString edgeNotice() const override { return QStringLiteral("Филиал компьютері жауап бермейді. Экран интернет арқылы жұмыс істейді"); }
    QString noServerRetrying() const override { return QStringLiteral("Vemba жүйесімен байланыс жоқ. Өзіміз қайталаймыз"); }
    QString deviceRevoked() const override { return QStringLiteral("Құрылғыны әкімші ажыратты: қайта қосыңыз"); }
    QString secureStore() const override { return QStringLiteral("Құрылғының қорғалған сақтау орны қолжетімсіз: қосылу кілтін сақтау мүмкін емес. Әкімшіден құрылғыны қайта қосуды сұраңыз; қате қайталанса, құрылғыны қайта іске қосыңыз немесе қосымшаны қайта орнатыңыз"); }
    QString nobodyOnStation() const override { return QStringLiteral("Линияда ешкім жоқ: линияға «Қызметкер» қосымшасында тұрыңыз"); }
    // The second half comes from waitingToSend(), which starts in lower case so that it can follow
    // the comma: a count of 3 gives "Сервер байланыста, жіберуді күтуде: 3".
    QString tapsWaiting(qsizetype count) const override { return QStringLiteral("Сервер байланыста, ") + waitingToSend(count); }
    QString tapNotSaved() const override { return QStringLiteral("Белгі сақталмады: құрылғы қоймасы жазбайды. Экран жұмыс істейді, қайта сақтап көреміз"); }
    // The number stands after a colon, apart from any noun, so the sentence holds for every count,
    // 1 included. The last piece brings its own full stop.
    QString storedTapsAside(qsizetype count) const override { return QStringLiteral("Сақталған белгілер оқылмады және бөлек қойылды, жіберілмейді: ") + QString::number(count) + QStringLiteral(". Әкімшіге хабарлаңыз"); }
    QString notApplied(const QString &reason) const override { return QStringLiteral("Байланыс қалпына келген соң қолданылмады: ") + reason; }
    QString replyNotUnderstood() const override { return QStringLiteral("Сервер түсініксіз жауап берді. Экранда соңғы алынған деректер көрсетілген"); }
    QString assemblyTitle() const override { return QStringLiteral("Жинау"); }
    QString boardTitle() const override { return QStringLiteral("Дайындық экраны"); }
    // Codes are compared exactly and with case: "PICKUP" gives "Өзі алып кету", while "pickup" or
    // an empty code falls through to the neutral word for an order.
    QString orderType(const QString &code) const override
    {
        if (code == u"DINE_IN")
            return QStringLiteral("Зал");
        if (code == u"PICKUP")
            return QStringLiteral("Өзі алып кету");
        if (code == u"DELIVERY")
            return QStringLiteral("Жеткізу");
        return QStringLiteral("Тапсырыс");
    }
    QString dish(const QString &status) const override
    {
        if (status == u"COOKING")
            return QStringLiteral("Дайындалуда");
        if (status == u"READY")
            return QStringLiteral("Дайын");
        // Any status other than the two above reads as waiting, so a status added on the server
        // shows as a dish not yet begun until it gets a branch here and in Strings::dish().
        return QStringLiteral("Күтуде");
    }
    QString problemReason(const QString &code) const override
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
        return QStringLiteral("Басқа");
    }
    // The results are in lower case because they stand after a station's name and a colon, as
    // stationStatus() puts them; that method is inherited, having no words of its own to
    // translate.
    QString stationState(const QString &code) const override
    {
        if (code == u"STATION_READY")
            return QStringLiteral("дайын");
        if (code == u"QUEUED")
            return QStringLiteral("күтуде");
        if (code == u"PROBLEM")
            return QStringLiteral("мәселе");
        if (code == u"PAUSED")
            return QStringLiteral("үзіліс");
        // The fallback here is "being cooked", not "waiting" as in dish(). The ready code also
        // differs: "READY" is a dish status, and given to this method it would end up on this
        // line.
        return QStringLiteral("дайындалуда");
    }
    QString appTitle() const override { return QStringLiteral("Vemba · Асхана"); }
    // Has no full stop at the end: offlinePanel() and offlineAssembly() use it as their opening
    // when no refresh time is known, and the text they add starts with ". ".
    QString noServer() const override { return QStringLiteral("Vemba жүйесімен байланыс жоқ"); }
    QString retryingAuto() const override { return QStringLiteral("Автоматты түрде қайталаймыз"); }
    QString unpairTitle() const override { return QStringLiteral("Құрылғыны ажыратасыз ба?"); }
    QString unpairText() const override { return QStringLiteral("Экранды әкімші өз нөмірі мен құпиясөзімен қайта қоса алады. Жіберілмеген белгілер жоғалмайды: олар қосылғаннан кейін жіберіледі."); }
    QString unpairAction() const override { return QStringLiteral("Ажырату"); }
    QString tapsNotSent() const override { return QStringLiteral("Кейбір белгілер әлі жіберілмеді. Байланысты күтіңіз, олар өздігінен жіберіледі, содан кейін қайталап көріңіз"); }
    QString tapsNotSentUnpaired() const override { return QStringLiteral("Кейбір белгілер әлі жіберілмеді. Олар әкімші экранды осы желіде қайта қосқанда жіберіледі"); }
    QString unknownError() const override { return QStringLiteral("Бірдеңе дұрыс болмады. Әрекетті қайталаңыз"); }
    QString offlinePanel(const std::optional<QString> &time, qsizetype waiting) const override
    {
        // The parentheses are needed because + binds tighter than ?:. Without them the warning
        // about new orders would be joined to noServer() alone and be lost whenever a time is
        // given.
        QString text = (time ? QStringLiteral("Байланыс жоқ, соңғы жаңарту ") + *time : noServer())
            + QStringLiteral(". Жаңа тапсырыстар келмейді, басулар экранда сақталады");
        // A count of zero adds nothing. With the time "14:05" and 2 waiting, the text starts
        // "Байланыс жоқ, соңғы жаңарту 14:05." and ends " · жіберуді күтуде: 2".
        if (waiting > 0)
            text += QStringLiteral(" · ") + waitingToSend(waiting);
        return text;
    }
    // Opens like offlinePanel() but takes no count of waiting taps: it tells people that assembly
    // cannot be marked until the connection is back. The two openings are separate copies, so a
    // change of wording has to be made in both.
    QString offlineAssembly(const std::optional<QString> &time) const override
    {
        return (time ? QStringLiteral("Байланыс жоқ, соңғы жаңарту ") + *time : noServer())
            + QStringLiteral(
                   ". Жаңа тапсырыстар келмейді, жинауды белгілеу мүмкін емес: байланысты күтіңіз");
    }
    QString flagCancelled() const override { return QStringLiteral("жойылды"); }
    QString flagProblem() const override { return QStringLiteral("мәселе"); }
    QString flagRemake() const override { return QStringLiteral("қайта жасау"); }
    QString flagLate() const override { return QStringLiteral("кешігуде"); }
    QString flagNew() const override { return QStringLiteral("жаңа"); }
    QString flagPaused() const override { return QStringLiteral("үзіліс"); }
    QString flagUrgent() const override { return QStringLiteral("шұғыл"); }
    // Kazakh expresses "by this time" with a dative ending on the time itself, where the Russian
    // entry puts a preposition before it. The ending depends on how the time is read aloud, so it
    // is left to kkCase() and not written as a fixed suffix.
    QString flagBy(const QString &time) const override { return kkCase(time, KkCase::dat); }
    // The colon lets the time stay without a case ending, so kkCase() is not needed here.
    QString flagStartAt(const QString &time) const override { return QStringLiteral("бастау: ") + time; }
    QString orderLine(qint64 number, const QString &type, const std::optional<QString> &time) const override
    {
        QString text = QStringLiteral("№ ") + QString::number(number) + QStringLiteral(" · ") + type;
        // Without a time the line ends after the order type: number 12 with "Жеткізу" gives "№ 12
        // · Жеткізу". With one, a space and the time in the dative follow, the same form that
        // flagBy() shows.
        if (time)
            text += u' ' + kkCase(*time, KkCase::dat);
        return text;
    }
    QString cancelledRibbon(const std::optional<QString> &time) const override
    {
        // The two forms are separate sentences because the time comes first in Kazakh. "Жойылды"
        // opens the sentence with a capital when there is no time; after one it is in lower case,
        // as in "14:05 жойылды. Аяқтамаңыз".
        if (!time)
            return QStringLiteral("Жойылды. Аяқтамаңыз");
        return *time + QStringLiteral(" жойылды. Аяқтамаңыз");
    }
    QString cancelReasonLine(const QString &reason) const override { return QStringLiteral("Себебі: ") + reason; }
    QString remakeLine(const QString &reason) const override { return QStringLiteral("Қайта жасау: ") + reason; }
    // Takes the reason as display text, such as a result of problemReason(), not as a code. It is
    // inserted unchanged.
    QString problemLine(const QString &reason, const std::optional<QString> &comment) const override
    {
        QString text = QStringLiteral("Мәселе: ") + reason;
        // The test is for a missing comment, not an empty one: nullopt leaves the line at the
        // reason, while any string that is present brings the " · " separator with it.
        if (comment)
            text += QStringLiteral(" · ") + *comment;
        return text;
    }
    QString comment(const QString &text) const override { return QStringLiteral("Түсініктеме: ") + text; }
    QString comesWithOrder() const override { return QStringLiteral("Тапсырыстың қалғанымен бірге шығады"); }
    QString waitsForNetwork() const override { return QStringLiteral("Байланысты күтуде, өздігінен жіберіледі"); }
    QString orderReady() const override { return QStringLiteral("Тапсырыс дайын"); }
    QString cardActions() const override { return QStringLiteral("Тапсырыс әрекеттері"); }
    QString queueEmpty() const override { return QStringLiteral("Кезек бос"); }
    QString nobodyOnLine() const override { return QStringLiteral("Линияда ешкім жоқ"); }
    QString joinLineHint() const override { return QStringLiteral("Линияға «Қызметкер» қосымшасында тұрыңыз: ауысым басында немесе «Цехты ауыстыру» түймесімен"); }
    QString totalNow() const override { return QStringLiteral("Қазір барлығы керек"); }
    QString nothingToCook() const override { return QStringLiteral("Әзірге ештеңе жоқ"); }
    QString cancelSeen() const override { return QStringLiteral("Түсінікті, алып тастау"); }
    QString pauseAction() const override { return QStringLiteral("Үзіліс"); }
    QString resumeAction() const override { return QStringLiteral("Жалғастыру"); }
    QString resolveAction() const override { return QStringLiteral("Мәселе шешілді"); }
    QString problemAction() const override { return QStringLiteral("Мәселе"); }
    // The Kazakh noun follows the number, "Мәселе · № 12 тапсырыс", where the Russian one precedes
    // it. This is why the whole phrase is an entry and the number is passed in.
    QString problemOrder(qint64 number) const override { return QStringLiteral("Мәселе · № ") + QString::number(number) + QStringLiteral(" тапсырыс"); }
    QString whatHappened() const override { return QStringLiteral("Не болды"); }
    QString whatRanOut() const override { return QStringLiteral("Не таусылды"); }
    QString commentIfNeeded() const override { return QStringLiteral("Қажет болса, түсініктеме"); }
    QString adminSeesAtOnce() const override { return QStringLiteral("Хабарламаны әкімші бірден көреді."); }
    QString send() const override { return QStringLiteral("Жіберу"); }
    QString remake() const override { return QStringLiteral("Қайта жасау"); }
    // The accusative ending sits on the fixed word "тапсырысты" after the number, so the number
    // needs no ending of its own and any value fits.
    QString remakeOrder(qint64 number) const override { return QStringLiteral("№ ") + QString::number(number) + QStringLiteral(" тапсырысты қайта жасау"); }
    // Unlisted causes, an empty code included, read as "other". The codes are separate from those
    // of problemReason() and stopCause(): each of the three methods knows just its own list.
    QString remakeCause(const QString &code) const override
    {
        if (code == u"BURNT")
            return QStringLiteral("Тым қатты пісті");
        if (code == u"WRONG")
            return QStringLiteral("Құрамы басқа");
        if (code == u"DROPPED")
            return QStringLiteral("Түсіп кетті");
        if (code == u"RETURNED")
            return QStringLiteral("Қонақ қайтарды");
        return QStringLiteral("Басқа");
    }
    QString undoLast() const override { return QStringLiteral("Қайтару"); }
    QString modeOrders() const override { return QStringLiteral("Тапсырыстар"); }
    QString modeDishes() const override { return QStringLiteral("Тағамдар"); }
    QString dataFrom(const QString &time) const override { return QStringLiteral("Соңғы деректер: ") + time; }
    QString noInternet() const override { return QStringLiteral("Интернетсіз жұмыс істеп жатырмыз"); }
    // Shared by tapsWaiting() and offlinePanel(), which place it in the middle of a sentence. Keep
    // the lower-case start and leave out a full stop, or both longer texts change with it.
    QString waitingToSend(qsizetype count) const override { return QStringLiteral("жіберуді күтуде: ") + QString::number(count); }
    QString screenSettings() const override { return QStringLiteral("Экран баптаулары"); }
    QString teamTap() const override { return QStringLiteral("Басу линиядағылардың бәріне есептеледі"); }
    QString remakeReady() const override { return QStringLiteral("Дайынды қайта жасау"); }
    QString preorders() const override { return QStringLiteral("Алдын ала тапсырыстар"); }
    // Overridden because of the word for "start" between number and time. The similar readyAt()
    // has just the number sign and a dot, so the inherited text serves Kazakh as well.
    QString upcoming(qint64 number, const QString &time) const override { return QStringLiteral("№ ") + QString::number(number) + QStringLiteral(" · басталуы ") + time; }
    QString screenLanguage() const override { return QStringLiteral("Экран тілі"); }
    QString screenThemeTitle() const override { return QStringLiteral("Экран тақырыбы"); }
    QString refresh() const override { return QStringLiteral("Жаңарту"); }
    QString unpair() const override { return QStringLiteral("Құрылғыны ажырату"); }
    QString staffStale() const override { return QStringLiteral("Аспаздар тізімі жаңармады"); }
    QString onLine() const override { return QStringLiteral("Линияда"); }
    QString leaveLine() const override { return QStringLiteral("Линиядан шығу"); }
    // The name follows a colon and stays exactly as given. Building it into the phrase would call
    // for a case ending that depends on the name.
    QString leaveLineTitle(const QString &name) const override { return QStringLiteral("Линиядан шығу: ") + name + u'?'; }
    QString leaveLineText() const override { return QStringLiteral("Бұл экрандағы басулар енді сізге жазылмайды. Құрылғы қосулы қалады."); }
    QString startNow() const override { return QStringLiteral("Қазір бастау"); }
    QString startNowTitle(qint64 number) const override { return QStringLiteral("№ ") + QString::number(number) + QStringLiteral(" тапсырысты қазір бастау керек пе?"); }
    QString startNowText(const QString &time) const override { return QStringLiteral("Есеп бойынша басталуы ") + time + QStringLiteral(". Тапсырыс аспазшыларда кәдімгідей бірден пайда болады, тапсырыс тарихында кім ертерек бастағаны көрінеді."); }

    // A Kazakh noun stays in the singular after a number, so no plural form is chosen, unlike in
    // the Russian entry: 1 and 5 orders read "1 тапсырыс" and "5 тапсырыс".
    QString assemblyCounts(qint64 orders, qint64 ready) const override { return QString::number(orders) + QStringLiteral(" тапсырыс · ") + QString::number(ready) + QStringLiteral(" беруге дайын"); }
    QString assemblyEmpty() const override { return QStringLiteral("Жинауда тапсырыс жоқ"); }
    QString readyMarkedBy(const QString &code) const override
    {
        if (code == u"KITCHEN")
            return QStringLiteral("Дайын деп аспаз белгілейді");
        if (code == u"TILL")
            return QStringLiteral("Дайын деп кассир белгілейді");
        // Every code except "KITCHEN" and "TILL" names the assembler, so an unknown setting still
        // tells the staff that somebody on the assembly side marks the order.
        return QStringLiteral("Дайын деп жинаушы белгілейді");
    }
    QString waitForButton(const QString &names) const override { return QStringLiteral("Күтеміз: ") + names; }
    // Same words as waitForButton() but with a small first letter, for use inside a line and not
    // at its start. A change of wording belongs in both.
    QString waitFor(const QString &names) const override { return QStringLiteral("күтеміз: ") + names; }
    QString waitForChecks() const override { return QStringLiteral("Барлық позицияны белгілеңіз"); }
    QString stationInWork() const override { return QStringLiteral("жұмыста"); }
    QString startAssembly() const override { return QStringLiteral("Жинауды бастау"); }
    // The station's name is set between a colon and a comma, so it needs no case ending: station
    // "Гриль" and number 12 give "Қайта жасау: Гриль, № 12 тапсырыс".
    QString remakeStation(const QString &station, qint64 number) const override { return QStringLiteral("Қайта жасау: ") + station + QStringLiteral(", № ") + QString::number(number) + QStringLiteral(" тапсырыс"); }
    QString overrideButton() const override { return QStringLiteral("Белгілемей беру (әкімші)"); }
    QString overrideTitle(qint64 number) const override { return QStringLiteral("Белгілемей беру: № ") + QString::number(number) + QStringLiteral(" тапсырыс"); }
    QString notReady(const QString &list) const override { return QStringLiteral("Дайын емес: ") + list; }
    QString notChecked(const QString &list) const override { return QStringLiteral("Белгіленбеген: ") + list; }
    QString overrideNote() const override { return QStringLiteral("Әкімші өз пайдаланушы атымен рұқсат береді. Тапсырыс тарихына жазылады"); }
    QString reason() const override { return QStringLiteral("Себеп"); }
    QString handOut() const override { return QStringLiteral("Беру"); }
    QString numberOnReceipt() const override { return QStringLiteral("Тапсырыс нөмірі чекте бар"); }
    QString preparing() const override { return QStringLiteral("Дайындалуда"); }
    QString canPickUp() const override { return QStringLiteral("Алуға болады"); }
    QString justNow() const override { return QStringLiteral("Жаңа ғана"); }
    QString stopList() const override { return QStringLiteral("Стоп-тізім"); }
    QString stopListHint() const override { return QStringLiteral("Стоптағы тағам кассада, сайтта, қосымшада және агрегаторларда сатылмайды"); }
    QString stopListReadOnly() const override { return QStringLiteral("Стопқа қоюды және алуды осындай құқығы бар қызметкер жасай алады"); }
    QString findDish() const override { return QStringLiteral("Тағамды табу"); }
    QString noDishes() const override { return QStringLiteral("Ештеңе табылмады"); }
    QString inStop() const override { return QStringLiteral("Стопта"); }
    QString onSale() const override { return QStringLiteral("Сатылымда"); }
    QString putInStop() const override { return QStringLiteral("Стопқа"); }
    // The opening quotation mark is a single character and the closing one begins the literal, so
    // the name is enclosed without changing it. The next two entries are built the same way.
    QString dishBack(const QString &name) const override { return u'«' + name + QStringLiteral("» қайта сатылады"); }
    QString dishStopped(const QString &name) const override { return u'«' + name + QStringLiteral("» стопта"); }
    QString dishStopTitle(const QString &name) const override { return u'«' + name + QStringLiteral("» стопқа"); }
    QString whyStop() const override { return QStringLiteral("Неге"); }
    // "EQUIPMENT" is also a code of problemReason(), but here it gives a fuller text, that the
    // equipment broke down. The methods share no table, so each wording can be changed alone.
    QString stopCause(const QString &code) const override
    {
        if (code == u"RAN_OUT")
            return QStringLiteral("Өнім таусылды");
        if (code == u"EQUIPMENT")
            return QStringLiteral("Жабдық бұзылды");
        if (code == u"PACKAGING")
            return QStringLiteral("Қаптама жоқ");
        return QStringLiteral("Басқа");
    }

    QString voiceTitle() const override { return QStringLiteral("Дауыс"); }
    QString voiceBranchOff() const override { return QStringLiteral("Филиалда дауыс өшірулі. Оны әкімші Vemba Бизнесте қосады: «Филиал және құрылғылар»"); }
    // Zero gets words of its own, "none yet", in place of "0 оқиға"; other counts are put before
    // an unchanged noun, as in "5 оқиға". The parentheses keep the opening words in front of both
    // outcomes.
    QString voiceBranchOn(qint64 count) const override
    {
        return QStringLiteral("Филиал дауысты қосты: ")
            + (count == 0 ? QStringLiteral("әзірге бірде-бір оқиға жоқ") : QString::number(count) + QStringLiteral(" оқиға"));
    }
    QString voiceOnHere() const override { return QStringLiteral("Осы экранда сөйлеу"); }
    // The way is checked before the language, because without a suitable voice the interface
    // language no longer decides what is heard. "asShown" has no branch: it, like any unlisted
    // way, reaches the last return, where just "kk" counts as Kazakh.
    QString voiceWay(const QString &language, const QString &way) const override
    {
        if (way == u"russian")
            return QStringLiteral("Бұл құрылғыда қазақша дауыс жоқ. Экран орысша сөйлейді");
        if (way == u"soundOnly")
            return QStringLiteral("Бұл құрылғыда дауыс жоқ. Экран тек дыбыс береді");
        return language == u"kk" ? QStringLiteral("Экран құрылғы дауысымен қазақша сөйлейді")
                                 : QStringLiteral("Экран құрылғы дауысымен орысша сөйлейді");
    }
    QString voiceVolume() const override { return QStringLiteral("Дыбыс деңгейі"); }
    QString voiceQuiet() const override { return QStringLiteral("Тыныш сағаттар"); }
    QString voiceQuietNote() const override { return QStringLiteral("Бұл сағаттарда экран үндемейді"); }
    // This label and the next stand alone, without a time. In running Kazakh these words follow
    // the time they belong to, so they are not pieces to put in front of one.
    QString voiceFrom() const override { return QStringLiteral("Бастап"); }
    QString voiceTo() const override { return QStringLiteral("Дейін"); }
    QString voiceListen() const override { return QStringLiteral("Тыңдау"); }

private:
    // Private, so that the table is created just inside instance() and stringsFor() hands out the
    // same object each time. It can call the base constructor because that one is protected.
    KkStrings() = default;
};
