/*
 * Pure rules for where the keyboard focus goes among a row of cards, each with a key and an
 * ordered list of controls. `focusHistory` keeps vanished cards and controls in their old places,
 * the kind of list `focusSuccessor` needs as `before` to find the neighbours of something gone.
 * `shownCards` works out the first card in view and how many are shown, the two values `keyStep`
 * takes to turn a key's meaning into a step. Nothing here touches items or holds state.
 */
#include "app/ui/core/kds_focus.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

int rowOf(const QList<FocusCard> &cards, const QString &key)
{
    for (int i = 0; i < cards.size(); ++i)
        if (cards.at(i).key == key)
            return int(i);
    return -1;
}

} // namespace

namespace {

// `now` with the entries of `previous` it lacks, each after the entry that came before it there.
QStringList mergedKeys(const QStringList &previous, const QStringList &now)
{
    // With previous A, B, C, D and now A, D, the entries B and C are filed under A, and the result
    // is A, B, C, D. If now is D, A, they still follow A: D, A, B, C.
    const QSet<QString> present(now.cbegin(), now.cend());
    QHash<QString, QStringList> goneAfter;
    QString last;
    for (const QString &key : previous) {
        if (present.contains(key))
            last = key;
        else
            goneAfter[last].append(key);
    }
    if (goneAfter.isEmpty())
        return now;
    // Entries gone from before the first survivor are filed under the null string and lead the
    // list.
    QStringList merged = goneAfter.value(QString());
    for (const QString &key : now) {
        merged.append(key);
        merged += goneAfter.value(key);
    }
    return merged;
}

} // namespace

QList<FocusCard> focusHistory(const QList<FocusCard> &previous, const QList<FocusCard> &now)
{
    // Most changes take nothing away: then the row as it is now is all there is to know.
    bool taken = previous.size() > now.size();
    // Compares place by place; `now.at(i)` is in range because a longer `previous` has already set
    // `taken`. A card inserted in front also shifts the keys and sets it, which merely costs a
    // merge that yields `now` again.
    for (qsizetype i = 0; i < previous.size() && !taken; ++i) {
        const FocusCard &was = previous.at(i);
        const FocusCard &is = now.at(i);
        taken = was.key != is.key
            || std::any_of(was.controls.cbegin(), was.controls.cend(),
                           [&](const QString &control) { return !is.controls.contains(control); });
    }
    if (!taken)
        return now;
    QStringList previousKeys;
    QStringList nowKeys;
    QHash<QString, qsizetype> previousRows;
    QHash<QString, qsizetype> nowRows;
    for (qsizetype i = 0; i < previous.size(); ++i) {
        previousKeys.append(previous.at(i).key);
        previousRows.insert(previous.at(i).key, i);
    }
    for (qsizetype i = 0; i < now.size(); ++i) {
        nowKeys.append(now.at(i).key);
        nowRows.insert(now.at(i).key, i);
    }
    QStringList keys = mergedKeys(previousKeys, nowKeys);
    // The cards gone longest ago are the first to be dropped; they are at no known place anyway.
    qsizetype extra = keys.size() - nowKeys.size() - 64;
    for (qsizetype i = 0; i < keys.size() && extra > 0;)
        if (!nowRows.contains(keys.at(i))) {
            // The index stays, as the next key has moved into this place.
            keys.removeAt(i);
            --extra;
        } else {
            ++i;
        }
    QList<FocusCard> merged;
    merged.reserve(keys.size());
    for (const QString &key : keys) {
        const auto is = nowRows.constFind(key);
        const auto was = previousRows.constFind(key);
        // A gone card keeps its last known controls. One present in both lists with different
        // controls has them merged by the same rule as the cards.
        if (is == nowRows.cend())
            merged.append(previous.at(*was));
        else if (was == previousRows.cend() || previous.at(*was).controls == now.at(*is).controls)
            merged.append(now.at(*is));
        else
            merged.append({key, mergedKeys(previous.at(*was).controls, now.at(*is).controls)});
    }
    return merged;
}

// An empty target stands for a row out of range or a card without controls; callers test its
// `row`.
FocusTarget firstControlOf(const QList<FocusCard> &cards, int row)
{
    if (row < 0 || row >= cards.size() || cards.at(row).controls.isEmpty())
        return {};
    return {row, cards.at(row).controls.first()};
}

