// The shown station queue: queued actions and taps in flight laid over the server's queue.
#include "app/state/pending.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

// The id doubles as the part of the name that varies, so a failed comparison prints which dish it
// was. The part number defaults to 0, the same value dishAction() writes into every body, so a
// dish built with the defaults is the one such an action points at.
TaskItem dish(const QString &id, const QString &status = QStringLiteral("WAITING"), int partNo = 0)
{
    TaskItem item;
    item.orderItemId = id;
    item.partNo = partNo;
    item.name = QStringLiteral("Dish ") + id;
    item.quantity = 1;
    item.status = status;
    return item;
}

// The task status is taken as given and not worked out from the dishes. A test that starts with a
// dish already COOKING or READY has to pass the matching task status itself, otherwise the task
// stays QUEUED.
KitchenTask task(const QString &id, QList<TaskItem> items, const QString &status = QStringLiteral("QUEUED"))
{
    KitchenTask t;
    t.id = id;
    t.orderId = QStringLiteral("o-") + id;
    t.orderNumber = 1;
    t.orderType = QStringLiteral("DINE_IN");
    t.source = QStringLiteral("POS");
    t.status = status;
    // A fixed instant rather than the current time, so tasks built at different moments from the
    // same arguments compare equal.
    t.plannedStartAt = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    t.items = std::move(items);
    return t;
}

// Builds a step on one dish: task "a", dish "1" and verb "start" give the step "items/1/start" and
// the event id "e-a1start". The same three arguments always give the same event id. Both inserts
// overwrite, so a partNo or clientEventId passed in extra does not survive; extra is for other
// members, such as the status an undo needs.
QueuedAction dishAction(const QString &taskId, const QString &itemId, const QString &verb, QJsonObject extra = {})
{
    extra.insert(QStringLiteral("partNo"), 0);
    extra.insert(QStringLiteral("clientEventId"), QStringLiteral("e-") + taskId + itemId + verb);
    return QueuedAction{taskId, QStringLiteral("items/") + itemId + QLatin1Char('/') + verb, extra};
}

// The status the tap starts from is copied out of the item. The caller must therefore pass the
// dish as the cook saw it when tapping, which may already be ahead of the server's copy.
DishTap tapOf(const QString &taskId, const TaskItem &item, const QString &to)
{
    return DishTap{QStringLiteral("tap-") + item.orderItemId, taskId, item, item.status, to, QDateTime::currentDateTime()};
}

// Keeps the list order, so comparing the result checks the position of each task as well as its
// presence.
QStringList ids(const QList<KitchenTask> &tasks)
{
    QStringList result;
    for (const KitchenTask &t : tasks)
        result.append(t.id);
    return result;
}

} // namespace

// The slots share no state: each builds its own server queue or text by hand. One group passes a
// queue through applyPending() with queued actions, taps in flight or neither, and looks at what
// would be shown. The other covers the stored form, where decodePending() is all or nothing and
// readPending() keeps what it can. Qt Test pairs a slot with the one of the same name ending in
// _data and runs it once per row.
class TestPending : public QObject
{
    Q_OBJECT

private slots:
    void nothingPendingGivesServerQueue();
    void queuedDishStepShowsPending();
    void undoStatusDependsOnBody();
    void tapInFlightWinsOverQueued();
    void allReadyMovesToFrontOfReady();
    void undoingLastReadyPutsTaskBack();
    void readyTaskWithUndoInFlightShowsFirstInActive();
    void taskSteps_data();
    void taskSteps();
    void readyStepMovesTaskToReady();
    void storedFormRoundTrip();
    void storedFormRejectsBadInput_data();
    void storedFormRejectsBadInput();
    void storedFormReadEntryByEntry_data();
    void storedFormReadEntryByEntry();
};

// Compares whole queues rather than single fields, so any stray change, such as a pending mark or
// a reordered task, fails here.
void TestPending::nothingPendingGivesServerQueue()
{
    StationQueue server;
    server.active = {task(QStringLiteral("a"), {dish(QStringLiteral("1"))})};
    QCOMPARE(applyPending(server, {}, {}), server);
}

