/*
 * Table-driven checks of the kitchen display rules: which state a card shows, when an order counts
 * as late, what may be tapped, how a dish moves between statuses and what assembly still waits
 * for. Most tests come as a pair: the data slot fills a table of named rows, and the slot it feeds
 * runs once per row, builds a task or order, calls the rule and compares. Tasks start from one
 * untouched baseline and moments are offsets from one fixed now, so a row states just what differs
 * and no result depends on the real clock.
 */
#include "app/kitchen/rules.h"

#include "almaty_main.h"

#include <functional>

using namespace Qt::StringLiterals;
using kdstest::at;

using TaskTweak = std::function<void(KitchenTask &, const QDateTime &now)>;
// Lets a tweak function and a card state be stored as columns of a Qt Test table and read back
// with QFETCH, which carries values by their metatype.
Q_DECLARE_METATYPE(TaskTweak)
Q_DECLARE_METATYPE(CardState)

namespace {

// The caller's clock gives local time, so the rules see local-time values for now.
const QDateTime now = at("2025-04-01T12:00:00Z").toLocalTime();

// Every dish gets the same id and name, so tests that need a particular dish pick it by its
// position in the list.
TaskItem dish(const QString &status)
{
    TaskItem i;
    i.orderItemId = u"i"_s;
    i.name = u"dish"_s;
    i.quantity = 1;
    i.status = status;
    return i;
}

// A task that came in ten seconds ago and nobody has touched.
KitchenTask newTask()
{
    // The baseline must come out as fresh, because the rows of cardStates prove a rule by moving
    // away from it. Its age of 10 s is under the 60 s limit, its status is QUEUED and both dishes
    // are WAITING; break one of these and rows that expect fresh fail for an unrelated reason.
    // Fields not set here keep their defaults, which the untouched row relies on too.
    KitchenTask t;
    t.id = u"t"_s;
    t.orderId = u"o"_s;
    t.orderNumber = 1;
    t.orderType = u"PICKUP"_s;
    t.source = u"POS"_s;
    t.status = u"QUEUED"_s;
    t.createdAt = now.addSecs(-10);
    t.plannedStartAt = now.addSecs(-10);
    t.items = {dish(u"WAITING"_s), dish(u"WAITING"_s)};
    return t;
}

} // namespace

// Card states, lateness and what may be tapped.
class TestKitchenRules : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs private slots as tests and pairs a slot with its table purely by the _data
    // suffix. Rename both together, or QFETCH finds no columns to read.
    void cardStates_data();
    void cardStates();
    void orderLateness_data();
    void orderLateness();
    void assemblyLateness();
    void dishesTappable_data();
    void dishesTappable();
    void nextDishStatus_data();
    void nextDishStatus();
    void dishStatusAfter_data();
    void dishStatusAfter();
    void kitchenSaysOrderReady_data();
    void kitchenSaysOrderReady();
    void removesModifier_data();
    void removesModifier();
    void modifierRemoves_data();
    void modifierRemoves();
    void assemblyReadyElsewhere_data();
    void assemblyReadyElsewhere();
    void assemblyWaitsForStations_data();
    void assemblyWaitsForStations();
};