// Searches outward from the control left: the same card first, then later cards, then earlier
// ones, then the whole row. With cards A, B, C before and B gone, C gets the focus; if C is gone
// too, A does.
FocusTarget focusSuccessor(const QList<FocusCard> &before, const QList<FocusCard> &now, const QString &card,
                           const QString &control, FocusLeaves leaves)
{
    const int was = rowOf(before, card);
    const int is = rowOf(now, card);
    if (is >= 0) {
        const QStringList &controls = now.at(is).controls;
        if (leaves == FocusLeaves::Kept && controls.contains(control))
            return {is, control};
        // The controls after it, in the order they had.
        const QStringList old = was >= 0 ? before.at(was).controls : QStringList();
        // Leaving b of a, b, c goes to c if it is still there. Leaving c finds nothing after it,
        // and the loop below takes the first other control, a.
        const qsizetype at = old.indexOf(control);
        if (at >= 0)
            for (qsizetype i = at + 1; i < old.size(); ++i)
                if (controls.contains(old.at(i)) && old.at(i) != control)
                    return {is, old.at(i)};
        for (const QString &other : controls)
            if (other != control)
                return {is, other};
    }
    // The next card that is still there, else the nearest before it.
    if (was >= 0) {
        for (int i = was + 1; i < before.size(); ++i)
            if (const int row = rowOf(now, before.at(i).key); row >= 0 && row != is)
                if (FocusTarget t = firstControlOf(now, row); t.row >= 0)
                    return t;
        for (int i = was - 1; i >= 0; --i)
            if (const int row = rowOf(now, before.at(i).key); row >= 0 && row != is)
                if (FocusTarget t = firstControlOf(now, row); t.row >= 0)
                    return t;
    }
    // Reached when `before` does not know the card, or when no neighbour found through it has a
    // control.
    for (int row = 0; row < now.size(); ++row)
        if (row != is)
            if (FocusTarget t = firstControlOf(now, row); t.row >= 0)
                return t;
    return {};
}

KeyStep keyStep(const KdsKeyMeaning &meaning, int focusedRow, int rows, int firstShown, int shownCount)
{
    using enum KdsKeyAction;
    // With no cards only the actions that need none remain. This must come before the clamp, whose
    // upper bound would be -1.
    if (rows <= 0)
        return meaning.action == Undo ? KeyStep{KeyStep::Undo} : meaning.action == Mode ? KeyStep{KeyStep::Mode} : KeyStep{};
    const int first = std::clamp(firstShown, 0, rows - 1);
    const bool focused = focusedRow >= 0 && focusedRow < rows;
    switch (meaning.action) {
    case Next:
        // Stops at the last card without wrapping round; with no card focused it starts at the
        // first one shown.
        return {KeyStep::Focus, focused ? std::min(focusedRow + 1, rows - 1) : first};
    case Previous:
        return {KeyStep::Focus, focused ? std::max(focusedRow - 1, 0) : first};
    case Place:
        // Places count from 1 at the first shown card: with `first` 4 and 3 shown, place 2 is row
        // 5 and place 4 does nothing.
        if (meaning.place < 1 || meaning.place > std::max(1, shownCount) || first + meaning.place - 1 >= rows)
            return {};
        return {KeyStep::Focus, first + meaning.place - 1};
    case PageForward:
        // Moves by the number of cards shown: of 10 rows with 3 shown, 4 goes to 7, and 8 stops at
        // 9.
        return {KeyStep::Page, std::min(rows - 1, first + std::max(1, shownCount))};
    case PageBack:
        return {KeyStep::Page, std::max(0, first - std::max(1, shownCount))};
    case Bump:
    case Tick:
    case Menu:
    case Ready:
        // Without a focused card the key shows where the focus is first.
        return focused ? KeyStep{KeyStep::Act, focusedRow} : KeyStep{KeyStep::Focus, first};
    case Undo:
        return {KeyStep::Undo};
    case Mode:
        return {KeyStep::Mode};
    case None:
        break;
    }
    return {};
}

// A card counts as shown when at least half its width is in view. With cards 300 wide, spacing 20,
// `contentX` 200 and a view of 1000, card 0 shows 100 and is skipped, cards 1 and 2 show fully and
// card 3 shows 240, so the result is first 1, count 3.
ShownCards shownCards(double contentX, double viewWidth, double cardWidth, double spacing, int rows)
{
    if (rows <= 0 || cardWidth <= 0)
        return {};
    const double pitch = cardWidth + spacing;
    // Card i spans [i * pitch, i * pitch + cardWidth) of the content; the view shows
    // [contentX, contentX + viewWidth) of it.
    const auto shownPart = [&](int i) {
        const double left = i * pitch - contentX;
        return std::max(0.0, std::min(left + cardWidth, viewWidth) - std::max(left, 0.0));
    };
    // A negative `contentX` is taken as 0 for this first guess.
    int first = std::clamp(int(std::floor(std::max(0.0, contentX) / pitch)), 0, rows - 1);
    while (first < rows - 1 && shownPart(first) * 2 < cardWidth)
        ++first;
    int count = 0;
    while (first + count < rows && shownPart(first + count) * 2 >= cardWidth)
        ++count;
    // The count is never below 1, even where no card shows half.
    return {first, std::max(count, 1)};
}

QVariantMap keyStepView(const QList<FocusCard> &cards, const char *kind, int row)
{
    QVariantMap map = firstControlOf(cards, row).toMap();
    map.insert(QStringLiteral("kind"), QLatin1String(kind));
    // Written last, so the map carries the given row even where the card has no control to name.
    map.insert(QStringLiteral("row"), row);
    return map;
}
