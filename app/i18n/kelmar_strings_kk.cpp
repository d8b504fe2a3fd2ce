/*
 * Supplies the Kazakh shared texts; code() returns the same "kk" that kelmarStringsFor() tests
 * for, and inMinutes() puts its word after the duration, where Russian puts it before.
 */
#include "i18n/kelmar_strings_kk.h"

#include "i18n/kk_words.h"

const KelmarStringsKk &KelmarStringsKk::instance()
{
    static const KelmarStringsKk table;
    return table;
}

QString KelmarStringsKk::code() const
{
    return QStringLiteral("kk");
}

QString KelmarStringsKk::serverError() const
{
    return QStringLiteral("Бірдеңе дұрыс болмады. Бір минуттан кейін қайталаңыз");
}

QString KelmarStringsKk::inMinutes(int minutes) const
{
    return kkDuration(minutes) + QStringLiteral(" кейін");
}
