// The assembly point against the local server, offscreen: awaited stations and who marks the
// order ready, checking lines, the ready button, the card menu (start, remake, hand-out without
// the checks), lateness, the empty state and the offline panel. Controls are found by their keys.
#include "assembly_seed.h"
#include "ui_fixture.h"

#include "app/ui/assembly/assembly_model.h"
#include "app/ui/core/kds_colors.h"
#include "kit/theme/theme_choice.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLineF>

namespace {

// Counts by exact method and by the end of the path, so "/check" covers the lines of every order.
// Nothing here clears the log, so a test that needs the effect of one tap compares with a count
// taken before it.
int requests(devserver::DevServer &server, const QByteArray &method, const QString &suffix)
{
    int count = 0;
    for (const auto &request : server.front().log().recorded())
        count += request.method == method && request.path.endsWith(suffix) ? 1 : 0;
    return count;
}

// Returns null once the order has left the assembly list, so callers test the result before using
// it. They also look it up anew in each check instead of keeping the pointer, as a refresh can
// change the list it points into.
const AssemblyOrder *shownOrder(const KdsController &c, const QString &orderId)
{
    for (const AssemblyOrder &o : c.assembly())
        if (o.orderId == orderId)
            return &o;
    return nullptr;
}

// Pairs the screen as the assembly point and waits for its assembler and the order's card.
KdsController &openAssembly(UiFixture &f, const QString &orderId = {}, QSize size = {1280, 720})
{
    // The pairing comes before the window opens, so the screen starts up as the assembly point.
    f.pair(f.server->bindAssembly());
    KdsController &c = f.open(size);
    // A timeout only warns, because QVERIFY cannot be used in a function that returns a value; the
    // test then fails at its first check of the screen.
    if (!QTest::qWaitFor([&c] { return !c.staff().isEmpty(); }, 5000))
        qWarning("nobody came on the line");
    // An empty id skips the wait, for a test that expects no card.
    if (!orderId.isEmpty() && !f.waitFor(QStringLiteral("order-") + orderId))
        qWarning("the order's card is not shown");
    return c;
}

// Asks for one refresh, then lets the window settle before each look at the condition, for up to
// five seconds. The condition should be false beforehand, or this can return true before the
// server's answer has arrived.
bool refreshed(UiFixture &f, KdsController &c, std::function<bool()> done)
{
    c.refresh();
    return QTest::qWaitFor([&] { f.settle(); return done(); }, 5000);
}

// Types into a text field as a finger and a keyboard would: a tap, select all, the text.
void typeInto(UiFixture &f, const QString &key, const QString &text)
{
    // A failed QVERIFY leaves only this helper; the failure is recorded, but the calling test runs
    // on.
    QVERIFY(f.tap(key));
    QTRY_VERIFY(f.item(key)->hasActiveFocus());
    // Clearing the field first lets a test type into it twice and have the second text replace the
    // first.
    QTest::keyClick(f.window(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f.window(), Qt::Key_Backspace);
    for (const QChar ch : text) {
        // The events carry the character as text with no key code, so Cyrillic letters can be
        // typed without a key for each. sendEvent delivers at once, so events on the stack are
        // enough.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(f.window(), &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(f.window(), &release);
    }
    f.settle();
}

} // namespace

class TestAssemblyScreen : public QObject
{
    Q_OBJECT

private slots:
    // The chips and the button name the stations still awaited; a station that finished turns
    // green; an order the till marks ready says so, whatever the stations.
    void awaitedAndElsewhere()
    {
        UiFixture f;
        const auto made = seedAssemblyOrder(*f.server);
        KdsController &c = openAssembly(f, made.orderId);
        // The card model keeps to the item-model rules through every change below.
        auto *model = f.window()->findChild<AssemblyModel *>();
        QVERIFY(model);
        // Declared after the fixture, so it is destroyed before the window whose model it watches.
        QAbstractItemModelTester tester(model->cards(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QString id = made.orderId;
        const QString hot = f.server->demo().hotStationId;
        const QString cold = f.server->demo().coldStationId;
        QCOMPARE(f.text(QStringLiteral("station-%1-%2").arg(id, hot)), QStringLiteral("Горячий цех: ждёт"));
        QCOMPARE(f.text(QStringLiteral("station-%1-%2").arg(id, cold)), QStringLiteral("Холодный цех: ждёт"));
        QCOMPARE(f.text(QStringLiteral("readyForPickup-") + id), QStringLiteral("Ждём: Горячий цех, Холодный цех"));
        QVERIFY(!f.item(QStringLiteral("readyForPickup-") + id)->isEnabled());
        // The seeded lines are Плов, Цезарь с курицей and Лепёшка, in that order: index 0 waits
        // for the hot station, index 2 for none.
        const QString plov = made.assemblyItemIds.at(0);
        const QString bread = made.assemblyItemIds.at(2);
        QVERIFY(f.isShown(QStringLiteral("waits-") + plov));
        QCOMPARE(f.text(QStringLiteral("waits-") + plov), QStringLiteral("ждём: Горячий цех"));
        QVERIFY(!f.isShown(QStringLiteral("waits-") + bread));
        QCOMPARE(f.text(QStringLiteral("kind-") + id), QStringLiteral("Самовывоз"));
        // Only the start is compared, since the time after it depends on when the test runs.
        QVERIFY(f.text(QStringLiteral("due-") + id).startsWith(QStringLiteral("к ")));
        QCOMPARE(f.text(QStringLiteral("assemblyCounts")), QStringLiteral("1 заказ · 0 готовы к выдаче"));

        // A locked line takes no tap.
        QVERIFY(f.tap(QStringLiteral("check-") + plov));
        // A request that must not come cannot be waited for, so a fixed pause gives a wrong one
        // time to reach the log.
        QTest::qWait(300);
        QCOMPARE(requests(*f.server, "POST", QStringLiteral("/check")), 0);

        // Only the hot station finishes, so the button has to drop one name and keep the other.
        f.server->setTaskStatus(made.taskOfStation.value(hot), QStringLiteral("STATION_READY"));
        QVERIFY(refreshed(f, c, [&] {
            return f.text(QStringLiteral("readyForPickup-") + id) == QStringLiteral("Ждём: Холодный цех");
        }));
        QCOMPARE(f.text(QStringLiteral("station-%1-%2").arg(id, hot)), QStringLiteral("Горячий цех: готово"));
        QVERIFY(!f.isShown(QStringLiteral("waits-") + plov));

        // The cold station is still unfinished, so the new text shows that the till outranks an
        // awaited station on the live screen too.
        f.server->setOrderReadyBy(QStringLiteral("TILL"));
        QVERIFY(refreshed(f, c, [&] {
            return f.text(QStringLiteral("readyForPickup-") + id) == QStringLiteral("Готовым отмечает кассир");
        }));
        QVERIFY(!f.item(QStringLiteral("readyForPickup-") + id)->isEnabled());

        // In Kazakh.
        f.language->choose(QStringLiteral("kk"));
        QTRY_COMPARE(f.text(QStringLiteral("readyForPickup-") + id), QStringLiteral("Дайын деп кассир белгілейді"));
        // The station's name is data and stays as entered; only the state after it is translated.
        QCOMPARE(f.text(QStringLiteral("station-%1-%2").arg(id, hot)), QStringLiteral("Горячий цех: дайын"));
        QCOMPARE(f.text(QStringLiteral("assemblyCounts")), QStringLiteral("1 тапсырыс · 0 беруге дайын"));
    }

    // Lines check and uncheck with a tap; once every line is checked the button marks the order
    // ready for pick-up and the card goes.
    void checkAndReady()
    {
        UiFixture f;
        const auto made = seedAssemblyOrder(*f.server);
        // With the stations finished no line is locked, and the unchecked lines are the one reason
        // left on the button.
        finishStations(*f.server, made);
        KdsController &c = openAssembly(f, made.orderId);
        const QString id = made.orderId;
        QCOMPARE(f.text(QStringLiteral("readyForPickup-") + id), QStringLiteral("Отметьте все позиции"));
        const QString first = made.assemblyItemIds.at(0);
        QVERIFY(f.tap(QStringLiteral("check-") + first));
        QTRY_VERIFY(shownOrder(c, id) && shownOrder(c, id)->items.at(0).checked);
        f.settle();
        // The second tap takes the mark off again, so the loop below starts with every line
        // unchecked.
        QVERIFY(f.tap(QStringLiteral("check-") + first));
        QTRY_VERIFY(shownOrder(c, id) && !shownOrder(c, id)->items.at(0).checked);
        f.settle();
        for (const QString &item : made.assemblyItemIds) {
            // Comparing with the count before the tap shows that one tap sends exactly one
            // request.
            const int before = requests(*f.server, "POST", QStringLiteral("/check"));
            QVERIFY(f.tap(QStringLiteral("check-") + item));
            QTRY_VERIFY(requests(*f.server, "POST", QStringLiteral("/check")) == before + 1);
            // The order's items are expected in the sequence of the seeded ids, so the position in
            // one list serves for the other.
            QTRY_VERIFY(shownOrder(c, id) && shownOrder(c, id)->items.at(made.assemblyItemIds.indexOf(item)).checked);
            f.settle();
        }
        QTRY_COMPARE(f.text(QStringLiteral("readyForPickup-") + id), QStringLiteral("Заказ готов"));
        QVERIFY(f.item(QStringLiteral("readyForPickup-") + id)->isEnabled());
        // The wording follows the number: "1 готов" here, "0 готовы" when there is none.
        QCOMPARE(f.text(QStringLiteral("assemblyCounts")), QStringLiteral("1 заказ · 1 готов к выдаче"));
        // Nothing is late in this test; the border shows because the order may now be marked
        // ready.
        QVERIFY(f.isShown(QStringLiteral("border-") + id));
        QVERIFY(f.tap(QStringLiteral("readyForPickup-") + id));
        // The false turns the wait round: it ends when the card is gone.
        QVERIFY(f.waitFor(QStringLiteral("order-") + id, false));
        QVERIFY(f.waitFor(QStringLiteral("assemblyEmpty")));
        QCOMPARE(f.text(QStringLiteral("assemblyEmpty")), QStringLiteral("Заказов на сборке нет"));
        QCOMPARE(requests(*f.server, "POST", QStringLiteral("/ready-for-pickup")), 1);
    }

    // An assembler swipes the row of orders and, as soon as it stands still, taps a line: the
    // tick is taken at once, whether the row came to rest at its end or mid-way after a flick.
    void tapAfterSwipe_data()
    {
        QTest::addColumn<int>("orders");
        QTest::addColumn<int>("distance");
        QTest::addColumn<int>("stepMs");
        QTest::addColumn<bool>("atEnd");
        QTest::newRow("flicked to the end") << 8 << 600 << 8 << true;
        QTest::newRow("flicked mid-way") << 24 << 360 << 16 << false;
    }

    void tapAfterSwipe()
    {
        QFETCH(int, orders);
        QFETCH(int, distance);
        QFETCH(int, stepMs);
        QFETCH(bool, atEnd);
        UiFixture f;
        QList<devserver::SeededOrder> seeded;
        for (int i = 0; i < orders; ++i) {
            seeded.append(seedAssemblyOrder(*f.server));
            finishStations(*f.server, seeded.last());
        }
        KdsController &c = openAssembly(f, seeded.first().orderId);
        QTRY_COMPARE(int(c.assembly().size()), orders);
        QQuickItem *row = f.item(QStringLiteral("assemblyRow"));
        QVERIFY(row);
        QTRY_VERIFY(row->property("contentWidth").toDouble() > 1.5 * row->width());
        f.settle();

        const QPoint from = row->mapToScene(QPointF(row->width() * 0.75, row->height() * 0.3)).toPoint();
        f.swipe(from, QPoint(-distance, 0), atEnd ? 8 : 6, stepMs);
        QVERIFY(f.comesToRest(row, "contentX"));
        const double endX = row->property("contentWidth").toDouble() - row->width()
                            + row->property("originX").toDouble() + row->property("rightMargin").toDouble();
        const double x = row->property("contentX").toDouble();
        QVERIFY2(x > 0, "the row must have moved");
        QVERIFY2(atEnd == qFuzzyCompare(1 + x, 1 + endX), qPrintable(QStringLiteral("%1 of %2").arg(x).arg(endX)));

        // The first line of an order wholly in view, nearest to where the swipe began.
        QString orderId;
        QPoint centre;
        double nearest = 1e9;
        const QRectF rowArea = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
        for (const auto &order : seeded) {
            QQuickItem *line = f.item(QStringLiteral("check-") + order.assemblyItemIds.first());
            if (!line || !line->isVisible())
                continue;
            const QRectF area = line->mapRectToScene(QRectF(0, 0, line->width(), line->height()));
            const double distanceToStart = QLineF(area.center(), from).length();
            if (rowArea.contains(area) && distanceToStart < nearest) {
                nearest = distanceToStart;
                orderId = order.orderId;
                centre = area.center().toPoint();
            }
        }
        QVERIFY(!orderId.isEmpty());
        QVERIFY(!row->property("moving").toBool());
        f.touchTap(centre);
        QTRY_COMPARE_WITH_TIMEOUT(requests(*f.server, "POST", QStringLiteral("/check")), 1, 2000);
        QTRY_VERIFY(shownOrder(c, orderId) && shownOrder(c, orderId)->items.at(0).checked);
    }

    // The assembly point run by the keys of the key map alone: an order by its place, the next
    // and previous ones, every line ticked with the arrows and the tick key, the order marked
    // ready, and the focus going on to the next order once it leaves; the order menu and back.
    void keyMapService()
    {
        UiFixture f;
        QList<devserver::SeededOrder> orders;
        for (int i = 0; i < 3; ++i) {
            orders.append(seedAssemblyOrder(*f.server, {QStringLiteral("Плов"), QStringLiteral("Цезарь с курицей")}, 9 - i));
            finishStations(*f.server, orders.last());
        }
        KdsController &c = openAssembly(f, orders.first().orderId);
        auto *model = f.window()->findChild<AssemblyModel *>();
        QVERIFY(model);
        QTRY_COMPARE(model->focusCards().size(), 3);
        QStringList cards;
        QList<QStringList> lines;
        for (const FocusCard &card : model->focusCards()) {
            cards.append(card.key);
            lines.append(card.controls);
        }
        QCOMPARE(lines.at(0).size(), 2);
        const auto focused = [&f] {
            QQuickItem *item = f.window()->activeFocusItem();
            return item ? item->objectName() : QString();
        };

        QTest::keyClick(f.window(), Qt::Key_2);
        QTRY_COMPARE(focused(), lines.at(1).at(0));
        QVERIFY(f.waitFor(QStringLiteral("place-") + cards.at(2).mid(6)));
        QCOMPARE(f.text(QStringLiteral("place-") + cards.at(2).mid(6)), QStringLiteral("3"));
        QTest::keyClick(f.window(), Qt::Key_F1);
        QTRY_COMPARE(focused(), lines.at(0).at(0));
        QTest::keyClick(f.window(), Qt::Key_F2);
        QTRY_COMPARE(focused(), lines.at(1).at(0));
        QTest::keyClick(f.window(), Qt::Key_F1);
        QTRY_COMPARE(focused(), lines.at(0).at(0));

        // Tick both lines: the tick key, Down to the next line, the tick key.
        const QString id = cards.at(0).mid(6);
        QTest::keyClick(f.window(), Qt::Key_F3);
        QTRY_VERIFY(shownOrder(c, id) && shownOrder(c, id)->items.at(0).checked);
        f.settle();
        QTest::keyClick(f.window(), Qt::Key_Down);
        QTRY_COMPARE(focused(), lines.at(0).at(1));
        QTest::keyClick(f.window(), Qt::Key_F3);
        QTRY_VERIFY(shownOrder(c, id) && shownOrder(c, id)->items.at(1).checked);
        QTRY_VERIFY(f.item(QStringLiteral("readyForPickup-") + id)->isEnabled());

        // The order menu, and back to the line when it closes.
        QTest::keyClick(f.window(), Qt::Key_F5);
        QVERIFY(f.waitFor(QStringLiteral("closeCardMenu")));
        QTest::keyClick(f.window(), Qt::Key_Escape);
        QVERIFY(f.waitFor(QStringLiteral("closeCardMenu"), false));
        QTRY_COMPARE(focused(), lines.at(0).at(1));

        // Ready: the order leaves and the focus goes on to the next one.
        QTest::keyClick(f.window(), Qt::Key_F6);
        QTRY_COMPARE(requests(*f.server, "POST", QStringLiteral("/ready-for-pickup")), 1);
        QVERIFY(f.waitFor(cards.at(0), false));
        QTRY_COMPARE(focused(), lines.at(1).at(0));
    }

    // The menu starts the assembly (then no longer offers it) and asks a finished station to remake
    // its part with the cause as the reason.
    void startAndRemake()
    {
        UiFixture f;
        const auto made = seedAssemblyOrder(*f.server);
        finishStations(*f.server, made);
        KdsController &c = openAssembly(f, made.orderId);
        const QString id = made.orderId;
        const QString hot = f.server->demo().hotStationId;
        QVERIFY(f.tap(QStringLiteral("menu-") + id));
        QVERIFY(f.waitFor(QStringLiteral("startAssembly-") + id));
        QCOMPARE(f.text(QStringLiteral("remake-%1-%2").arg(id, hot)),
                 QStringLiteral("Переделка: Горячий цех, заказ № %1").arg(made.number));
        QVERIFY(f.isShown(QStringLiteral("override-") + id));
        QVERIFY(f.tap(QStringLiteral("startAssembly-") + id));
        QTRY_VERIFY(shownOrder(c, id) && shownOrder(c, id)->assembling());
        // The menu closes by itself after the start, so it has to be opened again for the remake.
        QVERIFY(f.waitFor(QStringLiteral("closeCardMenu"), false));

        QVERIFY(f.tap(QStringLiteral("menu-") + id));
        QVERIFY(f.waitFor(QStringLiteral("remake-%1-%2").arg(id, hot)));
        // The order is being assembled by now, and the reopened menu is expected to reflect that.
        QVERIFY(!f.isShown(QStringLiteral("startAssembly-") + id));
        QVERIFY(f.tap(QStringLiteral("remake-%1-%2").arg(id, hot)));
        QVERIFY(f.waitFor(QStringLiteral("remake-BURNT")));
        QVERIFY(f.tap(QStringLiteral("remake-BURNT")));
        QVERIFY(f.tap(QStringLiteral("confirmReason")));
        // The request names the station's task, not the station, so its id is taken from the
        // seeded order.
        const QString task = made.taskOfStation.value(hot);
        QTRY_COMPARE(requests(*f.server, "POST", QStringLiteral("/kitchen-tasks/%1/remake").arg(task)), 1);
        // The wait above has already found one remake request, so the loop below has a body to
        // check. The reason in it is the cause's Russian wording, not the code BURNT.
        const auto recorded = f.server->front().log().recorded();
        for (const auto &r : recorded)
            if (r.path.endsWith(QStringLiteral("/remake")))
                QCOMPARE(QJsonDocument::fromJson(r.body).object().value(QStringLiteral("reason")).toString(),
                         QStringLiteral("Подгорело"));
    }

    // Hand-out without the checks: a short reason keeps the button off; a wrong password is read
    // in the dialog, which stays open; the right one hands the order out.
    void handOutWithoutChecks()
    {
        // The stations stay unfinished, which takes the start entry out of the menu and leaves the
        // hand-out without checks.
        UiFixture f;
        const auto made = seedAssemblyOrder(*f.server);
        KdsController &c = openAssembly(f, made.orderId);
        const QString id = made.orderId;
        QVERIFY(f.tap(QStringLiteral("menu-") + id));
        QVERIFY(f.waitFor(QStringLiteral("override-") + id));
        QVERIFY(!f.isShown(QStringLiteral("startAssembly-") + id));
        QVERIFY(f.tap(QStringLiteral("override-") + id));
        QVERIFY(f.waitFor(QStringLiteral("overrideLogin")));
        // The dialog names what is being skipped: both stations and all three lines.
        QCOMPARE(f.text(QStringLiteral("overrideNotReady")), QStringLiteral("Не готовы: Горячий цех, Холодный цех"));
        QCOMPARE(f.text(QStringLiteral("overrideNotChecked")),
                 QStringLiteral("Не отмечено: Плов, Цезарь с курицей, Лепёшка"));
        typeInto(f, QStringLiteral("overrideLogin"), f.server->adminPhone());
        typeInto(f, QStringLiteral("overridePassword"), QStringLiteral("wrong-password"));
        // Trimmed, this is two letters, too short even though login and password are filled in.
        typeInto(f, QStringLiteral("overrideReason"), QStringLiteral(" ок "));
        QVERIFY(!f.item(QStringLiteral("overrideSubmit"))->isEnabled());
        typeInto(f, QStringLiteral("overrideReason"), QStringLiteral("  Гость торопится  "));
        QVERIFY(f.item(QStringLiteral("overrideSubmit"))->isEnabled());
        QVERIFY(f.tap(QStringLiteral("overrideSubmit")));
        QVERIFY(f.waitFor(QStringLiteral("overrideError")));
        QVERIFY(!f.text(QStringLiteral("overrideError")).isEmpty());
        QVERIFY(f.isShown(QStringLiteral("overrideLogin")));
        // The error belongs to the dialog alone and must not appear a second time as a snack
        // message.
        QVERIFY(!f.isShown(QStringLiteral("snackText")));
        // A wrong password ends the attempt before the order's own request is sent.
        QCOMPARE(requests(*f.server, "POST", QStringLiteral("/ready-for-pickup")), 0);

        // Only the password is typed again; the login and the reason must have survived the failed
        // attempt.
        typeInto(f, QStringLiteral("overridePassword"), f.server->adminPassword());
        QTRY_VERIFY(f.item(QStringLiteral("overrideSubmit"))->isEnabled());
        QVERIFY(f.tap(QStringLiteral("overrideSubmit")));
        QVERIFY(f.waitFor(QStringLiteral("overrideLogin"), false, 8000));
        // The order leaves the controller's list first, then the wait below sees its card leave
        // the window.
        QTRY_VERIFY(!shownOrder(c, id));
        QVERIFY(f.waitFor(QStringLiteral("order-") + id, false));
        for (const auto &r : f.server->front().log().recorded())
            if (r.path.endsWith(QStringLiteral("/ready-for-pickup")))
                QCOMPARE(QJsonDocument::fromJson(r.body).object().value(QStringLiteral("overrideReason")).toString(),
                         QStringLiteral("Гость торопится"));
    }

    // A late order's head turns red with a red border, until it may be marked ready.
    void lateness_data()
    {
        // Both themes run because the expected colours are taken from the palette of the chosen
        // one.
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void lateness()
    {
        QFETCH(bool, dark);
        UiFixture f;
        // Two orders stand side by side, so the test also shows that the late look stays on one
        // card.
        const auto late = seedAssemblyOrder(*f.server, {QStringLiteral("Плов")});
        const auto onTime = seedAssemblyOrder(*f.server, {QStringLiteral("Манты")});
        devserver::Lateness lateness;
        lateness.late = true;
        // A start time already past and the late flag agree here; the other order's start lies an
        // hour ahead, so it cannot turn late during the test.
        lateness.startLateAt = QDateTime::currentDateTime().addSecs(-60);
        f.server->setOrderLateness(late.orderId, lateness);
        devserver::Lateness fine;
        fine.late = false;
        fine.startLateAt = QDateTime::currentDateTime().addSecs(3600);
        f.server->setOrderLateness(onTime.orderId, fine);
        openAssembly(f, late.orderId);
        // The theme changes with the cards already on screen, so the first colour check below
        // retries until the new one has arrived.
        f.theme->choose(dark ? KelmarThemeMode::dark : KelmarThemeMode::light);
        f.settle();
        const KdsColors colors = KdsColors::from(dark);
        QTRY_COMPARE(f.item(QStringLiteral("head-") + late.orderId)->property("color").value<QColor>(),
                     colors[KdsColor::dangerTint]);
        QCOMPARE(f.item(QStringLiteral("head-") + onTime.orderId)->property("color").value<QColor>(),
                 colors[KdsColor::headTint]);
        QVERIFY(f.isShown(QStringLiteral("border-") + late.orderId));
        // The border is a grouped property: its value is an object of its own, and the colour is
        // read from that.
        QCOMPARE(f.item(QStringLiteral("border-") + late.orderId)->property("border").value<QObject *>()
                     ->property("color").value<QColor>(),
                 colors[KdsColor::dangerBorder]);
        QVERIFY(!f.isShown(QStringLiteral("border-") + onTime.orderId));
        QVERIFY(f.text(QStringLiteral("due-") + late.orderId).startsWith(QStringLiteral("опаздывает")));
    }

    // No orders: the empty text; offline: the assembly wording of the panel.
    void emptyAndOffline()
    {
        UiFixture f;
        KdsController &c = openAssembly(f);
        QVERIFY(f.waitFor(QStringLiteral("assemblyEmpty")));
        QCOMPARE(f.text(QStringLiteral("assemblyCounts")), QStringLiteral("0 заказов · 0 готовы к выдаче"));
        QVERIFY(!f.isShown(QStringLiteral("offlinePanel")));
        // Stopping the server alone does not prove anything on screen; the refresh that follows
        // makes the app meet the lost connection.
        f.server->stopListening();
        c.refresh();
        QVERIFY(f.waitFor(QStringLiteral("offlinePanel"), true, 8000));
        const QString text = f.text(QStringLiteral("offlinePanelText"));
        // Only the two ends of the sentence are compared, and the words between them are left
        // open.
        QVERIFY2(text.startsWith(QStringLiteral("Нет связи с ")), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral(". Новые заказы не приходят, сборку не отметить: подождите связь")),
                 qPrintable(text));
        // The server listens again before the fixture goes, and the test fails if it cannot.
        QVERIFY(f.server->startListening());
    }
};

QTEST_MAIN(TestAssemblyScreen)
#include "tst_assembly_screen.moc"
