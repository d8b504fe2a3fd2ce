/*
 * Works out what the station shows from plain task data: order cards, dish rows, grouped totals
 * and portion counts. The functions keep no state and take the time as now, so card and dish
 * timers drawn in one pass can share one moment. Card state is found first, and colours, flag and
 * border follow from it. Two helpers tell the screen when to redraw: stationTimes changes with the
 * timer texts, and nextLookChange gives the next moment when a look changes without them.
 */
#include "app/ui/station/card_view.h"

#include "app/i18n/strings.h"
#include "app/kitchen/codes.h"
#include "app/ui/core/kds_format.h"
#include "app/ui/core/shown_text.h"

#include <QHash>

namespace status = kds::taskStatus;

QList<ModifierLine> modifierLines(const TaskItem &item)
{
    QList<ModifierLine> lines;
    for (qsizetype i = 0; i < item.modifiers.size(); ++i) {
        const QString text = shownText(item.modifiers.at(i));
        // modifierRemoves takes the item and a position, which is why the loop counts instead of
        // ranging over the modifiers.
        if (modifierRemoves(item, i))
            lines.append({text, KdsColor::excludeInk, 800});
        else
            lines.append({QStringLiteral("+ ") + text, KdsColor::inkMuted, 500});
    }
    if (item.comment)
        lines.append({shownText(*item.comment), KdsColor::excludeInk, 800});
    return lines;
}

DishChipView dishChip(const TaskItem &item, const Strings &strings)
{
    if (item.status == kds::dishStatus::cooking)
        return {strings.dish(item.status), KdsColor::cookingTint, KdsColor::cookingInk};
    if (item.status == kds::dishStatus::ready)
        return {strings.dish(item.status), KdsColor::readyTint, KdsColor::readyInk};
    // Any other status gets the waiting colours, while the text still comes from the status
    // itself.
    return {strings.dish(item.status), KdsColor::waitingTint, KdsColor::waitingInk};
}

// The card state wins over hold, pause and priority, in that order. A late task that is also
// paused shows just the late flag; a normal one that is paused with priority 1 shows the paused
// flag, not the urgent one.
QString flagText(const KitchenTask &task, CardState state, bool onHold, const Strings &strings)
{
    switch (state) {
    case CardState::cancelled:
        return strings.flagCancelled();
    case CardState::problem:
        return strings.flagProblem();
    case CardState::remake:
        return strings.flagRemake();
    case CardState::late:
        return strings.flagLate();
    case CardState::preorder:
        // Needs promisedAt to be set whenever the state is preorder.
        return strings.flagBy(hhmm(*task.promisedAt));
    case CardState::fresh:
        return strings.flagNew();
    case CardState::soon:
    case CardState::normal:
        break;
    }
    if (onHold)
        return strings.flagStartAt(hhmm(*task.holdUntil));
    if (task.status == status::paused)
        return strings.flagPaused();
    if (task.priority >= 1)
        return strings.flagUrgent();
    return {};
}

