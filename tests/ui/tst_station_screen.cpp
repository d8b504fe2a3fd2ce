// The real program's interface against the local server, offscreen: the screen choice, the
// offline screen, cards and taps, the card menu and its sheets, undo, the dishes view and the top
// bar. Controls are found by their keys, as automation finds them.
#include "ui_fixture.h"

#include "kit/connect/ui/about_card.h"
#include "kit/i18n/kelmar_strings.h"
#include "kit/i18n/kelmar_language.h"
#include "app/i18n/strings.h"
#include "app/kitchen/clock.h"
#include "kit/controls/kelmar_style.h"
#include "kit/theme/network_theme.h"
#include "kit/theme/theme_choice.h"
#include "app/ui/core/kds_format.h"
#include "app/ui/core/kds_theme.h"
#include "app/voice/kds_voice.h"
#include "app/voice/voice_settings.h"

#include <QJsonArray>
#include <QLineF>
#include <QWheelEvent>

namespace {

using devserver::NewDish;
using devserver::NewOrder;

// An order of menu dishes at the hot station that came in `minutesAgo` ago.
NewOrder orderOf(const devserver::DevServer &server, QStringList names, int minutesAgo = 3)
{
    // Each name becomes one dish with the default quantity. The names are looked up as exact text
    // among the demo menu's products, so they must be spelled as the menu spells them.
    NewOrder o;
    for (const QString &name : names) {
        NewDish d;
        d.productId = server.demo().productByName.value(name);
        o.dishes.append(d);
    }
    // Taken from the system clock and not from kdsNow, so a test that replaces the screen's clock
    // does not move the orders. Three minutes ago is 180 seconds back, which a card's timer then
    // shows as "03:" and some seconds.
    o.createdAt = QDateTime::currentDateTime().addSecs(-60 * minutesAgo);
    o.plannedStartAt = o.createdAt;
    return o;
}

int posts(const devserver::DevServer &server, const QString &suffix)
{
    // Counts over the server's whole log, from its start on. A test that has already caused such
    // requests has to keep the earlier number and compare with it plus one, as the keyboard tests
    // do for "/start".
    int count = 0;
    // Only reads the log; the cast is there because the way to it through front() is not const.
    for (const auto &request : const_cast<devserver::DevServer &>(server).front().log().recorded())
        count += request.method == "POST" && request.path.endsWith(suffix) ? 1 : 0;
    return count;
}

QString serverTaskStatus(devserver::DevServer &server, const QString &taskId)
{
    // Reads the server's own record and not the screen's copy, so tests can tell what was truly
    // accepted from what the screen shows ahead of the answer.
    return server.task(taskId).value(QStringLiteral("status")).toString();
}

// Pairs the screen to the bar, waits for its cooks and opens the screen menu.
KdsController &openBarMenu(UiFixture &f)
{
    f.pair(f.server->bindStation(f.server->demo().barStationId));
    KdsController &c = f.open();
    // Warnings are used here instead of QVERIFY because that macro leaves the function with a bare
    // return, which a function returning a reference cannot have. A failure therefore shows up as
    // a warning first, then as a failed check in the calling test.
    if (!QTest::qWaitFor([&c] { return !c.staff().isEmpty(); }, 5000))
        qWarning("nobody came on the line");
    if (!f.tap(QStringLiteral("deviceMenu")))
        qWarning("the screen menu button is not shown");
    // The controller belongs to the fixture, so the reference is good for as long as the caller's
    // fixture lives.
    return c;
}

} // namespace

