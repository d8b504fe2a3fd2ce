/*
 * Gives each kitchen text as a virtual method, so that a caller holding a Strings reference gets
 * the language of the object behind it. Fixed texts are returned as they are; others choose by a
 * code or join values to fixed pieces. Where an entry calls another, as offlinePanel() calls
 * noServer() and waitingToSend(), the call is virtual too, so a derived table supplies its own
 * piece. The shared words are reached through common(), which picks its table by code(). With no
 * state in a table, a change of language means taking another object from stringsFor(), not
 * altering this one.
 */
#pragma once

#include "kit/i18n/kelmar_strings.h"
#include "kit/i18n/russian_plural.h"

#include <QObject>
#include <QString>

#include <optional>

// The Russian texts of the kitchen screens and the screen controller. KkStrings derives from it and
// overrides every entry it translates; an entry it does not override reads the same in both
// languages. Tables hold no state: there is one instance per language (stringsFor). Screens read
// the table of the current language as an object whose entries they call (`texts.queueEmpty()`,
// the shared words through `texts.common.close()`).
//
// An entry is a Q_INVOKABLE virtual const method written here with its Russian text (one line; a
// short body where it chooses between texts), overridden in KkStrings with the Kazakh one unless it
// stays Russian. tests/i18n/tst_text_tables.cpp goes through every invokable method of the table:
// it fails when the Kazakh text equals the Russian one and the entry is not listed there as kept in
// Russian, and when an entry with parameters has no sample arguments there.
class Strings : public QObject
{
    Q_OBJECT
    // The shared table of the same language, for the views (`texts.common.close()`).
    Q_PROPERTY(KelmarStrings *common READ commonTable CONSTANT)

public:
    // The one Russian kitchen table.
    static const Strings &instance();

    // "ru" or "kk": the language of this table.
    virtual QString code() const { return QStringLiteral("ru"); }
    // The shared table of the same language.
    virtual const KelmarStrings &common() const;

    // Server address errors.
    Q_INVOKABLE virtual QString addressEmpty() const { return QStringLiteral("Укажите адрес компьютера филиала"); }
    Q_INVOKABLE virtual QString addressMalformed() const { return QStringLiteral("Это не похоже на адрес компьютера филиала. Проверьте его у администратора"); }
    // About an address that was understood but lacks encryption, unlike addressMalformed(), which
    // is for one that does not look like an address.
    Q_INVOKABLE virtual QString addressCleartext() const { return QStringLiteral("Без защищённого подключения можно работать только с компьютером внутри филиала. Проверьте адрес у администратора"); }

    // Too many sign-in attempts; with the minutes to wait when the server said how long. The text
    // is the shared table's.
    Q_INVOKABLE QString lockedFor(std::optional<int> minutes) const { return common().lockedFor(minutes); }

