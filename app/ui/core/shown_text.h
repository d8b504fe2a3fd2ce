#pragma once

#include <QString>

// How much of a name or comment from outside (a dish, a modifier, an order, a stop-list entry) the
// screens draw: laying out and wrapping one enormous word would hold the UI thread for seconds.
inline constexpr qsizetype kdsShownTextCap = 300;

// The text as drawn: at most kdsShownTextCap characters, a longer one cut with "…" (never inside a
// surrogate pair).
QString shownText(const QString &text);
