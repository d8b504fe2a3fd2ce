/*
 * Finds rows by key with a linear scan, the first match winning, and reads keys back by row.
 */
#include "app/ui/core/keyed_list_model.h"

int KeyedListModel::indexOfKey(const QString &key) const
{
    for (int i = 0; i < rowCount(); ++i)
        if (rowKey(i) == key)
            return i;
    return -1;
}

QString KeyedListModel::keyAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return rowKey(row);
}