    // Messages of the screen controller.
    Q_INVOKABLE virtual QString edgeNotice() const { return QStringLiteral("Компьютер филиала не отвечает. Экран работает через интернет"); }
    // A text of its own, not noServer() joined to retryingAuto(): a change to either of those is
    // not carried over to this one.
    Q_INVOKABLE virtual QString noServerRetrying() const { return QStringLiteral("Нет связи с Vemba. Повторяем сами"); }
    Q_INVOKABLE virtual QString deviceRevoked() const { return QStringLiteral("Устройство отключено администратором: подключите заново"); }
    Q_INVOKABLE virtual QString secureStore() const { return QStringLiteral("Защищённое хранилище устройства недоступно: ключ подключения не сохранить. Попросите администратора подключить устройство снова; если ошибка повторится, перезапустите устройство или переустановите приложение"); }
    // The reason goes in unchanged after the colon, so it has to be text for the screen already,
    // not a code.
    Q_INVOKABLE virtual QString notApplied(const QString &reason) const { return QStringLiteral("Не применено после восстановления связи: ") + reason; }
    Q_INVOKABLE virtual QString replyNotUnderstood() const { return QStringLiteral("Сервер ответил непонятно. На экране последние полученные данные"); }
    // The server answers, but the queue's taps could not be sent yet.
    Q_INVOKABLE virtual QString tapsWaiting(qsizetype count) const { return QStringLiteral("Сервер на связи, ") + waitingToSend(count); }
    // A tap could not be written to the device's protected store.
    Q_INVOKABLE virtual QString tapNotSaved() const { return QStringLiteral("Отметка не сохранена: хранилище устройства не записывает. Экран работает, сохранить попробуем снова"); }
    // Stored taps this version cannot read are kept aside, never sent.
    Q_INVOKABLE virtual QString storedTapsAside(qsizetype count) const { return QStringLiteral("Сохранённые отметки не прочитаны и отложены, отправлены не будут: ") + QString::number(count) + QStringLiteral(". Сообщите администратору"); }
    // Kitchen actions need somebody signed in on the line.
    Q_INVOKABLE virtual QString nobodyOnStation() const { return QStringLiteral("На линии никого нет: встаньте на линию в приложении «Сотрудник»"); }

    // Screen titles.
    Q_INVOKABLE virtual QString assemblyTitle() const { return QStringLiteral("Сборка"); }
    Q_INVOKABLE virtual QString boardTitle() const { return QStringLiteral("Экран готовности"); }

    // Code-to-text mappings; a code not listed gives the last text of the row.
    Q_INVOKABLE virtual QString orderType(const QString &code) const
    {
        // The comparison is exact and depends on case. A new code needs a branch here and in
        // KkStrings::orderType(); with just one of them, one language would name the type while
        // the other showed the general word.
        if (code == u"DINE_IN")
            return QStringLiteral("Зал");
        if (code == u"PICKUP")
            return QStringLiteral("Самовывоз");
        if (code == u"DELIVERY")
            return QStringLiteral("Доставка");
        // Also reached with an empty code. The word means simply "order", so it stays true
        // whatever the type turns out to be.
        return QStringLiteral("Заказ");
    }
    Q_INVOKABLE virtual QString dish(const QString &status) const
    {
        if (status == u"COOKING")
            return QStringLiteral("Готовится");
        if (status == u"READY")
            return QStringLiteral("Готово");
        // An unlisted status reads as waiting, the state before cooking: a dish is called ready
        // for exactly "READY" and nothing else.
        return QStringLiteral("Ждёт");
    }
    Q_INVOKABLE virtual QString problemReason(const QString &code) const
    {
        if (code == u"NO_INGREDIENT")
            return QStringLiteral("Нет ингредиента");
        if (code == u"EQUIPMENT")
            return QStringLiteral("Оборудование");
        if (code == u"ORDER_ERROR")
            return QStringLiteral("Ошибка заказа");
        if (code == u"CLARIFICATION")
            return QStringLiteral("Нужно уточнение");
        // The same code word as a problem's reason, shown with a capital. The card flag
        // flagRemake() has this word in lower case as a separate entry.
        if (code == u"REMAKE")
            return QStringLiteral("Переделка");
        return QStringLiteral("Другое");
    }
    // Returns lower-case words meant to follow a name, as in stationStatus(): name "Гриль" with
    // the code "STATION_READY" gives "Гриль: готово".
    Q_INVOKABLE virtual QString stationState(const QString &code) const
    {
        if (code == u"STATION_READY")
            return QStringLiteral("готово");
        if (code == u"QUEUED")
            return QStringLiteral("ждёт");
        if (code == u"PROBLEM")
            return QStringLiteral("проблема");
        if (code == u"PAUSED")
            return QStringLiteral("пауза");
        // Unlisted codes read as "being cooked", while dish() falls back to "waiting". The codes
        // of the two are not interchangeable: "READY" passed here would come out as "готовится",
        // because this list has "STATION_READY".
        return QStringLiteral("готовится");
    }

