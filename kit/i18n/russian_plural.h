#pragma once

#include <QString>

// Which of the three Russian plural forms goes with the whole number n: 0 for "1 минуту" (n ends in 1
// but not in 11), 1 for "3 минуты" (ends in 2 to 4 but not in 12 to 14), 2 for "5 минут" (everything
// else, zero included). Negative numbers take the form of their absolute value.
int ruPluralForm(qint64 n);

// The form among one/few/many that the Russian plural rule picks for n.
QString ruPlural(qint64 n, const QString &one, const QString &few, const QString &many);
