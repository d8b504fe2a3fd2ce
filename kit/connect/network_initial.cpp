/*
 * Cuts the trimmed name at the first grapheme boundary Qt finds, so combining marks and surrogate
 * pairs stay whole, and upper-cases it.
 */
#include "kit/connect/network_initial.h"

#include <QTextBoundaryFinder>

QString kelmarNetworkInitial(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("K");
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = graphemes.toNextBoundary();
    return trimmed.left(end > 0 ? end : 1).toUpper();
}