    // --- the station screen and its sheets

    Q_INVOKABLE virtual QString appTitle() const { return QStringLiteral("Vemba · Кухня"); }
    // Screen choice and the offline screen.
    Q_INVOKABLE virtual QString noServer() const { return QStringLiteral("Нет связи с Vemba"); }
    Q_INVOKABLE virtual QString retryingAuto() const { return QStringLiteral("Повторяем автоматически"); }
    Q_INVOKABLE virtual QString pairAgain() const { return QStringLiteral("Подключить заново"); }
    Q_INVOKABLE virtual QString unpairTitle() const { return QStringLiteral("Отключить устройство?"); }
    Q_INVOKABLE virtual QString unpairText() const { return QStringLiteral("Подключить экран снова сможет администратор своим номером и паролем. Неотправленные отметки не пропадут: они уйдут после подключения."); }
    Q_INVOKABLE virtual QString unpairAction() const { return QStringLiteral("Отключить"); }
    // Errors shown by the screens.
    Q_INVOKABLE virtual QString tapsNotSent() const { return QStringLiteral("Не все отметки отправлены. Дождитесь связи, они уйдут сами, и попробуйте снова"); }
    // Differs from tapsNotSent() in what has to happen first: there a connection is enough and the
    // taps go by themselves, here an administrator has to pair the screen again in the same
    // network.
    Q_INVOKABLE virtual QString tapsNotSentUnpaired() const { return QStringLiteral("Не все отметки отправлены. Они уйдут, когда администратор снова подключит экран в этой сети"); }
    Q_INVOKABLE virtual QString unknownError() const { return QStringLiteral("Что-то пошло не так. Повторите действие"); }
    // The offline panel and the message strip; `time` is the last good refresh as hours and minutes.
    Q_INVOKABLE virtual QString offlinePanel(const std::optional<QString> &time, qsizetype waiting) const
    {
        // The opening depends on whether there was a good refresh: "Нет связи с 14:05" when the
        // time is known, noServer() when not. The parentheses make the rest of the sentence follow
        // both, since + would otherwise bind to the last operand alone.
        QString text = (time ? QStringLiteral("Нет связи с ") + *time : noServer())
            + QStringLiteral(". Новые заказы не приходят, нажатия сохраняются на экране");
        // Nothing is added for an empty queue. With 3 taps waiting the text ends in " · ждут
        // отправки: 3".
        if (waiting > 0)
            text += QStringLiteral(" · ") + waitingToSend(waiting);
        return text;
    }
    Q_INVOKABLE virtual QString offlineAssembly(const std::optional<QString> &time) const
    {
        // Both openings lack a full stop because the common ending starts with one. No count of
        // taps is shown here, in line with the text, which says that assembly cannot be marked
        // while offline.
        return (time ? QStringLiteral("Нет связи с ") + *time : noServer())
            + QStringLiteral(". Новые заказы не приходят, сборку не отметить: подождите связь");
    }

