#include "app/ui/station/totals_model.h"

#include "app/ui/station/dish_list_model.h"
#include "app/ui/core/shown_text.h"

int TotalsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TotalsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DishTotal &t = m_rows.at(index.row());
    switch (role) {
    case KeyRole:
        return t.key;
    case CountRole:
        return t.count;
    case Qt::DisplayRole:
    case NameRole:
        return shownText(t.first.name);
    case LinesRole:
        return linesForView(modifierLines(t.first));
    default:
        return {};
    }
}

QHash<int, QByteArray> TotalsModel::roleNames() const
{
    return {{KeyRole, "key"}, {CountRole, "count"}, {NameRole, "name"}, {LinesRole, "lines"}};
}

void TotalsModel::sync(const QList<DishTotal> &totals)
{
    syncRows(m_rows, totals, [](const DishTotal &t) { return t.key; },
             [](const DishTotal &a, const DishTotal &b) {
                 QList<int> roles;
                 if (a.count != b.count)
                     roles << CountRole;
                 if (modifierLines(a.first) != modifierLines(b.first))
                     roles << LinesRole;
                 return roles;
             });
}
