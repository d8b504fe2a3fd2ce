#pragma once

#include "app/ui/core/key_map.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The keyboard focus rules of a row of cards (the station's tasks, the assembly point's orders):
// where the focus goes when its control or card goes, and what a key of the key map does.

// A card as the focus sees it: its key and the keys of the controls the focus goes to in it, in
// order (the dishes not ready yet, the lines; the menu button when there is nothing else).
struct FocusCard
{
    QString key;
    QStringList controls;
    bool operator==(const FocusCard &) const = default;
};

// Where the focus goes: the card's row and the control's key; none when row is -1.
struct FocusTarget
{
    int row = -1;
    QString key;
    // As the views read it: {row, key}.
    QVariantMap toMap() const { return {{QStringLiteral("row"), row}, {QStringLiteral("key"), key}}; }
    bool operator==(const FocusTarget &) const = default;
};

// The control to focus once `control` of `card` is done or gone: the control itself when it is
// `Kept` and still there (its view was made anew), else the next control of the card after it (as
// the cards were `before`), else another one of the card; when the card has none or is gone, the
// first control of the next card that is still there, else of the nearest one before it; none
// when no card is left. `now` is the row of cards as shown.
enum class FocusLeaves { Kept, Done };
FocusTarget focusSuccessor(const QList<FocusCard> &before, const QList<FocusCard> &now, const QString &card,
                           const QString &control, FocusLeaves leaves = FocusLeaves::Kept);

// The row of cards `now` with what went from `previous` kept where it was: a card gone stays after
// the card before it, a control gone after the control before it; so the focus finds where a
// control that went was, whatever changed since. At most 64 cards gone are kept.
QList<FocusCard> focusHistory(const QList<FocusCard> &previous, const QList<FocusCard> &now);

// The first control of the card at the row; none outside the row.
FocusTarget firstControlOf(const QList<FocusCard> &cards, int row);

// What the views do for a key that moves the focus or acts on a card: {kind, row, key} with the
// first control of the card at the row.
QVariantMap keyStepView(const QList<FocusCard> &cards, const char *kind, int row);

// What a key of the map does on a row of `rows` cards, `focusedRow` holding the focus (-1 when no
// card does) and cards `firstShown` to `firstShown + shownCount - 1` on the screen.
struct KeyStep
{
    enum Kind {
        Nothing,
        Focus, // the focus goes to the first control of `row`, scrolled into view
        Page,  // the row is scrolled so that `row` is the first card shown, and focused
        Act,   // the action is done on the card at `row` (bump, tick, menu, ready)
        Undo,
        Mode,
    };
    Kind kind = Nothing;
    int row = -1;
    bool operator==(const KeyStep &) const = default;
};
KeyStep keyStep(const KdsKeyMeaning &meaning, int focusedRow, int rows, int firstShown, int shownCount);

// The cards on the screen of a row scrolled to `contentX` (the content's x at the view's left edge;
// cards `cardWidth` wide, `spacing` apart from 0): the first one whose larger part shows, and how
// many from it show their larger part (at least one).
struct ShownCards
{
    int first = 0;
    int count = 0;
    bool operator==(const ShownCards &) const = default;
};
ShownCards shownCards(double contentX, double viewWidth, double cardWidth, double spacing, int rows);
