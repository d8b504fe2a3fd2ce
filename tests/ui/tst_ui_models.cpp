// The keyed list models under QAbstractItemModelTester, and the station screen's state against the
// local server: which cards, in which order, what a tap changes at once, and when the one-second
// timer redraws.
#include "server_fixture.h"

#include "app/kitchen/clock.h"
#include "app/ui/card_list_model.h"
#include "app/ui/kds_screen.h"
#include "app/ui/station_model.h"
#include "app/ui/top_bar_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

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
    std::unique_ptr<KdsScreen> screen;
    std::unique_ptr<StationModel> model;

    KdsController &run()
    {
        KdsController &c = build(quick());
        start();
        screen = std::make_unique<KdsScreen>(c, *theme);
        model = std::make_unique<StationModel>();
        model->classBegin();
        model->setScreen(screen.get());
        model->componentComplete();
        return c;
    }

    ~StationScreenState()
    {
        model.reset();
        screen.reset();
    }
};

} // namespace

class TestUiModels : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { kdsNow = kdsSystemNow; }

    void keyedRowsKeepTheirPlace()
    {
        CardListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.sync({card(QStringLiteral("a")), card(QStringLiteral("b")), card(QStringLiteral("c"))});
        QCOMPARE(keys(model), (QStringList{"task-a", "task-b", "task-c"}));
        QObject *dishesOfB = model.data(model.index(1), CardListModel::DishesRole).value<QObject *>();
        QVERIFY(dishesOfB);

        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        // c moves first, a goes, d comes, b's timer changes.
        model.sync({card(QStringLiteral("c")), card(QStringLiteral("b"), QStringLiteral("00:02")), card(QStringLiteral("d"))});
        QCOMPARE(keys(model), (QStringList{"task-c", "task-b", "task-d"}));
        QCOMPARE(reset.size(), 0);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(moved.size(), 1);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(changed.size(), 1);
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

    void reversalAndRemovalRuns()
    {
        CardListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<CardView> many;
        for (int i = 0; i < 10; ++i)
            many.append(card(QString::number(i)));
        model.sync(many);
        QList<CardView> reversed(many.crbegin(), many.crend());
        model.sync(reversed);
        QCOMPARE(model.keyAt(0), QStringLiteral("task-9"));
        QCOMPARE(model.keyAt(9), QStringLiteral("task-0"));
        // Every other one removed, some in runs.
        model.sync({card(QStringLiteral("9")), card(QStringLiteral("5")), card(QStringLiteral("0"))});
        QCOMPARE(keys(model), (QStringList{"task-9", "task-5", "task-0"}));
    }

    void dishRowsUpdateInPlace()
    {
        CardListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.sync({card(QStringLiteral("a"), QStringLiteral("00:01"), {dishView("a", "1"), dishView("a", "2")})});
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
        QCOMPARE(dishes->roleNames().value(DishListModel::KeyRole), QByteArray("key"));
    }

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
        QCOMPARE(cards->rowCount(), 3);
        QCOMPARE(s.model->ordersCount(), 3);
        QVERIFY(keys(*cards).contains(QStringLiteral("task-") + first.taskOfStation.value(hot)));
        QVERIFY(keys(*cards).contains(QStringLiteral("task-") + second.taskOfStation.value(hot)));
        QCOMPARE(s.model->dishesCount(), 2);
        QCOMPARE(s.model->dishRows()->rowCount(), 2);

        // Dismissing it takes the card away at the next notification.
        waitForTask(c.dismissCancelled(gone.taskOfStation.value(hot)));
        QTRY_COMPARE(cards->rowCount(), 2);
        QVERIFY(!keys(*cards).contains(cancelledKey));
    }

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

        s.server->stopListening();
        s.model->tapDish(taskId, itemKey);
        // Before any answer: the chip says cooking.
        QCOMPARE(dishes->data(dishes->index(0), DishListModel::ChipTextRole).toString(), QStringLiteral("Готовится"));
        QTRY_VERIFY(!c.online());
        QTRY_VERIFY(dishes->data(dishes->index(0), DishListModel::PendingRole).toBool());
        QCOMPARE(c.pending().size(), 1);
    }

    void timerRedrawsOnlyWhenATextChanges()
    {
        StationScreenState s;
        const QString hot = s.server->demo().hotStationId;
        s.server->addOrder(hot, {QStringLiteral("Плов")});
        s.pair(s.server->bindStation(hot));
        s.run();
        QDateTime clock = kdsSystemNow();
        kdsNow = [&clock] { return clock; };
        s.model->redraw();
        const int before = s.model->redraws();
        // Within the same second nothing changes.
        s.model->tick();
        QCOMPARE(s.model->redraws(), before);
        clock = clock.addMSecs(1000);
        s.model->tick();
        QCOMPARE(s.model->redraws(), before + 1);
        s.model->tick();
        QCOMPARE(s.model->redraws(), before + 1);
        QVERIFY(s.model->timer().isActive());
        QCOMPARE(s.model->timer().interval(), 1000);
    }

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

QTEST_MAIN(TestUiModels)
#include "tst_ui_models.moc"
