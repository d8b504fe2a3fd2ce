/*
 * Supplies the Russian shared texts and picks the table for a language code. The short forms write
 * a duration with plain spaces; duration() then ties the numbers to their units and adds the sign,
 * and inMinutes() builds on the result.
 */
#include "i18n/kelmar_strings.h"

#include "i18n/kelmar_strings_kk.h"

#include <QRegularExpression>

const KelmarStrings &KelmarStrings::instance()
{
    static const KelmarStrings table;
    return table;
}

const KelmarStrings &kelmarStringsFor(const QString &code)
{
    // There is no case folding or region handling: "KK" and "kk-KZ" get the Russian table.
    return code == u"kk" ? KelmarStringsKk::instance() : KelmarStrings::instance();
}

QString KelmarStrings::code() const
{
    return QStringLiteral("ru");
}

QString KelmarStrings::serverError() const
{
    return QStringLiteral("Что-то пошло не так. Повторите через минуту");
}

QString KelmarStrings::duration(int minutes) const
{
    // Worked out in 64 bits so that the smallest int can be negated.
    const qint64 m = minutes;
    const qint64 size = m < 0 ? -m : m;
    // 125 splits into 2 and 5 and reads "2 ч 5 мин"; 60 reads "1 ч" and 59 stays "59 мин".
    QString text = size >= 60 ? hoursMinutesShort(int(size / 60), int(size % 60))
                              : minutesShort(int(size));
    static const QRegularExpression digitSpace(QStringLiteral("(\\d) "));
    // Only a space after a digit is replaced, so a line may still break between the hours and the
    // minutes.
    text.replace(digitSpace, QStringLiteral("\\1\u00A0"));
    return m < 0 ? QChar(0x2212) + text : text;
}

QString KelmarStrings::hoursMinutesShort(int hours, int minutes) const
{
    if (minutes == 0)
        return QString::number(hours) + QStringLiteral(" ч");
    return QString::number(hours) + QStringLiteral(" ч ") + QString::number(minutes)
        + QStringLiteral(" мин");
}

QString KelmarStrings::minutesShort(int minutes) const
{
    return QString::number(minutes) + QStringLiteral(" мин");
}

QString KelmarStrings::inMinutes(int minutes) const
{
    return QStringLiteral("через ") + duration(minutes);
}