    // Cards: flags, order line, blocks.
    Q_INVOKABLE virtual QString flagCancelled() const { return QStringLiteral("отменён"); }
    // The flags are short labels in lower case. Those that are adjectives or participles, this one
    // and flagNew(), are masculine to agree with the word "заказ"; a flag added for an order
    // should follow suit.
    Q_INVOKABLE virtual QString flagProblem() const { return QStringLiteral("проблема"); }
    Q_INVOKABLE virtual QString flagRemake() const { return QStringLiteral("переделка"); }
    Q_INVOKABLE virtual QString flagLate() const { return QStringLiteral("опаздывает"); }
    Q_INVOKABLE virtual QString flagNew() const { return QStringLiteral("новый"); }
    Q_INVOKABLE virtual QString flagPaused() const { return QStringLiteral("пауза"); }
    Q_INVOKABLE virtual QString flagUrgent() const { return QStringLiteral("срочно"); }
    // The preposition is part of the entry and not left to the caller, because Kazakh has an
    // ending after the time instead: "к 14:05" here answers to kkCase() there.
    Q_INVOKABLE virtual QString flagBy(const QString &time) const { return QStringLiteral("к ") + time; }
    Q_INVOKABLE virtual QString flagStartAt(const QString &time) const { return QStringLiteral("старт в ") + time; }
    // The type is display text, such as a result of orderType(). Number 12, "Доставка" and the
    // time "14:05" give "№ 12 · Доставка к 14:05"; without a time the line stops after the type.
    Q_INVOKABLE virtual QString orderLine(qint64 number, const QString &type, const std::optional<QString> &time) const
    {
        QString text = QStringLiteral("№ ") + QString::number(number) + QStringLiteral(" · ") + type;
        if (time)
            text += QStringLiteral(" к ") + *time;
        return text;
    }
    Q_INVOKABLE virtual QString cancelledRibbon(const std::optional<QString> &time) const
    {
        // With no time the preposition has to go as well, so this is a separate sentence and not
        // the one below with a gap in it.
        if (!time)
            return QStringLiteral("Отменён. Не доделывайте");
        return QStringLiteral("Отменён в ") + *time + QStringLiteral(". Не доделывайте");
    }
    Q_INVOKABLE virtual QString cancelReasonLine(const QString &reason) const { return QStringLiteral("Причина: ") + reason; }
    Q_INVOKABLE virtual QString remakeLine(const QString &reason) const { return QStringLiteral("Переделка: ") + reason; }
    // Joins two texts of different origin: the reason, already turned into words, and an optional
    // comment. "Оборудование" with the comment "печь" gives "Проблема: Оборудование · печь".
    Q_INVOKABLE virtual QString problemLine(const QString &reason, const std::optional<QString> &comment) const
    {
        QString text = QStringLiteral("Проблема: ") + reason;
        // Tests whether a comment is present, not whether it has characters: nullopt alone leaves
        // out the separator.
        if (comment)
            text += QStringLiteral(" · ") + *comment;
        return text;
    }
    // In problemLine() the parameter of the same name hides this method, so the comment there is
    // added bare, without this prefix.
    Q_INVOKABLE virtual QString comment(const QString &text) const { return QStringLiteral("Комментарий: ") + text; }
    Q_INVOKABLE virtual QString comesWithOrder() const { return QStringLiteral("Выйдет вместе с остальным заказом"); }
    Q_INVOKABLE virtual QString waitsForNetwork() const { return QStringLiteral("Ожидает связи, отправится само"); }
    Q_INVOKABLE virtual QString orderReady() const { return QStringLiteral("Заказ готов"); }
    Q_INVOKABLE virtual QString cardActions() const { return QStringLiteral("Действия с заказом"); }
    Q_INVOKABLE virtual QString queueEmpty() const { return QStringLiteral("Очередь пуста"); }
    Q_INVOKABLE virtual QString nobodyOnLine() const { return QStringLiteral("На линии никого нет"); }
    // Quotes the name of another application and of a button in it. If either is renamed there,
    // this text and its Kazakh override have to follow, or staff will look for a button that does
    // not exist.
    Q_INVOKABLE virtual QString joinLineHint() const { return QStringLiteral("Встаньте на линию в приложении «Сотрудник»: в начале смены или кнопкой «Сменить цех»"); }

    // The dishes view.
    Q_INVOKABLE virtual QString totalNow() const { return QStringLiteral("Всего нужно сейчас"); }
    Q_INVOKABLE virtual QString nothingToCook() const { return QStringLiteral("Пока ничего"); }