// The action names dish 1 only. Dish 2 is there to show that its neighbour in the same task keeps
// both its status and its unmarked state.
void TestPending::queuedDishStepShowsPending()
{
    StationQueue server;
    server.active = {task(QStringLiteral("a"), {dish(QStringLiteral("1")), dish(QStringLiteral("2"))})};
    const StationQueue shown = applyPending(server, {dishAction(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("start"))}, {});
    QCOMPARE(shown.active.size(), 1);
    const KitchenTask &t = shown.active.first();
    QCOMPARE(t.status, QStringLiteral("COOKING")); // a queued task with a dish under way shows cooking
    QCOMPARE(t.items[0].status, QStringLiteral("COOKING"));
    QVERIFY(t.items[0].pending);
    QCOMPARE(t.items[1].status, QStringLiteral("WAITING"));
    QVERIFY(!t.items[1].pending);
}

// The verb "undo" does not say where the dish goes back to; the status in the body names the step
// being taken back. READY goes back to COOKING and COOKING goes back to WAITING, and both cases
// pass through one call on two dishes of the same task.
void TestPending::undoStatusDependsOnBody()
{
    StationQueue server;
    server.active = {task(QStringLiteral("a"), {dish(QStringLiteral("1"), QStringLiteral("READY")), dish(QStringLiteral("2"), QStringLiteral("COOKING"))}, QStringLiteral("COOKING"))};
    const QList<QueuedAction> pending{
        dishAction(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("undo"), {{QStringLiteral("status"), QStringLiteral("READY")}}),
        dishAction(QStringLiteral("a"), QStringLiteral("2"), QStringLiteral("undo"), {{QStringLiteral("status"), QStringLiteral("COOKING")}}),
    };
    const StationQueue shown = applyPending(server, pending, {});
    QCOMPARE(shown.active.first().items[0].status, QStringLiteral("COOKING"));
    QCOMPARE(shown.active.first().items[1].status, QStringLiteral("WAITING"));
}

// The server still has the dish WAITING and the queued start alone would show it COOKING and
// pending. The tap goes from COOKING to READY, so its item is built separately with the status the
// queued start had already put on the screen.
void TestPending::tapInFlightWinsOverQueued()
{
    StationQueue server;
    const TaskItem one = dish(QStringLiteral("1"));
    server.active = {task(QStringLiteral("a"), {one})};
    const StationQueue shown = applyPending(server, {dishAction(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("start"))},
                                            {tapOf(QStringLiteral("a"), dish(QStringLiteral("1"), QStringLiteral("COOKING")), QStringLiteral("READY"))});
    // All dishes ready: the task moved to the recently-ready list, shown from the tap (not pending).
    QVERIFY(shown.active.isEmpty());
    QCOMPARE(shown.recentlyReady.first().items[0].status, QStringLiteral("READY"));
    QVERIFY(!shown.recentlyReady.first().items[0].pending);
}

// Task b has a single dish, so making it ready completes the task. It has to land ahead of "old",
// and task a must stay where it is.
void TestPending::allReadyMovesToFrontOfReady()
{
    StationQueue server;
    server.active = {task(QStringLiteral("a"), {dish(QStringLiteral("1"))}), task(QStringLiteral("b"), {dish(QStringLiteral("2"), QStringLiteral("COOKING"))}, QStringLiteral("COOKING"))};
    server.recentlyReady = {task(QStringLiteral("old"), {dish(QStringLiteral("9"), QStringLiteral("READY"))}, QStringLiteral("STATION_READY"))};
    const StationQueue shown = applyPending(server, {dishAction(QStringLiteral("b"), QStringLiteral("2"), QStringLiteral("ready"))}, {});
    QCOMPARE(ids(shown.active), QStringList{QStringLiteral("a")});
    QCOMPARE(ids(shown.recentlyReady), (QStringList{QStringLiteral("b"), QStringLiteral("old")}));
}