// Rows that set two conditions at once pin the precedence: a CANCELLED or PROBLEM status beats
// remake and lateness, remake beats late, late beats soon, and soon beats preorder. What remains
// is fresh or normal, decided by status, dishes, hold and age.
void TestKitchenRules::cardStates_data()
{
    QTest::addColumn<TaskTweak>("tweak");
    QTest::addColumn<CardState>("expected");

    using T = KitchenTask;
    using D = const QDateTime;
    // Taking the tweak as a TaskTweak parameter converts each lambda to the column's exact type.
    // Streaming a bare lambda into the row would not match the declared column.
    auto row = [](const char *name, TaskTweak tweak, CardState expected) { QTest::newRow(name) << tweak << expected; };

    row("untouched new task", [](T &, D &) {}, CardState::fresh);
    row("cancelled and overdue", [](T &t, D &) { t.status = u"CANCELLED"_s; t.visualState = u"OVERDUE"_s; }, CardState::cancelled);
    row("cancelled, order late", [](T &t, D &) { t.status = u"CANCELLED"_s; t.orderLate = true; }, CardState::cancelled);
    row("problem remake", [](T &t, D &) { t.status = u"PROBLEM"_s; t.remakeOf = u"t0"_s; }, CardState::problem);
    row("problem, order late", [](T &t, D &) { t.status = u"PROBLEM"_s; t.orderLate = true; }, CardState::problem);
    row("overdue remake", [](T &t, D &) { t.remakeOf = u"t0"_s; t.visualState = u"OVERDUE"_s; }, CardState::remake);
    row("late remake", [](T &t, D &) { t.remakeOf = u"t0"_s; t.orderLate = true; }, CardState::remake);
    // Presence decides, not content: an assigned empty string still marks a remake, while the
    // baseline, where the field is unset, does not.
    row("empty remakeOf still a remake", [](T &t, D &) { t.remakeOf = QString(); }, CardState::remake);
    row("overdue", [](T &t, D &) { t.visualState = u"OVERDUE"_s; }, CardState::late);
    row("server says late", [](T &t, D &) { t.orderLate = true; }, CardState::late);
    // A start-late moment overrides the server's flag. With the moment 1 s ahead the order is not
    // late yet, so the card falls through to the age rule and 10 s gives fresh.
    row("late, start-late a second ahead", [](T &t, D &n) { t.orderLate = true; t.orderStartLateAt = n.addSecs(1); }, CardState::fresh);
    row("start-late reached", [](T &t, D &n) { t.orderStartLateAt = n; }, CardState::late);
    row("start-late passed", [](T &t, D &n) { t.orderStartLateAt = n.addMSecs(-1); }, CardState::late);
    // OVERDUE is a separate road to late: a start-late moment still 60 s ahead holds back the flag
    // but not this.
    row("overdue although start-late ahead", [](T &t, D &n) { t.visualState = u"OVERDUE"_s; t.orderStartLateAt = n.addSecs(60); }, CardState::late);
    row("warning", [](T &t, D &) { t.visualState = u"WARNING"_s; }, CardState::soon);
    row("warning and late", [](T &t, D &) { t.visualState = u"WARNING"_s; t.orderLate = true; }, CardState::late);
    // Preorder takes both the timing and a promised time. With the timing alone the card follows
    // the ordinary age rule (fresh at 10 s, normal at 600 s), and a promise without the timing
    // changes nothing.
    row("preorder with promise", [](T &t, D &n) { t.timing = u"PREORDER"_s; t.promisedAt = n.addSecs(3600); }, CardState::preorder);
    row("preorder with promise, warning", [](T &t, D &n) { t.timing = u"PREORDER"_s; t.promisedAt = n; t.visualState = u"WARNING"_s; }, CardState::soon);
    row("preorder without promise", [](T &t, D &) { t.timing = u"PREORDER"_s; }, CardState::fresh);
    row("preorder without promise, old", [](T &t, D &n) { t.timing = u"PREORDER"_s; t.createdAt = n.addSecs(-600); }, CardState::normal);
    row("asap with promise", [](T &t, D &n) { t.promisedAt = n.addSecs(600); }, CardState::fresh);
    // The age limit is exclusive: 59,999 ms is still fresh and 60,000 ms is normal. Rounding the
    // age to the nearest second would turn the 59.999 s row normal.
    row("created 59 s ago", [](T &t, D &n) { t.createdAt = n.addSecs(-59); }, CardState::fresh);
    row("created 59.999 s ago", [](T &t, D &n) { t.createdAt = n.addMSecs(-59'999); }, CardState::fresh);
    row("created 60 s ago", [](T &t, D &n) { t.createdAt = n.addSecs(-60); }, CardState::normal);
    // A creation time ahead of now gives a negative age, which counts as fresh.
    row("created later than now", [](T &t, D &n) { t.createdAt = n.addSecs(30); }, CardState::fresh);
    // One dish past WAITING is enough to end fresh, even though the task itself is still QUEUED
    // and 10 s old.
    row("one dish cooking", [](T &t, D &) { t.items[1].status = u"COOKING"_s; }, CardState::normal);
    row("one dish ready", [](T &t, D &) { t.items[0].status = u"READY"_s; }, CardState::normal);
    row("no dishes", [](T &t, D &) { t.items.clear(); }, CardState::fresh);
    row("cooking, dishes waiting", [](T &t, D &) { t.status = u"COOKING"_s; }, CardState::normal);
    row("paused", [](T &t, D &) { t.status = u"PAUSED"_s; }, CardState::normal);
    row("station ready", [](T &t, D &) { t.status = u"STATION_READY"_s; }, CardState::normal);
    // A hold counts only while its end is strictly later than now; at the very moment it ends the
    // card is fresh again.
    row("on hold", [](T &t, D &n) { t.holdUntil = n.addSecs(120); }, CardState::normal);
    row("hold ends now", [](T &t, D &n) { t.holdUntil = n; }, CardState::fresh);
    row("hold ended", [](T &t, D &n) { t.holdUntil = n.addSecs(-5); }, CardState::fresh);
    // Without a creation time the age is counted from the planned start: 30 s gives fresh, 120 s
    // gives normal, and a start 900 s ahead is fresh.
    row("no createdAt, planned 30 s ago", [](T &t, D &n) { t.createdAt.reset(); t.plannedStartAt = n.addSecs(-30); }, CardState::fresh);
    row("no createdAt, planned later", [](T &t, D &n) { t.createdAt.reset(); t.plannedStartAt = n.addSecs(900); }, CardState::fresh);
    row("no createdAt, planned 2 min ago", [](T &t, D &n) { t.createdAt.reset(); t.plannedStartAt = n.addSecs(-120); }, CardState::normal);
    row("createdAt wins over planned start", [](T &t, D &n) { t.createdAt = n.addSecs(-120); t.plannedStartAt = n; }, CardState::normal);
    row("unknown status", [](T &t, D &) { t.status = u"SOMETHING"_s; }, CardState::normal);
}

void TestKitchenRules::cardStates()
{
    QFETCH(TaskTweak, tweak);
    QFETCH(CardState, expected);
    KitchenTask t = newTask();
    // The tweak changes a task built anew for this row, so nothing carries over from one row to
    // the next.
    tweak(t, now);
    QCOMPARE(cardState(t, now), expected);
    // The same instant in another representation gives the same answer.
    QCOMPARE(cardState(t, now.toUTC()), expected);
}

void TestKitchenRules::orderLateness_data()
{
    QTest::addColumn<bool>("serverLate");
    QTest::addColumn<int>("startLateInMsecs"); // INT_MIN: no start-late moment
    QTest::addColumn<bool>("expected");

    // With no moment the server's flag is the answer. Once a moment is given it alone decides, and
    // it is inclusive: 1 ms ahead is on time even if the server says late, 0 ms is late.
    QTest::newRow("server late, no moment") << true << INT_MIN << true;
    QTest::newRow("server on time, no moment") << false << INT_MIN << false;
    QTest::newRow("server late, moment ahead") << true << 1000 << false;
    QTest::newRow("server late, moment a millisecond ahead") << true << 1 << false;
    QTest::newRow("moment now") << false << 0 << true;
    QTest::newRow("moment passed") << false << -1000 << true;
    QTest::newRow("server late, moment passed") << true << -1 << true;
}

void TestKitchenRules::orderLateness()
{
    QFETCH(bool, serverLate);
    QFETCH(int, startLateInMsecs);
    QFETCH(bool, expected);
    // The sentinel has to be caught before the addition. Added as milliseconds, INT_MIN would give
    // a moment almost 25 days in the past, and the row with the server on time and no moment would
    // come out late.
    const std::optional<QDateTime> moment =
        startLateInMsecs == INT_MIN ? std::nullopt : std::optional<QDateTime>(now.addMSecs(startLateInMsecs));
    // The leading :: is needed because the test slot has the same name as the rule; inside the
    // class the plain name finds the slot, which takes no arguments.
    QCOMPARE(::orderLateness(serverLate, now, moment), expected);

    // The same flag and moment go through the task and the assembly order as well, so the three
    // entry points cannot drift apart.
    KitchenTask t = newTask();
    t.orderLate = serverLate;
    t.orderStartLateAt = moment;
    QCOMPARE(taskLateness(t, now), expected);

    AssemblyOrder o;
    o.late = serverLate;
    o.startLateAt = moment;
    QCOMPARE(::assemblyLateness(o, now), expected);
}

void TestKitchenRules::assemblyLateness()
{
    // The assembly order uses its own flag and moment, not any task's.
    AssemblyOrder o;
    o.late = true;
    QVERIFY(::assemblyLateness(o, now));
    o.startLateAt = now.addSecs(1);
    QVERIFY(!::assemblyLateness(o, now));
    // The order is unchanged and only the clock moves on by 1 s, so lateness is worked out from
    // the time passed in, not stored.
    QVERIFY(::assemblyLateness(o, now.addSecs(1)));
}

void TestKitchenRules::dishesTappable_data()
{
    QTest::addColumn<QString>("marks");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("expected");

    // Dishes can be tapped only while the task is QUEUED or COOKING. The row name is formatted
    // printf-style, and the plain C strings become QString to match the columns.
    for (const char *s : {"QUEUED", "COOKING"})
        QTest::addRow("dishes, %s", s) << "DISHES" << s << true;
    for (const char *s : {"PAUSED", "PROBLEM", "STATION_READY", "CANCELLED"})
        QTest::addRow("dishes, %s", s) << "DISHES" << s << false;
    for (const char *s : {"QUEUED", "COOKING", "PAUSED"})
        QTest::addRow("orders, %s", s) << "ORDERS" << s << false;
    // Marks with an unfamiliar value behave like DISHES, so a new value from the server does not
    // lock the dishes.
    QTest::newRow("unknown marks, cooking") << "OTHER" << "COOKING" << true;
}

void TestKitchenRules::dishesTappable()
{
    QFETCH(QString, marks);
    QFETCH(QString, status);
    QFETCH(bool, expected);
    KitchenTask t = newTask();
    t.marks = marks;
    t.status = status;
    QCOMPARE(::dishesTappable(t), expected);
}

void TestKitchenRules::nextDishStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("step");

    // The chain is WAITING, COOKING, READY. An empty target in a row stands for no move at all,
    // which is how the end of the chain and unrecognised statuses are answered.
    QTest::newRow("waiting starts cooking") << "WAITING" << "COOKING" << "start";
    QTest::newRow("cooking becomes ready") << "COOKING" << "READY" << "ready";
    QTest::newRow("ready goes no further") << "READY" << "" << "";
    QTest::newRow("lower case is not a status") << "waiting" << "" << "";
    QTest::newRow("unknown") << "SERVED" << "" << "";
    QTest::newRow("empty") << "" << "" << "";
}

void TestKitchenRules::nextDishStatus()
{
    QFETCH(QString, status);
    QFETCH(QString, to);
    QFETCH(QString, step);
    const std::optional<DishMove> move = ::nextDishStatus(status);
    // Checked before the move is read, so a row expecting no move fails here if one is returned
    // instead of passing unnoticed.
    QCOMPARE(move.has_value(), !to.isEmpty());
    if (move) {
        QCOMPARE(move->to, to);
        QCOMPARE(move->step, step);
        // The overlay shows what the queue sends: the step taken leads to the status tapped.
        QCOMPARE(::dishStatusAfter(move->step), std::optional<QString>(to));
        // And undoing it leads back.
        QCOMPARE(::dishStatusAfter(u"undo", move->to), std::optional<QString>(status));
    }
}

void TestKitchenRules::dishStatusAfter_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("undone");
    QTest::addColumn<QString>("expected");

    QTest::newRow("start") << "start" << "" << "COOKING";
    QTest::newRow("ready") << "ready" << "" << "READY";
    // The undone status matters only for undo, which goes one step back from it. An unknown or
    // empty one falls back to WAITING rather than to no answer.
    QTest::newRow("undo of ready") << "undo" << "READY" << "COOKING";
    QTest::newRow("undo of cooking") << "undo" << "COOKING" << "WAITING";
    QTest::newRow("undo of an unknown status") << "undo" << "SERVED" << "WAITING";
    QTest::newRow("undo without a status") << "undo" << "" << "WAITING";
    // Steps that belong to the whole task leave a dish's status alone, so the result is empty, not
    // an error.
    QTest::newRow("a task step") << "pause" << "" << "";
    QTest::newRow("empty") << "" << "" << "";
}

void TestKitchenRules::dishStatusAfter()
{
    QFETCH(QString, step);
    QFETCH(QString, undone);
    QFETCH(QString, expected);
    const std::optional<QString> status = ::dishStatusAfter(step, undone);
    QCOMPARE(status.value_or(QString()), expected);
    // The comparison above cannot tell a missing status from one holding an empty string; this
    // line can.
    QCOMPARE(status.has_value(), !expected.isEmpty());
}

void TestKitchenRules::kitchenSaysOrderReady_data()
{
    QTest::addColumn<QString>("marks");
    QTest::addColumn<QString>("readyBy");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("expected");

    // Three conditions must hold together: marks is ORDERS, the order is made ready by KITCHEN,
    // and the status is QUEUED, COOKING or PAUSED. PAUSED is accepted here although it blocks
    // tapping dishes.
    for (const char *s : {"QUEUED", "COOKING", "PAUSED"})
        QTest::addRow("orders, kitchen, %s", s) << "ORDERS" << "KITCHEN" << s << true;
    for (const char *s : {"STATION_READY", "PROBLEM", "CANCELLED"})
        QTest::addRow("orders, kitchen, %s", s) << "ORDERS" << "KITCHEN" << s << false;
    QTest::newRow("dishes, kitchen") << "DISHES" << "KITCHEN" << "COOKING" << false;
    QTest::newRow("orders, assembly") << "ORDERS" << "ASSEMBLY" << "COOKING" << false;
    QTest::newRow("orders, till") << "ORDERS" << "TILL" << "COOKING" << false;
}

void TestKitchenRules::kitchenSaysOrderReady()
{
    QFETCH(QString, marks);
    QFETCH(QString, readyBy);
    QFETCH(QString, status);
    QFETCH(bool, expected);
    KitchenTask t = newTask();
    t.marks = marks;
    t.status = status;
    QCOMPARE(::kitchenSaysOrderReady(t, readyBy), expected);
}

void TestKitchenRules::removesModifier_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");

    // Text removes something if, ignoring case and outer spaces, it begins with без, a space and a
    // further word, or ends in сыз or сіз.
    QTest::newRow("без лука") << u"без лука"_s << true;
    QTest::newRow("capitalised") << u"Без лука"_s << true;
    QTest::newRow("upper case") << u"БЕЗ ЛУКА"_s << true;
    QTest::newRow("leading spaces") << u"   без соли"_s << true;
    QTest::newRow("word in the middle") << u"соус без перца"_s << false;
    QTest::newRow("без alone") << u"без"_s << false;
    // Trimming comes first, so the trailing spaces do not count as the gap before a word and this
    // equals без alone.
    QTest::newRow("без with trailing space only") << u"без  "_s << false;
    QTest::newRow("без glued to the word") << u"безлактозный"_s << false;
    QTest::newRow("Kazakh -сыз") << u"пиязсыз"_s << true;
    QTest::newRow("Kazakh -сіз") << u"тұзсіз"_s << true;
    QTest::newRow("Kazakh, trailing spaces") << u"пиязсыз  "_s << true;
    QTest::newRow("Kazakh, upper case") << u"ПИЯЗСЫЗ"_s << true;
    QTest::newRow("suffix in the middle") << u"сызба соус"_s << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("spaces") << u"   "_s << false;
    QTest::newRow("plain addition") << u"двойной сыр"_s << false;
    QTest::newRow("latin look-alike") << u"6e3 лука"_s << false;
}

