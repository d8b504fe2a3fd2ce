// Dish taps, task actions, the offline queue and undo against the real local server.
#include "server_fixture.h"

#include "app/i18n/strings.h"
#include "kit/net/api_exception.h"

#include <QJsonArray>
#include <QJsonDocument>

using devserver::FaultRule;

namespace {

// A station with one order of two dishes, a cook on the line and a five-second undo window.
struct Station : ServerFixture
{
    // Kept whole, since tests need its order id for cancelling and its order item ids for matching
    // the steps sent.
    devserver::SeededOrder order;
    // The task this order produced on the hot station; the helpers below look up the card and its
    // dishes by it.
    QString taskId;

    // The window is patched in after pairing, because the patch needs the device id, and before
    // run(), so the first device load already brings it. Passing 0 gives a station without undo.
    explicit Station(int undoSeconds = 30)
    {
        order = server->addOrder(server->demo().hotStationId, {QStringLiteral("Плов"), QStringLiteral("Лагман")});
        taskId = order.taskOfStation.value(server->demo().hotStationId);
        pair(server->bindStation(server->demo().hotStationId));
        server->patchDevice(device.id, QJsonObject{{QStringLiteral("readyUndoSeconds"), undoSeconds}});
    }

    // Kept apart from the constructor so that a test can add a second order in between and have it
    // in the first load.
    KdsController &run()
    {
        KdsController &c = build(quick());
        start();
        return c;
    }

    // Finds the card as the controller shows it now, looking among the recently ready as well as
    // the active. The pointer leads into the controller's own lists, so it must not be held across
    // a wait: tests copy the task or call this again.
    const KitchenTask *shown(const KdsController &c) const
    {
        for (const QList<KitchenTask> *list : {&c.queue().active, &c.queue().recentlyReady})
            for (const KitchenTask &t : *list)
                if (t.id == taskId)
                    return &t;
        return nullptr;
    }

    // Reads the dish from the server's own record and not from the screen, so a test can tell an
    // accepted step from one that is merely shown. An index past the end gives an empty text,
    // which fails the comparison instead of crashing.
    QString serverDish(int index) const
    {
        return server->task(taskId).value(QStringLiteral("items")).toArray().at(index).toObject().value(QStringLiteral("status")).toString();
    }

    // The queue as a restart would find it. A missing entry counts as an empty queue and is not
    // handed to the decoder.
    QList<QueuedAction> stored() const
    {
        const QString text = secure->values.value(QStringLiteral("pendingTaps"));
        return text.isEmpty() ? QList<QueuedAction>{} : decodePending(text);
    }

    // Counts the recorded POSTs by the end of their path, whichever task or dish they were for, to
    // prove that a step was sent once or not at all.
    int posts(const QString &suffix) const
    {
        int count = 0;
        for (const auto &request : server->front().log().recorded())
            count += request.method == "POST" && request.path.endsWith(suffix) ? 1 : 0;
        return count;
    }
};

} // namespace

// A tap is shown at once, then sent; if the server cannot take it, it joins a queue that is kept
// in the secure store and replayed by a later refresh. The tests take this path apart by comparing
// three views of the same dish: what the controller shows, what the server has recorded and what
// is stored. Going offline means closing the front listener, and coming back means reopening it
// and asking for a refresh. Most steps are awaited to their end; those that are not are there to
// catch the state while an answer is on its way.
class TestControllerTaps : public QObject
{
    Q_OBJECT

private slots:
    void tapShowsAtOnceThenServerStatus();
    void tapChangesOnlyItsCardOnce();
    void tapThatChangesNothing_data();
    void tapThatChangesNothing();
    void offlineTapIsQueuedAndReplayedOnce();
    void tapNeverOvertakesQueuedAction();
    void undoOfQueuedTapSendsNothing();
    void undoOfSentTapSendsUndo();
    void onlyNewestTapUndoable();
    void noUndoWithoutWindow();
    void rejectedReplayIsDroppedAndReplayGoesOn();
    void languageSwitchKeepsServerReason();
    void edgeWithoutServerKeepsQueue();
    void nobodyOnLineFailsBeforeAnything();
    void repeatedPressesJoined();
    void acceptedTapKeepsShowingWhenRefreshFails();
    void tappedDishNeverShowsOldStatus_data();
    void tappedDishNeverShowsOldStatus();
    void unwritableStoreKeepsQueueInMemory();
    void cancelledDismissal();
};

