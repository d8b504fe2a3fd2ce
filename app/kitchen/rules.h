#pragma once

#include "app/kitchen/assembly.h"
#include "app/kitchen/kitchen_task.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The visual state of a task card, in the order cardState tests for them.
enum class CardState { cancelled, problem, remake, late, soon, preorder, fresh, normal };

// The kitchen's rules: pure, cheap functions over the records. `now` comes from kdsNow().

// How a task card looks now (first match of cancelled, problem, remake, late, soon, preorder, fresh).
CardState cardState(const KitchenTask &task, const QDateTime &now);

// Late when the server says so, unless a start-late moment is known: then late from that moment on.
bool orderLateness(bool serverLate, const QDateTime &now, const std::optional<QDateTime> &startLateAt);
bool taskLateness(const KitchenTask &task, const QDateTime &now);
bool assemblyLateness(const AssemblyOrder &order, const QDateTime &now);

// Single dishes may be tapped: the station marks dishes and the task is queued or cooking.
bool dishesTappable(const KitchenTask &task);

// The card offers marking the whole order ready (the cook marks orders, the kitchen hands them out).
bool kitchenSaysOrderReady(const KitchenTask &task, const QString &orderReadyBy);

// A modifier text that removes an ingredient ("без лука", "пиязсыз", "тұзсіз").
bool removesModifier(QStringView text);
// Modifier `index` of the line removes an ingredient: by its kind when the line has one at that
// position ("EXCLUDE"), otherwise by its text.
bool modifierRemoves(const TaskItem &item, qsizetype index);

// Somebody other than the assembler marks this order ready.
bool assemblyReadyElsewhere(const AssemblyOrder &order);
// The names of the stations the order still waits for, in order.
QStringList assemblyWaitsForStations(const AssemblyOrder &order);
