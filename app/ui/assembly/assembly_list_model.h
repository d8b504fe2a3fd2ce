#pragma once

#include "app/ui/assembly/assembly_view.h"
#include "app/ui/core/keyed_list_model.h"

#include <QtQml/qqmlregistration.h>

// The assembly point's cards, keyed "order-" + order id; a card's chips and lines are lists of
// plain values ({key, text, tint, ink} and {key, itemId, text, checked, locked, waitsKey, waitsText}).
class AssemblyListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the assembly screen")

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        OrderIdRole,
        NumberTextRole,
        DueKeyRole,
        DueTextRole,
        KindKeyRole,
        KindTextRole,
        HeadTintRole,
        HeadInkRole,
        BorderRole,
        LateRole,
        ChipsRole,
        LinesRole,
        ReadyKeyRole,
        ReadyTextRole,
        CanMarkReadyRole,
        // The colour roles a card draws with besides its head's: the disabled button and the
        // locked box (waiting pair), the late border.
        WaitingTintRole,
        WaitingInkRole,
        DangerBorderRole,
    };

    using KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void sync(const QList<AssemblyCardView> &cards);

protected:
    QString rowKey(int row) const override { return m_rows.at(row).key; }

private:
    QList<AssemblyCardView> m_rows;
};
