#pragma once

#include "app/kitchen/kitchen_task.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Hours and minutes of the time, each with two digits, in the zone it is held in ("09:05").
QString hhmm(const QDateTime &time);
std::optional<QString> hhmm(const std::optional<QDateTime> &time);

// The running timer of a task: from the later of createdAt and plannedStartAt to now; "07:05" under
// an hour, "1:02:09" from an hour on; a start later than now shows "00:00".
QString elapsedText(const KitchenTask &task, const QDateTime &now);

// "quantity × name" of every line, joined with " · ".
QString dishesLine(const QList<TaskItem> &items);
