/*
 * Serves DishView rows to QML, one role per shown value. sync passes a whole fresh list to
 * syncRows with two helpers, one giving a row's key and one naming the roles that differ; setTimer
 * is the narrow path that changes only a row's timer and its ink. A new shown field needs a role,
 * a case in data, a name in roleNames and a comparison in sync; without the last, a change to it
 * alone names no role.
 */
#include "app/ui/station/dish_list_model.h"

// Colours go out as plain ints, as they do in data, so QML reads both the same way.
QVariantList linesForView(const QList<ModifierLine> &lines)
{
    QVariantList list;
    for (const ModifierLine &line : lines)
        list.append(QVariantMap{{QStringLiteral("text"), line.text},
                                {QStringLiteral("ink"), int(line.ink)},
                                {QStringLiteral("weight"), line.weight}});
    return list;
}

int DishListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DishListModel::data(const QModelIndex &index, int role) const
{
    // Rejects an index that is invalid, out of range or from another model, so the at() below
    // stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DishView &d = m_rows.at(index.row());
    switch (role) {
    case KeyRole:
        return d.key;
    case TaskIdRole:
        return d.taskId;
    case ItemKeyRole:
        return d.itemKey;
    // The display role shares the name, so sync has to report both when the name changes.
    case Qt::DisplayRole:
    case NameRole:
        return d.name;
    case QuantityRole:
        return d.quantity;
    case DoneRole:
        return d.done;
    case ReadyRole:
        return d.ready;
    case LinesRole:
        return linesForView(d.lines);
    case ShowChipRole:
        return d.showChip;
    case ChipTextRole:
        return d.chip.text;
    case ChipTintRole:
        return int(d.chip.tint);
    case ChipInkRole:
        return int(d.chip.ink);
    case PendingRole:
        return d.pending;
    case TappableRole:
        return d.tappable;
    case TimerRole:
        return d.timer;
    case TimerInkRole:
        return int(d.timerInk);
    case OrderNumberRole:
        return d.orderNumber;
    default:
        return {};
    }
}

QHash<int, QByteArray> DishListModel::roleNames() const
{
    // This replaces the default names, so delegates reach the dish name as "name", not "display".
    return {{KeyRole, "key"},           {TaskIdRole, "taskId"},       {ItemKeyRole, "itemKey"},
            {NameRole, "name"},         {QuantityRole, "quantity"},   {DoneRole, "done"},
            {ReadyRole, "ready"},       {LinesRole, "lines"},         {ShowChipRole, "showChip"},
            {ChipTextRole, "chipText"}, {ChipTintRole, "chipTint"},   {ChipInkRole, "chipInk"},
            {PendingRole, "pending"},   {TappableRole, "tappable"},   {TimerRole, "timer"},
            {TimerInkRole, "timerInk"}, {OrderNumberRole, "orderNumber"}};
}

void DishListModel::sync(const QList<DishView> &rows)
{
    // The key is built from the task id and item key, so the comparison below leaves all three
    // out: they identify the row and are not changes to it.
    syncRows(m_rows, rows, [](const DishView &d) { return d.key; },
             [](const DishView &a, const DishView &b) {
                 // If only the quantity goes from 2 to 3, the list holds QuantityRole alone; equal
                 // rows give an empty list.
                 QList<int> roles;
                 if (a.name != b.name)
                     roles << NameRole << Qt::DisplayRole;
                 if (a.quantity != b.quantity)
                     roles << QuantityRole;
                 if (a.done != b.done)
                     roles << DoneRole;
                 if (a.ready != b.ready)
                     roles << ReadyRole;
                 if (a.lines != b.lines)
                     roles << LinesRole;
                 if (a.showChip != b.showChip)
                     roles << ShowChipRole;
                 if (a.chip.text != b.chip.text)
                     roles << ChipTextRole;
                 if (a.chip.tint != b.chip.tint)
                     roles << ChipTintRole;
                 if (a.chip.ink != b.chip.ink)
                     roles << ChipInkRole;
                 if (a.pending != b.pending)
                     roles << PendingRole;
                 if (a.tappable != b.tappable)
                     roles << TappableRole;
                 if (a.timer != b.timer)
                     roles << TimerRole;
                 if (a.timerInk != b.timerInk)
                     roles << TimerInkRole;
                 if (a.orderNumber != b.orderNumber)
                     roles << OrderNumberRole;
                 return roles;
             });
}

// The row must exist, as there is no range check here.
bool DishListModel::setTimer(int row, const QString &timer, KdsColor ink)
{
    DishView &d = m_rows[row];
    QList<int> roles;
    // Fields are written before the signal goes out, because views read data again while handling
    // it.
    if (d.timer != timer) {
        d.timer = timer;
        roles << TimerRole;
    }
    if (d.timerInk != ink) {
        d.timerInk = ink;
        roles << TimerInkRole;
    }
    // Same text and same ink: no signal, so views have nothing to redraw. If only the ink turned
    // to warnInk, just TimerInkRole is sent.
    if (roles.isEmpty())
        return false;
    emit dataChanged(index(row), index(row), roles);
    return true;
}
