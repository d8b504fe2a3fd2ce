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

// A tap on a dish: the status it moves to and the dish step sent for it.
struct DishMove
{
    QString to;
    // "start" or "ready".
    QString step;

    bool operator==(const DishMove &) const = default;
};

// The dish's next status, the one rule of a tap: WAITING → COOKING ("start"), COOKING → READY
// ("ready"); none from READY or any other status.
std::optional<DishMove> nextDishStatus(QStringView status);
// The status a dish shows once that dish step is taken: "start" → COOKING, "ready" → READY, and
// "undo" of a tap that moved it to `undone` → the status before that one (READY → COOKING,
// otherwise WAITING); none for any other step.
std::optional<QString> dishStatusAfter(QStringView step, QStringView undone = {});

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
