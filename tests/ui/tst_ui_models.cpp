// The keyed list models under QAbstractItemModelTester, and the station screen's state against the
// local server: which cards, in which order, what a tap changes at once, and when the one-second
// timer redraws.
#include "server_fixture.h"

#include "app/kitchen/clock.h"
#include "app/ui/station/card_list_model.h"
#include "app/ui/core/kds_format.h"
#include "app/ui/core/kds_screen.h"
#include "app/ui/station/station_model.h"
#include "app/ui/sheets/top_bar_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

// Drives the card and dish list models directly with hand-made views, then drives a StationModel
// fed by a controller paired with a local test server. The direct tests sync lists one after
// another and count the signals between them. The server tests seed orders, pair the station and
// call run(), then act through tick(), setMode() or tapDish() and read the rows back. Time comes
// from the replaceable function kdsNow: several tests point it at a local clock which they step by
// hand, so timer texts change only when the test says so.
CardView card(const QString &id, const QString &timer = QStringLiteral("00:01"),
              QList<DishView> dishes = {})
{
    CardView v;
    v.key = QStringLiteral("task-") + id;
    v.taskId = id;
    v.timer = timer;
    v.dishes = std::move(dishes);
    return v;
}

// The key is made from the task and the item alone, so two calls that differ only in the chip
// describe the same row. That lets a second sync count as an update and not as a removal and an
// insertion.
DishView dishView(const QString &task, const QString &item, const QString &chip = QStringLiteral("Ждёт"))
{
    DishView d;
    d.key = QStringLiteral("dish-") + task + u'-' + item;
    d.taskId = task;
    d.itemKey = item;
    d.name = item;
    d.chip.text = chip;
    return d;
}

// Collects the keys in row order, so one comparison checks both which rows exist and where they
// stand.
QStringList keys(const KeyedListModel &model)
{
    QStringList list;
    for (int i = 0; i < model.rowCount(); ++i)
        list.append(model.keyAt(i));
    return list;
}

// A StationModel as the view makes it, over a started controller.
struct StationScreenState : ServerFixture
{
    // The model is given a plain pointer to this screen, so the screen has to outlive it.
    std::unique_ptr<KdsScreen> screen;
    std::unique_ptr<StationModel> model;

    // Call this after the orders are seeded and the station is paired, as the tests do: the
    // controller is started here, and the tests read the cards right after it returns.
    KdsController &run()
    {
        KdsController &c = build(quick());
        start();
        screen = std::make_unique<KdsScreen>(c, *theme);
        model = std::make_unique<StationModel>();
        // The QML engine makes these two calls around the setting of properties. The model is
        // created by hand here, so the test makes them itself, with the screen set in between.
        model->classBegin();
        model->setScreen(screen.get());
        model->componentComplete();
        return c;
    }

    // Takes things down in the reverse order of run(): the model points at the screen, and the
    // screen refers to the controller and theme of the base fixture, which is destroyed only after
    // this body has run.
    ~StationScreenState()
    {
        model.reset();
        screen.reset();
    }
};

// What the dishes view shows: its rows' keys, timers and chips, and the totals with their counts.
struct DishesPicture
{
    // The first three lists are parallel, one entry for each dish row, and the last two are
    // parallel, one for each total. Comparing them as lists therefore also compares the order.
    QStringList rows;
    QStringList timers;
    QStringList chips;
    QStringList totals;
    QList<qint64> counts;
};

// Copies what the two list models hold at this moment and works nothing out again, so a row left
// stale by the model shows up as a difference from builtDishes().
DishesPicture shownDishes(const StationModel &model)
{
    DishesPicture p;
    for (const DishView &d : model.dishRows()->rows()) {
        p.rows.append(d.key);
        p.timers.append(d.timer);
        p.chips.append(d.chip.text);
    }
    for (const DishTotal &t : model.totals()->rows()) {
        p.totals.append(t.key);
        p.counts.append(t.count);
    }
    return p;
}