void TestKitchenRules::removesModifier()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(::removesModifier(text), expected);
}

void TestKitchenRules::modifierRemoves_data()
{
    QTest::addColumn<QStringList>("modifiers");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QList<bool>>("expected");

    // Kinds match modifiers by index, and a kind outranks the wording: без лука marked ADD removes
    // nothing, сыр marked EXCLUDE does.
    QTest::newRow("kinds decide") << QStringList{"без лука", "сыр"} << QStringList{"ADD", "EXCLUDE"} << QList<bool>{false, true};
    QTest::newRow("no kinds: text decides") << QStringList{"без лука", "сыр"} << QStringList{} << QList<bool>{true, false};
    // The fallback to text works per index. The first modifier is settled by its kind, the other
    // two have none and are judged by their wording.
    QTest::newRow("fewer kinds than modifiers") << QStringList{"сыр", "без лука", "тұзсіз"} << QStringList{"EXCLUDE"}
                                                << QList<bool>{true, true, true};
    // An empty kind still occupies its index, so the text is not consulted, and as it is not
    // EXCLUDE the answer is false.
    QTest::newRow("empty kind is a kind") << QStringList{"без лука"} << QStringList{""} << QList<bool>{false};
}

void TestKitchenRules::modifierRemoves()
{
    QFETCH(QStringList, modifiers);
    QFETCH(QStringList, kinds);
    QFETCH(QList<bool>, expected);
    TaskItem item = dish(u"WAITING"_s);
    item.modifiers = modifiers;
    item.modifierKinds = kinds;
    QList<bool> got;
    for (qsizetype i = 0; i < modifiers.size(); ++i)
        got << ::modifierRemoves(item, i);
    QCOMPARE(got, expected);
    // The index just past the end and a negative one must give false rather than read outside the
    // list.
    QVERIFY(!::modifierRemoves(item, modifiers.size()));
    QVERIFY(!::modifierRemoves(item, -1));
}

