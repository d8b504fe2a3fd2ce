#include "app/ui/core/shown_text.h"

QString shownText(const QString &text)
{
    if (text.size() <= kdsShownTextCap)
        return text;
    // Keeps 299 characters, or 298 where a surrogate pair would be split, leaving room for the
    // ellipsis.
    qsizetype keep = kdsShownTextCap - 1;
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + QChar(0x2026);
}