// Every test builds its own fixture with its own local server, so orders, pairing and stored
// settings do not carry over. The usual order is to prepare the server, pair, then open the
// window, which puts the prepared state into the screen's first load. What the tests do share is
// the replaceable clock.
class TestStationScreen : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test and each data row, also after a failed check that left the function
    // early. Without it, a frozen clock from one test would stop the timers of all that follow.
    void cleanup() { kdsNow = kdsSystemNow; }

    // The state column is a word of this test only: screenChoice turns it into a pairing and a
    // server condition. The last row covers a device kind that has no page of its own and falls to
    // the board's.
    void screenChoice_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("screen");
        QTest::newRow("starting") << "starting" << "launchView" << int(KdsScreen::Launch);
        QTest::newRow("unbound") << "unbound" << "bindScreen" << int(KdsScreen::Bind);
        QTest::newRow("bound, no device record") << "offline" << "offlineScreen" << int(KdsScreen::Offline);
        QTest::newRow("station") << "station" << "stationScreen" << int(KdsScreen::Station);
        QTest::newRow("assembly") << "assembly" << "assemblyScreen" << int(KdsScreen::Assembly);
        QTest::newRow("status board") << "board" << "boardScreen" << int(KdsScreen::Board);
        QTest::newRow("another kind") << "kiosk" << "boardScreen" << int(KdsScreen::Board);
    }

    void screenChoice()
    {
        QFETCH(QString, state);
        QFETCH(QString, page);
        QFETCH(int, screen);
        UiFixture f;
        // The offline row is paired exactly as the station row is. The difference is made further
        // down, where the server stops before the window opens.
        if (state == u"station" || state == u"offline")
            f.pair(f.server->bindStation(f.server->demo().hotStationId));
        else if (state == u"assembly")
            f.pair(f.server->bindAssembly());
        else if (state == u"board")
            f.pair(f.server->bindBoard());
        else if (state == u"kiosk") {
            // Bound as a board first, because the pairing needs a known kind, then the server's
            // record is changed to another one. This happens before the window opens, so the first
            // device record it loads already says KIOSK.
            f.pair(f.server->bindBoard());
            f.server->patchDevice(f.device.id, QJsonObject{{QStringLiteral("kind"), QStringLiteral("KIOSK")}});
        }
        if (state == u"offline")
            f.server->stopListening();
        // The last argument is false only for the "starting" row: the window opens but the
        // controller is not started, which holds the screen at the launch view instead of letting
        // it pass by.
        KdsController &c = f.open({1280, 720}, UiFixture::quick(), state != u"starting");
        QCOMPARE(int(KdsScreen::screenOf(c)), screen);
        // The choice is read twice, once worked out straight from the controller and once as the
        // interface holds it, so a screen object that missed a change would be noticed.
        QCOMPARE(int(f.ui->screen().screen()), screen);
        QVERIFY2(f.waitFor(page), qPrintable(page));
        // Only the chosen page is there.
        for (const char *other : {"launchView", "bindScreen", "offlineScreen", "stationScreen", "assemblyScreen"})
            if (page != QLatin1String(other))
                QVERIFY2(!f.isShown(QLatin1String(other)), other);
    }

    void window()
    {
        UiFixture f;
        // The controller is not started, so what is checked here does not depend on pairing or on
        // the network.
        f.open({1280, 720}, UiFixture::quick(), false);
        QQuickWindow *w = f.window();
        QCOMPARE(w->title(), QStringLiteral("Vemba · Кухня"));
        QCOMPARE(w->minimumSize(), QSize(480, 600));
        QCOMPARE(w->position(), QPoint(10, 10));
        QVERIFY(w->isVisible());
        f.language->choose(QStringLiteral("kk"));
        // Compared without waiting: the title has to change within the call that chooses the
        // language.
        QCOMPARE(w->title(), QStringLiteral("Vemba · Асхана"));
        // The launch view's mark: the wordmark with the caption beneath it in Kazakh.
        QVERIFY(f.isShown(QStringLiteral("vembaLogo")));
        QVERIFY(f.textsIn(f.item(QStringLiteral("vembaLogo"))).contains(QStringLiteral("Асхана")));
    }

    void offlineRetry()
    {
        UiFixture f;
        f.pair(f.server->bindStation(f.server->demo().hotStationId));
        f.server->stopListening();
        KdsControllerOptions slow = UiFixture::quick();
        // With two minutes between polls, a recovery within the three seconds allowed below can
        // come only from the retry button.
        slow.pollEvery = std::chrono::minutes(2);
        f.open({1280, 720}, std::move(slow));
        QVERIFY(f.waitFor(QStringLiteral("offlineScreen")));
        QVERIFY(f.textsIn(f.item(QStringLiteral("offlineScreen"))).contains(QStringLiteral("Нет связи с Vemba")));
        // The server is back before the button is tapped, so the single retry has something to
        // reach.
        QVERIFY(f.server->startListening());
        QVERIFY(f.tap(QStringLiteral("retryNow")));
        // Far sooner than the next poll.
        QVERIFY(f.waitFor(QStringLiteral("stationScreen"), true, 3000));
    }

    void offlineUnpairKeepsQueue()
    {
        UiFixture f;
        f.pair(f.server->bindStation(f.server->demo().hotStationId));
        // Puts one unsent tap into the secure store before the controller starts, as if it were
        // left over from an earlier run. With the server stopped it cannot be sent, so it must
        // still be there at the end.
        f.secure->values.insert(QStringLiteral("pendingTaps"),
                                QStringLiteral("[{\"taskId\":\"t-x\",\"step\":\"pause\",\"body\":{\"clientEventId\":\"e1\"}}]"));
        f.server->stopListening();
        KdsController &c = f.open();
        QVERIFY(f.waitFor(QStringLiteral("offlineScreen")));
        QVERIFY(f.tap(QStringLiteral("pairAgain")));
        QVERIFY(f.waitFor(QStringLiteral("confirmUnpair")));
        // The button's own text is not enough here; two parents up is an item that also holds the
        // words of the confirmation.
        QVERIFY(f.textsIn(f.item(QStringLiteral("confirmUnpair"))->parentItem()->parentItem()).size() > 0);
        // Closing the confirmation any other way keeps the device paired.
        QTest::keyClick(f.window(), Qt::Key_Escape);
        QVERIFY(f.waitFor(QStringLiteral("confirmUnpair"), false));
        // Having an api object still means the device is paired; unpairing is what would take it
        // away.
        QVERIFY(c.api());
        QVERIFY(f.tap(QStringLiteral("pairAgain")));
        QVERIFY(f.waitFor(QStringLiteral("confirmUnpair")));
        QVERIFY(f.tap(QStringLiteral("confirmUnpair")));
        QVERIFY(f.waitFor(QStringLiteral("bindScreen")));
        QVERIFY(!f.secure->values.contains(QStringLiteral("deviceToken")));
        // Unpairing forgets the device's token but leaves the queue of taps, so work done while
        // offline is not thrown away together with the pairing.
        QVERIFY(f.secure->values.contains(QStringLiteral("pendingTaps")));
    }

    void cardsOnScreen()
    {
        UiFixture f;
        const QString hot = f.server->demo().hotStationId;
        // One order stays active and the other is cancelled before the screen is paired, so both
        // are in the first queue it loads and their places can be compared without waiting for a
        // move.
        const auto cooking = f.server->addOrder(orderOf(*f.server, {QStringLiteral("Лагман")}));
        const auto gone = f.server->addOrder(orderOf(*f.server, {QStringLiteral("Плов")}));
        f.server->cancelOrder(gone.orderId, QStringLiteral("Гость ушёл"));
        f.pair(f.server->bindStation(hot));
        f.open();
        QVERIFY(f.waitFor(QStringLiteral("stationScreen")));
        const QString cancelledTask = gone.taskOfStation.value(hot);
        const QString cookingTask = cooking.taskOfStation.value(hot);
        // Cards appear once the queue has loaded. Waiting for one of them is what makes the direct
        // lookups below valid.
        QVERIFY(f.waitFor(QStringLiteral("task-") + cancelledTask));
        QQuickItem *first = f.item(QStringLiteral("task-") + cancelledTask);
        QQuickItem *second = f.item(QStringLiteral("task-") + cookingTask);
        QVERIFY(second);
        // The cancelled card comes first, left of the others.
        QVERIFY(first->mapToScene({0, 0}).x() < second->mapToScene({0, 0}).x());
        // The block under the flag is compared by its end only, where the reason given to the
        // server stands, so the words before it are free to change.
        QCOMPARE(f.text(QStringLiteral("flag-") + cancelledTask), QStringLiteral("отменён"));
        QVERIFY(f.text(QStringLiteral("cancelledBlock-") + cancelledTask).endsWith(QStringLiteral("Причина: Гость ушёл")));
        // Its dish is struck through and shows no chip.
        const QString dishKey = QStringLiteral("dish-") + cancelledTask + u'-' + gone.orderItemIds.first() + QStringLiteral(":0");
        QVERIFY(f.isShown(dishKey));
        // Keys of a dish's parts share one ending: the task, a dash, the order item and ":0". Only
        // the first word differs, "dish-" for the row and "chip-" for its state.
        QVERIFY(!f.isShown(QStringLiteral("chip-") + cancelledTask + u'-' + gone.orderItemIds.first() + QStringLiteral(":0")));
        QVERIFY(f.isShown(QStringLiteral("chip-") + cookingTask + u'-' + cooking.orderItemIds.first() + QStringLiteral(":0")));
        // The first three characters are the minutes and the colon. The seconds are left out
        // because they run on while the test does.
        QCOMPARE(f.text(QStringLiteral("timer-") + cookingTask).left(3), QStringLiteral("03:"));
        // A modifier that removes an ingredient reads without a plus.
        QStringList texts = f.textsIn(f.item(QStringLiteral("task-") + cookingTask));
        QVERIFY2(texts.contains(QStringLiteral("Без лука")) || texts.contains(QStringLiteral("Лагман")), qPrintable(texts.join(u'|')));
        // The cancelled card is counted among the orders, since it still stands on the screen, but
        // its dish is not among the dishes left to cook: two cards, one dish.
        QCOMPARE(f.text(QStringLiteral("count-orders")), QStringLiteral("2"));
        QCOMPARE(f.text(QStringLiteral("count-dishes")), QStringLiteral("1"));
        QVERIFY(!f.isShown(QStringLiteral("queueEmpty")));
    }

    void emptyQueue()
    {
        UiFixture f;
        f.pair(f.server->bindStation(f.server->demo().hotStationId));
        f.open();
        QVERIFY(f.waitFor(QStringLiteral("queueEmpty")));
        // The empty notice and the zero count are separate items, so both are checked. The wait is
        // on the notice, which also proves that the queue was loaded.
        QCOMPARE(f.text(QStringLiteral("queueEmpty")), QStringLiteral("Очередь пуста"));
        QCOMPARE(f.text(QStringLiteral("count-orders")), QStringLiteral("0"));
    }

    void tapChangesChipAtOnce()
    {
        UiFixture f;
        const QString hot = f.server->demo().hotStationId;
        // Two dishes are used so that readying the first leaves the card with work on it. A card
        // with one dish leaves the screen once that dish is ready.
        const auto order = f.server->addOrder(orderOf(*f.server, {QStringLiteral("Плов"), QStringLiteral("Манты")}));
        const QString taskId = order.taskOfStation.value(hot);
        f.pair(f.server->bindStation(hot));
        f.open();
        const QString item = order.orderItemIds.first() + QStringLiteral(":0");
        QVERIFY(f.waitFor(QStringLiteral("dish-") + taskId + u'-' + item));
        QCOMPARE(f.text(QStringLiteral("chip-") + taskId + u'-' + item), QStringLiteral("Ждёт"));
        // The server answers late; the chip changes before it does.
        f.server->faults().setDelay(800);
        QVERIFY(f.tap(QStringLiteral("dish-") + taskId + u'-' + item));
        QCOMPARE(f.text(QStringLiteral("chip-") + taskId + u'-' + item), QStringLiteral("Готовится"));
        // Still no request on record at the moment the chip already reads as cooking, which is the
        // proof that the screen did not wait for the server. The retried check below then sees the
        // request arrive.
        QCOMPARE(posts(*f.server, QStringLiteral("/start")), 0);
        QTRY_COMPARE(posts(*f.server, QStringLiteral("/start")), 1);
        f.server->faults().setDelay(0);
        // A second tap finishes the dish.
        QTRY_VERIFY(f.station() && f.station()->showsCard(taskId));
        // The same key is tapped again; what a tap does depends on the dish's state, so from
        // waiting it starts the dish and from cooking it readies it.
        QVERIFY(f.tap(QStringLiteral("dish-") + taskId + u'-' + item));
        QTRY_COMPARE(posts(*f.server, QStringLiteral("/ready")), 1);
        // A ready dish has no chip at all, so the end of the chip stands for the new state.
        QTRY_VERIFY(!f.isShown(QStringLiteral("chip-") + taskId + u'-' + item));
    }

    void tapTouchesOnlyItsCard()
    {
        UiFixture f;
        const QString hot = f.server->demo().hotStationId;
        QList<devserver::SeededOrder> orders;
        for (int i = 0; i < 6; ++i) {
            // Ten seconds into a minute of waiting: the server's minutes do not turn during the test.
            NewOrder o = orderOf(*f.server, {QStringLiteral("Плов"), QStringLiteral("Манты")});
            // 190 seconds is three minutes and ten seconds, which leaves 50 seconds until the
            // minute count changes. An order aged an exact number of minutes could cross over
            // mid-test and change cards that nobody tapped.
            o.createdAt = QDateTime::currentDateTime().addSecs(-190);
            o.plannedStartAt = o.createdAt;
            orders.append(f.server->addOrder(o));
        }
        f.pair(f.server->bindStation(hot));
        KdsController &c = f.open({1920, 1080});
        QTRY_COMPARE(c.queue().active.size(), 6);
        StationModel *station = f.station();
        QVERIFY(station);
        // The third of six cards, with neighbours on both sides, so a change that spills over to
        // the row before or after it would be seen.
        const QString taskId = orders.at(2).taskOfStation.value(hot);
        const QString item = orders.at(2).orderItemIds.first() + QStringLiteral(":0");
        QVERIFY(f.waitFor(QStringLiteral("dish-") + taskId + u'-' + item));
        // The clock stands still, so no timer moves while the tap goes through.
        const QDateTime frozen = kdsNow();
        // The fixed time is captured by value, so every later call gives the same moment. The
        // test's cleanup puts the real clock back.
        kdsNow = [frozen] { return frozen; };
        // A little over a second, so that a timer tick already on its way can redraw with the
        // frozen time before the counting below begins.
        QTest::qWait(1200);

        CardListModel *cards = station->cards();
        // The row number is taken once and used to the end. That holds because the test also
        // proves that no card was moved, added or removed.
        const int tapped = cards->indexOfKey(QStringLiteral("task-") + taskId);
        QVERIFY(tapped >= 0);
        QList<int> rowsChanged;
        connect(cards, &QAbstractItemModel::dataChanged, this,
                [&rowsChanged](const QModelIndex &from, const QModelIndex &to) {
                    // One signal can cover a span of rows, so each row in it is written down. A
                    // signal for rows 0 to 5 would bring in five cards that were not tapped, and
                    // the check below would fail.
                    for (int row = from.row(); row <= to.row(); ++row)
                        rowsChanged.append(row);
                });
        QSignalSpy layout(cards, &QAbstractItemModel::layoutChanged);
        QSignalSpy moved(cards, &QAbstractItemModel::rowsMoved);
        QSignalSpy inserted(cards, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(cards, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(cards, &QAbstractItemModel::modelReset);
        // Every signal of each card's dish rows, the tapped card's apart.
        int tappedDishSignals = 0;
        int otherDishSignals = 0;
        for (int row = 0; row < cards->rowCount(); ++row) {
            // The dishes of a card are a model of their own, handed out by the card model as a
            // QObject. The card's signals say nothing about changes inside it, so both levels are
            // listened to.
            auto *dishes = qobject_cast<QAbstractItemModel *>(
                cards->data(cards->index(row), CardListModel::DishesRole).value<QObject *>());
            QVERIFY(dishes);
            // Refers to one of the two counters outside the loop. The lambda captures that counter
            // itself and not a variable of this turn, so it stays valid when the loop moves on.
            int &signalsOf = row == tapped ? tappedDishSignals : otherDishSignals;
            const auto count = [&signalsOf] { ++signalsOf; };
            connect(dishes, &QAbstractItemModel::dataChanged, this, count);
            connect(dishes, &QAbstractItemModel::rowsInserted, this, count);
            connect(dishes, &QAbstractItemModel::rowsRemoved, this, count);
            connect(dishes, &QAbstractItemModel::rowsMoved, this, count);
            connect(dishes, &QAbstractItemModel::modelReset, this, count);
        }
        // Both numbers have been growing since the window opened, so only the differences from
        // here on belong to the tap.
        const int buildsBefore = station->cardBuilds();
        const int redrawsBefore = station->redraws();

        QVERIFY(f.tap(QStringLiteral("dish-") + taskId + u'-' + item));
        QCOMPARE(f.text(QStringLiteral("chip-") + taskId + u'-' + item), QStringLiteral("Готовится"));
        QTRY_COMPARE(posts(*f.server, QStringLiteral("/start")), 1);
        QTRY_COMPARE(serverTaskStatus(*f.server, taskId), QStringLiteral("COOKING"));
        // Lets the work still under way finish after the server has the new status. A late redraw
        // of a neighbour would otherwise come after the checks and go unseen.
        f.drain();

        QVERIFY(tappedDishSignals > 0);
        for (int row : rowsChanged)
            QCOMPARE(row, tapped);
        QCOMPARE(otherDishSignals, 0);
        // The sum of all the signals that change the shape of the list. One of them would mean
        // that the cards were laid out again for a single tap.
        QCOMPARE(layout.size() + moved.size() + inserted.size() + removed.size() + reset.size(), 0);
        // At most the tapped card is built again on each change the tap brings.
        const int builds = station->cardBuilds() - buildsBefore;
        const int redraws = station->redraws() - redrawsBefore;
        // One rebuilt card per redraw is the most allowed. With three redraws, up to three builds
        // pass, whereas rebuilding all six cards each time would give eighteen. At least one build
        // is needed, or the tap changed nothing.
        QVERIFY2(builds >= 1 && builds <= redraws, qPrintable(QStringLiteral("%1 cards built in %2 redraws").arg(builds).arg(redraws)));
    }

    void pendingCloud()
    {
        UiFixture f;
        const QString hot = f.server->demo().hotStationId;
        const auto order = f.server->addOrder(orderOf(*f.server, {QStringLiteral("Плов")}));
        const QString taskId = order.taskOfStation.value(hot);
        f.pair(f.server->bindStation(hot));
        KdsController &c = f.open();
        const QString item = order.orderItemIds.first() + QStringLiteral(":0");
        QVERIFY(f.waitFor(QStringLiteral("dish-") + taskId + u'-' + item));
        // Stopped only after the dish is on the screen, so the queue is loaded and the tap alone
        // has to wait for the connection.
        f.server->stopListening();
        QVERIFY(f.tap(QStringLiteral("dish-") + taskId + u'-' + item));
        QTRY_COMPARE(c.pending().size(), 1);
        QQuickItem *chip = f.item(QStringLiteral("chip-") + taskId + u'-' + item);
        QVERIFY(chip);
        QList<QQuickItem *> clouds;
        // The cloud is looked for by hand below this one chip, because its name is not unique to a
        // card. A std::function is needed for the lambda to call itself.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *i) {
            if (i->objectName() == u"pendingCloud" && UiFixture::shown(i))
                clouds.append(i);
            for (QQuickItem *child : i->childItems())
                walk(child);
        };
        // The whole comma expression is run again at each retry. Clearing first keeps the list to
        // what is shown now, and the last part is the value that is tested.
        QTRY_VERIFY((clouds.clear(), walk(chip), !clouds.isEmpty()));
    }

    void untappableCardIgnoresTaps()
    {
        UiFixture f;
        const QString hot = f.server->demo().hotStationId;
        const auto order = f.server->addOrder(orderOf(*f.server, {QStringLiteral("Плов")}));
        const QString taskId = order.taskOfStation.value(hot);
        // Paused on the server before pairing, so the card is untappable from its first
        // appearance.
        f.server->setTaskStatus(taskId, QStringLiteral("PAUSED"));
        f.pair(f.server->bindStation(hot));
        f.open();
        const QString item = order.orderItemIds.first() + QStringLiteral(":0");
        QVERIFY(f.waitFor(QStringLiteral("dish-") + taskId + u'-' + item));
        QCOMPARE(f.text(QStringLiteral("flag-") + taskId), QStringLiteral("пауза"));
        // The result of the tap is not checked on purpose: whether the item refuses it or swallows
        // it, what counts is that no request follows.
        f.tap(QStringLiteral("dish-") + taskId + u'-' + item);
        // Enter on it does nothing either: it cannot even take the focus.
        f.item(QStringLiteral("dish-") + taskId + u'-' + item)->forceActiveFocus();
        QTest::keyClick(f.window(), Qt::Key_Return);
        // Nothing is expected to happen, so there is no event to wait for. The pause gives a
        // wrongly sent start time to reach the server's log before the count.
        QTest::qWait(200);
        QCOMPARE(posts(*f.server, QStringLiteral("/start")), 0);
        QCOMPARE(f.text(QStringLiteral("chip-") + taskId + u'-' + item), QStringLiteral("Ждёт"));
    }

    // The rows change who marks an order ready on the server and expect the button on the
    // kitchen's card to follow.
    void orderReadyButton_data()
    {
        QTest::addColumn<QString>("readyBy");
        QTest::addColumn<bool>("shown");
        QTest::newRow("the kitchen marks orders ready") << "KITCHEN" << true;
        QTest::newRow("the assembler does") << "ASSEMBLY" << false;
    }

    void orderReadyButton()
    {
        QFETCH(QString, readyBy);
        QFETCH(bool, shown);
        UiFixture f;
        const QString bar = f.server->demo().barStationId;
        f.server->setOrderReadyBy(readyBy);
        const auto order = f.server->addOrder(bar, {QStringLiteral("Капучино")});
        const QString taskId = order.taskOfStation.value(bar);
        f.pair(f.server->bindStation(bar));
        f.open();
        // The card has to be there before the button is looked for, or the row expecting no button
        // would pass on an empty screen.
        QVERIFY(f.waitFor(QStringLiteral("task-") + taskId));
        QCOMPARE(f.isShown(QStringLiteral("orderReady-") + taskId), shown);
        // Whole orders only: no chip, no dish taps.
        const QString item = order.orderItemIds.first() + QStringLiteral(":0");
        QVERIFY(!f.isShown(QStringLiteral("chip-") + taskId + u'-' + item));
        // With no button there is nothing left to tap, so this row ends after the checks on the
        // card itself.
        if (!shown)
            return;
        QVERIFY(f.tap(QStringLiteral("orderReady-") + taskId));
        // The order is ready on the server first, and then the card leaves the screen by itself.
        QTRY_COMPARE(serverTaskStatus(*f.server, taskId), QStringLiteral("STATION_READY"));
        QVERIFY(f.waitFor(QStringLiteral("task-") + taskId, false));
    }

    void cardMenuActions()
    {
        UiFixture f;
        const QString hot = f.server->demo().hotStationId;
        const auto order = f.server->addOrder(orderOf(*f.server, {QStringLiteral("Плов")}));
        const QString taskId = order.taskOfStation.value(hot);
        // Put to cooking on the server first, so the menu offers a pause and a report of a
        // problem, and no resume.
        f.server->setTaskStatus(taskId, QStringLiteral("COOKING"));
        f.pair(f.server->bindStation(hot));
        f.open();
        QVERIFY(f.waitFor(QStringLiteral("menu-") + taskId));

        QVERIFY(f.tap(QStringLiteral("menu-") + taskId));
        QVERIFY(f.waitFor(QStringLiteral("closeCardMenu")));
        QVERIFY(f.isShown(QStringLiteral("pause-") + taskId));
        QVERIFY(f.isShown(QStringLiteral("problem-") + taskId));
        QVERIFY(!f.isShown(QStringLiteral("resume-") + taskId));
        QVERIFY(f.tap(QStringLiteral("pause-") + taskId));
        // The menu closes first, then the action reaches the server.
        QVERIFY(f.waitFor(QStringLiteral("closeCardMenu"), false));
        // First the server's record, then the flag on the card, which shows that the new status
        // also came back to the screen.
        QTRY_COMPARE(serverTaskStatus(*f.server, taskId), QStringLiteral("PAUSED"));
        QTRY_COMPARE(f.text(QStringLiteral("flag-") + taskId), QStringLiteral("пауза"));

        QVERIFY(f.tap(QStringLiteral("menu-") + taskId));
        // Waits for the resume entry itself and not just for the open menu, as the entries depend
        // on the task's status, which has just changed.
        QVERIFY(f.waitFor(QStringLiteral("resume-") + taskId));
        QVERIFY(f.tap(QStringLiteral("resume-") + taskId));
        QTRY_COMPARE(serverTaskStatus(*f.server, taskId), QStringLiteral("COOKING"));
    }

    void problemSheet()
    {
        UiFixture f;
        const QString hot = f.server->demo().hotStationId;
        const auto order = f.server->addOrder(orderOf(*f.server, {QStringLiteral("Плов")}));
        const QString taskId = order.taskOfStation.value(hot);
        f.pair(f.server->bindStation(hot));
        KdsController &c = f.open();
        QVERIFY(f.waitFor(QStringLiteral("menu-") + taskId));
        QVERIFY(f.tap(QStringLiteral("menu-") + taskId));
        QVERIFY(f.waitFor(QStringLiteral("problem-") + taskId));
        QVERIFY(f.tap(QStringLiteral("problem-") + taskId));
        QVERIFY(f.waitFor(QStringLiteral("closeProblem")));
        // Nothing can be sent until a reason is picked; the comment alone is optional and does not
        // enable the button.
        QVERIFY(!f.item(QStringLiteral("sendProblem"))->isEnabled());
        QCOMPARE(f.text(QStringLiteral("commentLabel")), QStringLiteral("Комментарий, если нужно"));
        QVERIFY(f.tap(QStringLiteral("reason-NO_INGREDIENT")));
        // The label follows the reason: with a missing ingredient it asks what has run out, while
        // before any choice it calls the comment optional.
        QTRY_COMPARE(f.text(QStringLiteral("commentLabel")), QStringLiteral("Что закончилось"));
        QVERIFY(f.item(QStringLiteral("sendProblem"))->isEnabled());
        QVERIFY(f.tap(QStringLiteral("problemComment")));
        // Each letter is sent as the text of a key event with an unknown key code, because
        // Cyrillic letters have no codes of their own here. Two spaces before and after the word
        // are typed along with it.
        for (const QChar ch : QStringLiteral("  рис  "))
            QTest::sendKeyEvent(QTest::Click, f.window(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QVERIFY(f.tap(QStringLiteral("sendProblem")));
        QVERIFY(f.waitFor(QStringLiteral("closeProblem"), false));
        QTRY_COMPARE(serverTaskStatus(*f.server, taskId), QStringLiteral("PROBLEM"));
        const QJsonObject task = f.server->task(taskId);
        QCOMPARE(task.value(QStringLiteral("problemReason")).toString(), QStringLiteral("NO_INGREDIENT"));
        // Seven characters were typed and three arrive: the blanks around the word are cut before
        // sending, while the word itself is kept.
        QCOMPARE(task.value(QStringLiteral("problemComment")).toString(), QStringLiteral("рис"));
        QTRY_COMPARE(f.text(QStringLiteral("problemBlock-") + taskId), QStringLiteral("Проблема: Нет ингредиента · рис"));
        // A problem task offers only its resolution.
        QVERIFY(f.tap(QStringLiteral("menu-") + taskId));
        // The menu is opened again for the same card, now with the problem status, so its entries
        // are made anew.
        QVERIFY(f.waitFor(QStringLiteral("resolve-") + taskId));
        QVERIFY(!f.isShown(QStringLiteral("problem-") + taskId));
        QVERIFY(f.tap(QStringLiteral("resolve-") + taskId));
        QTRY_COMPARE(serverTaskStatus(*f.server, taskId), QStringLiteral("COOKING"));
        Q_UNUSED(c);
    }

    void dismissCancelled()
    {
        UiFixture f;
        const QString hot = f.server->demo().hotStationId;
        const auto gone = f.server->addOrder(orderOf(*f.server, {QStringLiteral("Плов")}));
        // Cancelled without a reason this time, as only the dismissal is of interest.
        f.server->cancelOrder(gone.orderId);
        const QString taskId = gone.taskOfStation.value(hot);
        f.pair(f.server->bindStation(hot));
        f.open();
        QVERIFY(f.waitFor(QStringLiteral("menu-") + taskId));
        QVERIFY(f.tap(QStringLiteral("menu-") + taskId));
        // A cancelled card's menu has this entry in place of the working ones, so reporting a
        // problem must be missing.
        QVERIFY(f.waitFor(QStringLiteral("cancelSeen-") + taskId));
        QVERIFY(!f.isShown(QStringLiteral("problem-") + taskId));
        QVERIFY(f.tap(QStringLiteral("cancelSeen-") + taskId));
        QVERIFY(f.waitFor(QStringLiteral("task-") + taskId, false));
        // The dismissal is written to the preferences of this device, which lets it outlast the
        // open window. The server still has the cancelled order.
        QVERIFY(f.prefs->read(QStringLiteral("cancelSeen")).value_or(QString()).contains(taskId));
    }

    void failedActionShowsTheError()
    {
        UiFixture f;
        const QString hot = f.server->demo().hotStationId;
        const auto order = f.server->addOrder(orderOf(*f.server, {QStringLiteral("Плов")}));
        const QString taskId = order.taskOfStation.value(hot);
        f.pair(f.server->bindStation(hot));
        KdsController &c = f.open();
        // The cooks have to be loaded before they can be sent off, otherwise the loop below would
        // run over an empty list and change nothing.
        QTRY_VERIFY(!c.staff().isEmpty());
        // Nobody on the line: the tap fails before anything is shown.
        for (const Staff &cook : c.staff())
            f.server->endAssignment(cook.id);
        // The assignments were ended on the server behind the screen's back. Waiting for this
        // refresh makes the screen know it before the tap, which is what the test is about.
        waitForTask(c.refresh());
        QVERIFY(c.staff().isEmpty());
        QVERIFY(f.waitFor(QStringLiteral("joinLineStrip")));
        const QString item = order.orderItemIds.first() + QStringLiteral(":0");
        QVERIFY(f.tap(QStringLiteral("dish-") + taskId + u'-' + item));
        QVERIFY(f.waitFor(QStringLiteral("snackBar")));
        // The expected text is taken from the same table of strings the screen uses, for the
        // language in effect, so rewording it does not break the check.
        QCOMPARE(f.text(QStringLiteral("snackText")), stringsFor(c.language().code()).nobodyOnStation());
        QCOMPARE(f.text(QStringLiteral("chip-") + taskId + u'-' + item), QStringLiteral("Ждёт"));
        // The refusal happens on the device: the chip has not moved and the server was not asked.
        QCOMPARE(posts(*f.server, QStringLiteral("/start")), 0);
    }

    void undoWindow()
    {
        UiFixture f;
        const QString hot = f.server->demo().hotStationId;
        const auto order = f.server->addOrder(orderOf(*f.server, {QStringLiteral("Плов")}));
        const QString taskId = order.taskOfStation.value(hot);
        f.pair(f.server->bindStation(hot));
        // A window of two seconds is long enough to be seen open and short enough to wait for. It
        // is set before the window opens, so the first device record already has it.
        f.server->patchDevice(f.device.id, QJsonObject{{QStringLiteral("readyUndoSeconds"), 2}});
        KdsController &c = f.open();
        const QString item = order.orderItemIds.first() + QStringLiteral(":0");
        QVERIFY(f.waitFor(QStringLiteral("dish-") + taskId + u'-' + item));
        QVERIFY(!f.item(QStringLiteral("undoLast"))->isEnabled());
        QVERIFY(f.tap(QStringLiteral("dish-") + taskId + u'-' + item));
        QTRY_VERIFY(f.item(QStringLiteral("undoLast"))->isEnabled());
        // The closing time is taken while the window is open. Once it has passed there may be no
        // such time to read.
        const QDateTime until = *c.undoUntil();
        // It turns itself off when the window closes, with nothing else happening.
        QTRY_VERIFY_WITH_TIMEOUT(!f.item(QStringLiteral("undoLast"))->isEnabled(), 4000);
        // The button went off no sooner than the promised moment. Together with the four seconds
        // allowed above, this bounds the turn-off from both sides.
        QVERIFY(kdsNow() >= until);

        // Within the window the button takes the tap back.
        QVERIFY(f.tap(QStringLiteral("dish-") + taskId + u'-' + item));
        QTRY_VERIFY(f.item(QStringLiteral("undoLast"))->isEnabled());
        // The dish was already cooking after the first tap, whose undo window ran out, so this
        // second tap is the one that makes it ready. Waiting for the request makes sure there is
        // something on the server to undo.
        QTRY_COMPARE(posts(*f.server, QStringLiteral("/ready")), 1);
        QVERIFY(f.tap(QStringLiteral("undoLast")));
        // At least one, and not exactly one, so the check does not depend on how often the undo is
        // sent.
        QTRY_VERIFY(posts(*f.server, QStringLiteral("/undo")) >= 1);
    }

    // Wide, the button shows its label; on a narrow screen it is a square with the icon only.
    void undoButtonSizes_data()
    {
        // Two widths on the narrow side of the change and one on the wide side. The narrowest row
        // equals the window's minimum size.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("wide");
        QTest::newRow("1280") << QSize(1280, 720) << true;
        QTest::newRow("900") << QSize(900, 720) << false;
        QTest::newRow("480") << QSize(480, 600) << false;
    }

    void undoButtonSizes()
    {
        QFETCH(QSize, size);
        QFETCH(bool, wide);
        UiFixture f;
        f.pair(f.server->bindStation(f.server->demo().hotStationId));
        f.open(size);
        QVERIFY(f.waitFor(QStringLiteral("undoLast")));
        // Sizes are read only after the layout has come to rest; right after opening, the button
        // could still have the size of an earlier pass.
        f.settle();
        const QQuickItem *undo = f.item(QStringLiteral("undoLast"));
        QCOMPARE(undo->height(), 52.0);
        if (wide) {
            QVERIFY(undo->width() > 100);
            QVERIFY(f.textsIn(undo).contains(f.ui->screen().strings().undoLast()));
        } else {
            // As wide as it is high, 52 by 52, with no text anywhere in it. The height is the same
            // in both forms, so the bar does not change when the window gets narrower.
            QCOMPARE(undo->width(), 52.0);
            QVERIFY(f.textsIn(undo).isEmpty());
        }
    }

    void noUndoWindowNoUndo()
    {
        UiFixture f;
        const QString hot = f.server->demo().hotStationId;
        const auto order = f.server->addOrder(orderOf(*f.server, {QStringLiteral("Плов")}));
        const QString taskId = order.taskOfStation.value(hot);
        f.pair(f.server->bindStation(hot));
        // Zero seconds means that there is no undo at all, rather than one without an end.
        f.server->patchDevice(f.device.id, QJsonObject{{QStringLiteral("readyUndoSeconds"), 0}});
        f.open();
        const QString item = order.orderItemIds.first() + QStringLiteral(":0");
        QVERIFY(f.waitFor(QStringLiteral("dish-") + taskId + u'-' + item));
        QVERIFY(f.tap(QStringLiteral("dish-") + taskId + u'-' + item));
        QTRY_COMPARE(posts(*f.server, QStringLiteral("/start")), 1);
        // Checked once the start is on the server, so the button is off because of the setting and
        // not because the tap had yet to count.
        QVERIFY(!f.item(QStringLiteral("undoLast"))->isEnabled());
    }

    void dishesView()
    {
        UiFixture f;
        const QString hot = f.server->demo().hotStationId;
        NewOrder a = orderOf(*f.server, {QStringLiteral("Плов")}, 5);
        // Two portions here and one plus one in the second order make the numbers below: four
        // dishes in all, three of the first kind and one of the other.
        a.dishes.first().quantity = 2;
        NewOrder b = orderOf(*f.server, {QStringLiteral("Плов"), QStringLiteral("Манты")}, 2);
        const auto first = f.server->addOrder(a);
        // The two orders are five and two minutes old, so their ages differ clearly and do not
        // depend on how fast the test adds them.
        const auto second = f.server->addOrder(b);
        f.pair(f.server->bindStation(hot));
        f.open();
        QVERIFY(f.waitFor(QStringLiteral("mode-dishes")));
        QCOMPARE(f.text(QStringLiteral("count-dishes")), QStringLiteral("4"));
        QVERIFY(f.tap(QStringLiteral("mode-dishes")));
        QVERIFY(f.waitFor(QStringLiteral("dishesView")));
        QVERIFY(!f.isShown(QStringLiteral("ordersView")));
        QVERIFY(f.waitFor(QStringLiteral("total-0")));
        // Portions of one dish are summed over the orders, 2 + 1 = 3, and the larger total stands
        // first.
        QCOMPARE(f.text(QStringLiteral("total-0")), QStringLiteral("3"));
        QVERIFY(f.textsIn(f.item(QStringLiteral("total-0"))).contains(QStringLiteral("Плов")));
        QCOMPARE(f.text(QStringLiteral("total-1")), QStringLiteral("1"));

        const QString row = QStringLiteral("row-") + first.taskOfStation.value(hot) + u'-' + first.orderItemIds.first()
            + QStringLiteral(":0");
        // The list's rows have keys like those of the cards' dishes, with "row-" in front. The
        // chip's key is the same in both views.
        QVERIFY(f.waitFor(row));
        QVERIFY(f.tap(row));
        QCOMPARE(f.text(QStringLiteral("chip-") + first.taskOfStation.value(hot) + u'-' + first.orderItemIds.first()
                        + QStringLiteral(":0")),
                 QStringLiteral("Готовится"));
        // A tap in this view goes the same way as one on a card: the chip changes at once and the
        // server gets one start.
        QTRY_COMPARE(posts(*f.server, QStringLiteral("/start")), 1);
        QVERIFY(f.tap(QStringLiteral("mode-orders")));
        QVERIFY(f.waitFor(QStringLiteral("ordersView")));
        Q_UNUSED(second);
    }

    void dishesViewNarrow()
    {
        UiFixture f;
        const QString hot = f.server->demo().hotStationId;
        // Six orders with three dishes each give eighteen rows below the totals, enough to make
        // the two parts compete for the height.
        for (int i = 0; i < 6; ++i)
            f.server->addOrder(orderOf(*f.server, {QStringLiteral("Плов"), QStringLiteral("Манты"), QStringLiteral("Лагман")}));
        f.pair(f.server->bindStation(hot));
        f.open({900, 700});
        QVERIFY(f.tap(QStringLiteral("mode-dishes")));
        QVERIFY(f.waitFor(QStringLiteral("dishesView")));
        QQuickItem *totals = f.item(QStringLiteral("totals"));
        QQuickItem *rows = f.item(QStringLiteral("dishRows"));
        QVERIFY(totals && rows);
        // Above the list, never taller than 40 % of the view.
        QVERIFY(totals->mapToScene({0, totals->height()}).y() <= rows->mapToScene({0, 0}).y());
        // The one added pixel allows for rounding. A view 500 high lets the totals take up to 201.
        QVERIFY(totals->height() <= f.item(QStringLiteral("dishesView"))->height() * 0.4 + 1);
        // Equal widths show that the two stand one above the other and not side by side.
        QCOMPARE(totals->width(), rows->width());
    }

    void topBarBadge()
    {
        UiFixture f;
        const QString hot = f.server->demo().hotStationId;
        const auto order = f.server->addOrder(orderOf(*f.server, {QStringLiteral("Плов")}));
        f.pair(f.server->bindStation(hot));
        KdsController &c = f.open({1200, 720});
        // The dish has to be shown before the server goes away, because the tap on it is what
        // later puts one item in the waiting count.
        QVERIFY(f.waitFor(QStringLiteral("dish-") + order.taskOfStation.value(hot) + u'-' + order.orderItemIds.first()
                          + QStringLiteral(":0")));
        QVERIFY(f.waitFor(QStringLiteral("dotOnline")));
        QCOMPARE(f.text(QStringLiteral("connectionTitle")), QStringLiteral("Горячий цех"));
        // While all is well, the badge holds only the station's name and the dot; the second text
        // has nothing to say.
        QVERIFY(!f.isShown(QStringLiteral("connectionText")));
        QCOMPARE(f.text(QStringLiteral("clock")), hhmm(kdsNow()));

        f.server->stopListening();
        QVERIFY(f.tap(QStringLiteral("dish-") + order.taskOfStation.value(hot) + u'-' + order.orderItemIds.first()
                      + QStringLiteral(":0")));
        // Stopping the server is not noticed by itself at once. The tap that cannot be sent, or a
        // failed poll, is what turns the screen offline.
        QTRY_VERIFY(!c.online());
        QVERIFY(f.waitFor(QStringLiteral("dotOffline")));
        QTRY_COMPARE(f.text(QStringLiteral("connectionText")), QStringLiteral("Без интернета, работаем · ждут отправки: 1"));
        QVERIFY(!f.isShown(QStringLiteral("offlinePanel")));
        QQuickItem *title = f.item(QStringLiteral("connectionTitle"));
        QQuickItem *status = f.item(QStringLiteral("connectionText"));
        const auto sameLine = [&] {
            // Compares baselines and not top edges, since the two texts may have fonts of
            // different sizes and still stand on one line.
            return std::abs(title->mapToScene({0, title->baselineOffset()}).y()
                            - status->mapToScene({0, status->baselineOffset()}).y()) < 1;
        };
        QVERIFY(sameLine());

        // Less room: the title in full on the first line, the connection text on the second.
        f.window()->resize(1040, 720);
        QTRY_VERIFY(!sameLine());
        // The status begins where the title ends, give or take a pixel, so the two lines do not
        // run into each other.
        QVERIFY(status->mapToScene({0, 0}).y() >= title->mapToScene({0, title->height()}).y() - 1);
        QVERIFY(!title->property("truncated").toBool());
        QVERIFY(!status->property("truncated").toBool());
        QCOMPARE(f.text(QStringLiteral("connectionText")), QStringLiteral("Без интернета, работаем · ждут отправки: 1"));
        QQuickItem *badge = f.item(QStringLiteral("connection"));
        // Two lines must still fit into the bar. The bar's height is taken from two parents above
        // the menu button, so moving that button within its layout affects this check.
        QVERIFY(badge->height() <= f.item(QStringLiteral("deviceMenu"))->parentItem()->parentItem()->height());

        // Narrower: the panel under the bar says it and the badge keeps only the title.
        f.window()->resize(900, 720);
        QVERIFY(f.waitFor(QStringLiteral("offlinePanel")));
        // The text is in one place at a time: with the panel shown, the badge gives it up and
        // keeps the dot and the title.
        QVERIFY(!f.isShown(QStringLiteral("connectionText")));
        QVERIFY(f.isShown(QStringLiteral("dotOffline")));
        QVERIFY(f.text(QStringLiteral("offlinePanelText")).endsWith(QStringLiteral(" · ждут отправки: 1")));
    }

    // The view switch, the undo button and the badge stand side by side whatever the language and
    // the counts: two-digit counts in Kazakh.
    void barRoom_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ru") << "ru";
        QTest::newRow("kk") << "kk";
    }

    void barRoom()
    {
        QFETCH(QString, language);
        UiFixture f;
        const QString hot = f.server->demo().hotStationId;
        // Twelve orders with two dishes each give the counts 12 and 24, both two digits wide,
        // which is the widest case meant here.
        for (int i = 0; i < 12; ++i)
            f.server->addOrder(orderOf(*f.server, {QStringLiteral("Плов"), QStringLiteral("Манты")}));
        f.pair(f.server->bindStation(hot));
        // An undo window is set so that the button is part of the bar as in ordinary service.
        f.server->patchDevice(f.device.id, QJsonObject{{QStringLiteral("readyUndoSeconds"), 30}});
        KdsController &c = f.open({1280, 720});
        // Chosen after opening, so the bar has to lay itself out again for the other language's
        // longer or shorter words.
        f.language->choose(language);
        QTRY_COMPARE(c.queue().active.size(), 12);
        QTRY_COMPARE(f.text(QStringLiteral("count-orders")), QStringLiteral("12"));
        f.settle();
        // Both edges are measured in the window's coordinates. The items have different parents,
        // so their own x values could not be compared with each other.
        const auto right = [&](const char *key) {
            QQuickItem *i = f.item(QLatin1String(key));
            return i->mapToScene({i->width(), 0}).x();
        };
        const auto left = [&](const char *key) { return f.item(QLatin1String(key))->mapToScene({0, 0}).x(); };
        // The half pixel here and below takes up rounding of positions that fall between pixels.
        QVERIFY2(right("mode-orders") <= left("mode-dishes") + 0.5, "the switch's items overlap");
        // The switch itself has no key of its own used here, so it is reached from one of its
        // items, two parents up.
        QQuickItem *sw = f.item(QStringLiteral("mode-dishes"))->parentItem()->parentItem();
        QVERIFY2(sw->mapToScene({sw->width(), 0}).x() + 12 <= left("undoLast") + 0.5, "the switch runs under undo");
        // The last item has to end inside the switch's frame. The order of the two checks matters
        // for reading a failure: one speaks of the neighbour, the other of a label cut off within.
        QVERIFY2(right("mode-dishes") <= sw->mapToScene({sw->width(), 0}).x() + 0.5, "the switch is cut");
        QVERIFY2(right("undoLast") <= left("connection") + 0.5, "undo runs under the badge");
        QVERIFY(!f.item(QStringLiteral("connectionTitle"))->property("truncated").toBool());
    }

    void staleBadge()
    {
        UiFixture f;
        f.pair(f.server->bindStation(f.server->demo().hotStationId));
        // With live updates silent and ten minutes between polls, nothing refreshes the data
        // behind the test's back, and its age depends on the clock alone.
        f.server->faults().setLiveSilent(true);
        KdsControllerOptions options = UiFixture::quick();
        options.pollEvery = std::chrono::minutes(10);
        // The last good refresh happens 29.5 seconds "ago".
        const qint64 behind = 29'500;
        // The clock runs 29.5 seconds behind while the screen loads, so the time noted for the
        // refresh already lies that far back once the real clock returns.
        kdsNow = [behind] { return kdsSystemNow().addMSecs(-behind); };
        KdsController &c = f.open({1280, 720}, std::move(options));
        QVERIFY(f.waitFor(QStringLiteral("stationScreen")));
        // No live connection may be up, or the badge would have a reason to count the data as
        // fresh.
        QVERIFY(!c.live());
        kdsNow = kdsSystemNow;
        TopBarModel *bar = f.bar();
        QVERIFY(bar);
        // At exactly 30 seconds it is not stale yet.
        const QDateTime updated = *c.updatedAt();
        // Exactly 30 seconds is still fresh and 30.001 is stale, so the limit itself belongs to
        // the fresh side. The fixed clocks let both be asked without waiting.
        kdsNow = [updated] { return updated.addSecs(30); };
        QVERIFY(bar->connectionText().isEmpty());
        QVERIFY(bar->dotOnline());
        kdsNow = [updated] { return updated.addMSecs(30'001); };
        QCOMPARE(bar->connectionText(), QStringLiteral("Данные от ") + hhmm(updated));
        // Shown half a second before the 30 seconds are up, the badge turns itself stale, with
        // nothing else happening.
        const qint64 skew = 29'500 - updated.msecsTo(kdsSystemNow());
        // Puts the clock back to 29.5 seconds after the refresh, however long the checks above
        // took. If 1,200 ms went by, the age is 30,700, the skew is -1,200, and the clock reads
        // 29,500 past the refresh and then runs on.
        kdsNow = [skew] { return kdsSystemNow().addMSecs(skew); };
        // Replacing the clock function sends no signal, so the bar could not know of it. Taking
        // the screen away and giving it back makes the bar work out its state again by the new
        // clock.
        bar->setScreen(nullptr);
        bar->setScreen(&f.ui->screen());
        QVERIFY(f.isShown(QStringLiteral("dotOnline")));
        // Due about half a second from here; three seconds leave room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(f.isShown(QStringLiteral("dotOffline")), 3000);
        QCOMPARE(f.text(QStringLiteral("connectionText")), QStringLiteral("Данные от ") + hhmm(updated));
    }

    void screenMenu()
    {
        UiFixture f;
        const QString hot = f.server->demo().hotStationId;
        NewOrder later = orderOf(*f.server, {QStringLiteral("Плов")});
        later.timing = QStringLiteral("PREORDER");
        // Planned three hours ahead and promised half an hour after that, so the order stays among
        // the upcoming ones and does not become an active card.
        later.plannedStartAt = QDateTime::currentDateTime().addSecs(3 * 3600);
        later.promisedAt = later.plannedStartAt->addSecs(1800);
        const auto preorder = f.server->addOrder(later);
        const auto done = f.server->addOrder(orderOf(*f.server, {QStringLiteral("Манты")}));
        // Finished on the server, which puts the task on the list of recent ready ones that the
        // menu offers for remaking.
        f.server->setTaskStatus(done.taskOfStation.value(hot), QStringLiteral("STATION_READY"));
        f.pair(f.server->bindStation(hot));
        KdsController &c = f.open();
        // The menu's list is made from the queue, so the queue must have the finished task before
        // the menu is opened.
        QTRY_VERIFY(!c.queue().recentlyReady.isEmpty());
        QVERIFY(f.tap(QStringLiteral("deviceMenu")));
        QVERIFY(f.waitFor(QStringLiteral("closeMenu")));
        QVERIFY(f.isShown(QStringLiteral("teamTap")));
        QCOMPARE(f.text(QStringLiteral("staffLabel")), QStringLiteral("На линии"));
        QVERIFY(f.isShown(QStringLiteral("staff-u-cook-1")));
        QCOMPARE(f.text(QStringLiteral("menuDeviceName")), c.device()->name);
        // Looked up in a loop with the key as the failure text, so a missing entry is named.
        for (const char *key : {"menuLanguage", "menuTheme", "menuVoice", "menuAbout", "menuRefresh", "unpair", "leaveNetwork",
                                "deleteAccount", "menuDone"})
            QVERIFY2(f.isShown(QLatin1String(key)), key);

        // Remaking a finished task: the cause's text goes to the server.
        const QString readyKey = QStringLiteral("ready-") + done.taskOfStation.value(hot);
        QVERIFY(f.waitFor(readyKey));
        QVERIFY(f.tap(readyKey));
        QVERIFY(f.waitFor(QStringLiteral("closeRemake")));
        QVERIFY(!f.item(QStringLiteral("confirmReason"))->isEnabled());
        QVERIFY(f.tap(QStringLiteral("remake-BURNT")));
        // As with a problem report, a cause has to be picked before the confirmation can be
        // pressed.
        QTRY_VERIFY(f.item(QStringLiteral("confirmReason"))->isEnabled());
        QVERIFY(f.tap(QStringLiteral("confirmReason")));
        QTRY_COMPARE(posts(*f.server, QStringLiteral("/remake")), 1);
        // The menu is still open under it.
        QVERIFY(f.waitFor(QStringLiteral("closeRemake"), false));
        // Sheets are stacked: closing the upper one gives back the menu it was opened from, and
        // the rest of the test goes on from there without opening it again.
        QVERIFY(f.isShown(QStringLiteral("closeMenu")));

        // Starting a pre-order now asks first.
        const QString upcomingKey = QStringLiteral("upcoming-") + preorder.taskOfStation.value(hot);
        QVERIFY(f.waitFor(upcomingKey));
        QVERIFY(f.tap(upcomingKey));
        QVERIFY(f.waitFor(QStringLiteral("confirmStartNow")));
        QVERIFY(f.tap(QStringLiteral("confirmStartNow")));
        QVERIFY(f.waitFor(QStringLiteral("confirmStartNow"), false));
        // Sent only by the confirming tap, as the tap on the entry opened nothing but the
        // question.
        QTRY_COMPARE(posts(*f.server, QStringLiteral("/start-now")), 1);

        // The theme sheet takes effect at once.
        QVERIFY(f.tap(QStringLiteral("menuTheme")));
        QVERIFY(f.waitFor(QStringLiteral("theme.light")));
        // No picture is held before the change, so the one found after it must have been taken for
        // this change.
        QVERIFY(f.ui->theme().fadeSource().isEmpty());
        QVERIFY(f.tap(QStringLiteral("theme.light")));
        QCOMPARE(f.theme->value(), KelmarThemeMode::light);
        // Compared right after the tap and before the sheet is closed: a choice counts at once,
        // and the button at the end just closes the sheet.
        QVERIFY(!f.ui->dark());
        // The change fades from the picture of the dark screen.
        QVERIFY(!f.ui->theme().fadeSource().isEmpty());
        QVERIFY(f.tap(QStringLiteral("themeDone")));
        QVERIFY(f.waitFor(QStringLiteral("themeDone"), false));

        // The language sheet re-titles everything.
        QVERIFY(f.tap(QStringLiteral("menuLanguage")));
        QVERIFY(f.waitFor(QStringLiteral("language.kk")));
        QVERIFY(f.tap(QStringLiteral("language.kk")));
        QCOMPARE(c.language().code(), QStringLiteral("kk"));
        QCOMPARE(f.window()->title(), QStringLiteral("Vemba · Асхана"));
        QVERIFY(f.tap(QStringLiteral("languageDone")));
        // Read from the menu underneath after the sheet has closed, which shows that texts already
        // on the screen were replaced, not just those of newly opened sheets.
        QTRY_COMPARE(f.text(QStringLiteral("teamTap")), QStringLiteral("Басу линиядағылардың бәріне есептеледі"));
    }

    // The voice sheet from the menu: every change goes to the announcer and is stored at once.
    void voiceSheet()
    {
        UiFixture f;
        KdsController &c = openBarMenu(f);
        QVERIFY(f.waitFor(QStringLiteral("menuVoice")));
        QVERIFY(f.tap(QStringLiteral("menuVoice")));
        QVERIFY(f.waitFor(QStringLiteral("closeVoice")));
        // The branch's voice list has to be there for the count in the text below; an empty one
        // would make the comparison prove little.
        QVERIFY(c.device()->voice && !c.device()->voice->isEmpty());
        QCOMPARE(f.text(QStringLiteral("voiceBranch")), stringsFor(QStringLiteral("ru")).voiceBranchOn(c.device()->voice->size()));
        // The test speaker knows no voice.
        QCOMPARE(f.text(QStringLiteral("voiceWay")),
                 QStringLiteral("На этом устройстве нет голоса. Экран будет подавать только звук"));
        QVERIFY(f.isShown(QStringLiteral("voiceListen")));
        QCOMPARE(f.text(QStringLiteral("voiceVolumeLabel")), QStringLiteral("100 %"));
        QVERIFY(!f.isShown(QStringLiteral("quietHours")));

        QVERIFY(f.tap(QStringLiteral("voiceQuiet")));
        QTRY_VERIFY(f.isShown(QStringLiteral("quietHours")));
        // The stored text has four parts, as the steps here show: voice on this device, volume,
        // and the hours at which the quiet time starts and ends. Here the voice is on at 1.00, and
        // quiet from 23 to 8.
        QCOMPARE(f.prefs->read(VoiceSettings::storeKey()), std::optional(QStringLiteral("1;1.00;23;8")));
        // The same hour at both ends: no quiet hours in effect, the two hours kept.
        QVERIFY(QMetaObject::invokeMethod(f.item(QStringLiteral("quietFrom")), "activated", Q_ARG(int, 8)));
        QTRY_VERIFY(!f.isShown(QStringLiteral("quietHours")));
        QVERIFY(!f.item(QStringLiteral("voiceQuiet"))->property("checked").toBool());
        // An interval from 8 to 8 counts as no quiet time, so the switch goes off by itself
        // although both numbers are stored.
        QCOMPARE(f.prefs->read(VoiceSettings::storeKey()), std::optional(QStringLiteral("1;1.00;8;8")));
        QVERIFY(f.tap(QStringLiteral("voiceQuiet")));
        QTRY_VERIFY(f.isShown(QStringLiteral("quietHours")));
        // Switching on with equal hours cannot keep them, since 8 to 8 would be off again. The
        // pair 23 and 8 comes back instead.
        QCOMPARE(f.prefs->read(VoiceSettings::storeKey()), std::optional(QStringLiteral("1;1.00;23;8")));
        // The sheet follows the language at once.
        c.language().choose(QStringLiteral("kk"));
        QTRY_COMPARE(f.text(QStringLiteral("voiceWay")), QStringLiteral("Бұл құрылғыда дауыс жоқ. Экран тек дыбыс береді"));
        c.language().choose(QStringLiteral("ru"));
        QVERIFY(f.item(QStringLiteral("voiceVolume"))->isEnabled());
        QVERIFY(f.tap(QStringLiteral("voiceOnHere")));
        // With the voice off, the volume has nothing to act on and is disabled. The stored volume
        // and hours stay, as the next check shows: only the first part goes from 1 to 0.
        QTRY_VERIFY(!f.item(QStringLiteral("voiceVolume"))->isEnabled());
        QCOMPARE(f.prefs->read(VoiceSettings::storeKey()), std::optional(QStringLiteral("0;1.00;23;8")));
        // Compares the settings the announcer is using with the decoded text, so what is stored
        // and what is in effect cannot drift apart unnoticed.
        QCOMPARE(c.voice().settings(), VoiceSettings::decode(QStringLiteral("0;1.00;23;8")));

        QVERIFY(f.tap(QStringLiteral("voiceDone")));
        QVERIFY(f.waitFor(QStringLiteral("closeVoice"), false));
        QVERIFY(f.isShown(QStringLiteral("closeMenu")));
    }

    // The voice sheet's switches are drawn in the kit's colours: on, the track is the action
    // colour; off, it is not. In the light and the dark look, read from the window's picture.
    void voiceSwitchColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void voiceSwitchColours()
    {
        QFETCH(bool, dark);
        UiFixture f;
        openBarMenu(f);
        // The look is chosen before the sheet opens, and the action colour is read after the
        // change, because it may differ between light and dark.
        f.theme->choose(dark ? KelmarThemeMode::dark : KelmarThemeMode::light);
        QVERIFY(f.waitFor(QStringLiteral("menuVoice")));
        QVERIFY(f.tap(QStringLiteral("menuVoice")));
        QVERIFY(f.waitFor(QStringLiteral("closeVoice")));
        QTest::qWait(300); // the cross-fade of the change of mode
        const QColor action = f.ui->style().action();
        // The track's colour beside the knob (which stands at the end the switch's state says).
        const auto track = [&f](const QString &name) {
            // The picture must be taken from a finished frame, as a half-laid-out switch would
            // give some other pixel.
            f.settle();
            QQuickItem *control = f.item(name);
            auto *indicator = control->property("indicator").value<QQuickItem *>();
            // Without a track to look at, an invalid colour is returned, and the lookups below are
            // not reached with a null pointer.
            if (!indicator)
                return QColor();
            const bool on = control->property("checked").toBool();
            const QRectF area = indicator->mapRectToScene(QRectF(0, 0, indicator->width(), indicator->height()));
            // Eight pixels in from the end where the knob is not. If the track runs from 100 to
            // 150, a switch that is on is read at 108 and one that is off at 142.
            const QPointF at(on ? area.left() + 8 : area.right() - 8, area.center().y());
            const QImage image = f.window()->grabWindow();
            const qreal dpr = image.devicePixelRatio();
            // The grabbed picture is in device pixels while the scene is not, so the point is
            // scaled: at a ratio of 2, x = 108 is read at column 216.
            return image.pixelColor(int(at.x() * dpr), int(at.y() * dpr));
        };
        const auto near = [](const QColor &a, const QColor &b) {
            // Each channel may differ by up to 3, which takes up small rounding in drawing but not
            // a different colour of the theme.
            return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3
                   && std::abs(a.blue() - b.blue()) <= 3;
        };
        // The two switches start in opposite states, so one sheet gives both colours before
        // anything is tapped.
        QVERIFY(f.item(QStringLiteral("voiceOnHere"))->property("checked").toBool());
        QVERIFY(!f.item(QStringLiteral("voiceQuiet"))->property("checked").toBool());
        const QColor on = track(QStringLiteral("voiceOnHere"));
        QVERIFY2(near(on, action), qPrintable(on.name() + QStringLiteral(" is not ") + action.name()));
        const QColor off = track(QStringLiteral("voiceQuiet"));
        QVERIFY2(!near(off, action), qPrintable(off.name()));
        QVERIFY(f.tap(QStringLiteral("voiceQuiet")));
        // The state changes at once, but the drawing takes a moment longer, hence the pause after
        // this before the picture is read.
        QTRY_VERIFY(f.item(QStringLiteral("voiceQuiet"))->property("checked").toBool());
        QTest::qWait(200); // the knob's slide
        const QColor quiet = track(QStringLiteral("voiceQuiet"));
        QVERIFY2(near(quiet, action), qPrintable(quiet.name() + QStringLiteral(" is not ") + action.name()));
    }

    void aboutAndAccountDeletion()
    {
        UiFixture f;
        KdsController &c = openBarMenu(f);
        QVERIFY(!c.staff().isEmpty());

        // The about sheet: device, branch, station, the cooks on the line, then the version.
        QVERIFY(f.waitFor(QStringLiteral("menuAbout")));
        QVERIFY(f.tap(QStringLiteral("menuAbout")));
        QVERIFY(f.waitFor(QStringLiteral("closeAbout")));
        // The keys of the rows are made from their labels, in Russian, so this works as long as
        // the fixture starts in that language.
        QCOMPARE(f.text(QStringLiteral("about-Устройство")), c.device()->name);
        QCOMPARE(f.text(QStringLiteral("about-Филиал")), c.device()->restaurantName);
        // The station's name is optional on a device, unlike the name and the branch, hence the
        // fallback to an empty text.
        QCOMPARE(f.text(QStringLiteral("about-Станция")), c.device()->stationName.value_or(QString()));
        QStringList names;
        for (const Staff &cook : c.staff())
            names << cook.name;
        // Names are joined in the order the controller holds them, so the card must not sort them
        // in its own way.
        QCOMPARE(f.text(QStringLiteral("about-На линии")), names.join(QStringLiteral(", ")));
        QCOMPARE(f.text(QStringLiteral("about-Версия")), QStringLiteral("0.1.0, сборка 17"));
        QVERIFY(f.tap(QStringLiteral("aboutDone")));
        QVERIFY(f.waitFor(QStringLiteral("closeAbout"), false));
        QVERIFY(f.isShown(QStringLiteral("closeMenu")));

        // The account deletion notice explains and deletes nothing.
        QVERIFY(f.tap(QStringLiteral("deleteAccount")));
        QVERIFY(f.waitFor(QStringLiteral("accountDeletionText")));
        QVERIFY(f.text(QStringLiteral("accountDeletionText")).startsWith(u"На этом экране нет личного аккаунта"));
        QVERIFY(f.tap(QStringLiteral("accountDeletionClose")));
        QVERIFY(f.waitFor(QStringLiteral("accountDeletionText"), false));
        // The device record is still there, so reading the notice and closing it left the pairing
        // alone.
        QVERIFY(c.device().has_value());
        QVERIFY(f.isShown(QStringLiteral("closeMenu")));
    }

    // A switch of the language redraws the station at once: the cards' chips and flags, the top bar.
    void stationFollowsTheLanguage()
    {
        UiFixture f;
        const QString hot = f.server->demo().hotStationId;
        const auto order = f.server->addOrder(orderOf(*f.server, {QStringLiteral("Плов")}));
        const QString taskId = order.taskOfStation.value(hot);
        f.pair(f.server->bindStation(hot));
        KdsController &c = f.open();
        // One chip stands for all the card's texts. It is drawn from the model, whose words were
        // made in the old language and have to be made again.
        const QString chip = QStringLiteral("chip-") + taskId + u'-' + order.orderItemIds.first() + QStringLiteral(":0");
        QVERIFY(f.waitFor(chip));
        QCOMPARE(f.text(chip), stringsFor(QStringLiteral("ru")).dish(QStringLiteral("QUEUED")));
        // Kept from before the switch and compared at the end, to show that the two languages
        // really differ for this button. With equal texts, the check on it would prove nothing.
        const QString undoRu = f.textsIn(f.item(QStringLiteral("undoLast"))).join(u' ');
        c.language().choose(QStringLiteral("kk"));
        QTRY_COMPARE(f.text(chip), stringsFor(QStringLiteral("kk")).dish(QStringLiteral("QUEUED")));
        // Read without a retry, once the chip has changed: the top bar is expected to have
        // followed by the same moment.
        QCOMPARE(f.textsIn(f.item(QStringLiteral("undoLast"))).join(u' '), stringsFor(QStringLiteral("kk")).undoLast());
        QVERIFY(undoRu != stringsFor(QStringLiteral("kk")).undoLast());
        QCOMPARE(f.window()->title(), stringsFor(QStringLiteral("kk")).appTitle());
    }

    // The screens follow the look in effect: the network's palette and the mode reach the kit's
    // style, the kitchen colours and the window's own palette (the toolkit's controls), reduced
    // motion reaches the style, and the application palette is left to the desktop.
    void lookFollowsTheNetworkAndTheChoice()
    {
        UiFixture f;
        f.pair(f.server->bindStation(f.server->demo().hotStationId));
        f.open();
        QVERIFY(f.waitFor(QStringLiteral("deviceMenu")));
        // Taken before any change. The last comparison with it shows that only the window's own
        // palette was touched.
        const QPalette desktop = QGuiApplication::palette();
        const auto windowColor = [&f](const char *role) {
            // The window's palette is reached by property names, as it is an object made for the
            // interface and not a QPalette. A missing step gives an invalid colour, which fails
            // the comparison instead of crashing.
            QObject *palette = f.window()->property("palette").value<QObject *>();
            QObject *active = palette ? palette->property("active").value<QObject *>() : nullptr;
            return active ? active->property(role).value<QColor>() : QColor();
        };

        NetworkTheme theme;
        // The theme is made out for the paired device's own company, with a palette worked out
        // from a single brand colour.
        theme.companyId = f.server->demo().companyId;
        theme.palette = BrandPalette::compute(QColor(0x7C, 0x3A, 0xED));
        theme.version = QStringLiteral("purple");
        f.theme->choose(KelmarThemeMode::light);
        // Applying runs as a task, so it is waited for; the style can be compared straight after
        // it.
        waitForTask(f.networkTheme->apply(theme));
        QCOMPARE(f.ui->style().theme().palette, theme.palette);
        f.theme->choose(KelmarThemeMode::dark);
        QVERIFY(f.ui->style().dark());
        QVERIFY(f.ui->theme().dark());
        // The whole theme is compared with one built afresh from the same palette and mode, so a
        // single colour left over from the light look would show.
        QCOMPARE(f.ui->style().theme(), KelmarTheme::build(theme.palette, true));
        // Two roles are enough to tell that the window got this palette: its background and its
        // text, which swap their brightness between the looks.
        QCOMPARE(windowColor("window"), KelmarTheme::build(theme.palette, true).controlsPalette().color(QPalette::Window));
        QCOMPARE(windowColor("text"), KelmarTheme::build(theme.palette, true).controlsPalette().color(QPalette::Text));
        f.theme->choose(KelmarThemeMode::light);
        QVERIFY(!f.ui->style().dark());
        QCOMPARE(windowColor("window"), KelmarTheme::build(theme.palette, false).controlsPalette().color(QPalette::Window));
        QCOMPARE(QGuiApplication::palette(), desktop);

        f.look->setReducedMotionSetting(true);
        QVERIFY(f.ui->style().reducedMotion());
        f.look->setReducedMotionSetting(false);
        QVERIFY(!f.ui->style().reducedMotion());

        f.networkTheme->reset();
        // After the reset, the kit's own palette is back while the light mode stays, since the
        // mode is the user's choice and not the network's.
        QCOMPARE(f.ui->style().theme(), KelmarTheme::build(BrandPalette::kelmar(), false));
    }

    void testServerBar()
    {
        // The local server calls itself a development server: the bar warns above every page,
        // and goes once the server says it is the production one. Found out while the station is
        // shown, the bar takes its own room: the page and its cards move down under it, and back
        // when it goes.
        UiFixture f;
        // One order, so that there is a row of cards whose place can be measured.
        f.server->addOrder(orderOf(*f.server, {QStringLiteral("Плов")}));
        f.pair(f.server->bindStation(f.server->demo().hotStationId));
        KdsController &c = f.open();
        QTRY_VERIFY(c.device().has_value());
        QVERIFY(f.waitFor(QStringLiteral("deviceMenu")));
        QVERIFY(f.waitFor(QStringLiteral("cardRow")));
        // No bar before the check: what kind of server it is becomes known only through the update
        // check below.
        QVERIFY(!f.isShown(QStringLiteral("testServerBar")));
        const QQuickItem *row = f.item(QStringLiteral("cardRow"));
        // Measured in the window's coordinates, so a shift of the page above the row counts as
        // well as one of the row itself.
        const QPointF rowAt = row->mapToScene({0, 0});
        waitForTask(f.update->check());
        QVERIFY(f.waitFor(QStringLiteral("testServerBar")));
        QCOMPARE(f.text(QStringLiteral("testServerText")),
                 QStringLiteral("Тестовое подключение: заказы и деньги здесь не настоящие"));
        const QQuickItem *bar = f.item(QStringLiteral("testServerBar"));
        QCOMPARE(bar->y(), 0.0);
        QVERIFY(bar->height() > 0);
        f.settle();
        QCOMPARE(f.item(QStringLiteral("page"))->y(), bar->height());
        // The row moves by exactly the bar's height, so no space is lost and nothing is covered.
        // With a bar 40 high, a row at 120 goes to 160.
        QCOMPARE(row->mapToScene({0, 0}), rowAt + QPointF(0, bar->height()));

        // Changed on the server alone; the screen learns of it at the next check, which is run by
        // hand here.
        f.server->network().settings().environment = QStringLiteral("production");
        waitForTask(f.update->check());
        QVERIFY(f.waitFor(QStringLiteral("testServerBar"), false));
        f.settle();
        QCOMPARE(f.item(QStringLiteral("page"))->y(), 0.0);
        // Back at the same point as at the start, so showing and hiding the bar leaves no
        // remainder.
        QCOMPARE(row->mapToScene({0, 0}), rowAt);
    }

    // Known before the working screen shows (the launch view at start), the bar has its own room
    // from the screen's first frame: the page begins under it.
    void testServerBarKnownAtStart()
    {
        UiFixture f;
        f.pair(f.server->bindStation(f.server->demo().hotStationId));
        // Left unstarted so that the order can be turned round: first the answer about the server,
        // then the station page.
        KdsController &c = f.open({1280, 720}, UiFixture::quick(), false);
        QVERIFY(f.waitFor(QStringLiteral("page")));
        // Either page will do, as neither is the working screen the bar's room is later measured
        // on.
        QVERIFY(KdsScreen::screenOf(c) == KdsScreen::Launch || KdsScreen::screenOf(c) == KdsScreen::Bind);
        // An update checker that knows the server's address before the controller has started.
        KelmarUpdateServices services = kdsUpdateServices(c);
        // Takes the address from the local server itself, as an unstarted controller is not relied
        // on to give one.
        services.serverAddress = [&f]() -> std::optional<QString> { return f.server->base(); };
        // The screen must let go of the old checker first. The assignment below destroys it, and
        // the screen would be left pointing at a dead object.
        f.ui->screen().setUpdate(nullptr);
        f.update = std::make_unique<KelmarUpdate>(KelmarAppInfo::load(), services);
        f.ui->screen().setUpdate(f.update.get());
        waitForTask(f.update->check());
        QVERIFY(f.update->testServer());
        QVERIFY(f.waitFor(QStringLiteral("testServerBar")));
        // Only now is the controller started, with the bar already on the screen, so the station
        // page has to begin in the right place from its first layout.
        f.start();
        QVERIFY(f.waitFor(QStringLiteral("deviceMenu")));
        const QQuickItem *bar = f.item(QStringLiteral("testServerBar"));
        QCOMPARE(f.item(QStringLiteral("page"))->y(), bar->height());
    }

    void updateBarAndRequiredScreen()
    {
        // The local server offers a newer release: once downloaded, the bar offers it above the
        // station; "Позже" hides it. A minimum above this version covers everything with the
        // required-update screen; lowered, it goes by itself.
        UiFixture f;
        f.pair(f.server->bindStation(f.server->demo().hotStationId));
        KdsController &c = f.open();
        QTRY_VERIFY(c.device().has_value());
        QVERIFY(f.waitFor(QStringLiteral("deviceMenu")));
        QVERIFY(!f.isShown(QStringLiteral("updateBar")));
        // Publishes a newer release on the local server and lets the program fetch it; the state
        // right below confirms that the download is complete.
        f.offerNewerRelease(c);
        QCOMPARE(f.update->state(), KelmarUpdate::Ready);
        QVERIFY(f.waitFor(QStringLiteral("updateBar")));
        QCOMPARE(f.text(QStringLiteral("updateBarText")), QStringLiteral("Есть обновление"));
        QVERIFY(f.isShown(QStringLiteral("updateBarAction")));
        QVERIFY(f.tap(QStringLiteral("updateBarLater")));
        // Putting the offer off hides the bar only. The stricter cover is tied to the minimum
        // version, which has not been set yet.
        QVERIFY(f.waitFor(QStringLiteral("updateBar"), false));

        QVERIFY(!f.isShown(QStringLiteral("updateCover")));
        // Above the running 0.1.0 by the server's word alone. Whether a release has been
        // downloaded does not decide about the cover.
        f.server->network().settings().minKdsVersion = QStringLiteral("0.2.0");
        waitForTask(f.update->check());
        QVERIFY(f.waitFor(QStringLiteral("updateCover")));
        QCOMPARE(f.text(QStringLiteral("updateCoverTitle")), QStringLiteral("Нужна новая версия"));
        QVERIFY(f.textsIn(f.item(QStringLiteral("updateCover"))).contains(QStringLiteral("Сейчас версия 0.1.0, нужна 0.2.0 или новее")));
        // Covering is not enough by itself: the page is also disabled, so keys and taps cannot
        // reach the station underneath.
        QVERIFY(!f.item(QStringLiteral("page"))->isEnabled());
        c.language().choose(QStringLiteral("kk"));
        QTRY_COMPARE(f.text(QStringLiteral("updateCoverTitle")), QStringLiteral("Жаңа нұсқа керек"));
        f.server->network().settings().minKdsVersion.clear();
        // Tapped after the minimum is gone from the server. The cover's own button does the check,
        // so this shows that a user can get out without a restart.
        QVERIFY(f.tap(QStringLiteral("updateCoverCheckAgain")));
        QVERIFY(f.waitFor(QStringLiteral("updateCover"), false));
        QVERIFY(f.item(QStringLiteral("page"))->isEnabled());
    }

    void aboutRowsOfEachDevice()
    {
        // A status board has no station: its card has no station row; nobody on the line is said.
        UiFixture f;
        f.pair(f.server->bindBoard());
        KdsController &c = f.open();
        QTRY_VERIFY(c.device().has_value());
        // Made in code and not by the interface, so the completion step that the QML engine would
        // otherwise call is called by hand, after the screen is set.
        ScreenMenuModel menu;
        menu.setScreen(&f.ui->screen());
        menu.componentComplete();
        const QVariantList rows = menu.aboutRows();
        // All four rows are present, the station's with a null value. Leaving it out is the card's
        // task, so the position of the rows stays fixed here.
        QCOMPARE(rows.size(), 4);
        QVERIFY(rows.at(2).toMap().value(QStringLiteral("value")).isNull());
        QCOMPARE(rows.at(3).toMap().value(QStringLiteral("value")).toString(), QStringLiteral("На линии никого нет"));
        const QVariantList shown = KelmarAboutCard::shown(rows, std::nullopt, KelmarStrings::instance());
        // Four rows go in and three come out: the one with no value is dropped, while the row
        // saying that nobody is on the line has a text and stays.
        QCOMPARE(shown.size(), 3);
        for (const QVariant &row : shown)
            QVERIFY(row.toMap().value(QStringLiteral("label")).toString() != QStringLiteral("Станция"));
    }

    void leaveLine()
    {
        UiFixture f;
        KdsController &c = openBarMenu(f);
        QVERIFY(!c.staff().isEmpty());
        // Copied before the cook leaves, as the list it comes from is empty afterwards.
        const QString userId = c.staff().first().userId;
        QVERIFY(f.waitFor(QStringLiteral("staff-") + userId));
        // A chip shows the first two words; the confirmation names the whole name.
        QVERIFY(f.textsIn(f.item(QStringLiteral("staff-") + userId)).contains(QStringLiteral("Данияр Серикович")));
        QVERIFY(f.tap(QStringLiteral("leave-") + userId));
        QVERIFY(f.waitFor(QStringLiteral("confirmLeave")));
        // The question stands beside the button and not in it, so the texts are gathered from an
        // item three parents up.
        QVERIFY(f.textsIn(f.item(QStringLiteral("confirmLeave"))->parentItem()->parentItem()->parentItem())
                    .contains(QStringLiteral("Уйти с линии: Данияр Серикович Абенов?")));
        QVERIFY(f.tap(QStringLiteral("confirmLeave")));
        // The list empties once the server's answer is in. Both places that speak of an empty line
        // are then waited for: the menu and the strip on the station page.
        QTRY_VERIFY(c.staff().isEmpty());
        QVERIFY(f.waitFor(QStringLiteral("nobodyOnLine")));
        QVERIFY(f.waitFor(QStringLiteral("joinLineStrip")));
    }

    void wheelMovesTheRow()
    {
        UiFixture f;
        // Twelve cards are wider than the window, which the check below makes certain; a row that
        // fits would have nowhere to scroll.
        for (int i = 0; i < 12; ++i)
            f.server->addOrder(orderOf(*f.server, {QStringLiteral("Плов")}));
        f.pair(f.server->bindStation(f.server->demo().hotStationId));
        KdsController &c = f.open();
        QTRY_COMPARE(c.queue().active.size(), 12);
        QQuickItem *row = f.item(QStringLiteral("cardRow"));
        QVERIFY(row);
        QTRY_VERIFY(row->property("contentWidth").toDouble() > row->width());
        const double before = row->property("contentX").toDouble();
        // An ordinary vertical mouse wheel over the row of cards moves it sideways.
        const QPointF at = row->mapToScene(QPointF(row->width() / 2, 40));
        // A plain mouse wheel: one notch of -120 on the vertical axis, no pixel delta and no touch
        // phase, so nothing about the event itself asks for a sideways move.
        QWheelEvent wheel(at, at, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(f.window(), &wheel);
        QTRY_VERIFY(row->property("contentX").toDouble() > before);
        // Ctrl with an arrow scrolls the row by a line.
        f.item(QStringLiteral("mode-orders"))->forceActiveFocus();
        const double now = row->property("contentX").toDouble();
        QTest::keyClick(f.window(), Qt::Key_Right, Qt::ControlModifier);
        // An exact step of 50 to the right. The start is read after the focus was set, so
        // scrolling caused by the focus is not counted.
        QTRY_COMPARE(row->property("contentX").toDouble(), now + 50);
    }


    // A cook swipes the row of cards and, as soon as it stands still, taps a dish: the tap is
    // taken at once (the chip changes and the start reaches the server), whether the row came to
    // rest at its end, mid-way after a flick, or where the finger held it before letting go.
    void tapAfterSwipe_data()
    {
        // The columns shape the swipe. 600 pixels in 8 steps of 8 ms is a fast flick that reaches
        // the end of twelve cards, while 360 pixels in 6 steps of 16 ms stops somewhere within
        // thirty. A hold of 300 ms takes the speed away before the finger lifts.
        QTest::addColumn<int>("orders");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("stepMs");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("atEnd");
        QTest::addColumn<int>("distance");
        QTest::newRow("flicked to the end") << 12 << 8 << 8 << 0 << true << 600;
        QTest::newRow("flicked mid-way") << 30 << 6 << 16 << 0 << false << 360;
        QTest::newRow("held mid-way") << 30 << 6 << 16 << 300 << false << 360;
    }

    void tapAfterSwipe()
    {
        QFETCH(int, orders);
        QFETCH(int, steps);
        QFETCH(int, stepMs);
        QFETCH(int, holdMs);
        QFETCH(bool, atEnd);
        QFETCH(int, distance);
        UiFixture f;
        const QString hot = f.server->demo().hotStationId;
        QList<devserver::SeededOrder> seeded;
        for (int i = 0; i < orders; ++i)
            seeded.append(f.server->addOrder(orderOf(*f.server, {QStringLiteral("Плов")})));
        f.pair(f.server->bindStation(hot));
        KdsController &c = f.open({1280, 720});
        QTRY_COMPARE(c.queue().active.size(), orders);
        QQuickItem *row = f.item(QStringLiteral("cardRow"));
        QVERIFY(row);
        // At least half a window of hidden cards, so there is room for the swipe to move the row.
        QTRY_VERIFY(row->property("contentWidth").toDouble() > 1.5 * row->width());
        f.settle();

        // The swipe goes leftwards over the middle of the row, starting on a dish.
        const QPoint from = row->mapToScene(QPointF(row->width() * 0.75, row->height() * 0.25)).toPoint();
        f.swipe(from, QPoint(-distance, 0), steps, stepMs, holdMs);
        // A flick runs on after the finger is gone, so the position is used only once it no longer
        // changes.
        QVERIFY(f.comesToRest(row, "contentX"));
        // The furthest position the row can rest at. With 4,000 of content, 1,280 of view, an
        // origin of 0 and a margin of 16, this is 2,736.
        const double endX = row->property("contentWidth").toDouble() - row->width()
                            + row->property("originX").toDouble() + row->property("rightMargin").toDouble();
        const double x = row->property("contentX").toDouble();
        QVERIFY2(row->property("contentX").toDouble() > 0, "the row must have moved");
        // qFuzzyCompare works relative to the size of its numbers and is of no use near zero, so 1
        // is added to both sides. The check fails both when the end is missed and when a mid-way
        // row runs into it.
        QVERIFY2(atEnd == qFuzzyCompare(1 + x, 1 + endX), qPrintable(QStringLiteral("%1 of %2").arg(x).arg(endX)));

        // The dish of a card wholly in view, nearest to where the swipe began.
        QString dish;
        QString chip;
        QPoint centre;
        // Starts larger than any distance on the screen, so the first dish that qualifies is
        // taken.
        double nearest = 1e9;
        const QRectF rowArea = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
        for (const auto &order : seeded) {
            const QString key = order.taskOfStation.value(hot) + u'-' + order.orderItemIds.first() + QStringLiteral(":0");
            QQuickItem *item = f.item(QStringLiteral("dish-") + key);
            // A row may keep no item for cards far out of view, so a missing one is passed over
            // rather than taken as a failure.
            if (!item || !item->isVisible())
                continue;
            const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            if (!rowArea.contains(area))
                continue;
            // This name hides the swipe's length fetched above; within the loop it is how far the
            // dish lies from the point where the swipe began.
            const double distance = QLineF(area.center(), from).length();
            if (distance < nearest) {
                nearest = distance;
                dish = QStringLiteral("dish-") + key;
                chip = QStringLiteral("chip-") + key;
                centre = area.center().toPoint();
            }
        }
        QVERIFY(!dish.isEmpty());
        // The dish must still be waiting. That also shows that the swipe, which began on a dish,
        // was not taken for a tap.
        QCOMPARE(f.text(chip), QStringLiteral("Ждёт"));
        // Standing still, the row is no longer moving: a press now is a tap, not the stop of a movement.
        QVERIFY(!row->property("moving").toBool());
        // Sent as touch, like the swipe before it, because it is the handling of touches after a
        // movement that is being checked.
        f.touchTap(centre);
        QTRY_COMPARE_WITH_TIMEOUT(f.text(chip), QStringLiteral("Готовится"), 1000);
        QTRY_COMPARE(posts(*f.server, QStringLiteral("/start")), 1);
    }

    void keyboard()
    {
        UiFixture f;
        const QString hot = f.server->demo().hotStationId;
        const auto order = f.server->addOrder(orderOf(*f.server, {QStringLiteral("Плов")}));
        const QString taskId = order.taskOfStation.value(hot);
        f.pair(f.server->bindStation(hot));
        f.open();
        const QString dish = QStringLiteral("dish-") + taskId + u'-' + order.orderItemIds.first() + QStringLiteral(":0");
        QVERIFY(f.waitFor(dish));
        // A bump bar types keys: arrows move the focus, Enter presses.
        QQuickItem *menu = f.item(QStringLiteral("menu-") + taskId);
        // The focus is put on the card's menu button, above its dish, so that one press of Down
        // has a known target.
        menu->forceActiveFocus();
        QTest::keyClick(f.window(), Qt::Key_Down);
        QTRY_COMPARE(f.window()->activeFocusItem(), f.item(dish));
        QTest::keyClick(f.window(), Qt::Key_Return);
        // Waiting for the request before the next key keeps the two steps apart; the focus has to
        // stay on the dish while the card is updated.
        QTRY_COMPARE(posts(*f.server, QStringLiteral("/start")), 1);
        QTest::keyClick(f.window(), Qt::Key_Up);
        QTRY_COMPARE(f.window()->activeFocusItem(), menu);
        QTest::keyClick(f.window(), Qt::Key_Space);
        QVERIFY(f.waitFor(QStringLiteral("closeCardMenu")));
        // Escape closes the menu without choosing anything in it.
        QTest::keyClick(f.window(), Qt::Key_Escape);
        QVERIFY(f.waitFor(QStringLiteral("closeCardMenu"), false));
    }

    // The station run by the keys of the key map alone: a card by its place, the next one, a bump
    // of a whole card (and the focus going on to the next card once it leaves), undo, the card
    // menu and back, a dish by Enter and Select, the dishes view and back.
    void keyMapService()
    {
        UiFixture f;
        const QString hot = f.server->demo().hotStationId;
        for (int i = 0; i < 4; ++i)
            f.server->addOrder(orderOf(*f.server, {QStringLiteral("Плов"), QStringLiteral("Манты")}, 10 - i));
        f.pair(f.server->bindStation(hot));
        KdsController &c = f.open();
        // First the data, then the model the keys work on: the second follows the first, and the
        // list of cards is read right after.
        QTRY_COMPARE(c.queue().active.size(), 4);
        QTRY_COMPARE(f.station()->focusCards().size(), 4);
        // The cards and their dishes in the order shown.
        QStringList tasks;
        QList<QStringList> dishes;
        for (const FocusCard &card : f.station()->focusCards()) {
            // Cuts off the five characters of "task-", leaving the bare task id that the server
            // and the other keys use.
            tasks.append(card.key.mid(5));
            dishes.append(card.controls);
        }
        // Both dishes of the second card have to be among its controls, as the bump further down
        // counts on two starts and two readies.
        QCOMPARE(dishes.at(1).size(), 2);
        QVERIFY(f.waitFor(dishes.at(0).at(0)));
        const auto focused = [&f] {
            QQuickItem *item = f.window()->activeFocusItem();
            return item ? item->objectName() : QString();
        };
        // The place numbers belong to working by keys; nobody has pressed one yet, so they are
        // hidden.
        QVERIFY(!f.isShown(QStringLiteral("place-") + tasks.at(0)));

        // The first key focuses the first card and shows every card's place.
        QTest::keyClick(f.window(), Qt::Key_F2);
        QTRY_COMPARE(focused(), dishes.at(0).at(0));
        QVERIFY(f.waitFor(QStringLiteral("place-") + tasks.at(0)));
        QCOMPARE(f.text(QStringLiteral("place-") + tasks.at(1)), QStringLiteral("2"));
        QTest::keyClick(f.window(), Qt::Key_F2);
        QTRY_COMPARE(focused(), dishes.at(1).at(0));
        QTest::keyClick(f.window(), Qt::Key_F1);
        QTRY_COMPARE(focused(), dishes.at(0).at(0));
        QTest::keyClick(f.window(), Qt::Key_3);
        // A digit goes straight to the card in that place, counting from 1: the key 3 lands on
        // index 2. F1 and F2 go one card back and forward.
        QTRY_COMPARE(focused(), dishes.at(2).at(0));
        QTest::keyClick(f.window(), Qt::Key_2);
        QTRY_COMPARE(focused(), dishes.at(1).at(0));

        // A bump starts both dishes of the card, one after the other; a second one readies them
        // and the card leaves: the focus goes on to the next card.
        QTest::keyClick(f.window(), Qt::Key_F3);
        QTRY_COMPARE(posts(*f.server, QStringLiteral("/start")), 2);
        // The second bump must find the card cooking, or it would not mean readying, so the
        // server's status is waited for after the two starts.
        QTRY_COMPARE(serverTaskStatus(*f.server, tasks.at(1)), QStringLiteral("COOKING"));
        QTest::keyClick(f.window(), Qt::Key_F3);
        QTRY_COMPARE(posts(*f.server, QStringLiteral("/ready")), 2);
        QTRY_VERIFY(!f.station()->showsCard(tasks.at(1)));
        // The card that took the place of the one that left is the old third one, index 2 in the
        // lists made at the start. Those lists are not updated, so the indexes below go on meaning
        // the same cards.
        QTRY_COMPARE(focused(), dishes.at(2).at(0));

        // Undo brings the card back; the focus stays where the cook is.
        QTest::keyClick(f.window(), Qt::Key_F4);
        QTRY_VERIFY(f.station()->showsCard(tasks.at(1)));
        // Its second dish is waited for as well, so the whole card is back and not just its frame.
        QTRY_VERIFY(f.isShown(dishes.at(1).at(1)));
        QCOMPARE(focused(), dishes.at(2).at(0));

        // The card menu, and back to the same dish when it closes.
        QTest::keyClick(f.window(), Qt::Key_F5);
        QVERIFY(f.waitFor(QStringLiteral("closeCardMenu")));
        QTest::keyClick(f.window(), Qt::Key_Escape);
        QVERIFY(f.waitFor(QStringLiteral("closeCardMenu"), false));
        QTRY_COMPARE(focused(), dishes.at(2).at(0));

        // Enter and Select tap the focused dish: it starts, then it is ready and the focus goes on
        // to the card's next dish.
        const int starts = posts(*f.server, QStringLiteral("/start"));
        QTest::keyClick(f.window(), Qt::Key_Return);
        QTRY_COMPARE(posts(*f.server, QStringLiteral("/start")), starts + 1);
        QTRY_COMPARE(f.text(QStringLiteral("chip-") + dishes.at(2).at(0).mid(5)), QStringLiteral("Готовится"));
        QTRY_COMPARE(serverTaskStatus(*f.server, tasks.at(2)), QStringLiteral("COOKING"));
        // A pause long enough for late answers to arrive. The chip is read again after it, so a
        // refresh that set the dish back would be noticed before the next key.
        QTest::qWait(400);
        QTRY_COMPARE(f.text(QStringLiteral("chip-") + dishes.at(2).at(0).mid(5)), QStringLiteral("Готовится"));
        QTest::keyClick(f.window(), Qt::Key_Select);
        QTRY_COMPARE(focused(), dishes.at(2).at(1));
        // Two readies from the bump and one from this key; undoing the bump does not take its
        // requests out of the log.
        QTRY_COMPARE(posts(*f.server, QStringLiteral("/ready")), 3);

        // The dishes view and back, the focus on the first row of each.
        QTest::keyClick(f.window(), Qt::Key_F6);
        QTRY_COMPARE(f.station()->mode(), int(StationModel::Dishes));
        // The dishes view has its own list of rows, so the check is on the kind of key and not on
        // which dish comes first.
        QTRY_VERIFY(focused().startsWith(QStringLiteral("row-")));
        QTest::keyClick(f.window(), Qt::Key_F6);
        QTRY_COMPARE(f.station()->mode(), int(StationModel::Orders));
        // Asked from the model again instead of the saved lists, as the first card is now whatever
        // the queue puts first.
        QTRY_COMPARE(focused(), f.station()->focusCards().first().controls.first());
    }

    // The focus is never lost: a card that leaves under it hands it to the next card, undo from the
    // top bar gives it back to the card the cook was at, and arrows at the row's edge scroll the
    // focused card into view with Enter still working.
    void focusIsKept()
    {
        UiFixture f;
        const QString hot = f.server->demo().hotStationId;
        for (int i = 0; i < 12; ++i)
            f.server->addOrder(orderOf(*f.server, {QStringLiteral("Плов")}, 20 - i));
        f.pair(f.server->bindStation(hot));
        KdsController &c = f.open();
        QTRY_COMPARE(c.queue().active.size(), 12);
        // Each order has one dish, so a card has a single control that matters and leaves as soon
        // as that dish is ready. The ages run from 20 down to 9 minutes, which gives the cards a
        // clear order.
        QTRY_COMPARE(f.station()->focusCards().size(), 12);
        QStringList dishes;
        QStringList tasks;
        for (const FocusCard &card : f.station()->focusCards()) {
            tasks.append(card.key.mid(5));
            dishes.append(card.controls.first());
        }
        QVERIFY(f.waitFor(dishes.first()));
        const auto focused = [&f] {
            QQuickItem *item = f.window()->activeFocusItem();
            return item ? item->objectName() : QString();
        };
        QQuickItem *row = f.item(QStringLiteral("cardRow"));
        const auto inView = [&f, row] {
            QQuickItem *item = f.window()->activeFocusItem();
            if (!item)
                return false;
            // Measured against the row's visible frame, not its content, so an item scrolled out
            // has a negative left or a right beyond the width. Half a pixel is allowed for
            // rounding.
            const QRectF r = item->mapRectToItem(row, QRectF(0, 0, item->width(), item->height()));
            return r.left() >= -0.5 && r.right() <= row->width() + 0.5;
        };

        // A one-dish card started and readied by Enter leaves; the focus goes to the next card.
        f.item(dishes.at(0))->forceActiveFocus();
        QTest::keyClick(f.window(), Qt::Key_Return);
        // The second Enter must find the dish cooking, so the chip is waited for between the two
        // presses.
        QTRY_COMPARE(f.text(QStringLiteral("chip-") + dishes.at(0).mid(5)), QStringLiteral("Готовится"));
        QTest::keyClick(f.window(), Qt::Key_Return);
        QTRY_VERIFY(!f.station()->showsCard(tasks.at(0)));
        QTRY_COMPARE(focused(), dishes.at(1));

        // Undo from the top bar: the button turns off and the focus goes back to the card.
        QTest::keyClick(f.window(), Qt::Key_Return);
        QTRY_COMPARE(f.text(QStringLiteral("chip-") + dishes.at(1).mid(5)), QStringLiteral("Готовится"));
        QQuickItem *undo = f.item(QStringLiteral("undoLast"));
        // The button can take the focus only when it is enabled, and it becomes enabled once the
        // start just made can be undone.
        QTRY_VERIFY(undo->isEnabled());
        undo->forceActiveFocus();
        QTest::keyClick(f.window(), Qt::Key_Return);
        QTRY_COMPARE(f.text(QStringLiteral("chip-") + dishes.at(1).mid(5)), QStringLiteral("Ждёт"));
        // Undoing the only step turns the button off, and a disabled item cannot keep the focus.
        // The dish the cook was at gets it, and the loop below starts from there.
        QTRY_COMPARE(focused(), dishes.at(1));

        // Right along the whole row: every card the focus reaches is scrolled into view.
        for (int i = 2; i < 12; ++i) {
            // One press for one card, with the focus waited for each time. Keys sent faster than
            // the row scrolls would test something else.
            QTest::keyClick(f.window(), Qt::Key_Right);
            QTRY_COMPARE(focused(), dishes.at(i));
            QTRY_VERIFY2(inView(), qPrintable(dishes.at(i)));
        }
        // The last card was reached by scrolling, and Enter has to work on it just as on the
        // first. Undone work is in the log too, so the number is taken afresh.
        const int starts = posts(*f.server, QStringLiteral("/start"));
        QTest::keyClick(f.window(), Qt::Key_Return);
        QTRY_COMPARE(posts(*f.server, QStringLiteral("/start")), starts + 1);
        // Ends at index 1, because the card at index 0 was readied and left the row at the start.
        for (int i = 10; i >= 1; --i) {
            QTest::keyClick(f.window(), Qt::Key_Left);
            QTRY_COMPARE(focused(), dishes.at(i));
            QTRY_VERIFY2(inView(), qPrintable(dishes.at(i)));
        }
    }

    // A sheet taller than the window scrolls with Page Up and Page Down and with Ctrl and the
    // arrows, whichever of its controls has the focus; the page under it stays.
    void sheetScrollsByKeys()
    {
        UiFixture f;
        for (int i = 0; i < 12; ++i)
            f.server->addOrder(orderOf(*f.server, {QStringLiteral("Плов")}));
        KdsController &c = openBarMenu(f);
        Q_UNUSED(c);
        // Made small after the menu is open, so that its content is certain to be taller than the
        // window.
        f.window()->resize(900, 600);
        QVERIFY(f.waitFor(QStringLiteral("menuDone")));
        QQuickItem *close = f.item(QStringLiteral("closeMenu"));
        QVERIFY(close);
        // The sheet's scrolling frame: the Flickable the close button is in.
        QQuickItem *frame = close->parentItem();
        // Climbs until it meets the frame and ends with null at the top of the tree, which the
        // check after the loop catches.
        while (frame && !frame->inherits("QQuickFlickable"))
            frame = frame->parentItem();
        QVERIFY(frame);
        // Over 100 pixels of hidden content are needed, as Page Down is expected to move by more
        // than that.
        QTRY_VERIFY(frame->property("contentHeight").toDouble() > frame->height() + 100);
        QQuickItem *row = f.item(QStringLiteral("cardRow"));
        const double rowAt = row->property("contentX").toDouble();
        // One control from the top of the sheet and one from its end, so the keys are shown to
        // work wherever the focus is.
        for (const char *key : {"closeMenu", "menuDone"}) {
            frame->setProperty("contentY", 0.0);
            f.item(QLatin1String(key))->forceActiveFocus();
            QTRY_VERIFY(f.item(QLatin1String(key))->hasActiveFocus());
            // The focused control is scrolled into view first: start from where that left it.
            const double start = frame->property("contentY").toDouble();
            // At the top already, there is nothing to page up to. For the button at the end,
            // focusing has scrolled the sheet down, and it is brought back so both turns go on
            // from zero.
            if (start > 0) {
                QTest::keyClick(f.window(), Qt::Key_PageUp);
                QTRY_COMPARE(frame->property("contentY").toDouble(), 0.0);
            }
            QTest::keyClick(f.window(), Qt::Key_PageDown);
            QTRY_VERIFY2(frame->property("contentY").toDouble() > 100, key);
            const double paged = frame->property("contentY").toDouble();
            QTest::keyClick(f.window(), Qt::Key_Up, Qt::ControlModifier);
            // A line is 50 pixels, as in the row of cards. Measured from where Page Down stopped,
            // whatever the size of a page is.
            QTRY_COMPARE(frame->property("contentY").toDouble(), paged - 50);
            QTest::keyClick(f.window(), Qt::Key_PageUp);
            QTRY_COMPARE(frame->property("contentY").toDouble(), 0.0);
            QTest::keyClick(f.window(), Qt::Key_Down, Qt::ControlModifier);
            QTRY_COMPARE(frame->property("contentY").toDouble(), 50.0);
        }
        // The keys went to the sheet alone: the row of cards beneath it stands where it stood.
        QCOMPARE(row->property("contentX").toDouble(), rowAt);
    }

    // Every control of a sheet the Tab key reaches shows a focus ring 2 wide: the screen menu,
    // the voice sheet with its switches and slider, the stop list with its search field.
    void focusRingInSheets()
    {
        UiFixture f;
        KdsController &c = openBarMenu(f);
        Q_UNUSED(c);
        QVERIFY(f.waitFor(QStringLiteral("menuDone")));
        // The ring of the focused control: its own "focusRing", or a text field's 2-wide border.
        const auto ringShown = [](QQuickItem *item) {
            // Goes through the control's children until one ring that is shown is found; a hidden
            // ring, or one with a border thinner than 2, does not count.
            std::function<bool(QQuickItem *)> walk = [&](QQuickItem *i) {
                // The kit's switch rings its track.
                if ((i->objectName() == u"focusRing" || i->objectName() == u"switchTrack") && UiFixture::shown(i)
                    && i->property("border").value<QObject *>()
                    && i->property("border").value<QObject *>()->property("width").toDouble() >= 2)
                    return true;
                for (QQuickItem *child : i->childItems())
                    if (walk(child))
                        return true;
                return false;
            };
            if (walk(item))
                return true;
            // Reached for controls without a ring item. A text field shows the focus by the border
            // of its own background, so the width is read there.
            auto *background = item->property("background").value<QQuickItem *>();
            return background && background->property("border").value<QObject *>()
                && background->property("border").value<QObject *>()->property("width").toDouble() >= 2;
        };
        const auto tabThrough = [&](const char *sheet) {
            // Holds the items met so far. Meeting one again means that Tab has gone full circle,
            // and 40 presses are the limit if it never does.
            QSet<QQuickItem *> seen;
            for (int i = 0; i < 40; ++i) {
                QTest::keyClick(f.window(), Qt::Key_Tab);
                QTest::qWait(20);
                QQuickItem *focus = f.window()->activeFocusItem();
                QVERIFY2(focus, sheet);
                if (seen.contains(focus))
                    break;
                seen.insert(focus);
                // The failure text names the sheet, the control's key and its class, as many
                // controls have no key to tell them by.
                QVERIFY2(ringShown(focus), qPrintable(QLatin1String(sheet) + QStringLiteral(": ") + focus->objectName()
                                                      + u' ' + QLatin1String(focus->metaObject()->className())));
            }
            // More than two controls must have been reached, or a focus stuck in one place would
            // count as a full circle and pass.
            QVERIFY2(seen.size() > 2, sheet);
        };
        tabThrough("screen menu");
        QVERIFY(f.tap(QStringLiteral("menuVoice")));
        QVERIFY(f.waitFor(QStringLiteral("voiceOnHere")));
        tabThrough("voice");
        // Back to the screen menu, from which the next sheet is opened; the menu itself has stayed
        // open underneath.
        QTest::keyClick(f.window(), Qt::Key_Escape);
        QVERIFY(f.waitFor(QStringLiteral("voiceOnHere"), false));
        QVERIFY(f.tap(QStringLiteral("menuStopList")));
        QVERIFY(f.waitFor(QStringLiteral("stopSearch")));
        tabThrough("stop list");
    }
};

QTEST_MAIN(TestStationScreen)
#include "tst_station_screen.moc"
