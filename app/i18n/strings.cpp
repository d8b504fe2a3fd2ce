#include "app/i18n/strings.h"

#include "app/i18n/kk_strings.h"
#include "kit/i18n/russian_plural.h"

const Strings &Strings::instance()
{
    static const Strings table;
    return table;
}

const Strings &stringsFor(const QString &code)
{
    return code == u"kk" ? static_cast<const Strings &>(KkStrings::instance()) : Strings::instance();
}

QString Strings::code() const
{
    return QStringLiteral("ru");
}

const KelmarStrings &Strings::common() const
{
    return kelmarStringsFor(code());
}

QString Strings::addressEmpty() const
{
    return QStringLiteral("Укажите адрес компьютера филиала");
}

QString Strings::addressMalformed() const
{
    return QStringLiteral(
        "Это не похоже на адрес компьютера филиала. Проверьте его у администратора");
}

QString Strings::addressCleartext() const
{
    return QStringLiteral("Без защищённого подключения можно работать только с компьютером "
                          "внутри филиала. Проверьте адрес у администратора");
}

QString Strings::lockedFor(std::optional<int> minutes) const
{
    return common().lockedFor(minutes);
}

QString Strings::edgeNotice() const
{
    return QStringLiteral("Компьютер филиала не отвечает. Экран работает через интернет");
}

QString Strings::noServerRetrying() const
{
    return QStringLiteral("Нет связи с Vemba. Повторяем сами");
}

QString Strings::deviceRevoked() const
{
    return QStringLiteral("Устройство отключено администратором: подключите заново");
}

QString Strings::secureStore() const
{
    return QStringLiteral(
        "Защищённое хранилище устройства недоступно: ключ подключения не сохранить. Попросите "
        "администратора подключить устройство снова; если ошибка повторится, перезапустите "
        "устройство или переустановите приложение");
}

QString Strings::notApplied(const QString &reason) const
{
    return QStringLiteral("Не применено после восстановления связи: ") + reason;
}

QString Strings::assemblyTitle() const
{
    return QStringLiteral("Сборка");
}

QString Strings::boardTitle() const
{
    return QStringLiteral("Экран готовности");
}

QString Strings::orderType(const QString &code) const
{
    if (code == u"DINE_IN")
        return QStringLiteral("Зал");
    if (code == u"PICKUP")
        return QStringLiteral("Самовывоз");
    if (code == u"DELIVERY")
        return QStringLiteral("Доставка");
    return QStringLiteral("Заказ");
}

QString Strings::dish(const QString &status) const
{
    if (status == u"COOKING")
        return QStringLiteral("Готовится");
    if (status == u"READY")
        return QStringLiteral("Готово");
    return QStringLiteral("Ждёт");
}

QString Strings::problemReason(const QString &code) const
{
    if (code == u"NO_INGREDIENT")
        return QStringLiteral("Нет ингредиента");
    if (code == u"EQUIPMENT")
        return QStringLiteral("Оборудование");
    if (code == u"ORDER_ERROR")
        return QStringLiteral("Ошибка заказа");
    if (code == u"CLARIFICATION")
        return QStringLiteral("Нужно уточнение");
    if (code == u"REMAKE")
        return QStringLiteral("Переделка");
    return QStringLiteral("Другое");
}

QString Strings::stationState(const QString &code) const
{
    if (code == u"STATION_READY")
        return QStringLiteral("готово");
    if (code == u"QUEUED")
        return QStringLiteral("ждёт");
    if (code == u"PROBLEM")
        return QStringLiteral("проблема");
    if (code == u"PAUSED")
        return QStringLiteral("пауза");
    return QStringLiteral("готовится");
}

QString Strings::nobodyOnStation() const
{
    return QStringLiteral("На линии никого нет: встаньте на линию в приложении «Сотрудник»");
}

// --- the station screen and its sheets

QString Strings::appTitle() const
{
    return QStringLiteral("Vemba · Кухня");
}

QString Strings::noServer() const
{
    return QStringLiteral("Нет связи с Vemba");
}

QString Strings::retryingAuto() const
{
    return QStringLiteral("Повторяем автоматически");
}

QString Strings::pairAgain() const
{
    return QStringLiteral("Подключить заново");
}

QString Strings::unpairTitle() const
{
    return QStringLiteral("Отключить устройство?");
}