    // The card menu, the problem and remake sheets, undo.
    Q_INVOKABLE virtual QString cancelSeen() const { return QStringLiteral("Понятно, убрать"); }
    Q_INVOKABLE virtual QString pauseAction() const { return QStringLiteral("Пауза"); }
    Q_INVOKABLE virtual QString resumeAction() const { return QStringLiteral("Продолжить"); }
    Q_INVOKABLE virtual QString resolveAction() const { return QStringLiteral("Проблема решена"); }
    Q_INVOKABLE virtual QString problemAction() const { return QStringLiteral("Проблема"); }
    // The number ends the phrase here, but in Kazakh a noun comes after it. Passing the number in
    // lets each language choose the order of words, which joining pieces in the screen would not.
    Q_INVOKABLE virtual QString problemOrder(qint64 number) const { return QStringLiteral("Проблема · заказ № ") + QString::number(number); }
    Q_INVOKABLE virtual QString whatHappened() const { return QStringLiteral("Что случилось"); }
    Q_INVOKABLE virtual QString whatRanOut() const { return QStringLiteral("Что закончилось"); }
    Q_INVOKABLE virtual QString commentIfNeeded() const { return QStringLiteral("Комментарий, если нужно"); }
    Q_INVOKABLE virtual QString adminSeesAtOnce() const { return QStringLiteral("Сообщение сразу увидит администратор."); }
    Q_INVOKABLE virtual QString send() const { return QStringLiteral("Отправить"); }
    Q_INVOKABLE virtual QString remake() const { return QStringLiteral("Переделка"); }
    Q_INVOKABLE virtual QString remakeOrder(qint64 number) const { return QStringLiteral("Переделка заказа № ") + QString::number(number); }
    // Turns the cause of a remake into words, with "Другое" for a code not listed. It shares no
    // codes with problemReason(), although a remake can itself be the reason of a problem there.
    Q_INVOKABLE virtual QString remakeCause(const QString &code) const
    {
        if (code == u"BURNT")
            return QStringLiteral("Подгорело");
        if (code == u"WRONG")
            return QStringLiteral("Не тот состав");
        if (code == u"DROPPED")
            return QStringLiteral("Упало");
        if (code == u"RETURNED")
            return QStringLiteral("Гость вернул");
        return QStringLiteral("Другое");
    }
    Q_INVOKABLE virtual QString undoLast() const { return QStringLiteral("Вернуть"); }