// The same built afresh from the controller's state.
DishesPicture builtDishes(const KdsController &c, const Strings &strings)
{
    // The timers are worked out with kdsNow() at the time of this call. A comparison with
    // shownDishes() holds only if the clock has not moved since the model last drew its rows.
    DishesPicture p;
    const QList<OpenDish> open = openDishes(c.queue().active);
    for (const OpenDish &dish : open) {
        const DishView d = dishRowOf(dish, kdsNow(), strings);
        p.rows.append(d.key);
        p.timers.append(d.timer);
        p.chips.append(d.chip.text);
    }
    for (const DishTotal &t : dishTotals(open)) {
        p.totals.append(t.key);
        p.counts.append(t.count);
    }
    return p;
}

// Every signal of a list model that tells a view to change.
struct ModelSignals
{
    // The spies record from construction on, so where a test creates this object decides which
    // signals count: anything the model emitted earlier is left out.
    QSignalSpy changed;
    QSignalSpy inserted;
    QSignalSpy removed;
    QSignalSpy moved;
    QSignalSpy reset;
    QSignalSpy layout;

    explicit ModelSignals(QAbstractItemModel *model)
        : changed(model, &QAbstractItemModel::dataChanged)
        , inserted(model, &QAbstractItemModel::rowsInserted)
        , removed(model, &QAbstractItemModel::rowsRemoved)
        , moved(model, &QAbstractItemModel::rowsMoved)
        , reset(model, &QAbstractItemModel::modelReset)
        , layout(model, &QAbstractItemModel::layoutChanged)
    {
    }

    // Counts signals, not rows: one dataChanged that spans three rows adds one. Tests that care
    // about the rows look at the signal's arguments as well.
    qsizetype total() const
    {
        return changed.size() + inserted.size() + removed.size() + moved.size() + reset.size() + layout.size();
    }
    void clear()
    {
        for (QSignalSpy *spy : {&changed, &inserted, &removed, &moved, &reset, &layout})
            spy->clear();
    }
};

// An order of the hot station whose tasks were made `minutesAgo` and planned to start
// `startInMinutes` from now (negative: in the past).
devserver::SeededOrder addAged(devserver::DevServer &server, const QStringList &dishes, int minutesAgo,
                               int startInMinutes)
{
    // The dishes keep the order of the names passed in, so Плов in a list of Плов and Лагман is
    // the order's first dish.
    devserver::NewOrder o;
    for (const QString &name : dishes) {
        devserver::NewDish d;
        d.productId = server.demo().productByName.value(name);
        o.dishes.append(d);
    }
    // The time is read once, so both moments are measured from the same instant. With 5 and 10 the
    // order was created 300 seconds ago and is planned to start 600 seconds ahead; with 8 and -8
    // both moments lie 480 seconds back.
    const QDateTime now = QDateTime::currentDateTime();
    o.createdAt = now.addSecs(-60 * minutesAgo);
    o.plannedStartAt = now.addSecs(60 * startInMinutes);
    return server.addOrder(o);
}

} // namespace

