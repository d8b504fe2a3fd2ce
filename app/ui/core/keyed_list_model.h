#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

// A list model whose rows carry a key: a new list is laid over the old one with removes, moves,
// inserts and updates of the changed roles only, so every row keeps its delegate (and the
// delegate its own state) for as long as its key stays.
class KeyedListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // The row of a key, or -1.
    Q_INVOKABLE int indexOfKey(const QString &key) const;
    Q_INVOKABLE QString keyAt(int row) const;

protected:
    virtual QString rowKey(int row) const = 0;

    // Lays `next` over `rows`. `key(row)` gives a row's key; `changed(old, fresh)` the roles that
    // differ; `carry(old, fresh)` moves what a kept row owns into its fresh value; `made(fresh)`
    // prepares an inserted row and `dropped(old)` releases a removed one. Rows of a key seen before
    // in `next` are left out.
    template <class Row, class Key, class Changed>
    void syncRows(QList<Row> &rows, QList<Row> next, Key key, Changed changed,
                  std::function<void(Row &old, Row &fresh)> carry = {},
                  std::function<void(Row &fresh)> made = {}, std::function<void(Row &old)> dropped = {})
    {
        QSet<QString> keys;
        for (qsizetype i = 0; i < next.size();) {
            const QString k = key(next.at(i));
            if (keys.contains(k)) {
                next.removeAt(i);
                continue;
            }
            keys.insert(k);
            ++i;
        }
        for (qsizetype i = rows.size() - 1; i >= 0; --i) {
            if (keys.contains(key(rows.at(i))))
                continue;
            qsizetype first = i;
            while (first > 0 && !keys.contains(key(rows.at(first - 1))))
                --first;
            beginRemoveRows({}, int(first), int(i));
            for (qsizetype j = first; j <= i; ++j)
                if (dropped)
                    dropped(rows[j]);
            rows.remove(first, i - first + 1);
            endRemoveRows();
            i = first;
        }
        const auto update = [&](qsizetype i, Row &fresh) {
            const QList<int> roles = changed(rows.at(i), fresh);
            if (carry)
                carry(rows[i], fresh);
            rows[i] = std::move(fresh);
            if (!roles.isEmpty())
                emit dataChanged(index(int(i)), index(int(i)), roles);
        };
        for (qsizetype i = 0; i < next.size(); ++i) {
            const QString k = key(next.at(i));
            if (i < rows.size() && key(rows.at(i)) == k) {
                update(i, next[i]);
                continue;
            }
            qsizetype from = -1;
            for (qsizetype j = i + 1; j < rows.size(); ++j)
                if (key(rows.at(j)) == k) {
                    from = j;
                    break;
                }
            if (from >= 0) {
                beginMoveRows({}, int(from), int(from), {}, int(i));
                rows.move(from, i);
                endMoveRows();
                update(i, next[i]);
            } else {
                beginInsertRows({}, int(i), int(i));
                Row fresh = std::move(next[i]);
                if (made)
                    made(fresh);
                rows.insert(i, std::move(fresh));
                endInsertRows();
            }
        }
    }
};
