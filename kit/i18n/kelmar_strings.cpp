#include "kit/i18n/kelmar_strings.h"

#include "kit/i18n/kelmar_strings_kk.h"

#include <QRegularExpression>

// The instances are not const: QML holds them through non-const pointers (qmlTable).
const KelmarStrings &KelmarStrings::instance()
{
    static KelmarStrings table;
    return table;
}

const KelmarStringsKk &KelmarStringsKk::instance()
{
    static KelmarStringsKk table;
    return table;
}

const KelmarStrings &kelmarStringsFor(const QString &code)
{
    return code == u"kk" ? KelmarStringsKk::instance() : KelmarStrings::instance();
}

QString KelmarStrings::duration(int minutes) const
{
    // Worked out in 64 bits so that the smallest int can be negated.
    const qint64 m = minutes;
    const qint64 size = m < 0 ? -m : m;
    QString text = size >= 60 ? hoursMinutesShort(int(size / 60), int(size % 60))
                              : minutesShort(int(size));
    static const QRegularExpression digitSpace(QStringLiteral("(\\d) "));
    text.replace(digitSpace, QStringLiteral("\\1\u00A0"));
    return m < 0 ? QChar(0x2212) + text : text;
}
