#pragma once

#include "app/kitchen/kitchen_task.h"
#include "app/kitchen/rules.h"
#include "app/ui/core/kds_colors.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class Strings;

// One line under a dish name: a modifier or the dish comment, with its ink and weight.
struct ModifierLine
{
    QString text;
    KdsColor ink = KdsColor::inkMuted;
    int weight = 500;

    bool operator==(const ModifierLine &) const = default;
};

// The lines under a dish name: removing modifiers as they are, in excludeInk and extra bold; others
// with "+ " in muted ink; then the dish comment in excludeInk.
QList<ModifierLine> modifierLines(const TaskItem &item);

// The status chip of a dish line.
struct DishChipView
{
    QString text;
    KdsColor tint = KdsColor::waitingTint;
    KdsColor ink = KdsColor::waitingInk;

    bool operator==(const DishChipView &) const = default;
};
DishChipView dishChip(const TaskItem &item, const Strings &strings);

// What one dish row shows, on a card or in the dishes view.
struct DishView
{
    QString key;
    QString taskId;
    QString itemKey;
    QString name;
    qint64 quantity = 0;
    bool done = false;   // struck through: ready, or the card is cancelled
    bool ready = false;  // on the ready background
    QList<ModifierLine> lines;
    bool showChip = false;
    DishChipView chip;
    bool pending = false; // the chip's cloud
    bool tappable = false;
    // The dishes view's own: the task's timer, its colour and order number.
    QString timer;
    KdsColor timerInk = KdsColor::ink;
    QString orderNumber;

    bool operator==(const DishView &) const = default;
};

// What one order card shows; every decision of the card is made here.
struct CardView
{
    QString key;
    QString taskId;
    CardState state = CardState::normal;
    bool onHold = false;
    QString timer;
    KdsColor timerInk = KdsColor::headInk;
    QString flag;
    KdsColor flagInk = KdsColor::headInk;
    KdsColor headTint = KdsColor::headTint;
    KdsColor headInk = KdsColor::headInk;
    KdsColor border = KdsColor::none;
    QString orderLine;
    QString cancelledBlock;
    QString remakeBlock;
    QString problemBlock;
    QString commentBlock;
    bool waitsForNetwork = false;
    bool orderReady = false;
    bool cancelled = false;
    QList<DishView> dishes;

    bool operator==(const CardView &) const = default;
};

CardView cardViewOf(const KitchenTask &task, const QDateTime &now, const QString &orderReadyBy,
                    const Strings &strings);
// The flag at the right of the timer; empty when none.
QString flagText(const KitchenTask &task, CardState state, bool onHold, const Strings &strings);

// A dish still to be made and its task.
struct OpenDish
{
    TaskItem item;
    KitchenTask task;
};
// Every dish line not "READY" of every "QUEUED" or "COOKING" task, in queue order.
QList<OpenDish> openDishes(const QList<KitchenTask> &active);
// The row of an open dish in the dishes view.
DishView dishRowOf(const OpenDish &dish, const QDateTime &now, const Strings &strings);
// The colour of a dishes view timer for its task's card state: late, close to late, or neither.
KdsColor dishTimerInk(CardState state);

// Portions needed of one distinct dish (same name, modifiers in order, and comment).
struct DishTotal
{
    QString key;
    qint64 count = 0;
    TaskItem first;
};
// The totals of the open dishes, largest first; equal counts keep the order first seen.
QList<DishTotal> dishTotals(const QList<OpenDish> &dishes);
// Sum of the portions of the open dishes.
qint64 portions(const QList<OpenDish> &dishes);
// The same sum straight from the active tasks, without listing the open dishes.
qint64 openPortions(const QList<KitchenTask> &active);

// The timer texts of the tasks joined with ","; the screen redraws when it changes.
QString stationTimes(const QList<KitchenTask> &active, const QDateTime &now);
// The next moment after now at which a card's look changes without its timer text changing: a
// task turning late at orderStartLateAt, a hold ending, a new task no longer new.
std::optional<QDateTime> nextLookChange(const QList<KitchenTask> &tasks, const QDateTime &now);
