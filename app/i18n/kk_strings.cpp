#include "i18n/kk_strings.h"

#include "i18n/kk_words.h"

const KkStrings &KkStrings::instance()
{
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
    return QStringLiteral("Қорғалған қосылымсыз тек филиал ішіндегі компьютермен жұмыс істеуге "
                          "болады. Мекенжайды әкімшіден тексеріңіз");
}

QString KkStrings::lockedFor(std::optional<int> minutes) const
{
    if (!minutes)
        return QStringLiteral("Әрекет тым көп, кейінірек қайталаңыз");
    return QStringLiteral("Әрекет тым көп, ") + kkDuration(*minutes)
        + QStringLiteral(" кейін қайталаңыз");
}

QString KkStrings::edgeNotice() const
{
    return QStringLiteral(
        "Филиал компьютері жауап бермейді. Экран интернет арқылы жұмыс істейді");
}

QString KkStrings::noServerRetrying() const
{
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
    return QStringLiteral("дайындалуда");
}

QString KkStrings::nobodyOnStation() const
{
    return QStringLiteral("Линияда ешкім жоқ: линияға «Қызметкер» қосымшасында тұрыңыз");
}
