#pragma once

#include "app/ui/station/card_view.h"
#include "app/ui/station/dish_list_model.h"
#include "app/ui/core/keyed_list_model.h"

#include <QtQml/qqmlregistration.h>

// The station's cards, keyed "task-" + task id; each row holds its own dish rows model.
class CardListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the station screen")

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        TaskIdRole,
        TimerRole,
        TimerInkRole,
        FlagRole,
        FlagInkRole,
        HeadTintRole,
        HeadInkRole,
        BorderRole,
        OrderLineRole,
        CancelledBlockRole,
        RemakeBlockRole,
        ProblemBlockRole,
        CommentBlockRole,
        OnHoldRole,
        WaitsForNetworkRole,
        OrderReadyRole,
        CancelledRole,
        DishesRole,
    };

    using KeyedListModel::KeyedListModel;
    ~CardListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void sync(const QList<CardView> &cards);
    const CardView &viewAt(int row) const { return m_rows.at(row).view; }
    // The timer text of one card; notifies only when it differs, and gives whether it did.
    bool setTimer(int row, const QString &timer);
    // Lays a fresh view of the same task over one row (with its dish rows); notifies the roles
    // that differ and gives whether any did.
    bool update(int row, CardView fresh);
    DishListModel *dishesOf(int row) const { return m_rows.at(row).dishes; }

protected:
    QString rowKey(int row) const override { return m_rows.at(row).view.key; }

private:
    struct Row
    {
        CardView view;
        DishListModel *dishes = nullptr;
    };
    QList<Row> m_rows;
};