void TestControllerTaps::tapShowsAtOnceThenServerStatus()
{
    Station s;
    KdsController &c = s.run();
    const KitchenTask task = *s.shown(c);
    // The coroutine runs up to its first wait as soon as it is called, so the new status can be
    // checked below without the event loop having turned.
    auto tap = c.markDish(task, task.items.first());
    // Shown before the server has answered.
    QCOMPARE(s.shown(c)->items.first().status, QStringLiteral("COOKING"));
    // Pending marks a dish whose step waits in the queue; a step merely on its way to the server
    // does not count.
    QVERIFY(!s.shown(c)->items.first().pending);
    waitForTask(std::move(tap));
    QCOMPARE(s.serverDish(0), QStringLiteral("COOKING"));
    QCOMPARE(s.shown(c)->items.first().status, QStringLiteral("COOKING"));
    // One tap must leave one recorded step, even though a refresh follows it.
    QCOMPARE(s.server->appliedEvents(s.device.id).size(), 1);
    QVERIFY(c.pending().isEmpty());
    QVERIFY(c.lastTap());
}

void TestControllerTaps::tapChangesOnlyItsCardOnce()
{
    Station s;
    // A second card is needed to show that tasksChanged names the tapped card and leaves this one
    // out.
    const devserver::SeededOrder other = s.server->addOrder(s.server->demo().hotStationId, {QStringLiteral("Манты")});
    KdsController &c = s.run();
    // The channel has to be open first, or the server's own event about the tap would not come
    // back and the check for a doubled signal would prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(c.live(), 5000);
    QCOMPARE(c.queue().active.size(), 2);
    // Attached once everything has loaded, so the counts of 1 below belong to the tap alone.
    QSignalSpy changed(&c, &KdsController::changed);
    QSignalSpy tasks(&c, &KdsController::tasksChanged);
    const KitchenTask task = *s.shown(c);
    waitForTask(c.markDish(task, task.items.first()));
    // The server's event and the refresh it starts bring nothing new: the tap said it once.
    QTest::qWait(600);
    waitForTask(c.refresh());
    QCOMPARE(s.serverDish(0), QStringLiteral("COOKING"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(tasks.count(), 1);
    QCOMPARE(tasks.first().first().toStringList(), QStringList{s.taskId});
    Q_UNUSED(other);
}

void TestControllerTaps::tapThatChangesNothing_data()
{
    QTest::addColumn<QString>("dishStatus");
    QTest::addColumn<QString>("marks");
    QTest::newRow("ready dish") << "READY" << "DISHES";
    QTest::newRow("task marked by whole orders") << "WAITING" << "ORDERS";
}

void TestControllerTaps::tapThatChangesNothing()
{
    QFETCH(QString, dishStatus);
    QFETCH(QString, marks);
    Station s;
    KdsController &c = s.run();
    KitchenTask task = *s.shown(c);
    // The copy is altered, not the controller's queue: markDish judges by the task and dish it is
    // given, which is what the cook saw when pressing.
    task.marks = marks;
    TaskItem item = task.items.first();
    item.status = dishStatus;
    waitForTask(c.markDish(task, item));
    // A tap with no next step must not enter the undo history either, or undo would offer to take
    // back something that never happened.
    QVERIFY(KdsControllerTestSeam::taps(c).isEmpty());
    QCOMPARE(s.posts(QStringLiteral("/start")) + s.posts(QStringLiteral("/ready")), 0);
}

void TestControllerTaps::offlineTapIsQueuedAndReplayedOnce()
{
    Station s;
    KdsController &c = s.run();
    const KitchenTask task = *s.shown(c);
    s.server->front().stopListening();
    // The task ends without an exception although nothing was sent: for the caller a queued tap is
    // as good as done.
    waitForTask(c.markDish(task, task.items.first()));
    QVERIFY(!c.online());
    QCOMPARE(c.pending().size(), 1);
    QCOMPARE(s.shown(c)->items.first().status, QStringLiteral("COOKING"));
    QVERIFY(s.shown(c)->items.first().pending);
    const QList<QueuedAction> stored = s.stored();
    QCOMPARE(stored.size(), 1);
    QVERIFY(stored.first().step.endsWith(QStringLiteral("/start")));
    const QString eventId = stored.first().clientEventId();
    // The stored entry and the undo history share one event id, which is how an undo can find its
    // step in the queue.
    QCOMPARE(eventId, KdsControllerTestSeam::taps(c).last().clientEventId);

    QVERIFY(s.server->front().resumeListening());
    waitForTask(c.refresh());
    QVERIFY(c.online());
    QVERIFY(c.pending().isEmpty());
    // The entry is removed once the queue is empty, not left behind as an empty list.
    QVERIFY(!s.secure->values.contains(QStringLiteral("pendingTaps")));
    const auto applied = s.server->appliedEvents(s.device.id);
    QCOMPARE(applied.size(), 1);
    // The replay carries the id made at the moment of the tap, so the server can recognise the
    // step should it arrive again.
    QCOMPARE(applied.first().clientEventId, eventId);
    // Replayed steps are flagged as made offline, which sets them apart from a tap sent directly.
    QVERIFY(applied.first().offline);
    QCOMPARE(s.serverDish(0), QStringLiteral("COOKING"));
    QVERIFY(!s.shown(c)->items.first().pending);
}

void TestControllerTaps::tapNeverOvertakesQueuedAction()
{
    Station s;
    KdsController &c = s.run();
    const KitchenTask task = *s.shown(c);
    s.server->front().stopListening();
    waitForTask(c.markDish(task, task.items.at(0)));
    // The server is back but no refresh is asked for, so the first tap should still be queued when
    // the second is made.
    QVERIFY(s.server->front().resumeListening());
    // The second tap goes out after the queued one, which is replayed first.
    const KitchenTask now = *s.shown(c);
    waitForTask(c.markDish(now, now.items.at(1)));
    const auto applied = s.server->appliedEvents(s.device.id);
    QCOMPARE(applied.size(), 2);
    // The flags show the two routes: the first dish came out of the queue, the second was sent
    // directly after it.
    QVERIFY(applied.at(0).offline);
    QVERIFY(applied.at(0).step.endsWith(s.order.orderItemIds.at(0) + QStringLiteral("/start")));
    QVERIFY(!applied.at(1).offline);
    QVERIFY(c.pending().isEmpty());
}

void TestControllerTaps::undoOfQueuedTapSendsNothing()
{
    Station s;
    KdsController &c = s.run();
    const KitchenTask task = *s.shown(c);
    s.server->front().stopListening();
    waitForTask(c.markDish(task, task.items.first()));
    QCOMPARE(c.pending().size(), 1);
    QVERIFY(c.undoUntil());
    // Still offline here: undoing a queued tap is purely local. The step leaves the queue and the
    // store, and the dish goes back to waiting.
    waitForTask(c.undoLastTap());
    QVERIFY(c.pending().isEmpty());
    QVERIFY(!s.secure->values.contains(QStringLiteral("pendingTaps")));
    QCOMPARE(s.shown(c)->items.first().status, QStringLiteral("WAITING"));
    QVERIFY(s.server->front().resumeListening());
    waitForTask(c.refresh());
    // Start and undo cancelled out before either was sent, so the server must hear of neither,
    // even after it is back.
    QVERIFY(s.server->appliedEvents(s.device.id).isEmpty());
}

void TestControllerTaps::undoOfSentTapSendsUndo()
{
    Station s;
    KdsController &c = s.run();
    // Each tap moves the dish one step, so two of them take it from WAITING through COOKING to
    // READY. The card is looked up afresh each time because the first tap has changed it.
    waitForTask(c.markDish(*s.shown(c), s.shown(c)->items.first()));
    waitForTask(c.markDish(*s.shown(c), s.shown(c)->items.first()));
    QCOMPARE(s.serverDish(0), QStringLiteral("READY"));
    auto undo = c.undoLastTap();
    waitForTask(std::move(undo));
    const auto applied = s.server->appliedEvents(s.device.id);
    // Start, ready and undo: a step the server already has is taken back by a further step, not by
    // removing the old one.
    QCOMPARE(applied.size(), 3);
    QVERIFY(applied.last().step.endsWith(QStringLiteral("/undo")));
    // The undo names the status it takes back, READY, and the dish returns to the one before it,
    // COOKING, not to the beginning.
    QCOMPARE(applied.last().body.value(QStringLiteral("status")).toString(), QStringLiteral("READY"));
    QCOMPARE(s.serverDish(0), QStringLiteral("COOKING"));
    QCOMPARE(s.shown(c)->items.first().status, QStringLiteral("COOKING"));
    // An undo cannot itself be undone; the tap before it is still the newest tap left.
    QCOMPARE(KdsControllerTestSeam::taps(c).size(), 1);
}

void TestControllerTaps::onlyNewestTapUndoable()
{
    Station s;
    KdsController &c = s.run();
    s.server->front().stopListening();
    for (int i = 0; i < 21; ++i) {
        // Alternate the two dishes between waiting and cooking while offline: 21 taps in all.
        const KitchenTask task = *s.shown(c);
        TaskItem item = task.items.at(i % 2);
        // Forcing WAITING makes each tap another start. Left alone, two dishes of two steps each
        // would give 4 taps, and the rest would change nothing and not be recorded.
        item.status = QStringLiteral("WAITING");
        waitForTask(c.markDish(task, item));
    }
    // The history holds 20 taps, so the 21st pushes out the oldest while the newest stays
    // undoable.
    QCOMPARE(KdsControllerTestSeam::taps(c).size(), 20);
    QCOMPARE(c.lastTap()->clientEventId, KdsControllerTestSeam::taps(c).last().clientEventId);
}

void TestControllerTaps::noUndoWithoutWindow()
{
    Station s(0);
    KdsController &c = s.run();
    waitForTask(c.markDish(*s.shown(c), s.shown(c)->items.first()));
    // The tap is still recorded in the history; it is the empty window that keeps it from being
    // offered for undo.
    QVERIFY(!KdsControllerTestSeam::taps(c).isEmpty());
    QVERIFY(!c.lastTap());
    QVERIFY(!c.undoUntil());
}

void TestControllerTaps::rejectedReplayIsDroppedAndReplayGoesOn()
{
    Station s;
    KdsController &c = s.run();
    s.server->front().stopListening();
    // "resume" of a task that is not paused: the server refuses it when it is replayed.
    waitForTask(c.act(s.taskId, QStringLiteral("resume")));
    waitForTask(c.markDish(*s.shown(c), s.shown(c)->items.first()));
    // The order counts: the step to be refused stands first, so the good one behind it gets
    // through only if the replay carries on past a refusal.
    QCOMPARE(c.pending().size(), 2);
    QVERIFY(s.server->front().resumeListening());
    waitForTask(c.refresh());
    QVERIFY(c.pending().isEmpty());
    QVERIFY(c.message());
    QVERIFY2(c.message()->startsWith(QStringLiteral("Не применено после восстановления связи: ")), qPrintable(*c.message()));
    // One of the two was applied. The refused one is dropped for good, as repeating it would bring
    // the same answer and hold up the queue.
    QCOMPARE(s.server->appliedEvents(s.device.id).size(), 1);
    QCOMPARE(s.serverDish(0), QStringLiteral("COOKING"));
    // The notice stays through the next good refresh.
    waitForTask(c.refresh());
    QVERIFY(c.message()->startsWith(QStringLiteral("Не применено")));
}

void TestControllerTaps::languageSwitchKeepsServerReason()
{
    Station s;
    KdsController &c = s.run();
    s.server->front().stopListening();
    // A step that the server will refuse is queued offline, so that its replay leaves a notice
    // with the server's reason in it.
    waitForTask(c.act(s.taskId, QStringLiteral("resume")));
    QVERIFY(s.server->front().resumeListening());
    waitForTask(c.refresh());
    const QString prefix = stringsFor(QStringLiteral("ru")).notApplied(QString());
    QVERIFY(c.message() && c.message()->startsWith(prefix));
    // What follows the screen's own words is the server's text, cut out here so that both
    // languages can be checked with the same reason.
    const QString reason = c.message()->mid(prefix.size());
    QVERIFY(!reason.isEmpty());

    // Only the screen's own words change; the server's reason stays as it came, in both directions.
    s.language->choose(QStringLiteral("kk"));
    // The message is put together again from the new language's words and the kept reason, without
    // asking the server.
    QCOMPARE(c.message(), stringsFor(QStringLiteral("kk")).notApplied(reason));
    s.language->choose(QStringLiteral("ru"));
    QCOMPARE(c.message(), stringsFor(QStringLiteral("ru")).notApplied(reason));
}

void TestControllerTaps::edgeWithoutServerKeepsQueue()
{
    Station s;
    KdsController &c = s.run();
    // What a branch edge server cut off from the cloud answers for dish steps.
    FaultRule rule = ServerFixture::answer("POST", QStringLiteral("/items/[^/]+/(start|ready|undo)$"), 503, "{\"error\":{\"code\":\"OFFLINE_UNAVAILABLE\",\"message\":\"Нет связи с облаком\"}}");
    const int cutOff = s.server->faults().addRule(rule);
    waitForTask(c.markDish(*s.shown(c), s.shown(c)->items.first()));
    // This answer is treated like a lost connection: the step may succeed later, so it is queued
    // and not reported as refused.
    QCOMPARE(c.pending().size(), 1);
    // The edge server itself did answer, so the controller is online and yet has a queue; neither
    // can be worked out from the other.
    QVERIFY(c.online());
    // A replay meets the same answer and keeps the whole queue.
    waitForTask(c.refresh());
    QCOMPARE(c.pending().size(), 1);
    s.server->faults().removeRule(cutOff);
    waitForTask(c.refresh());
    QVERIFY(c.pending().isEmpty());
    // The failed attempts left no trace on the server, and the replay after the rule is gone
    // applies the tap once.
    QCOMPARE(s.server->appliedEvents(s.device.id).size(), 1);
}

void TestControllerTaps::nobodyOnLineFailsBeforeAnything()
{
    Station s;
    KdsController &c = s.run();
    for (const Staff &cook : c.staff())
        s.server->endAssignment(cook.id);
    // The controller knows the cooks from its last refresh, so it has to read them again before it
    // can see that the line is empty.
    waitForTask(c.refresh());
    QVERIFY(c.staff().isEmpty());
    const KitchenTask task = *s.shown(c);
    const auto error = taskFailure<ApiException>(c.markDish(task, task.items.first()));
    QVERIFY(error);
    // The controller raises this itself in the shape of a server refusal, so callers handle both
    // alike; the count of posts below shows that nothing was sent.
    QCOMPARE(error->status(), 422);
    QCOMPARE(error->code(), QStringLiteral("BUSINESS_RULE_VIOLATED"));
    QCOMPARE(error->message(), stringsFor(QStringLiteral("ru")).nobodyOnStation());
    QVERIFY(KdsControllerTestSeam::taps(c).isEmpty());
    // The check comes before the tap is shown, so there is no status to put back.
    QCOMPARE(s.shown(c)->items.first().status, QStringLiteral("WAITING"));
    QVERIFY(taskFailure<ApiException>(c.act(s.taskId, QStringLiteral("pause"))));
    QCOMPARE(s.posts(QStringLiteral("/start")) + s.posts(QStringLiteral("/pause")), 0);
}

void TestControllerTaps::repeatedPressesJoined()
{
    Station s;
    KdsController &c = s.run();
    waitForTask(c.markDish(*s.shown(c), s.shown(c)->items.first()));
    auto first = c.act(s.taskId, QStringLiteral("pause"));
    // Both presses are started before either is awaited, so the second falls while the first is on
    // its way. It joins that request: one POST is sent and both tasks end.
    auto second = c.act(s.taskId, QStringLiteral("pause"));
    waitForTask(std::move(first));
    waitForTask(std::move(second));
    QCOMPARE(s.posts(QStringLiteral("/pause")), 1);
    QCOMPARE(s.shown(c)->status, QStringLiteral("PAUSED"));
}

void TestControllerTaps::acceptedTapKeepsShowingWhenRefreshFails()
{
    Station s;
    KdsController &c = s.run();
    // The tap reaches the server, but the station queue cannot be read right after it.
    FaultRule rule = ServerFixture::answer("GET", QStringLiteral("/tasks$"), 502, "<html>Bad gateway</html>");
    // An HTML page stands for a gateway in front of the server. Unlike an error in the server's
    // own JSON, it counts as not reaching the server, hence offline below.
    rule.contentType = "text/html";
    const int id = s.server->faults().addRule(rule);
    waitForTask(c.markDish(*s.shown(c), s.shown(c)->items.first()));
    QVERIFY(!c.online());
    QCOMPARE(s.serverDish(0), QStringLiteral("COOKING"));
    QCOMPARE(s.shown(c)->items.first().status, QStringLiteral("COOKING"));
    // The POST itself was accepted, so the dish is neither queued nor put back; it was just the
    // reading after it that failed.
    QVERIFY(!s.shown(c)->items.first().pending);
    s.server->faults().removeRule(id);
    waitForTask(c.refresh());
    QCOMPARE(s.shown(c)->items.first().status, QStringLiteral("COOKING"));
    // Coming back online must not send the accepted tap a second time.
    QCOMPARE(s.server->appliedEvents(s.device.id).size(), 1);
}

void TestControllerTaps::tappedDishNeverShowsOldStatus_data()
{
    // A script of steps on dish 0 and 1: "fetch~" starts a refresh whose answer (read at once)
    // comes 400 ms late, "tap N" taps dish N and waits for it, "tap~ N" taps it with the answer
    // (applied at once) 250 ms late without waiting, "undo" and "undo~" the same for undo. Then
    // everything started ends, and two refreshes read the server again. `trail` is every status
    // each dish showed, in order; nothing else (an old status again) may show in between.
    QTest::addColumn<QStringList>("script");
    // For each dish the list starts with the status before the first step, so an untouched dish
    // has the single entry WAITING.
    QTest::addColumn<QStringList>("trail0");
    QTest::addColumn<QStringList>("trail1");
    const QString w = QStringLiteral("WAITING");
    const QString k = QStringLiteral("COOKING");
    const QString r = QStringLiteral("READY");
    // The refresh read WAITING before the tap, and its answer arrives after COOKING is on screen.
    // Taken at face value it would give WAITING, COOKING, WAITING, COOKING; the trail allows just
    // the first two.
    QTest::newRow("tap while a refresh is on its way") << QStringList{"fetch~", "tap 0"} << QStringList{w, k} << QStringList{w};
    QTest::newRow("tap answered after a refresh started before it")
        << QStringList{"fetch~", "tap~ 0"} << QStringList{w, k} << QStringList{w};
    QTest::newRow("refresh started while the tap is on its way")
        << QStringList{"tap~ 0", "fetch~"} << QStringList{w, k} << QStringList{w};
    QTest::newRow("undo of a start beside an older refresh")
        << QStringList{"tap 0", "fetch~", "undo"} << QStringList{w, k, w} << QStringList{w};
    QTest::newRow("undo of a ready beside an older refresh")
        << QStringList{"tap 0", "tap 0", "fetch~", "undo"} << QStringList{w, k, r, k} << QStringList{w};
    QTest::newRow("slow undo beside an older refresh")
        << QStringList{"tap 0", "fetch~", "undo~"} << QStringList{w, k, w} << QStringList{w};
    QTest::newRow("undo of a tap still on its way")
        << QStringList{"tap~ 0", "undo", "fetch~"} << QStringList{w, k, w} << QStringList{w};
    // Both dishes are on one card, so taking back dish 1 must not put the whole card back: dish 0
    // stays at COOKING although the older refresh still says WAITING.
    QTest::newRow("undo of a later tap keeps the earlier one")
        << QStringList{"fetch~", "tap 0", "tap 1", "undo"} << QStringList{w, k} << QStringList{w, k, w};
    QTest::newRow("undo of a later tap on its way keeps the earlier one")
        << QStringList{"tap~ 0", "fetch~", "tap~ 1", "undo~"} << QStringList{w, k} << QStringList{w, k, w};
    // The dish is back at a status it had before, so statuses alone cannot tell an old answer from
    // a new one here.
    QTest::newRow("tap after an undo beside an older refresh")
        << QStringList{"tap 0", "fetch~", "undo", "tap 0"} << QStringList{w, k, w, k} << QStringList{w};
}

// Plays the script and writes down each change of status the screen shows, so that even a brief
// return to an old one ends up in the trail.
void TestControllerTaps::tappedDishNeverShowsOldStatus()
{
    QFETCH(QStringList, script);
    QFETCH(QStringList, trail0);
    QFETCH(QStringList, trail1);
    Station s;
    KdsController &c = s.run();
    QList<QStringList> seen(2);
    // A status is added when it differs from the last one, so looking often does no harm. While
    // the card is not shown there is nothing to add.
    const auto look = [&] {
        const KitchenTask *task = s.shown(c);
        if (!task)
            return;
        for (int i = 0; i < 2; ++i)
            if (seen[i].isEmpty() || seen[i].last() != task->items.at(i).status)
                seen[i].append(task->items.at(i).status);
    };
    look();
    // Looking just between steps would miss what a late answer does during a wait, so each change
    // signal is looked at too.
    connect(&c, &KdsController::changed, this, look);
    const auto late = [&](const QByteArray &method, const QString &path, int ms) {
        FaultRule rule;
        rule.action = FaultRule::Action::delay;
        rule.method = method;
        rule.path = path;
        rule.delayMs = ms;
        // The delay is used up by one request, so the refreshes that follow inside a tap and at
        // the end are answered at normal speed.
        rule.times = 1;
        s.server->faults().addRule(rule);
    };
    std::vector<QCoro::Task<void>> running;
    for (const QString &step : std::as_const(script)) {
        const QStringList words = step.split(u' ');
        const QString op = words.first();
        if (op == u"fetch~") {
            late("GET", QStringLiteral("/tasks$"), 400);
            // Started but not awaited, and kept in the list so that its late answer lands among
            // the steps that follow.
            running.push_back(c.refresh());
        } else if (op == u"tap" || op == u"tap~") {
            const int dish = words.at(1).toInt();
            if (op == u"tap~")
                late("POST", QStringLiteral("/(start|ready|undo)$"), 250);
            // The card is read at the moment of each tap, so the step follows from what is on
            // screen: a second tap on dish 0 means ready, not start.
            auto tap = c.markDish(*s.shown(c), s.shown(c)->items.at(dish));
            if (op == u"tap")
                waitForTask(std::move(tap));
            else
                running.push_back(std::move(tap));
        } else if (op == u"undo" || op == u"undo~") {
            if (op == u"undo~")
                late("POST", QStringLiteral("/undo$"), 250);
            auto undo = c.undoLastTap();
            if (op == u"undo")
                waitForTask(std::move(undo));
            else
                running.push_back(std::move(undo));
        } else {
            QFAIL(qPrintable(step));
        }
        look();
    }
    // Late answers still have to arrive before the trails are compared, as they are what could
    // bring an old status back.
    for (auto &task : running)
        waitForTask(std::move(task));
    // By now nothing is on its way, so these answers are current; they must confirm the last
    // status and add nothing to the trail.
    waitForTask(c.refresh());
    waitForTask(c.refresh());
    look();
    QVERIFY(c.pending().isEmpty());
    QCOMPARE(seen[0], trail0);
    QCOMPARE(seen[1], trail1);
    // The trail's end must also be the server's status, or a controller that simply ignored the
    // server would pass.
    QCOMPARE(s.serverDish(0), trail0.last());
    QCOMPARE(s.serverDish(1), trail1.last());
}

void TestControllerTaps::unwritableStoreKeepsQueueInMemory()
{
    Station s;
    KdsController &c = s.run();
    s.secure->failWrites = true;
    s.server->front().stopListening();
    // Has to stand before the tap, which causes the message. Qt Test also fails the test if the
    // expected message does not come, so this checks that the failure is logged.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^KDS: the queue of waiting taps is not kept: "));
    waitForTask(c.markDish(*s.shown(c), s.shown(c)->items.first()));
    // A store that refuses writes costs the queue its copy for a restart, not the tap itself: it
    // waits in memory and is replayed below.
    QCOMPARE(c.pending().size(), 1);
    QVERIFY(!s.secure->values.contains(QStringLiteral("pendingTaps")));
    s.secure->failWrites = false;
    QVERIFY(s.server->front().resumeListening());
    waitForTask(c.refresh());
    QVERIFY(c.pending().isEmpty());
    QCOMPARE(s.server->appliedEvents(s.device.id).size(), 1);
}

void TestControllerTaps::cancelledDismissal()
{
    Station s;
    const auto other = s.server->addOrder(s.server->demo().hotStationId, {QStringLiteral("Плов")});
    KdsController &c = s.run();
    // Cancelled after the first load, so the refresh has to turn two cards already on screen into
    // notices to be seen.
    s.server->cancelOrder(s.order.orderId);
    s.server->cancelOrder(other.orderId);
    waitForTask(c.refresh());
    QCOMPARE(c.cancelledToSee().size(), 2);
    waitForTask(c.dismissCancelled(s.taskId));
    QCOMPARE(c.cancelledToSee().size(), 1);
    // The dismissal is also written to the preferences, as a JSON list of task ids; the notice
    // still open must not be in it.
    QCOMPARE(QJsonDocument::fromJson(s.prefs->read(QStringLiteral("cancelSeen"))->toUtf8()).array(),
             QJsonArray{s.taskId});
}

QTEST_GUILESS_MAIN(TestControllerTaps)
#include "tst_controller_taps.moc"
