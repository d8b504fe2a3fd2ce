#pragma once

#include <QString>

#include <optional>

// The Kazakh cases the text tables form on numbers: dative (a deadline, the upper end of a range)
// and ablative (the lower end of a range).
enum class KkCase { dat, abl };

// The last word spoken when the text is read aloud, which decides a Kazakh ending: "теңге" for an
// amount ending in "₸", the minutes (or, on the hour, the hours) of a time such as "14:30", else the
// number written in the text (digit groups may be split by spaces or no-break spaces). None when
// the text is none of these.
std::optional<QString> kkLastSpokenWord(const QString &text);

// The text followed by "-", the invisible word joiner U+2060 and the ending of the case that fits
// the text's last spoken word; the text unchanged when it is not a number, a time or an amount.
QString kkCase(const QString &text, KkCase grammaticalCase);

// A duration in minutes written in Kazakh in the ablative ("5 минуттан", "2 сағаттан",
// "1 сағ 30 минуттан"); every number is tied to its unit by a no-break space.
QString kkDuration(int minutes);
