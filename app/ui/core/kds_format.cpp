/*
 * Turns times, a task's running time and its lines into short display strings, computed from the
 * arguments alone, so a timer moves on only when it is asked for again with a later now.
 */
#include "app/ui/core/kds_format.h"

#include "app/ui/core/shown_text.h"

QString hhmm(const QDateTime &time)
{
    const QTime t = time.time();
    return QStringLiteral("%1:%2").arg(t.hour(), 2, 10, QLatin1Char('0')).arg(t.minute(), 2, 10, QLatin1Char('0'));
}

std::optional<QString> hhmm(const std::optional<QDateTime> &time)
{
    if (!time)
        return std::nullopt;
    return hhmm(*time);
}

QString elapsedText(const KitchenTask &task, const QDateTime &now)
{
    qint64 start = task.plannedStartAt.toMSecsSinceEpoch();
    if (task.createdAt)
        start = std::max(start, task.createdAt->toMSecsSinceEpoch());
    // Whole seconds, the remainder dropped and a future start held at zero: 3,729,500 ms gives
    // 3729 s, which splits into 1 h, 2 min and 9 s.
    const qint64 seconds = std::max<qint64>(0, (now.toMSecsSinceEpoch() - start) / 1000);
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    const qint64 secs = seconds % 60;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (hours == 0)
        return two(minutes) + u':' + two(secs);
    return QString::number(hours) + u':' + two(minutes) + u':' + two(secs);
}

QString dishesLine(const QList<TaskItem> &items)
{
    QStringList parts;
    for (const TaskItem &item : items)
        parts.append(QString::number(item.quantity) + QStringLiteral(" × ") + shownText(item.name));
    return parts.join(QStringLiteral(" · "));
}