void TestKitchenRules::assemblyReadyElsewhere_data()
{
    QTest::addColumn<QString>("readyBy"); // "<none>": not said
    QTest::addColumn<bool>("expected");

    QTest::newRow("not said") << "<none>" << false;
    QTest::newRow("assembly") << "ASSEMBLY" << false;
    // Both a kitchen and a till that declare the order ready count as elsewhere; an unset value
    // does not.
    QTest::newRow("kitchen") << "KITCHEN" << true;
    QTest::newRow("till") << "TILL" << true;
}

void TestKitchenRules::assemblyReadyElsewhere()
{
    QFETCH(QString, readyBy);
    QFETCH(bool, expected);
    AssemblyOrder o;
    // The marker stays out of the order, because an unset value is the case being tested, not an
    // unfamiliar text.
    if (readyBy != u"<none>")
        o.orderReadyBy = readyBy;
    QCOMPARE(::assemblyReadyElsewhere(o), expected);
}

void TestKitchenRules::assemblyWaitsForStations_data()
{
    QTest::addColumn<QString>("readyBy"); // "<none>": not said
    QTest::addColumn<QStringList>("expected");

    // Stations flagged withOrder are waited for only when nobody is named as declaring the order
    // ready. That is why Пицца, QUEUED and flagged, appears in this row alone. The names keep the
    // order of the stations.
    QTest::newRow("not said: every unfinished station") << "<none>" << QStringList{"Гриль", "Пицца", "Бар"};
    QTest::newRow("kitchen: withOrder stations skipped") << "KITCHEN" << QStringList{"Гриль", "Бар"};
    QTest::newRow("assembly: withOrder stations skipped") << "ASSEMBLY" << QStringList{"Гриль", "Бар"};
}