    // The top bar and the screen menu.
    Q_INVOKABLE virtual QString modeOrders() const { return QStringLiteral("Заказы"); }
    Q_INVOKABLE virtual QString modeDishes() const { return QStringLiteral("Блюда"); }
    Q_INVOKABLE virtual QString dataFrom(const QString &time) const { return QStringLiteral("Данные от ") + time; }
    Q_INVOKABLE virtual QString noInternet() const { return QStringLiteral("Без интернета, работаем"); }
    // Used inside tapsWaiting() and offlinePanel(), hence the lower-case start and no full stop.
    // The count stands after a colon so that no noun has to agree with it: 1 and 5 read equally
    // well.
    Q_INVOKABLE virtual QString waitingToSend(qsizetype count) const { return QStringLiteral("ждут отправки: ") + QString::number(count); }
    Q_INVOKABLE virtual QString screenSettings() const { return QStringLiteral("Настройки экрана"); }
    Q_INVOKABLE virtual QString teamTap() const { return QStringLiteral("Нажатие засчитывается всем, кто на линии"); }
    Q_INVOKABLE virtual QString remakeReady() const { return QStringLiteral("Переделка готового"); }
    // Has no word to translate, just the number sign, a dot and the time, and so KkStrings
    // inherits it. Adding a word here would show Russian on the Kazakh screen until an override is
    // written.
    Q_INVOKABLE virtual QString readyAt(qint64 number, const QString &time) const { return QStringLiteral("№ ") + QString::number(number) + QStringLiteral(" · ") + time; }
    Q_INVOKABLE virtual QString preorders() const { return QStringLiteral("Предзаказы"); }
    Q_INVOKABLE virtual QString upcoming(qint64 number, const QString &time) const { return QStringLiteral("№ ") + QString::number(number) + QStringLiteral(" · старт ") + time; }
    Q_INVOKABLE virtual QString screenLanguage() const { return QStringLiteral("Язык экрана"); }
    Q_INVOKABLE virtual QString screenThemeTitle() const { return QStringLiteral("Тема экрана"); }
    Q_INVOKABLE virtual QString refresh() const { return QStringLiteral("Обновить"); }
    Q_INVOKABLE virtual QString unpair() const { return QStringLiteral("Отключить устройство"); }
    Q_INVOKABLE virtual QString staffStale() const { return QStringLiteral("Список поваров не обновился"); }
    Q_INVOKABLE virtual QString onLine() const { return QStringLiteral("На линии"); }
    Q_INVOKABLE virtual QString team() const { return QStringLiteral("Команда"); }
    Q_INVOKABLE virtual QString leaveLine() const { return QStringLiteral("Уйти с линии"); }
    // The name stands after a colon in the form in which it is given, so it needs no declension.
    Q_INVOKABLE virtual QString leaveLineTitle(const QString &name) const { return QStringLiteral("Уйти с линии: ") + name + u'?'; }
    Q_INVOKABLE virtual QString leaveLineText() const { return QStringLiteral("Нажатия на этом экране больше не будут записываться на вас. Устройство остаётся подключённым."); }
    Q_INVOKABLE virtual QString startNow() const { return QStringLiteral("Начать сейчас"); }
    // The number falls in the middle of the question, so the text is built from three pieces;
    // order 12 gives "Начать заказ № 12 сейчас?".
    Q_INVOKABLE virtual QString startNowTitle(qint64 number) const { return QStringLiteral("Начать заказ № ") + QString::number(number) + QStringLiteral(" сейчас?"); }
    Q_INVOKABLE virtual QString startNowText(const QString &time) const { return QStringLiteral("По расчёту старт в ") + time + QStringLiteral(". Заказ сразу появится у поваров как обычный, в истории заказа будет видно, кто начал раньше."); }

    // --- the assembly screen and its sheets
    Q_INVOKABLE virtual QString assemblyCounts(qint64 orders, qint64 ready) const
    {
        // Two agreements are made separately. The noun takes one of three forms by the number of
        // orders; the adjective has just two, so form 0 takes "готов" and the other forms share
        // "готовы". With 3 orders and 1 ready: "3 заказа · 1 готов к выдаче"; with 5 and 2: "5
        // заказов · 2 готовы к выдаче".
        return QString::number(orders) + u' ' + ruPlural(orders, QStringLiteral("заказ"), QStringLiteral("заказа"), QStringLiteral("заказов"))
            + QStringLiteral(" · ") + QString::number(ready) + (ruPluralForm(ready) == 0 ? QStringLiteral(" готов") : QStringLiteral(" готовы"))
            + QStringLiteral(" к выдаче");
    }
    Q_INVOKABLE virtual QString assemblyEmpty() const { return QStringLiteral("Заказов на сборке нет"); }
    Q_INVOKABLE virtual QString readyMarkedBy(const QString &code) const
    {
        if (code == u"KITCHEN")
            return QStringLiteral("Готовым отмечает повар");
        if (code == u"TILL")
            return QStringLiteral("Готовым отмечает кассир");
        // The assembler is the answer for every code besides the two above, an empty one included.
        return QStringLiteral("Готовым отмечает сборщик");
    }
    Q_INVOKABLE virtual QString waitForButton(const QString &names) const { return QStringLiteral("Ждём: ") + names; }
    // Repeats waitForButton() with a small first letter, for a place inside a line. They are two
    // entries because the case of the letter is part of the text; reword them together.
    Q_INVOKABLE virtual QString waitFor(const QString &names) const { return QStringLiteral("ждём: ") + names; }
    Q_INVOKABLE virtual QString waitForChecks() const { return QStringLiteral("Отметьте все позиции"); }
    Q_INVOKABLE virtual QString stationInWork() const { return QStringLiteral("в работе"); }
    // Joins a name and a state and adds no words, so one version serves both languages as long as
    // the state passed in comes from the table in use.
    Q_INVOKABLE virtual QString stationStatus(const QString &name, const QString &state) const { return name + QStringLiteral(": ") + state; }
    Q_INVOKABLE virtual QString startAssembly() const { return QStringLiteral("Начать сборку"); }
    // The station stays in its given form between the colon and the comma: "Переделка: Гриль,
    // заказ № 12".
    Q_INVOKABLE virtual QString remakeStation(const QString &station, qint64 number) const { return QStringLiteral("Переделка: ") + station + QStringLiteral(", заказ № ") + QString::number(number); }
    Q_INVOKABLE virtual QString overrideButton() const { return QStringLiteral("Выдать без отметок (администратор)"); }
    Q_INVOKABLE virtual QString overrideTitle(qint64 number) const { return QStringLiteral("Выдача без отметок: заказ № ") + QString::number(number); }
    // The list arrives already joined into one string: neither this entry nor notChecked() adds
    // separators or handles an empty list in a special way.
    Q_INVOKABLE virtual QString notReady(const QString &list) const { return QStringLiteral("Не готовы: ") + list; }
    Q_INVOKABLE virtual QString notChecked(const QString &list) const { return QStringLiteral("Не отмечено: ") + list; }
    Q_INVOKABLE virtual QString overrideNote() const { return QStringLiteral("Разрешает администратор своим логином. Записывается в историю заказа"); }
    Q_INVOKABLE virtual QString reason() const { return QStringLiteral("Причина"); }
    Q_INVOKABLE virtual QString handOut() const { return QStringLiteral("Выдать"); }

