/*
 * Keeps the assembly cards as a flat list for QML. A fresh list of cards enters through sync,
 * which passes syncRows a key function and a comparison, so a change is reported as the roles it
 * touches. QML reads back through data, under the names given by roleNames. Chips and lines are
 * turned into plain maps on each read; the rows themselves hold only the card views.
 */
#include "app/ui/assembly/assembly_list_model.h"

#include <QVariantMap>

namespace {

QVariantList chipsOf(const AssemblyCardView &v)
{
    QVariantList list;
    for (const StationChipView &chip : v.chips)
        list.append(QVariantMap{{QStringLiteral("key"), chip.key},
                                {QStringLiteral("text"), chip.text},
                                {QStringLiteral("tint"), int(chip.tint)},
                                {QStringLiteral("ink"), int(chip.ink)}});
    return list;
}

// The two identifiers serve different ends: key names the control for the focus, while itemId is
// what AssemblyModel::tapLine expects back.
QVariantList linesOf(const AssemblyCardView &v)
{
    QVariantList list;
    for (const CheckLineView &line : v.lines)
        list.append(QVariantMap{{QStringLiteral("key"), line.key},
                                {QStringLiteral("itemId"), line.itemId},
                                {QStringLiteral("text"), line.text},
                                {QStringLiteral("checked"), line.checked},
                                {QStringLiteral("locked"), line.locked},
                                {QStringLiteral("waitsKey"), line.waitsKey},
                                {QStringLiteral("waitsText"), line.waitsText}});
    return list;
}

} // namespace

int AssemblyListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row of this list, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AssemblyListModel::data(const QModelIndex &index, int role) const
{
    // Turns away an invalid index, one of another model and a row past the end, so at() below gets
    // a row that exists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AssemblyCardView &v = m_rows.at(index.row());
    switch (role) {
    case KeyRole:
        return v.key;
    case OrderIdRole:
        return v.orderId;
    // Both roles give the same text, so sync must report both when the number changes.
    case Qt::DisplayRole:
    case NumberTextRole:
        return v.numberText;
    case DueKeyRole:
        return v.dueKey;
    case DueTextRole:
        return v.dueText;
    case KindKeyRole:
        return v.kindKey;
    case KindTextRole:
        return v.kindText;
    case HeadTintRole:
        return int(v.headTint);
    case HeadInkRole:
        return int(v.headInk);
    case BorderRole:
        return int(v.border);
    case LateRole:
        return v.late;
    case ChipsRole:
        return chipsOf(v);
    case LinesRole:
        return linesOf(v);
    case ReadyKeyRole:
        return v.readyKey;
    case ReadyTextRole:
        return v.readyText;
    case CanMarkReadyRole:
        return v.canMarkReady;
    // These three colours are the same for every row, which is why sync has no comparison for
    // them.
    case WaitingTintRole:
        return int(KdsColor::waitingTint);
    case WaitingInkRole:
        return int(KdsColor::waitingInk);
    case DangerBorderRole:
        return int(KdsColor::dangerBorder);
    default:
        return {};
    }
}

QHash<int, QByteArray> AssemblyListModel::roleNames() const
{
    // The base class's names are not merged in, so QML reads the number as "numberText".
    return {{KeyRole, "key"},           {OrderIdRole, "orderId"},     {NumberTextRole, "numberText"},
            {DueKeyRole, "dueKey"},     {DueTextRole, "dueText"},     {KindKeyRole, "kindKey"},
            {KindTextRole, "kindText"}, {HeadTintRole, "headTint"},   {HeadInkRole, "headInk"},
            {BorderRole, "border"},     {LateRole, "late"},           {ChipsRole, "chips"},
            {LinesRole, "lines"},       {ReadyKeyRole, "readyKey"},   {ReadyTextRole, "readyText"},
            {CanMarkReadyRole, "canMarkReady"}, {WaitingTintRole, "waitingTint"}, {WaitingInkRole, "waitingInk"},
            {DangerBorderRole, "dangerBorder"}};
}

// Rows are identified by key; the second function lists the roles whose values differ between two
// views of one card. A field that can change under the same key needs a comparison here, or its
// change goes unreported.
void AssemblyListModel::sync(const QList<AssemblyCardView> &cards)
{
    syncRows<AssemblyCardView>(
        m_rows, cards, [](const AssemblyCardView &v) { return v.key; },
        [](const AssemblyCardView &a, const AssemblyCardView &b) {
            QList<int> roles;
            if (a.numberText != b.numberText)
                roles << NumberTextRole << Qt::DisplayRole;
            if (a.dueText != b.dueText)
                roles << DueTextRole;
            if (a.kindText != b.kindText)
                roles << KindTextRole;
            if (a.headTint != b.headTint)
                roles << HeadTintRole;
            if (a.headInk != b.headInk)
                roles << HeadInkRole;
            if (a.border != b.border)
                roles << BorderRole;
            if (a.late != b.late)
                roles << LateRole;
            if (a.chips != b.chips)
                roles << ChipsRole;
            // Compared as a whole: one ticked line reports LinesRole, and the reader gets the
            // complete list again.
            if (a.lines != b.lines)
                roles << LinesRole;
            if (a.readyText != b.readyText)
                roles << ReadyTextRole;
            if (a.canMarkReady != b.canMarkReady)
                roles << CanMarkReadyRole;
            // For example, if only border and late differ, this is {BorderRole, LateRole}; with no
            // difference found it is empty.
            return roles;
        });
}