void TestKitchenRules::assemblyWaitsForStations()
{
    QFETCH(QString, readyBy);
    QFETCH(QStringList, expected);
    AssemblyOrder o;
    if (readyBy != u"<none>")
        o.orderReadyBy = readyBy;
    auto station = [](const char16_t *name, const char *status, bool withOrder) {
        AssemblyStation s;
        s.name = QString::fromUtf16(name);
        s.status = QString::fromLatin1(status);
        s.withOrder = withOrder;
        return s;
    };
    // Холодный and Десерты are STATION_READY and so missing from every expected list; the second
    // is also withOrder, which shows that the flag does not bring a finished station back.
    o.stations = {station(u"Гриль", "COOKING", false), station(u"Холодный", "STATION_READY", false),
                  station(u"Пицца", "QUEUED", true), station(u"Десерты", "STATION_READY", true),
                  station(u"Бар", "PAUSED", false)};
    QCOMPARE(::assemblyWaitsForStations(o), expected);
    o.stations.clear();
    QVERIFY(::assemblyWaitsForStations(o).isEmpty());
}

// Expands to the program's main, so there can be one per test executable. The moc include after it
// supplies the meta-object code for the Q_OBJECT class declared in this .cpp; without it the test
// does not link.
KDS_TEST_MAIN_ALMATY(TestKitchenRules)
#include "tst_kitchen_rules.moc"