QString Strings::unpairText() const
{
    return QStringLiteral("Подключить экран снова сможет администратор своим номером и паролем. "
                          "Неотправленные отметки не пропадут: они уйдут после подключения.");
}

QString Strings::unpairAction() const
{
    return QStringLiteral("Отключить");
}

QString Strings::tapsNotSent() const
{
    return QStringLiteral(
        "Не все отметки отправлены. Дождитесь связи, они уйдут сами, и попробуйте снова");
}

QString Strings::tapsNotSentUnpaired() const
{
    return QStringLiteral("Не все отметки отправлены. Они уйдут, когда администратор снова "
                          "подключит экран в этой сети");
}

QString Strings::unknownError() const
{
    return QStringLiteral("Что-то пошло не так. Повторите действие");
}

QString Strings::offlinePanel(const std::optional<QString> &time, qsizetype waiting) const
{
    QString text = (time ? QStringLiteral("Нет связи с ") + *time : noServer())
        + QStringLiteral(". Новые заказы не приходят, нажатия сохраняются на экране");
    if (waiting > 0)
        text += QStringLiteral(" · ") + waitingToSend(waiting);
    return text;
}

QString Strings::offlineAssembly(const std::optional<QString> &time) const
{
    return (time ? QStringLiteral("Нет связи с ") + *time : noServer())
        + QStringLiteral(". Новые заказы не приходят, сборку не отметить: подождите связь");
}

QString Strings::flagCancelled() const
{
    return QStringLiteral("отменён");
}

QString Strings::flagProblem() const
{
    return QStringLiteral("проблема");
}

QString Strings::flagRemake() const
{
    return QStringLiteral("переделка");
}

QString Strings::flagLate() const
{
    return QStringLiteral("опаздывает");
}

QString Strings::flagNew() const
{
    return QStringLiteral("новый");
}

QString Strings::flagPaused() const
{
    return QStringLiteral("пауза");
}

QString Strings::flagUrgent() const
{
    return QStringLiteral("срочно");
}

QString Strings::flagBy(const QString &time) const
{
    return QStringLiteral("к ") + time;
}

QString Strings::flagStartAt(const QString &time) const
{
    return QStringLiteral("старт в ") + time;
}

QString Strings::orderLine(qint64 number, const QString &type, const std::optional<QString> &time) const
{
    QString text = QStringLiteral("№ ") + QString::number(number) + QStringLiteral(" · ") + type;
    if (time)
        text += QStringLiteral(" к ") + *time;
    return text;
}

QString Strings::cancelledRibbon(const std::optional<QString> &time) const
{
    if (!time)
        return QStringLiteral("Отменён. Не доделывайте");
    return QStringLiteral("Отменён в ") + *time + QStringLiteral(". Не доделывайте");
}

QString Strings::cancelReasonLine(const QString &reason) const
{
    return QStringLiteral("Причина: ") + reason;
}

QString Strings::remakeLine(const QString &reason) const
{
    return QStringLiteral("Переделка: ") + reason;
}

QString Strings::problemLine(const QString &reason, const std::optional<QString> &comment) const
{
    QString text = QStringLiteral("Проблема: ") + reason;
    if (comment)
        text += QStringLiteral(" · ") + *comment;
    return text;
}

QString Strings::comment(const QString &text) const
{
    return QStringLiteral("Комментарий: ") + text;
}

QString Strings::comesWithOrder() const
{
    return QStringLiteral("Выйдет вместе с остальным заказом");
}

QString Strings::waitsForNetwork() const
{
    return QStringLiteral("Ожидает связи, отправится само");
}

QString Strings::orderReady() const
{
    return QStringLiteral("Заказ готов");
}

QString Strings::cardActions() const
{
    return QStringLiteral("Действия с заказом");
}

QString Strings::queueEmpty() const
{
    return QStringLiteral("Очередь пуста");
}

QString Strings::nobodyOnLine() const
{
    return QStringLiteral("На линии никого нет");
}

QString Strings::joinLineHint() const
{
    return QStringLiteral(
        "Встаньте на линию в приложении «Сотрудник»: в начале смены или кнопкой «Сменить цех»");
}

QString Strings::totalNow() const
{
    return QStringLiteral("Всего нужно сейчас");
}