    // The status board.
    Q_INVOKABLE virtual QString numberOnReceipt() const { return QStringLiteral("Номер заказа есть на чеке"); }
    Q_INVOKABLE virtual QString preparing() const { return QStringLiteral("Готовится"); }
    Q_INVOKABLE virtual QString canPickUp() const { return QStringLiteral("Можно забирать"); }
    Q_INVOKABLE virtual QString justNow() const { return QStringLiteral("Только что"); }

    // The stop list.
    Q_INVOKABLE virtual QString stopList() const { return QStringLiteral("Стоп-лист"); }
    Q_INVOKABLE virtual QString stopListHint() const { return QStringLiteral("Блюдо в стопе не продаётся на кассе, сайте, в приложении и у агрегаторов"); }
    Q_INVOKABLE virtual QString stopListReadOnly() const { return QStringLiteral("Ставить и снимать стоп может сотрудник с таким правом"); }
    Q_INVOKABLE virtual QString findDish() const { return QStringLiteral("Найти блюдо"); }
    Q_INVOKABLE virtual QString noDishes() const { return QStringLiteral("Ничего не нашлось"); }
    Q_INVOKABLE virtual QString inStop() const { return QStringLiteral("В стопе"); }
    Q_INVOKABLE virtual QString onSale() const { return QStringLiteral("В продаже"); }
    // Russian tells the action from the state by the ending: "в стоп" puts a dish on the list, "в
    // стопе" in inStop() says it is there. The same difference separates dishStopTitle() from
    // dishStopped().
    Q_INVOKABLE virtual QString putInStop() const { return QStringLiteral("В стоп"); }
    Q_INVOKABLE virtual QString dishBack(const QString &name) const { return u'«' + name + QStringLiteral("» снова продаётся"); }
    Q_INVOKABLE virtual QString dishStopped(const QString &name) const { return u'«' + name + QStringLiteral("» в стопе"); }
    Q_INVOKABLE virtual QString dishStopTitle(const QString &name) const { return u'«' + name + QStringLiteral("» в стоп"); }
    Q_INVOKABLE virtual QString whyStop() const { return QStringLiteral("Почему"); }
    // The wording is for a dish taken off sale, so "EQUIPMENT" reads "Сломалось оборудование" here
    // but just "Оборудование" in problemReason(). Changing one leaves the other as it is.
    Q_INVOKABLE virtual QString stopCause(const QString &code) const
    {
        if (code == u"RAN_OUT")
            return QStringLiteral("Закончились продукты");
        if (code == u"EQUIPMENT")
            return QStringLiteral("Сломалось оборудование");
        if (code == u"PACKAGING")
            return QStringLiteral("Нет упаковки");
        return QStringLiteral("Другое");
    }

