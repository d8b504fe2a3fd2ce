#include "i18n/strings.h"

#include "i18n/kk_strings.h"
#include "i18n/russian_plural.h"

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
    const QString start = QStringLiteral("Слишком много попыток, попробуйте");
    if (!minutes)
        return start + QStringLiteral(" позже");
    if (*minutes > 59)
        return start + u' ' + common().inMinutes(*minutes);
    return start + QStringLiteral(" через ") + QString::number(*minutes) + u' '
        + ruPlural(*minutes, QStringLiteral("минуту"), QStringLiteral("минуты"),
                   QStringLiteral("минут"));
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
