#pragma once

#include <QHash>
#include <QKeyCombination>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a key of the key map does. A kitchen that has only a bump bar (a small keyboard whose keys
// send ordinary key codes) runs its service with these; the standard keys (Tab, the arrows, Enter,
// Space, Escape) work besides them.
enum class KdsKeyAction {
    None,
    Next,        // the next card (at the assembly point: the next order)
    Previous,    // the previous card or order
    Place,       // the card at a place on the screen, 1 to 9 from the left
    Bump,        // every dish of the focused card this station cooks goes one step
    Tick,        // at the assembly point: ticks (or unticks) the focused line
    Undo,        // undoes the last tap
    Menu,        // opens the focused card's menu
    Mode,        // the station's orders or dishes view
    Ready,       // at the assembly point: the focused order is ready
    PageBack,    // a page of cards back
    PageForward, // a page of cards on
};

// One key's meaning: the action, and for Place the place (1 to 9).
struct KdsKeyMeaning
{
    KdsKeyAction action = KdsKeyAction::None;
    int place = 0;
    bool operator==(const KdsKeyMeaning &) const = default;
};

// The key map, read from the setting "kds.keyMap": entries "name=key" apart by ";", a key's
// alternatives apart by "|", keys written as Qt writes them ("F2", "Right", "Ctrl+Z", "5"):
//   previous=F1; next=F2; bump=F3; tick=F3; undo=F4; menu=F5; mode=F6; ready=F6;
//   pageBack=F7; pageForward=F8; place1=1 ... place9=9
// That is the default, which fits a 10-key bump bar sending F1 to F10 (F9 and F10 left free) and a
// keyboard's digits. An entry replaces the default of its name only; "name=" takes its keys away.
// The station reads next, previous, place1-9, bump, undo, menu, mode and the pages; the assembly
// point next, previous, place1-9, tick, undo, menu, ready and the pages, so one key may serve
// the station and the assembly point (F3, F6).
class KdsKeyMap
{
public:
    enum class Screen { Station, Assembly };

    // The default map.
    KdsKeyMap();

    // The map of the setting's text laid over the default; every entry that cannot be read
    // (an unknown name, a key that is not one, a key another action of the same screen has) is
    // named in `errors` and its name keeps its default keys where no other entry took them; the
    // rest is taken.
    static KdsKeyMap parse(const QString &text, QStringList *errors = nullptr);

    // The meaning of a key pressed with its modifiers on the screen; None when it is no key of the
    // map. The keypad's keys count as the same keys elsewhere.
    KdsKeyMeaning meaning(Screen screen, int key, Qt::KeyboardModifiers modifiers) const;
    // The keys of a name ("next", "place3"), as Qt writes them.
    QStringList keysOf(const QString &name) const;

    // Every name of the map, in the order written above.
    static QStringList names();

private:
    static std::optional<KdsKeyMeaning> meaningOf(const QString &name);
    static bool onScreen(KdsKeyAction action, Screen screen);
    bool bind(const QString &name, const QList<QKeyCombination> &keys, QStringList *errors);

    QHash<QString, QList<QKeyCombination>> m_keys;
};
