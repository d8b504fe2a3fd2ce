#pragma once

#include "app/ui/station/card_view.h"
#include "app/ui/core/keyed_list_model.h"

#include <QtQml/qqmlregistration.h>

// The dish rows of one card, or the rows of the dishes view, keyed by "dish-…" or "row-…".
class DishListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the station screen")

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        TaskIdRole,
        ItemKeyRole,
        NameRole,
        QuantityRole,
        DoneRole,
        ReadyRole,
        LinesRole,
        ShowChipRole,
        ChipTextRole,
        ChipTintRole,
        ChipInkRole,
        PendingRole,
        TappableRole,
        TimerRole,
        TimerInkRole,
        OrderNumberRole,
    };

    using KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void sync(const QList<DishView> &rows);
    const QList<DishView> &rows() const { return m_rows; }
    // The dishes view's timer of one row and its colour; notifies only what differs. Gives
    // whether anything did.
    bool setTimer(int row, const QString &timer, KdsColor ink);

protected:
    QString rowKey(int row) const override { return m_rows.at(row).key; }

private:
    QList<DishView> m_rows;
};

// Modifier lines as the views read them: a list of {text, ink, weight}.
QVariantList linesForView(const QList<ModifierLine> &lines);
