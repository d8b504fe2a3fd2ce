#include "kit/i18n/russian_plural.h"

int ruPluralForm(qint64 n)
{
    // Work on the absolute value without overflowing at the smallest qint64.
    const qint64 lastTwo = n < 0 ? -(n % 100) : n % 100;
    const qint64 last = lastTwo % 10;
    if (last == 1 && lastTwo != 11)
        return 0;
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return 1;
    return 2;
}

QString ruPlural(qint64 n, const QString &one, const QString &few, const QString &many)
{
    switch (ruPluralForm(n)) {
    case 0:
        return one;
    case 1:
        return few;
    default:
        return many;
    }
}