QString Strings::nothingToCook() const
{
    return QStringLiteral("Пока ничего");
}

QString Strings::cancelSeen() const
{
    return QStringLiteral("Понятно, убрать");
}

QString Strings::pauseAction() const
{
    return QStringLiteral("Пауза");
}

QString Strings::resumeAction() const
{
    return QStringLiteral("Продолжить");
}

QString Strings::resolveAction() const
{
    return QStringLiteral("Проблема решена");
}

QString Strings::problemAction() const
{
    return QStringLiteral("Проблема");
}

QString Strings::problemOrder(qint64 number) const
{
    return QStringLiteral("Проблема · заказ № ") + QString::number(number);
}

QString Strings::whatHappened() const
{
    return QStringLiteral("Что случилось");
}

QString Strings::whatRanOut() const
{
    return QStringLiteral("Что закончилось");
}

QString Strings::commentIfNeeded() const
{
    return QStringLiteral("Комментарий, если нужно");
}

QString Strings::adminSeesAtOnce() const
{
    return QStringLiteral("Сообщение сразу увидит администратор.");
}

QString Strings::send() const
{
    return QStringLiteral("Отправить");
}

QString Strings::remake() const
{
    return QStringLiteral("Переделка");
}

QString Strings::remakeOrder(qint64 number) const
{
    return QStringLiteral("Переделка заказа № ") + QString::number(number);
}

QString Strings::remakeCause(const QString &code) const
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

QString Strings::undoLast() const
{
    return QStringLiteral("Вернуть");
}

QString Strings::modeOrders() const
{
    return QStringLiteral("Заказы");
}

QString Strings::modeDishes() const
{
    return QStringLiteral("Блюда");
}

QString Strings::dataFrom(const QString &time) const
{
    return QStringLiteral("Данные от ") + time;
}

QString Strings::noInternet() const
{
    return QStringLiteral("Без интернета, работаем");
}

QString Strings::waitingToSend(qsizetype count) const
{
    return QStringLiteral("ждут отправки: ") + QString::number(count);
}

QString Strings::screenSettings() const
{
    return QStringLiteral("Настройки экрана");
}

QString Strings::teamTap() const
{
    return QStringLiteral("Нажатие засчитывается всем, кто на линии");
}

QString Strings::remakeReady() const
{
    return QStringLiteral("Переделка готового");
}

QString Strings::readyAt(qint64 number, const QString &time) const
{
    return QStringLiteral("№ ") + QString::number(number) + QStringLiteral(" · ") + time;
}

QString Strings::preorders() const
{
    return QStringLiteral("Предзаказы");
}

QString Strings::upcoming(qint64 number, const QString &time) const
{
    return QStringLiteral("№ ") + QString::number(number) + QStringLiteral(" · старт ") + time;
}

QString Strings::screenLanguage() const
{
    return QStringLiteral("Язык экрана");
}

QString Strings::screenThemeTitle() const
{
    return QStringLiteral("Тема экрана");
}

QString Strings::refresh() const
{
    return QStringLiteral("Обновить");
}

QString Strings::unpair() const
{
    return QStringLiteral("Отключить устройство");
}

QString Strings::staffStale() const
{
    return QStringLiteral("Список поваров не обновился");
}

QString Strings::onLine() const
{
    return QStringLiteral("На линии");
}

QString Strings::team() const
{
    return QStringLiteral("Команда");
}

QString Strings::leaveLine() const
{
    return QStringLiteral("Уйти с линии");
}

QString Strings::leaveLineTitle(const QString &name) const
{
    return QStringLiteral("Уйти с линии: ") + name + u'?';
}

QString Strings::leaveLineText() const
{
    return QStringLiteral("Нажатия на этом экране больше не будут записываться на вас. "
                          "Устройство остаётся подключённым.");
}

QString Strings::startNow() const
{
    return QStringLiteral("Начать сейчас");
}

QString Strings::startNowTitle(qint64 number) const
{
    return QStringLiteral("Начать заказ № ") + QString::number(number) + QStringLiteral(" сейчас?");
}

QString Strings::startNowText(const QString &time) const
{
    return QStringLiteral("По расчёту старт в ") + time
        + QStringLiteral(". Заказ сразу появится у поваров как обычный, в истории заказа будет "
                         "видно, кто начал раньше.");
}
