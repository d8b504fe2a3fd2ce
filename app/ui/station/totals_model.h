#pragma once

#include "app/ui/station/card_view.h"
#include "app/ui/core/keyed_list_model.h"

#include <QtQml/qqmlregistration.h>

// The dishes view's totals: portions per distinct dish, largest first, keyed by the dish key.
class TotalsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the station screen")

public:
    enum Role { KeyRole = Qt::UserRole + 1, CountRole, NameRole, LinesRole };

    using KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void sync(const QList<DishTotal> &totals);
    const QList<DishTotal> &rows() const { return m_rows; }

protected:
    QString rowKey(int row) const override { return m_rows.at(row).key; }

private:
    QList<DishTotal> m_rows;
};
