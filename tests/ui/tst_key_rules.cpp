// The keyboard's rules as pure functions: the key map of the setting "kds.keyMap" (its default,
// what an entry changes, what is refused), where the focus goes when its control or card goes, what
// a key of the map does on a row of cards, and which cards are on the screen.
#include "app/ui/core/kds_focus.h"
#include "app/ui/core/key_map.h"

#include <QGuiApplication>
#include <QTest>

// addColumn and QFETCH pass values through Qt's meta-type system, so each project type used as a
// column in the tables below is registered here.
Q_DECLARE_METATYPE(KdsKeyAction)
Q_DECLARE_METATYPE(KdsKeyMap::Screen)
Q_DECLARE_METATYPE(QList<FocusCard>)
Q_DECLARE_METATYPE(KeyStep::Kind)

namespace {

// Builds a row of cards from literals, each a card key with the keys of its controls from first to
// last. The order matters: the rows the tests expect are indexes into such a list. Card keys go
// through QLatin1String, so they must stay Latin-1.
QList<FocusCard> cards(std::initializer_list<std::pair<const char *, QStringList>> list)
{
    QList<FocusCard> out;
    for (const auto &[key, controls] : list)
        out.append({QLatin1String(key), controls});
    return out;
}

} // namespace

// QTest runs a slot once for each row that the slot of the same name ending in _data adds. Several
// slots bear the name of the free function they test, so the calls are written with a leading ::,
// without which the slot itself would be found.
class TestKeyRules : public QObject
{
    Q_OBJECT

private slots:
    // Each row parses one setting and then looks up one key on one screen. The errors column
    // counts the refusals in the whole setting, not only those about the key looked up; place is 0
    // unless the action is Place.
    void keyMap_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<KdsKeyMap::Screen>("screen");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<KdsKeyAction>("action");
        QTest::addColumn<int>("place");
        QTest::addColumn<int>("errors");
        using enum KdsKeyAction;
        const auto station = KdsKeyMap::Screen::Station;
        const auto assembly = KdsKeyMap::Screen::Assembly;
        // The key and modifier columns are int, and QTest wants the streamed type to be exactly
        // the column's type, so the Qt enum values are converted first.
        const int none = Qt::NoModifier;
        QTest::newRow("default next") << "" << station << int(Qt::Key_F2) << none << Next << 0 << 0;
        QTest::newRow("default previous at the assembly point") << "" << assembly << int(Qt::Key_F1) << none << Previous << 0 << 0;
        QTest::newRow("default bump") << "" << station << int(Qt::Key_F3) << none << Bump << 0 << 0;
        QTest::newRow("the same key ticks at the assembly point") << "" << assembly << int(Qt::Key_F3) << none << Tick << 0 << 0;
        QTest::newRow("default undo") << "" << station << int(Qt::Key_F4) << none << Undo << 0 << 0;
        QTest::newRow("default menu") << "" << assembly << int(Qt::Key_F5) << none << Menu << 0 << 0;
        QTest::newRow("default mode") << "" << station << int(Qt::Key_F6) << none << Mode << 0 << 0;
        QTest::newRow("the same key readies at the assembly point") << "" << assembly << int(Qt::Key_F6) << none << Ready << 0 << 0;
        QTest::newRow("default pages") << "" << station << int(Qt::Key_F8) << none << PageForward << 0 << 0;
        QTest::newRow("a place by its digit") << "" << station << int(Qt::Key_5) << none << Place << 5 << 0;
        // The keypad modifier does not make another key: 9 with it is still place 9. Shift, tried
        // below with F2, does.
        QTest::newRow("the keypad's digit") << "" << assembly << int(Qt::Key_9) << int(Qt::KeypadModifier) << Place << 9 << 0;
        QTest::newRow("no place 0") << "" << station << int(Qt::Key_0) << none << None << 0 << 0;
        QTest::newRow("a free key") << "" << station << int(Qt::Key_F9) << none << None << 0 << 0;
        QTest::newRow("a modifier makes another key") << "" << station << int(Qt::Key_F2) << int(Qt::ShiftModifier) << None << 0 << 0;
        // An entry replaces the whole key list of its action rather than adding to it, so F2 means
        // nothing once next has Right and Space.
        QTest::newRow("an entry replaces its default") << "next=Right|Space" << station << int(Qt::Key_F2) << none << None << 0 << 0;
        QTest::newRow("either of its keys") << "next=Right|Space" << station << int(Qt::Key_Space) << none << Next << 0 << 0;
        // Each action takes the other's default key and nothing is refused, so a clash cannot be
        // judged entry by entry against the defaults: F1 still belongs to previous by default when
        // next asks for it.
        QTest::newRow("two actions trade keys") << "next=F1; previous=F2" << station << int(Qt::Key_F1) << none << Next << 0 << 0;
        QTest::newRow("with a modifier") << "undo = Ctrl+Z" << station << int(Qt::Key_Z) << int(Qt::ControlModifier) << Undo << 0 << 0;
        // An empty value after the = is a valid way to leave an action without keys and counts no
        // error, unlike the entry below that has no = at all.
        QTest::newRow("an empty entry takes the keys away") << "undo=" << station << int(Qt::Key_F4) << none << None << 0 << 0;
        QTest::newRow("an unknown name is refused, the rest kept")
            << "jump=F9; next=F10" << station << int(Qt::Key_F10) << none << Next << 0 << 1;
        QTest::newRow("what is not a key is refused, the default kept")
            << "next=NotAKey" << station << int(Qt::Key_F2) << none << Next << 0 << 1;
        QTest::newRow("an entry without =") << "next" << station << int(Qt::Key_F2) << none << Next << 0 << 1;
        // F2 belongs to next by default, and next is not changed here, so bump=F2 is one error.
        // This row and the following one check both sides of the refusal: bump keeps F3 and next
        // keeps F2.
        QTest::newRow("a key another action of the screen has is refused")
            << "bump=F2" << station << int(Qt::Key_F3) << none << Bump << 0 << 1;
        QTest::newRow("the refused key keeps its action") << "bump=F2" << station << int(Qt::Key_F2) << none << Next << 0 << 1;
        // Keys clash only within one screen. Ready acts at the assembly point and Mode at the
        // station, so both may have F9, just as both have F6 by default.
        QTest::newRow("a key of the other screen's action is taken")
            << "ready=F9; mode=F9" << assembly << int(Qt::Key_F9) << none << Ready << 0 << 0;
        QTest::newRow("an overlong setting is the default") << QString(5000, u'x') << station << int(Qt::Key_F2) << none
                                                             << Next << 0 << 1;
    }

    void keyMap()
    {
        QFETCH(QString, setting);
        QFETCH(KdsKeyMap::Screen, screen);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(KdsKeyAction, action);
        QFETCH(int, place);
        QFETCH(int, errors);
        QStringList found;
        const KdsKeyMap map = KdsKeyMap::parse(setting, &found);
        QCOMPARE(found.size(), errors);
        const KdsKeyMeaning meaning = map.meaning(screen, key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(meaning.action, action);
        QCOMPARE(meaning.place, place);
    }

    // A default-constructed map holds the default keys. For a changed entry the keys come back in
    // the order the setting wrote them, M before F5.
    void keyMapNamesItsKeys()
    {
        const KdsKeyMap map;
        QCOMPARE(map.keysOf(QStringLiteral("next")), QStringList{QStringLiteral("F2")});
        QCOMPARE(map.keysOf(QStringLiteral("place3")), QStringList{QStringLiteral("3")});
        QCOMPARE(KdsKeyMap::parse(QStringLiteral("menu=M|F5")).keysOf(QStringLiteral("menu")),
                 (QStringList{QStringLiteral("M"), QStringLiteral("F5")}));
        // The number of names is pinned, so adding or removing a name fails here until the count
        // is changed too.
        QCOMPARE(KdsKeyMap::names().size(), 19);
    }

    // The focus was on the given control of the given card in the list before; row is the index of
    // the new card in the list now, and key is the control to focus there. With no card to go to,
    // row is -1 and key is empty.
    void focusSuccessor_data()
    {
        QTest::addColumn<QList<FocusCard>>("before");
        QTest::addColumn<QList<FocusCard>>("now");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("done");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("key");
        const auto three = cards({{"a", {"a1", "a2", "a3"}}, {"b", {"b1"}}, {"c", {"c1"}}});
        QTest::newRow("the next dish of the card") << three << cards({{"a", {"a1", "a3"}}, {"b", {"b1"}}, {"c", {"c1"}}})
                                                   << "a" << "a2" << false << 0 << "a3";
        // Nothing has left the list, yet a2 is passed over because it is done. The next row has
        // the same lists without done, and the focus stays on a2.
        QTest::newRow("a dish done but still shown") << three << three << "a" << "a2" << true << 0 << "a3";
        QTest::newRow("a control made anew keeps the focus") << three << three << "a" << "a2" << false << 0 << "a2";
        // Nothing followed a3 in its card, so the search turns back. a2 is gone as well, which
        // leaves a1; the focus stays in the card rather than moving on to b.
        QTest::newRow("the card's last dish: an earlier one") << three << cards({{"a", {"a1"}}, {"b", {"b1"}}, {"c", {"c1"}}})
                                                              << "a" << "a3" << false << 0 << "a1";
        QTest::newRow("the card left: the next card")
            << three << cards({{"b", {"b1"}}, {"c", {"c1"}}}) << "a" << "a3" << false << 0 << "b1";
        QTest::newRow("the next card left too") << three << cards({{"c", {"c1"}}}) << "a" << "a1" << false << 0 << "c1";
        // No card followed c, so the nearest one before it is taken: b at row 1, not the first
        // card of the row.
        QTest::newRow("the last card left: the one before") << three << cards({{"a", {"a1"}}, {"b", {"b1"}}}) << "c" << "c1"
                                                            << false << 1 << "b1";
        // The neighbour is found by the old order, where c followed b, while the row returned is
        // the place of c in the new list. The new card n does not draw the focus.
        QTest::newRow("a new card came in front") << three << cards({{"n", {"n1"}}, {"a", {"a1"}}, {"c", {"c1"}}}) << "b"
                                                  << "b1" << false << 2 << "c1";
        QTest::newRow("nothing left") << three << QList<FocusCard>() << "b" << "b1" << false << -1 << "";
        // With no old position to search from, the focus falls to the first control of the first
        // card shown now.
        QTest::newRow("a card unknown before")
            << QList<FocusCard>() << cards({{"x", {"x1"}}}) << "a" << "a1" << false << 0 << "x1";
    }

    void focusSuccessor()
    {
        QFETCH(QList<FocusCard>, before);
        QFETCH(QList<FocusCard>, now);
        QFETCH(QString, card);
        QFETCH(QString, control);
        QFETCH(bool, done);
        QFETCH(int, row);
        QFETCH(QString, key);
        const FocusTarget target = ::focusSuccessor(before, now, card, control, done ? FocusLeaves::Done : FocusLeaves::Kept);
        QCOMPARE(target.row, row);
        QCOMPARE(target.key, key);
    }

    // The kept list is the present one with the gone cards and controls put back at their old
    // places, so that a later search for a successor can still start from them.
    void focusHistory_data()
    {
        QTest::addColumn<QList<FocusCard>>("previous");
        QTest::addColumn<QList<FocusCard>>("now");
        QTest::addColumn<QList<FocusCard>>("kept");
        const auto three = cards({{"a", {"a1", "a2"}}, {"b", {"b1"}}, {"c", {"c1"}}});
        QTest::newRow("nothing gone") << three << three << three;
        QTest::newRow("a card gone stays after the one before it")
            << three << cards({{"a", {"a1", "a2"}}, {"c", {"c1"}}, {"d", {"d1"}}})
            << cards({{"a", {"a1", "a2"}}, {"b", {"b1"}}, {"c", {"c1"}}, {"d", {"d1"}}});
        QTest::newRow("the first card gone stays first") << three << cards({{"b", {"b1"}}, {"c", {"c1"}}}) << three;
        // a1 had no control before it, so it goes back to the front of its card, ahead of a2.
        QTest::newRow("a control gone stays after the one before it")
            << three << cards({{"a", {"a2"}}, {"b", {"b1"}}, {"c", {"c1"}}}) << three;
        // A gone card is placed by its old neighbour, not by its old index: b was at index 1,
        // which would now put it between n and a, but it goes after a.
        QTest::newRow("a card new in front") << three << cards({{"n", {"n1"}}, {"a", {"a1", "a2"}}, {"c", {"c1"}}})
                                             << cards({{"n", {"n1"}}, {"a", {"a1", "a2"}}, {"b", {"b1"}}, {"c", {"c1"}}});
        QTest::newRow("everything gone") << three << QList<FocusCard>() << three;
    }

    void focusHistory()
    {
        QFETCH(QList<FocusCard>, previous);
        QFETCH(QList<FocusCard>, now);
        QFETCH(QList<FocusCard>, kept);
        QCOMPARE(::focusHistory(previous, now), kept);
    }

    // Each turn shows one new card and loses the one before. After k99 the history holds that card
    // and the 64 gone last, 65 in all, from k35 to k99; the oldest are dropped first.
    void focusHistoryKeepsAtMost64Gone()
    {
        QList<FocusCard> history;
        for (int i = 0; i < 100; ++i) {
            const QString key = QStringLiteral("k%1").arg(i);
            history = ::focusHistory(history, {{key, {key + u'1'}}});
        }
        QCOMPARE(history.size(), 65);
        QCOMPARE(history.last().key, QStringLiteral("k99"));
        QCOMPARE(history.first().key, QStringLiteral("k35"));
        // The card the focus was on, gone two changes ago, is still found: the focus goes to the
        // card after it.
        const auto now = cards({{"c", {"c1"}}});
        QList<FocusCard> seen = ::focusHistory(cards({{"a", {"a1"}}, {"b", {"b1"}}, {"c", {"c1"}}}), cards({{"a", {"a1"}}, {"c", {"c1"}}}));
        // Now a is gone as well as b, but seen still reads a, b, c, so the search from b goes on
        // to c, which is row 0 of the present list.
        seen = ::focusHistory(seen, now);
        QCOMPARE(::focusSuccessor(seen, now, QStringLiteral("b"), QStringLiteral("b1")), (FocusTarget{0, QStringLiteral("c1")}));
    }

    // focused is the row with the focus, or -1 for none; rows is the number of cards; first and
    // shown tell which of them are on the screen. The expected row is -1 where the step concerns
    // no card.
    void keyStep_data()
    {
        QTest::addColumn<KdsKeyAction>("action");
        QTest::addColumn<int>("place");
        QTest::addColumn<int>("focused");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("shown");
        QTest::addColumn<KeyStep::Kind>("kind");
        QTest::addColumn<int>("row");
        using enum KdsKeyAction;
        QTest::newRow("next from none: the first shown") << Next << 0 << -1 << 10 << 3 << 4 << KeyStep::Focus << 3;
        QTest::newRow("next") << Next << 0 << 4 << 10 << 3 << 4 << KeyStep::Focus << 5;
        // The last of 10 cards is row 9. Going on from it gives a Focus step to the same row,
        // neither Nothing nor a wrap to the start.
        QTest::newRow("next at the end stays") << Next << 0 << 9 << 10 << 6 << 4 << KeyStep::Focus << 9;
        QTest::newRow("previous at the start stays") << Previous << 0 << 0 << 10 << 0 << 4 << KeyStep::Focus << 0;
        // Places count from 1, so place 2 with row 3 shown first is 3 + 2 - 1 = 4.
        QTest::newRow("a place counts from the first shown") << Place << 2 << 0 << 10 << 3 << 4 << KeyStep::Focus << 4;
        QTest::newRow("a place past the shown ones") << Place << 5 << 0 << 10 << 3 << 4 << KeyStep::Nothing << -1;
        // Place 3 is within the 4 shown, but 2 + 3 - 1 = 4 is past the last of 4 cards, row 3. The
        // place must fit both limits.
        QTest::newRow("a place past the cards") << Place << 3 << 0 << 4 << 2 << 4 << KeyStep::Nothing << -1;
        // A page moves by the number of cards shown from the first one shown: 3 + 4 = 7. The two
        // rows below are held at the ends: 7 + 3 = 10 becomes 9, and 3 - 4 = -1 becomes 0.
        QTest::newRow("a page on") << PageForward << 0 << 3 << 10 << 3 << 4 << KeyStep::Page << 7;
        QTest::newRow("a page on at the end") << PageForward << 0 << 8 << 10 << 7 << 3 << KeyStep::Page << 9;
        QTest::newRow("a page back") << PageBack << 0 << 3 << 10 << 3 << 4 << KeyStep::Page << 0;
        QTest::newRow("a bump of the focused card") << Bump << 0 << 5 << 10 << 3 << 4 << KeyStep::Act << 5;
        // Without a focused card a bump acts on nothing; it only brings the focus to the first
        // card shown, so a second press is needed to act.
        QTest::newRow("a bump with no card focused shows the first") << Bump << 0 << -1 << 10 << 3 << 4 << KeyStep::Focus << 3;
        QTest::newRow("the menu") << Menu << 0 << 2 << 10 << 0 << 4 << KeyStep::Act << 2;
        // Undo and Mode belong to no card, so they work on an empty screen, where Next gives
        // Nothing.
        QTest::newRow("undo without cards") << Undo << 0 << -1 << 0 << 0 << 0 << KeyStep::Undo << -1;
        QTest::newRow("the view without cards") << Mode << 0 << -1 << 0 << 0 << 0 << KeyStep::Mode << -1;
        QTest::newRow("next without cards") << Next << 0 << -1 << 0 << 0 << 0 << KeyStep::Nothing << -1;
    }

    void keyStep()
    {
        QFETCH(KdsKeyAction, action);
        QFETCH(int, place);
        QFETCH(int, focused);
        QFETCH(int, rows);
        QFETCH(int, first);
        QFETCH(int, shown);
        QFETCH(KeyStep::Kind, kind);
        QFETCH(int, row);
        const KeyStep step = ::keyStep({action, place}, focused, rows, first, shown);
        QCOMPARE(step.kind, kind);
        QCOMPARE(step.row, row);
    }

    // Card i covers 312 * i to 312 * i + 300, and the view covers contentX to contentX + 1000. At
    // the start the view ends at 980, so the fourth card, from 936, shows only 44 and is not
    // counted.
    void shownCards_data()
    {
        QTest::addColumn<double>("contentX");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        // Cards 300 wide, 12 apart, in a view 1000 wide with a left margin of 20.
        QTest::newRow("at the start") << -20.0 << 10 << 0 << 3;
        QTest::newRow("fewer cards than room") << -20.0 << 2 << 0 << 2;
        // Of the first card 300 - 160 = 140 is left, less than half, so counting begins at the
        // second. At 140 in the next row 160 is left, more than half, and the first card counts
        // again.
        QTest::newRow("the first card half gone") << 160.0 << 10 << 1 << 3;
        QTest::newRow("the first card mostly shown, the fourth too") << 140.0 << 10 << 0 << 4;
        // The view covers 2120 to 3120. Card 6 ends at 2172 and shows only 52, so the first
        // counted is card 7, from 2184, with 8 and 9 after it.
        QTest::newRow("at the end") << 2120.0 << 10 << 7 << 3;
        QTest::newRow("no cards") << 0.0 << 0 << 0 << 0;
    }

    void shownCards()
    {
        QFETCH(double, contentX);
        QFETCH(int, rows);
        QFETCH(int, first);
        QFETCH(int, count);
        // The view width, card width and gap are fixed here; the left margin is not passed and
        // shows only in contentX, which is -20 at the start.
        const ShownCards shown = ::shownCards(contentX, 1000, 300, 12, rows);
        QCOMPARE(shown.first, first);
        QCOMPARE(shown.count, count);
    }
};

QTEST_MAIN(TestKeyRules)

#include "tst_key_rules.moc"