    // The voice settings sheet. `way` is how the screen speaks: "asShown", "russian" (no Kazakh
    // voice on the device) or "soundOnly" (no voice at all); `language` the interface language.
    Q_INVOKABLE virtual QString voiceTitle() const { return QStringLiteral("Голос"); }
    Q_INVOKABLE virtual QString voiceBranchOff() const { return QStringLiteral("Голос выключен для филиала. Его включает администратор в Vemba Бизнес: «Филиал и устройства»"); }
    Q_INVOKABLE virtual QString voiceBranchOn(qint64 count) const
    {
        // Zero is caught before the plural is chosen and reads as "none yet". Other counts take
        // the matching noun: "1 событие", "3 события", "5 событий". The parentheses put the
        // opening words before either outcome.
        return QStringLiteral("Филиал включил голос: ")
            + (count == 0 ? QStringLiteral("пока ни одного события")
                          : QString::number(count) + u' ' + ruPlural(count, QStringLiteral("событие"), QStringLiteral("события"), QStringLiteral("событий")));
    }
    Q_INVOKABLE virtual QString voiceOnHere() const { return QStringLiteral("Говорить на этом экране"); }
    // The two shortcomings of the device are tested first and decide the text whatever the
    // language is. "asShown" is not tested: it and any unlisted way go on to the choice by
    // language.
    Q_INVOKABLE virtual QString voiceWay(const QString &language, const QString &way) const
    {
        if (way == u"russian")
            return QStringLiteral("На этом устройстве нет казахского голоса. Экран будет говорить по-русски");
        if (way == u"soundOnly")
            return QStringLiteral("На этом устройстве нет голоса. Экран будет подавать только звук");
        // The language is the argument and not this table's code(), and the match is exact:
        // "kk-KZ" would be described as Russian, just as stringsFor() would give the Russian table
        // for it.
        return language == u"kk" ? QStringLiteral("Экран говорит по-казахски голосом устройства")
                                 : QStringLiteral("Экран говорит по-русски голосом устройства");
    }
    Q_INVOKABLE virtual QString voiceVolume() const { return QStringLiteral("Громкость"); }
    Q_INVOKABLE virtual QString voiceQuiet() const { return QStringLiteral("Тихие часы"); }
    Q_INVOKABLE virtual QString voiceQuietNote() const { return QStringLiteral("В эти часы экран молчит"); }
    // This label and the next are the two ends of the quiet hours and contain no time themselves.
    Q_INVOKABLE virtual QString voiceFrom() const { return QStringLiteral("С"); }
    Q_INVOKABLE virtual QString voiceTo() const { return QStringLiteral("До"); }
    Q_INVOKABLE virtual QString voiceListen() const { return QStringLiteral("Прослушать"); }

protected:
    // Protected and not private because KkStrings builds on it; other code gets its table from
    // instance() or stringsFor().
    Strings() = default;

private:
    // One getter serves both languages: common() looks up the shared table by the virtual code(),
    // so a Kazakh object hands out the Kazakh one. That code is fixed for an object, which is why
    // the property can be CONSTANT. qmlTable() bridges the const reference and the non-const
    // pointer that the property has to return.
    KelmarStrings *commonTable() const { return qmlTable(common()); }
};

// The kitchen table of the language: Kazakh for exactly "kk", Russian for any other code
// (also "kk-KZ" and "KK").
const Strings &stringsFor(const QString &code);