class TestUiModels : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function, also after one that failed and returned early.
    // Tests leave a lambda in kdsNow that refers to a local clock, and it must not be called by
    // the next test.
    void cleanup() { kdsNow = kdsSystemNow; }

    // Checks that a sync turns one list into another by the smallest set of row signals and keeps
    // the identity of rows whose key stays.
    void keyedRowsKeepTheirPlace()
    {
        CardListModel model;
        // The tester listens to the model and checks its row counts, indexes and signals as they
        // happen. In this mode a broken rule fails the running test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.sync({card(QStringLiteral("a")), card(QStringLiteral("b")), card(QStringLiteral("c"))});
        QCOMPARE(keys(model), (QStringList{"task-a", "task-b", "task-c"}));
        // The address of b's own dish model is kept, to be compared after the next sync.
        // Rebuilding the row would give another object, and a view bound to the old one would lose
        // its place.
        QObject *dishesOfB = model.data(model.index(1), CardListModel::DishesRole).value<QObject *>();
        QVERIFY(dishesOfB);

        // Created after the first sync, so the insertion of the first three rows is not counted.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        // c moves first, a goes, d comes, b's timer changes.
        model.sync({card(QStringLiteral("c")), card(QStringLiteral("b"), QStringLiteral("00:02")), card(QStringLiteral("d"))});
        QCOMPARE(keys(model), (QStringList{"task-c", "task-b", "task-d"}));
        QCOMPARE(reset.size(), 0);
        // One signal of each kind is enough: without a the rows are b, c; moving c ahead gives c,
        // b; d is added at the end; and b's timer goes from 00:01 to 00:02.
        QCOMPARE(removed.size(), 1);
        QCOMPARE(moved.size(), 1);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(changed.size(), 1);
        // The third argument of dataChanged is the list of changed roles. It names the timer
        // alone, so a view need not read the row's other roles again.
        QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>{CardListModel::TimerRole});
        // The kept row keeps its own dish rows model.
        QCOMPARE(model.data(model.index(1), CardListModel::DishesRole).value<QObject *>(), dishesOfB);

        // Nothing changed: no signal at all.
        changed.clear();
        model.sync({card(QStringLiteral("c")), card(QStringLiteral("b"), QStringLiteral("00:02")), card(QStringLiteral("d"))});
        QCOMPARE(changed.size(), 0);

        // A key given twice counts once; an empty list empties the model.
        model.sync({card(QStringLiteral("x")), card(QStringLiteral("x"))});
        QCOMPARE(keys(model), QStringList{"task-x"});
        model.sync({});
        QCOMPARE(model.rowCount(), 0);
    }

    // Moves and removals are where row numbers in the signals most easily go wrong, so the tester
    // attached to the model does much of the checking here, beside the final keys.
    void reversalAndRemovalRuns()
    {
        CardListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<CardView> many;
        for (int i = 0; i < 10; ++i)
            many.append(card(QString::number(i)));
        model.sync(many);
        // The same ten views in the opposite order: no key comes or goes, so only positions
        // change.
        QList<CardView> reversed(many.crbegin(), many.crend());
        model.sync(reversed);
        QCOMPARE(model.keyAt(0), QStringLiteral("task-9"));
        QCOMPARE(model.keyAt(9), QStringLiteral("task-0"));
        // Every other one removed, some in runs.
        model.sync({card(QStringLiteral("9")), card(QStringLiteral("5")), card(QStringLiteral("0"))});
        // Of the rows 9 down to 0, the sync drops 8, 7, 6 and then 4, 3, 2, 1: two runs of
        // different length with a kept row between them.
        QCOMPARE(keys(model), (QStringList{"task-9", "task-5", "task-0"}));
    }

    // The second sync repeats the card and both dish keys and changes only the first dish's chip.
    // The change has to come from the card's inner dish model, at row 0, and not from the card
    // list.
    void dishRowsUpdateInPlace()
    {
        CardListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.sync({card(QStringLiteral("a"), QStringLiteral("00:01"), {dishView("a", "1"), dishView("a", "2")})});
        // This pointer is taken before the second sync and read after it, which works because a
        // kept card keeps its dish model.
        auto *dishes = qobject_cast<DishListModel *>(model.dishesOf(0));
        QVERIFY(dishes);
        QAbstractItemModelTester dishTester(dishes, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(dishes, &QAbstractItemModel::dataChanged);
        QSignalSpy cardChanged(&model, &QAbstractItemModel::dataChanged);
        model.sync({card(QStringLiteral("a"), QStringLiteral("00:01"),
                         {dishView("a", "1", QStringLiteral("Готовится")), dishView("a", "2")})});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>{DishListModel::ChipTextRole});
        // The card itself did not change.
        QCOMPARE(cardChanged.size(), 0);
        QCOMPARE(dishes->data(dishes->index(0), DishListModel::ChipTextRole).toString(), QStringLiteral("Готовится"));
        // QML delegates reach roles by these names, so a renamed role would break them without any
        // compile error.
        QCOMPARE(dishes->roleNames().value(DishListModel::KeyRole), QByteArray("key"));
    }

    // The third order is cancelled before the station is paired, so the cancelled card is there
    // from the first load and does not arrive as a later change.
    void cardsComeInOrder()
    {
        StationScreenState s;
        const QString hot = s.server->demo().hotStationId;
        const auto first = s.server->addOrder(hot, {QStringLiteral("Плов")});
        const auto second = s.server->addOrder(hot, {QStringLiteral("Лагман")});
        const auto gone = s.server->addOrder(hot, {QStringLiteral("Манты")});
        s.server->cancelOrder(gone.orderId);
        s.pair(s.server->bindStation(hot));
        KdsController &c = s.run();
        CardListModel *cards = s.model->cards();
        QAbstractItemModelTester tester(cards, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QString cancelledKey = QStringLiteral("task-") + gone.taskOfStation.value(hot);
        // The cancelled task the cooks have not dismissed comes first.
        QCOMPARE(cards->keyAt(0), cancelledKey);
        // Two open orders and the cancelled one make three cards. The dish count below is 2, since
        // the dish of the cancelled order is no longer to be cooked.
        QCOMPARE(cards->rowCount(), 3);
        QCOMPARE(s.model->ordersCount(), 3);
        // The two open orders are looked up anywhere in the list: this test fixes only the place
        // of the cancelled card.
        QVERIFY(keys(*cards).contains(QStringLiteral("task-") + first.taskOfStation.value(hot)));
        QVERIFY(keys(*cards).contains(QStringLiteral("task-") + second.taskOfStation.value(hot)));
        QCOMPARE(s.model->dishesCount(), 2);
        // The dishes view is built only when it is shown.
        QCOMPARE(s.model->dishRows()->rowCount(), 0);
        s.model->setMode(StationModel::Dishes);
        QCOMPARE(s.model->dishRows()->rowCount(), 2);
        s.model->setMode(StationModel::Orders);

        // Dismissing it takes the card away at the next notification.
        waitForTask(c.dismissCancelled(gone.taskOfStation.value(hot)));
        // The card goes through a later notification, so the check has to keep the event loop
        // running until the count drops from 3 to 2.
        QTRY_COMPARE(cards->rowCount(), 2);
        QVERIFY(!keys(*cards).contains(cancelledKey));
    }

    // Shows that the new chip comes from the station's own state: the server has stopped listening
    // before the tap, so no answer could have set it.
    void tapShowsAtOnce()
    {
        StationScreenState s;
        const QString hot = s.server->demo().hotStationId;
        const auto order = s.server->addOrder(hot, {QStringLiteral("Плов"), QStringLiteral("Лагман")});
        const QString taskId = order.taskOfStation.value(hot);
        s.pair(s.server->bindStation(hot));
        KdsController &c = s.run();
        CardListModel *cards = s.model->cards();
        const int row = cards->indexOfKey(QStringLiteral("task-") + taskId);
        QVERIFY(row >= 0);
        DishListModel *dishes = cards->dishesOf(row);
        const QString itemKey = dishes->data(dishes->index(0), DishListModel::ItemKeyRole).toString();
        QCOMPARE(dishes->data(dishes->index(0), DishListModel::ChipTextRole).toString(), QStringLiteral("Ждёт"));

        // This has to come before the tap. With the server still listening, a quick answer could
        // hide a missing local update.
        s.server->stopListening();
        s.model->tapDish(taskId, itemKey);
        // Before any answer: the chip says cooking.
        QCOMPARE(dishes->data(dishes->index(0), DishListModel::ChipTextRole).toString(), QStringLiteral("Готовится"));
        // Once the request has failed the controller reports itself offline, the dish is marked as
        // pending and the action stays queued, so the tap is not lost.
        QTRY_VERIFY(!c.online());
        QTRY_VERIFY(dishes->data(dishes->index(0), DishListModel::PendingRole).toBool());
        QCOMPARE(c.pending().size(), 1);
    }

    // Calls tick() by hand and does not return to the event loop in between, so the model's own
    // timer cannot add a redraw to the count.
    void timerRedrawsOnlyWhenATextChanges()
    {
        StationScreenState s;
        const QString hot = s.server->demo().hotStationId;
        s.server->addOrder(hot, {QStringLiteral("Плов")});
        s.pair(s.server->bindStation(hot));
        s.run();
        QDateTime clock = kdsSystemNow();
        kdsNow = [&clock] { return clock; };
        // Brings the drawn texts in line with the frozen clock. Without it the first tick could
        // find a text left from an earlier second and count a redraw.
        s.model->redraw();
        const int before = s.model->redraws();
        // Within the same second nothing changes.
        s.model->tick();
        QCOMPARE(s.model->redraws(), before);
        // A full second moves the elapsed time to its next text, so exactly one redraw follows.
        // The second tick at the same moment finds the text already drawn.
        clock = clock.addMSecs(1000);
        s.model->tick();
        QCOMPARE(s.model->redraws(), before + 1);
        s.model->tick();
        QCOMPARE(s.model->redraws(), before + 1);
        // The steps above were made by hand, so the real timer is checked separately: it must be
        // running, with a one-second interval.
        QVERIFY(s.model->timer().isActive());
        QCOMPARE(s.model->timer().interval(), 1000);
    }

    // Changes made while the orders view is shown reach the dishes view the moment it is shown,
    // and nothing is built for it (no model signal) while it is hidden.
    void dishesViewIsRightWhenShownAfterChanges()
    {
        struct Seeded
        {
            devserver::SeededOrder pilaf;  // Плов and Лагман
            devserver::SeededOrder manty;  // Манты
            devserver::SeededOrder second; // Плов
            QString hot;
        };
        struct Case
        {
            // A plain C string, because QVERIFY2 takes its message in that form; the name tells
            // which case of the loop failed.
            const char *name;
            // Runs while the orders view is shown. It may act on the server, on the model or on
            // the test's clock.
            std::function<void(StationScreenState &, const Seeded &, QDateTime &clock)> change;
            // Both numbers start from the four seeded dishes: Плов, Лагман, Манты and Плов. A new
            // order with two dishes gives 6; a dish made ready, a paused task or a cancelled order
            // takes one away and gives 3.
            int rows;
            qint64 portions;
        };
        const Case cases[] = {
            {"a new order",
             [](StationScreenState &s, const Seeded &o, QDateTime &) {
                 s.server->addOrder(o.hot, {QStringLiteral("Плов"), QStringLiteral("Манты")});
             },
             6, 6},
            {"a dish made ready",
             [](StationScreenState &s, const Seeded &o, QDateTime &) {
                 s.server->setDishStatus(o.pilaf.taskOfStation.value(o.hot), o.pilaf.orderItemIds.at(0), 0,
                                         QStringLiteral("READY"));
             },
             3, 3},
            {"a task paused",
             [](StationScreenState &s, const Seeded &o, QDateTime &) {
                 s.server->setTaskStatus(o.manty.taskOfStation.value(o.hot), QStringLiteral("PAUSED"));
             },
             3, 3},
            {"a dish started",
             [](StationScreenState &s, const Seeded &o, QDateTime &) {
                 const QString task = o.second.taskOfStation.value(o.hot);
                 // A started dish is still open, so the counts stay at 4; what the dishes view
                 // must pick up is its new state.
                 s.server->setTaskStatus(task, QStringLiteral("COOKING"));
                 s.server->setDishStatus(task, o.second.orderItemIds.at(0), 0, QStringLiteral("COOKING"));
             },
             4, 4},
            {"an order cancelled",
             [](StationScreenState &s, const Seeded &o, QDateTime &) { s.server->cancelOrder(o.manty.orderId); }, 3,
             3},
            {"a tap on a card, not yet answered",
             [](StationScreenState &s, const Seeded &o, QDateTime &) {
                 // With the server stopped, the refresh that follows cannot bring an answer, so
                 // the dishes view has to show the tap from the controller's local state.
                 s.server->stopListening();
                 const QString task = o.manty.taskOfStation.value(o.hot);
                 s.model->tapDish(task, s.model->cards()->dishesOf(s.model->cards()->indexOfKey(
                                                                     QStringLiteral("task-") + task))
                                            ->rows()
                                            .at(0)
                                            .itemKey);
             },
             4, 4},
            {"the clock moving on",
             [](StationScreenState &s, const Seeded &, QDateTime &clock) {
                 // Steps of one second, as the real timer would make them, for 125 seconds in all,
                 // so the minutes in the timers change at least twice while the dishes view is
                 // hidden.
                 for (int i = 0; i < 125; ++i) {
                     clock = clock.addSecs(1);
                     s.model->tick();
                 }
             },
             4, 4},
        };
        for (const Case &test : cases) {
            // A new server, controller and model for each case, so no change carries over into the
            // next.
            StationScreenState s;
            Seeded o;
            o.hot = s.server->demo().hotStationId;
            o.pilaf = addAged(*s.server, {QStringLiteral("Плов"), QStringLiteral("Лагман")}, 8, -8);
            o.manty = addAged(*s.server, {QStringLiteral("Манты")}, 5, -5);
            o.second = addAged(*s.server, {QStringLiteral("Плов")}, 3, -3);
            s.pair(s.server->bindStation(o.hot));
            KdsController &c = s.run();
            QDateTime clock = kdsSystemNow();
            kdsNow = [&clock] { return clock; };
            // Shown once and hidden again: the hidden view keeps nothing.
            s.model->setMode(StationModel::Dishes);
            QCOMPARE(s.model->dishRows()->rowCount(), 4);
            s.model->setMode(StationModel::Orders);
            QCOMPARE(s.model->dishRows()->rowCount(), 0);
            QCOMPARE(s.model->totals()->rowCount(), 0);

            // Placed after the view was hidden: emptying the two models emits signals of its own,
            // which must not count against the case.
            ModelSignals rows(s.model->dishRows());
            ModelSignals totals(s.model->totals());
            test.change(s, o, clock);
            waitForTask(c.refresh());
            // One more second gives the tick timer texts to redraw on the orders view, so the
            // silence checked next is not merely that of an idle model.
            clock = clock.addSecs(1);
            s.model->tick();
            // This must be read before the mode is switched, because showing the dishes view fills
            // both models and emits signals.
            QVERIFY2(rows.total() == 0 && totals.total() == 0, test.name);
            // The top bar's count follows while the view is hidden.
            QVERIFY2(s.model->dishesCount() == test.portions, test.name);

            s.model->setMode(StationModel::Dishes);
            const DishesPicture shown = shownDishes(*s.model);
            // Built with the clock unmoved since setMode() filled the view, so the timers can be
            // compared text for text.
            const DishesPicture built = builtDishes(c, s.screen->strings());
            QVERIFY2(shown.rows.size() == test.rows, test.name);
            QVERIFY2(shown.rows == built.rows, test.name);
            QVERIFY2(shown.timers == built.timers, test.name);
            QVERIFY2(shown.chips == built.chips, test.name);
            QVERIFY2(shown.totals == built.totals, test.name);
            QVERIFY2(shown.counts == built.counts, test.name);
            // The lambda refers to the clock of this pass, which ends with the loop body, so the
            // system clock goes back first.
            kdsNow = kdsSystemNow;
        }
    }

    // A step of the timer notifies exactly the timer texts that changed, on the view shown, and
    // nothing else: no other role, no other row, no count, not the hidden view.
    void tickChangesOnlyTheTimersThatChanged()
    {
        StationScreenState s;
        const QString hot = s.server->demo().hotStationId;
        // Three orders with four dishes in all: two in the running task, one in the older and one
        // in the later. The later task is the control whose timer must stand still.
        const auto running = addAged(*s.server, {QStringLiteral("Плов"), QStringLiteral("Лагман")}, 5, -5);
        const auto older = addAged(*s.server, {QStringLiteral("Манты")}, 10, -10);
        // Started before its planned start: its timer stays at 00:00 until then.
        const auto later = addAged(*s.server, {QStringLiteral("Плов")}, 5, 10);
        s.server->setTaskStatus(later.taskOfStation.value(hot), QStringLiteral("COOKING"));
        s.pair(s.server->bindStation(hot));
        s.run();
        QDateTime clock = kdsSystemNow();
        kdsNow = [&clock] { return clock; };
        s.model->redraw();
        CardListModel *cards = s.model->cards();
        QCOMPARE(cards->rowCount(), 3);
        const QString laterKey = QStringLiteral("task-") + later.taskOfStation.value(hot);
        QCOMPARE(cards->viewAt(cards->indexOfKey(laterKey)).timer, QStringLiteral("00:00"));

        // Spreads each signal's first and last row into single rows, so a signal for rows 0 to 2
        // gives 0, 1 and 2. The result does not depend on how the model groups its changes.
        const auto rowsOf = [](const QSignalSpy &spy) {
            QSet<int> rows;
            for (const QList<QVariant> &args : spy) {
                const int first = args.at(0).toModelIndex().row();
                const int last = args.at(1).toModelIndex().row();
                for (int row = first; row <= last; ++row)
                    rows.insert(row);
            }
            return rows;
        };
        const auto rolesOf = [](const QSignalSpy &spy) {
            QSet<int> roles;
            for (const QList<QVariant> &args : spy)
                for (const int role : args.at(2).value<QList<int>>())
                    roles.insert(role);
            return roles;
        };

        // The orders view.
        ModelSignals cardSignals(cards);
        // A QSignalSpy can be neither copied nor moved, so the vector holds pointers to the spy
        // groups.
        std::vector<std::unique_ptr<ModelSignals>> cardDishes;
        for (int row = 0; row < cards->rowCount(); ++row)
            cardDishes.push_back(std::make_unique<ModelSignals>(cards->dishesOf(row)));
        ModelSignals dishRows(s.model->dishRows());
        ModelSignals totals(s.model->totals());
        QSignalSpy counts(s.model.get(), &StationModel::changed);
        const int redraws = s.model->redraws();
        s.model->tick();
        QCOMPARE(cardSignals.total(), 0); // the same second: nothing
        clock = clock.addSecs(1);
        s.model->tick();
        QCOMPARE(cardSignals.changed.size(), 2);
        // The total equals the number of dataChanged signals, which proves that no row was
        // inserted, removed or moved and that the model was not reset.
        QCOMPARE(cardSignals.total(), 2);
        QCOMPARE(rowsOf(cardSignals.changed),
                 (QSet<int>{cards->indexOfKey(QStringLiteral("task-") + running.taskOfStation.value(hot)),
                            cards->indexOfKey(QStringLiteral("task-") + older.taskOfStation.value(hot))}));
        QCOMPARE(rolesOf(cardSignals.changed), QSet<int>{CardListModel::TimerRole});
        for (const auto &spies : cardDishes)
            QCOMPARE(spies->total(), 0);
        QCOMPARE(dishRows.total() + totals.total(), 0);
        QCOMPARE(counts.size(), 0);
        // A redraw counts once for the whole tick, although two cards changed in it.
        QCOMPARE(s.model->redraws(), redraws + 1);
        QCOMPARE(cards->viewAt(cards->indexOfKey(laterKey)).timer, QStringLiteral("00:00"));

        // The dishes view: its rows of the two running tasks, the orders view untouched.
        s.model->setMode(StationModel::Dishes);
        DishListModel *rows = s.model->dishRows();
        QCOMPARE(rows->rowCount(), 4);
        // Switching the mode has just filled the dish rows and totals, so the spies are emptied to
        // leave only what the next tick does.
        cardSignals.clear();
        dishRows.clear();
        totals.clear();
        clock = clock.addSecs(1);
        s.model->tick();
        // Two rows of the running task and one of the older change; the fourth belongs to the
        // later task, still at 00:00.
        QCOMPARE(dishRows.changed.size(), 3);
        QCOMPARE(dishRows.total(), 3);
        // The expected rows are found by task id, so the check does not rest on how the view sorts
        // its dishes.
        QSet<int> expected;
        for (int row = 0; row < rows->rowCount(); ++row)
            if (rows->rows().at(row).taskId != later.taskOfStation.value(hot))
                expected.insert(row);
        QCOMPARE(rowsOf(dishRows.changed), expected);
        QCOMPARE(rolesOf(dishRows.changed), QSet<int>{DishListModel::TimerRole});
        QCOMPARE(totals.total(), 0);
        QCOMPARE(cardSignals.total(), 0);
        // This spy was not cleared after the mode switch, so it also shows that switching views
        // does not announce a change of the counts.
        QCOMPARE(counts.size(), 0);
        // Back on the orders view, its timers are current at once.
        s.model->setMode(StationModel::Orders);
        const QString olderKey = QStringLiteral("task-") + older.taskOfStation.value(hot);
        // The cards stood still during the last second while they were hidden. The expected text
        // is therefore worked out from the task itself at the test's clock, not from an earlier
        // card.
        const auto olderTask = std::find_if(s.controller->queue().active.cbegin(), s.controller->queue().active.cend(),
                                            [&](const KitchenTask &t) { return QStringLiteral("task-") + t.id == olderKey; });
        QVERIFY(olderTask != s.controller->queue().active.cend());
        QCOMPARE(cards->viewAt(cards->indexOfKey(olderKey)).timer, elapsedText(*olderTask, clock));
    }

    // The timer step alone turns a card late when the clock passes its moment: the whole card
    // follows, not only its timer.
    void tickRebuildsACardWhoseLookChanged()
    {
        StationScreenState s;
        const QString hot = s.server->demo().hotStationId;
        const auto order = addAged(*s.server, {QStringLiteral("Плов")}, 5, -5);
        const QString taskId = order.taskOfStation.value(hot);
        devserver::Lateness soon;
        soon.late = true;
        // The task is flagged late, but from a moment 30 seconds ahead, so the card must still
        // look normal when it is first read.
        soon.startLateAt = QDateTime::currentDateTime().addSecs(30);
        s.server->setTaskLateness(taskId, soon);
        s.pair(s.server->bindStation(hot));
        s.run();
        QDateTime clock = kdsSystemNow();
        kdsNow = [&clock] { return clock; };
        s.model->redraw();
        CardListModel *cards = s.model->cards();
        const int row = cards->indexOfKey(QStringLiteral("task-") + taskId);
        QVERIFY(row >= 0);
        QCOMPARE(cards->viewAt(row).border, KdsColor::none);
        QSignalSpy changed(cards, &QAbstractItemModel::dataChanged);
        // The frozen clock was read after the late moment was set, so 31 seconds more lands at
        // least one second past it.
        clock = clock.addSecs(31);
        s.model->tick();
        QCOMPARE(cards->viewAt(row).border, KdsColor::dangerBorder);
        QCOMPARE(cards->viewAt(row).flag, QStringLiteral("опаздывает"));
        // The timer, border and flag arrive together in one signal for the row, so a view never
        // shows the late border with the old flag.
        QCOMPARE(changed.size(), 1);
        const QList<int> roles = changed.first().at(2).value<QList<int>>();
        QVERIFY(roles.contains(CardListModel::TimerRole));
        QVERIFY(roles.contains(CardListModel::BorderRole));
        QVERIFY(roles.contains(CardListModel::FlagRole));
    }

    // With no orders there is no elapsed time on screen. Five seconds of ticks therefore find no
    // text to change, and the redraw count must stay where it was.
    void idleStationNeverRedrawsFromTheTimer()
    {
        StationScreenState s;
        s.pair(s.server->bindStation(s.server->demo().hotStationId));
        s.run();
        QCOMPARE(s.model->cards()->rowCount(), 0);
        QDateTime clock = kdsSystemNow();
        kdsNow = [&clock] { return clock; };
        const int before = s.model->redraws();
        for (int i = 0; i < 5; ++i) {
            clock = clock.addSecs(1);
            s.model->tick();
        }
        QCOMPARE(s.model->redraws(), before);
    }

    // Runs on the real clock, unlike the tests that step time by hand, because what is checked is
    // a wake-up the model sets for itself.
    void cardTurnsLateAtItsMoment()
    {
        StationScreenState s;
        const QString hot = s.server->demo().hotStationId;
        devserver::NewOrder seed;
        devserver::NewDish plov;
        plov.productId = s.server->demo().productByName.value(QStringLiteral("Плов"));
        seed.dishes = {plov};
        seed.createdAt = QDateTime::currentDateTime().addSecs(-300);
        seed.plannedStartAt = seed.createdAt;
        const auto order = s.server->addOrder(seed);
        const QString taskId = order.taskOfStation.value(hot);
        devserver::Lateness soon;
        soon.late = true;
        // Far enough ahead for the card to be read once before it turns late, and near enough to
        // fall well inside the five-second wait below.
        soon.startLateAt = QDateTime::currentDateTime().addMSecs(1500);
        s.server->setTaskLateness(taskId, soon);
        s.pair(s.server->bindStation(hot));
        s.run();
        CardListModel *cards = s.model->cards();
        const int row = cards->indexOfKey(QStringLiteral("task-") + taskId);
        QVERIFY(row >= 0);
        QCOMPARE(cards->data(cards->index(row), CardListModel::BorderRole).toInt(), int(KdsColor::none));
        // With the timer stopped, the card's own moment still turns it late.
        const_cast<QTimer &>(s.model->timer()).stop();
        QTRY_COMPARE_WITH_TIMEOUT(cards->data(cards->index(row), CardListModel::BorderRole).toInt(),
                                  int(KdsColor::dangerBorder), 5000);
        QCOMPARE(cards->data(cards->index(row), CardListModel::FlagRole).toString(), QStringLiteral("опаздывает"));
    }
};

// Supplies main() with a Qt application and runs the private slots as tests. The moc output is
// included after it because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestUiModels)
#include "tst_ui_models.moc"
