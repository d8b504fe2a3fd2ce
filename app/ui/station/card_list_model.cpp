#include "app/ui/station/card_list_model.h"

namespace {

// The roles of a card that differ between two views of it (its dish rows have a model of their own).
QList<int> changedRoles(const CardView &a, const CardView &b)
{
    using enum CardListModel::Role;
    QList<int> roles;
    if (a.timer != b.timer)
        roles << TimerRole;
    if (a.timerInk != b.timerInk)
        roles << TimerInkRole;
    if (a.flag != b.flag)
        roles << FlagRole;
    if (a.flagInk != b.flagInk)
        roles << FlagInkRole;
    if (a.headTint != b.headTint)
        roles << HeadTintRole;
    if (a.headInk != b.headInk)
        roles << HeadInkRole;
    if (a.border != b.border)
        roles << BorderRole;
    if (a.orderLine != b.orderLine)
        roles << OrderLineRole << Qt::DisplayRole;
    if (a.cancelledBlock != b.cancelledBlock)
        roles << CancelledBlockRole;
    if (a.remakeBlock != b.remakeBlock)
        roles << RemakeBlockRole;
    if (a.problemBlock != b.problemBlock)
        roles << ProblemBlockRole;
    if (a.commentBlock != b.commentBlock)
        roles << CommentBlockRole;
    if (a.onHold != b.onHold)
        roles << OnHoldRole;
    if (a.waitsForNetwork != b.waitsForNetwork)
        roles << WaitsForNetworkRole;
    if (a.orderReady != b.orderReady)
        roles << OrderReadyRole;
    if (a.cancelled != b.cancelled)
        roles << CancelledRole;
    return roles;
}

} // namespace

CardListModel::~CardListModel() = default;

int CardListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CardListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    const CardView &v = row.view;
    switch (role) {
    case KeyRole:
        return v.key;
    case TaskIdRole:
        return v.taskId;
    case TimerRole:
        return v.timer;
    case TimerInkRole:
        return int(v.timerInk);
    case FlagRole:
        return v.flag;
    case FlagInkRole:
        return int(v.flagInk);
    case HeadTintRole:
        return int(v.headTint);
    case HeadInkRole:
        return int(v.headInk);
    case BorderRole:
        return int(v.border);
    case Qt::DisplayRole:
    case OrderLineRole:
        return v.orderLine;
    case CancelledBlockRole:
        return v.cancelledBlock;
    case RemakeBlockRole:
        return v.remakeBlock;
    case ProblemBlockRole:
        return v.problemBlock;
    case CommentBlockRole:
        return v.commentBlock;
    case OnHoldRole:
        return v.onHold;
    case WaitsForNetworkRole:
        return v.waitsForNetwork;
    case OrderReadyRole:
        return v.orderReady;
    case CancelledRole:
        return v.cancelled;
    case DishesRole:
        return QVariant::fromValue(static_cast<QObject *>(row.dishes));
    default:
        return {};
    }
}

QHash<int, QByteArray> CardListModel::roleNames() const
{
    return {{KeyRole, "key"},
            {TaskIdRole, "taskId"},
            {TimerRole, "timer"},
            {TimerInkRole, "timerInk"},
            {FlagRole, "flag"},
            {FlagInkRole, "flagInk"},
            {HeadTintRole, "headTint"},
            {HeadInkRole, "headInk"},
            {BorderRole, "border"},
            {OrderLineRole, "orderLine"},
            {CancelledBlockRole, "cancelledBlock"},
            {RemakeBlockRole, "remakeBlock"},
            {ProblemBlockRole, "problemBlock"},
            {CommentBlockRole, "commentBlock"},
            {OnHoldRole, "onHold"},
            {WaitsForNetworkRole, "waitsForNetwork"},
            {OrderReadyRole, "orderReady"},
            {CancelledRole, "cancelled"},
            {DishesRole, "dishes"}};
}

void CardListModel::sync(const QList<CardView> &cards)
{
    QList<Row> next;
    next.reserve(cards.size());
    for (const CardView &card : cards)
        next.append({card, nullptr});
    syncRows<Row>(
        m_rows, std::move(next), [](const Row &r) { return r.view.key; },
        [](const Row &old, const Row &fresh) { return changedRoles(old.view, fresh.view); },
        [](Row &old, Row &fresh) {
            fresh.dishes = old.dishes;
            if (fresh.view.dishes != old.view.dishes)
                fresh.dishes->sync(fresh.view.dishes);
        },
        [this](Row &fresh) {
            fresh.dishes = new DishListModel(this);
            fresh.dishes->sync(fresh.view.dishes);
        },
        [](Row &old) { old.dishes->deleteLater(); });
}

bool CardListModel::setTimer(int row, const QString &timer)
{
    CardView &v = m_rows[row].view;
    if (v.timer == timer)
        return false;
    v.timer = timer;
    emit dataChanged(index(row), index(row), {TimerRole});
    return true;
}

bool CardListModel::update(int row, CardView fresh)
{
    Row &r = m_rows[row];
    const QList<int> roles = changedRoles(r.view, fresh);
    r.dishes->sync(fresh.dishes);
    r.view = std::move(fresh);
    if (roles.isEmpty())
        return false;
    emit dataChanged(index(row), index(row), roles);
    return true;
}