// The order of steps matters: state and hold come first, then the head colours, then the timer and
// flag inks that copy headInk.
CardView cardViewOf(const KitchenTask &task, const QDateTime &now, const QString &orderReadyBy,
                    const Strings &strings)
{
    CardView v;
    v.key = QStringLiteral("task-") + task.id;
    v.taskId = task.id;
    v.state = cardState(task, now);
    v.onHold = task.waitingAt(now);
    v.cancelled = v.state == CardState::cancelled;

    // visualState can raise the head colour alone: a task in normal state with an overdue
    // visualState gets the danger head but no late flag or danger border, since those look at the
    // state. Danger is tested before warning, so a soon task that is also overdue is shown as
    // danger.
    if (v.state == CardState::cancelled || v.state == CardState::problem || v.state == CardState::late
        || task.visualState == kds::visualState::overdue) {
        v.headTint = KdsColor::dangerTint;
        v.headInk = KdsColor::dangerInk;
    } else if (v.state == CardState::soon || task.visualState == kds::visualState::warning) {
        v.headTint = KdsColor::warnTint;
        v.headInk = KdsColor::warnInk;
    }
    if (v.state == CardState::late || v.state == CardState::cancelled)
        v.border = KdsColor::dangerBorder;
    else if (v.state == CardState::fresh)
        v.border = KdsColor::freshAccent;

    v.timer = elapsedText(task, now);
    v.timerInk = v.onHold ? KdsColor::inkMuted : v.headInk;
    v.flag = flagText(task, v.state, v.onHold, strings);
    v.flagInk = v.state == CardState::preorder || v.state == CardState::fresh ? KdsColor::freshAccent : v.headInk;

    // Decided by the task's timing, not by v.state, so a preorder has no time in this line
    // whatever its state.
    const bool preorder = task.timing == kds::preorder;
    v.orderLine = strings.orderLine(task.orderNumber, strings.orderType(task.orderType),
                                    !preorder ? hhmm(task.promisedAt) : std::nullopt);

    if (v.cancelled) {
        v.cancelledBlock = strings.cancelledRibbon(hhmm(task.cancelledAt));
        if (task.cancelReason)
            v.cancelledBlock += QStringLiteral(". ") + strings.cancelReasonLine(shownText(*task.cancelReason));
    }
    if (task.remakeOf && task.remakeReason)
        v.remakeBlock = strings.remakeLine(shownText(*task.remakeReason));
    // Tests the task's status, not v.state, so the block does not depend on the state chosen for
    // the card. A missing reason is passed on as an empty string.
    if (task.status == status::problem)
        v.problemBlock = strings.problemLine(strings.problemReason(task.problemReason.value_or(QString())),
                                             task.problemComment ? std::optional(shownText(*task.problemComment)) : std::nullopt);
    if (task.orderComment)
        v.commentBlock = strings.comment(shownText(*task.orderComment));
    v.waitsForNetwork = task.pending;
    v.orderReady = kitchenSaysOrderReady(task, orderReadyBy);

    const bool tappable = dishesTappable(task);
    // When whole orders are marked, not single dishes, the rows carry no chip.
    const bool chips = task.marks != kds::marks::orders;
    for (const TaskItem &item : task.items) {
        DishView d;
        d.key = QStringLiteral("dish-") + task.id + u'-' + item.key();
        d.taskId = task.id;
        d.itemKey = item.key();
        d.name = shownText(item.name);
        d.quantity = item.quantity;
        d.ready = item.ready();
        // On a cancelled card each dish counts as done, which also hides its chip; ready stays as
        // the item has it.
        d.done = d.ready || v.cancelled;
        d.lines = modifierLines(item);
        d.showChip = chips && !d.done;
        d.chip = dishChip(item, strings);
        d.pending = item.pending;
        d.tappable = tappable;
        v.dishes.append(d);
    }
    return v;
}

// Each entry carries its own task value, so a task with three unready dishes appears in three
// entries. Tasks in other statuses, such as paused or problem, add nothing.
QList<OpenDish> openDishes(const QList<KitchenTask> &active)
{
    QList<OpenDish> dishes;
    for (const KitchenTask &task : active) {
        if (task.status != status::queued && task.status != status::cooking)
            continue;
        for (const TaskItem &item : task.items)
            if (!item.ready())
                dishes.append({item, task});
    }
    return dishes;
}

DishView dishRowOf(const OpenDish &dish, const QDateTime &now, const Strings &strings)
{
    DishView d;
    // The "row-" prefix keeps this key apart from the "dish-" key of the same dish on its card.
    d.key = QStringLiteral("row-") + dish.task.id + u'-' + dish.item.key();
    d.taskId = dish.task.id;
    d.itemKey = dish.item.key();
    d.name = shownText(dish.item.name);
    d.quantity = dish.item.quantity;
    d.lines = modifierLines(dish.item);
    const bool byDish = dish.task.marks != kds::marks::orders;
    // done and ready keep their false defaults, because the open dishes listed above are unready
    // ones, so the chip depends on marks alone.
    d.showChip = byDish;
    d.chip = dishChip(dish.item, strings);
    d.pending = dish.item.pending;
    d.tappable = byDish;
    d.timer = elapsedText(dish.task, now);
    d.timerInk = dishTimerInk(cardState(dish.task, now));
    d.orderNumber = QStringLiteral("№ ") + QString::number(dish.task.orderNumber);
    return d;
}