// The same server queue is used twice with a shorter action list the second time, so the shown
// queue has to follow from the arguments alone. Task b must return between a and c, its place on
// the server, and not at either end.
void TestPending::undoingLastReadyPutsTaskBack()
{
    StationQueue server;
    server.active = {task(QStringLiteral("a"), {dish(QStringLiteral("1"))}), task(QStringLiteral("b"), {dish(QStringLiteral("2"))}), task(QStringLiteral("c"), {dish(QStringLiteral("3"))})};
    QList<QueuedAction> pending{dishAction(QStringLiteral("b"), QStringLiteral("2"), QStringLiteral("start")),
                                dishAction(QStringLiteral("b"), QStringLiteral("2"), QStringLiteral("ready"))};
    QCOMPARE(ids(applyPending(server, pending, {}).active), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    pending.removeLast(); // the queued "ready" was undone
    QCOMPARE(ids(applyPending(server, pending, {}).active), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

// Here the server itself has already moved r to the recently ready list, so there is no old place
// among the active tasks to return to. It goes to the front, ahead of a, unlike a task whose
// "ready" was still only queued.
void TestPending::readyTaskWithUndoInFlightShowsFirstInActive()
{
    StationQueue server;
    server.active = {task(QStringLiteral("a"), {dish(QStringLiteral("1"))})};
    server.recentlyReady = {task(QStringLiteral("r"), {dish(QStringLiteral("5"), QStringLiteral("READY"))}, QStringLiteral("STATION_READY"))};
    const StationQueue shown = applyPending(server, {}, {tapOf(QStringLiteral("r"), dish(QStringLiteral("5"), QStringLiteral("READY")), QStringLiteral("COOKING"))});
    QCOMPARE(ids(shown.active), (QStringList{QStringLiteral("r"), QStringLiteral("a")}));
    QVERIFY(shown.recentlyReady.isEmpty());
}

// Each row is applied to a task that starts as QUEUED, so a row that expects QUEUED means the step
// leaves the task untouched.
void TestPending::taskSteps_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("shown");
    QTest::newRow("start") << "start" << "COOKING";
    QTest::newRow("undo-ready") << "undo-ready" << "COOKING";
    QTest::newRow("resume") << "resume" << "COOKING";
    QTest::newRow("resolve") << "resolve" << "COOKING";
    QTest::newRow("pause") << "pause" << "PAUSED";
    QTest::newRow("problem changes nothing") << "problem" << "QUEUED";
    QTest::newRow("remake changes nothing") << "remake" << "QUEUED";
}

// The step is aimed at the second task, with x in front of it as a bystander. This shows that the
// task is found by its id and that a status change alone does not reorder the list.
void TestPending::taskSteps()
{
    QFETCH(QString, step);
    QFETCH(QString, shown);
    StationQueue server;
    server.active = {task(QStringLiteral("x"), {dish(QStringLiteral("1"))}), task(QStringLiteral("a"), {dish(QStringLiteral("2"))})};
    const StationQueue result = applyPending(server, {QueuedAction{QStringLiteral("a"), step, {}}}, {});
    QCOMPARE(ids(result.active), (QStringList{QStringLiteral("x"), QStringLiteral("a")}));
    QCOMPARE(result.active[1].status, shown);
    // The expected mark follows from the row: "pause" expects PAUSED, so the task must be pending,
    // while "problem" expects the starting QUEUED, so it must not be.
    QCOMPARE(result.active[1].pending, shown != u"QUEUED");
}

// A "ready" for the whole task, without the "items/" prefix, moves it just as finishing its last
// dish does. The upcoming tasks and orderReadyBy are filled in to check that they pass through
// unchanged.
void TestPending::readyStepMovesTaskToReady()
{
    StationQueue server;
    server.active = {task(QStringLiteral("a"), {dish(QStringLiteral("1"), QStringLiteral("COOKING"))}, QStringLiteral("COOKING"))};
    server.recentlyReady = {task(QStringLiteral("old"), {}, QStringLiteral("STATION_READY"))};
    server.upcoming = {task(QStringLiteral("later"), {})};
    server.orderReadyBy = QStringLiteral("KITCHEN");
    const StationQueue shown = applyPending(server, {QueuedAction{QStringLiteral("a"), QStringLiteral("ready"), {}}}, {});
    QVERIFY(shown.active.isEmpty());
    QCOMPARE(ids(shown.recentlyReady), (QStringList{QStringLiteral("a"), QStringLiteral("old")}));
    QCOMPARE(shown.recentlyReady.first().status, QStringLiteral("STATION_READY"));
    QVERIFY(shown.recentlyReady.first().pending);
    QCOMPARE(shown.upcoming, server.upcoming);
    QCOMPARE(shown.orderReadyBy, QStringLiteral("KITCHEN"));
}

void TestPending::storedFormRoundTrip()
{
    const QList<QueuedAction> queue{dishAction(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("start")),
                                    QueuedAction{QStringLiteral("b"), QStringLiteral("pause"), {{QStringLiteral("clientEventId"), QStringLiteral("x")}}}};
    const QString text = encodePending(queue);
    QCOMPARE(decodePending(text), queue);
    const QJsonArray array = QJsonDocument::fromJson(text.toUtf8()).array();
    // QJsonObject returns its keys sorted, so this pins which members an entry has, not the order
    // they were written in. The event id stays inside the body and does not become a fourth
    // member.
    QCOMPARE(array.first().toObject().keys(), (QStringList{QStringLiteral("body"), QStringLiteral("step"), QStringLiteral("taskId")}));
}

void TestPending::storedFormRejectsBadInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("not JSON") << "[{";
    QTest::newRow("an object") << "{}";
    QTest::newRow("element not an object") << "[1]";
    QTest::newRow("missing body") << "[{\"taskId\":\"a\",\"step\":\"pause\"}]";
    QTest::newRow("body not an object") << "[{\"taskId\":\"a\",\"step\":\"pause\",\"body\":[]}]";
    // The first element is fine and the second has a number as its taskId. The whole text must
    // still be rejected, where readPending() would keep the good entry.
    QTest::newRow("one bad element among good ones") << "[{\"taskId\":\"a\",\"step\":\"pause\",\"body\":{}},{\"taskId\":1,\"step\":\"pause\",\"body\":{}}]";
}

void TestPending::storedFormRejectsBadInput()
{
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(PendingFormatError, decodePending(text));
}

// For each text, the task ids that can still be read, in order, and the number of pieces that
// could not be. Damage in one place must not cost the whole entries before it.
void TestPending::storedFormReadEntryByEntry_data()
{
    const QString a = QStringLiteral("{\"taskId\":\"a\",\"step\":\"pause\",\"body\":{\"clientEventId\":\"1\"}}");
    // The note holds a closing bracket, an escaped quote and an opening brace inside a JSON text.
    // A reader that counted brackets without tracking texts would end this entry in the wrong
    // place.
    const QString b = QStringLiteral("{\"taskId\":\"b\",\"step\":\"items/x/start\",\"body\":{\"note\":\"a ], \\\" {\"}}");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tasks");
    QTest::addColumn<int>("unread");
    QTest::newRow("empty") << "" << QStringList() << 0;
    QTest::newRow("empty array") << " [ ] " << QStringList() << 0;
    QTest::newRow("whole, with brackets and quotes inside texts") << "[" + a + "," + b + "]" << QStringList{"a", "b"} << 0;
    // The unknown entry has brackets of its own, yet it counts as one, and reading picks up again
    // at b.
    QTest::newRow("an unknown shape between good ones") << "[" + a + ",{\"x\":[1,{}]}," + b + "]" << QStringList{"a", "b"} << 1;
    QTest::newRow("a scalar entry") << "[" + a + ",7]" << QStringList{"a"} << 1;
    // This entry has the three usual members, but version 2 alone makes it unread. The next row
    // shows that version 1 is accepted.
    QTest::newRow("an entry of a newer version") << "[" + a + ",{\"version\":2,\"taskId\":\"c\",\"step\":\"pause\",\"body\":{}}]" << QStringList{"a"} << 1;
    QTest::newRow("an entry of this version") << "[{\"version\":1,\"taskId\":\"c\",\"step\":\"pause\",\"body\":{}}]" << QStringList{"c"} << 0;
    // The first 30 characters of b end within its step, right after "items/x/", so the entry has
    // begun but cannot be completed and counts as one unread.
    QTest::newRow("cut inside the second entry") << "[" + a + "," + b.left(30) << QStringList{"a"} << 1;
    // Only the closing bracket of the array is gone. No entry was damaged, so nothing is counted
    // as unread.
    QTest::newRow("cut after a whole entry") << "[" + a << QStringList{"a"} << 0;
    QTest::newRow("cut inside a text") << "[" + a + ",{\"taskId\":\"b" << QStringList{"a"} << 1;
    QTest::newRow("a stray closing mark") << "[" + a + ",}" << QStringList{"a"} << 1;
    // The good entry inside is not searched for: when the outer value is not an array, the text
    // counts as one unread piece and gives no actions.
    QTest::newRow("not an array") << "{\"version\":2,\"entries\":[" + a + "]}" << QStringList() << 1;
    QTest::newRow("not JSON at all") << "garbage" << QStringList() << 1;
    QTest::newRow("something after the array") << "[" + a + "]x" << QStringList{"a"} << 1;
}

void TestPending::storedFormReadEntryByEntry()
{
    QFETCH(QString, text);
    QFETCH(QStringList, tasks);
    QFETCH(int, unread);
    const StoredPending read = readPending(text);
    QStringList got;
    for (const QueuedAction &action : read.actions)
        got.append(action.taskId);
    QCOMPARE(got, tasks);
    QCOMPARE(read.unread, qsizetype(unread));
}

// Runs on a QCoreApplication, so the tests need no display. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPending)
#include "tst_pending.moc"