KdsColor dishTimerInk(CardState state)
{
    return state == CardState::late ? KdsColor::dangerInk
        : state == CardState::soon  ? KdsColor::warnInk
                                    : KdsColor::ink;
}

QList<DishTotal> dishTotals(const QList<OpenDish> &dishes)
{
    QList<DishTotal> totals;
    // Maps a key to its position in totals. Positions stay right while the list only grows, so
    // sorting has to wait until the loop ends.
    QHash<QString, qsizetype> at;
    for (const OpenDish &dish : dishes) {
        QStringList parts{dish.item.name};
        parts += dish.item.modifiers;
        parts.append(dish.item.comment.value_or(QString()));
        // The null separator keeps "ab" + "c" apart from "a" + "bc". The comment is the last part
        // even when absent, so a missing comment and an empty one group together, while the same
        // modifiers in another order make a separate total.
        const QString key = parts.join(QChar(u'\0'));
        const auto found = at.constFind(key);
        if (found == at.cend()) {
            at.insert(key, totals.size());
            totals.append({key, dish.item.quantity, dish.item});
        } else {
            // Portions are added, not lines: a line of 2 and a matching line of 3 give 5, and
            // first stays the item of the first line.
            totals[*found].count += dish.item.quantity;
        }
    }
    // Counts 2, 5, 2 become 5, 2, 2, with the two equal dishes still in the order first seen; a
    // plain sort could swap them between redraws.
    std::stable_sort(totals.begin(), totals.end(),
                     [](const DishTotal &a, const DishTotal &b) { return a.count > b.count; });
    return totals;
}

qint64 portions(const QList<OpenDish> &dishes)
{
    qint64 sum = 0;
    for (const OpenDish &dish : dishes)
        sum += dish.item.quantity;
    return sum;
}

qint64 openPortions(const QList<KitchenTask> &active)
{
    qint64 sum = 0;
    for (const KitchenTask &task : active) {
        // Has to keep the same status and ready tests as openDishes, or this sum would differ from
        // portions.
        if (task.status != status::queued && task.status != status::cooking)
            continue;
        for (const TaskItem &item : task.items)
            if (!item.ready())
                sum += item.quantity;
    }
    return sum;
}

QString stationTimes(const QList<KitchenTask> &active, const QDateTime &now)
{
    QStringList times;
    times.reserve(active.size());
    for (const KitchenTask &task : active)
        times.append(elapsedText(task, now));
    return times.join(u',');
}

std::optional<QDateTime> nextLookChange(const QList<KitchenTask> &tasks, const QDateTime &now)
{
    std::optional<QDateTime> next;
    const auto consider = [&](const std::optional<QDateTime> &at) {
        // Strictly after now, so a moment already reached is not returned again. The result stays
        // empty when nothing lies ahead.
        if (at && *at > now && (!next || *at < *next))
            next = *at;
    };
    for (const KitchenTask &task : tasks) {
        consider(task.orderStartLateAt);
        // A hold end counts only while the task is queued; the late moment above is considered in
        // any status.
        if (task.status == status::queued)
            consider(task.holdUntil);
        // A task counts as started once it leaves the queue or one of its dishes is no longer
        // waiting.
        const bool started = task.status != status::queued
            || std::any_of(task.items.cbegin(), task.items.cend(),
                           [](const TaskItem &i) { return i.status != kds::dishStatus::waiting; });
        // An unstarted task stops being new 60 seconds after creation: created at 12:00:00, it
        // gives 12:01:00. Without a creation time the planned start is used.
        if (!started)
            consider(task.createdAt.value_or(task.plannedStartAt).addSecs(60));
    }
    return next;
}
