// The assembly point's, the board's and the stop list's decisions as pure functions: the ready
// button's reasons, station chips, locked lines, the due time, lateness looks, the card menu's
// entries, the override form's rule, the board's number fit, and the stop list's search and reasons.
#include "app/i18n/kk_strings.h"
#include "app/i18n/strings.h"
#include "app/ui/assembly/assembly_menu.h"
#include "app/ui/assembly/assembly_view.h"
#include "app/ui/board/board_layout.h"
#include "app/ui/board/board_model.h"
#include "app/ui/assembly/override_form.h"
#include "app/ui/sheets/stop_list_form.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <cmath>

// Feeds hand-made server objects to the functions behind the assembly, board and stop list screens
// and compares the texts, keys, colours and sizes they give back. The helpers station(), item()
// and order() write the JSON a server would send, and order() passes it through
// AssemblyOrder::fromJson, so parsing is exercised together with the rules. Data slots hold the
// cases and the slot of the same name runs them. The number grid is checked by recomputing its
// geometry instead of comparing fixed sizes. The declaration here lets a KdsColor stand in a data
// column and must come before the first such use.
Q_DECLARE_METATYPE(KdsColor)

namespace {

// The expected texts of the tests are written for these two languages. In readyButton the fetched
// columns hide both names, which is why it writes ::ru and ::kk.
const Strings &ru = Strings::instance();
const Strings &kk = stringsFor(QStringLiteral("kk"));

// Builds one station of an order. Given order item ids, it adds a task that cooks them, after any
// tasks passed in: id "h" with status COOKING and items {"oi1"} gets a task "t-h", also COOKING,
// with one line for oi1. Without items no task is added, so a station may have none at all.
QJsonObject station(const char *id, const char *name, const char *status, bool withOrder = false,
                    QStringList items = {}, QJsonArray tasks = {})
{
    QJsonArray taskList = tasks;
    if (!items.isEmpty()) {
        QJsonArray lines;
        for (const QString &item : items)
            lines.append(QJsonObject{{QStringLiteral("orderItemId"), item}});
        taskList.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("t-") + QLatin1String(id)},
                                    {QStringLiteral("status"), QLatin1String(status)},
                                    {QStringLiteral("items"), lines}});
    }
    return {{QStringLiteral("stationId"), QLatin1String(id)},
            {QStringLiteral("name"), QString::fromUtf8(name)},
            {QStringLiteral("status"), QLatin1String(status)},
            {QStringLiteral("withOrder"), withOrder},
            {QStringLiteral("tasks"), taskList}};
}

// Builds one line of the order, with the quantity fixed at 2, hence "2 × " in the expected line
// texts. The order item id is what links a kitchen line to the station tasks that name it.
QJsonObject item(const char *id, const char *name, bool kitchen, bool checked, const char *orderItemId = nullptr)
{
    QJsonObject o{{QStringLiteral("id"), QLatin1String(id)},
                  {QStringLiteral("name"), QString::fromUtf8(name)},
                  {QStringLiteral("quantity"), 2},
                  {QStringLiteral("kitchen"), kitchen},
                  {QStringLiteral("checked"), checked}};
    // Left out altogether when not given, as for bread that no station cooks, instead of being
    // sent as an empty text.
    if (orderItemId)
        o.insert(QStringLiteral("orderItemId"), QLatin1String(orderItemId));
    return o;
}

// Fills in the fields that the tests share and lets each test add or replace some. The id is
// always o1, which is why the expected widget keys carry it.
AssemblyOrder order(QJsonArray stations, QJsonArray items, QJsonObject extra = {})
{
    QJsonObject o{{QStringLiteral("orderId"), QStringLiteral("o1")},
                  {QStringLiteral("number"), 107},
                  {QStringLiteral("orderType"), QStringLiteral("PICKUP")},
                  {QStringLiteral("status"), QStringLiteral("OPEN")},
                  {QStringLiteral("stations"), stations},
                  {QStringLiteral("items"), items}};
    // Runs after the defaults are set, so a key in `extra` wins: {"status": "ASSEMBLING"} replaces
    // OPEN.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return AssemblyOrder::fromJson(o);
}

// Keeps the milliseconds, so that a time read back from the JSON equals the QDateTime it came
// from; lateLooks compares such times exactly.
QString iso(const QDateTime &t)
{
    return t.toString(Qt::ISODateWithMs);
}

} // namespace

// The slots share no changing state: each builds its own orders, forms or lists, so any one of
// them can be run alone.
class TestAssemblyRules : public QObject
{
    Q_OBJECT

private slots:
    // The rows follow the order in which the reasons win. Permission to mark comes first, then who
    // else marks the order, then the stations still awaited, then unchecked lines, and last the
    // plain label.
    void readyButton_data()
    {
        QTest::addColumn<QJsonArray>("stations");
        QTest::addColumn<QJsonArray>("items");
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("kk");
        // Two states of the stations and two of the lines, combined so that a row often has
        // several reasons at once and shows which one is told.
        const QJsonArray twoCooking{station("h", "Горячий цех", "COOKING"), station("b", "Бар", "QUEUED")};
        const QJsonArray allReady{station("h", "Горячий цех", "STATION_READY"), station("b", "Бар", "STATION_READY")};
        const QJsonArray unchecked{item("i1", "Плов", true, false), item("i2", "Хлеб", false, false)};
        const QJsonArray checked{item("i1", "Плов", true, true), item("i2", "Хлеб", false, true)};
        QTest::newRow("may mark ready, whatever else") << twoCooking << unchecked
                                                       << QJsonObject{{"canMarkReady", true}} << "Заказ готов"
                                                       << "Тапсырыс дайын";
        QTest::newRow("till marks, whatever the stations")
            << twoCooking << unchecked << QJsonObject{{"orderReadyBy", "TILL"}} << "Готовым отмечает кассир"
            << "Дайын деп кассир белгілейді";
        QTest::newRow("kitchen marks") << allReady << checked << QJsonObject{{"orderReadyBy", "KITCHEN"}}
                                       << "Готовым отмечает повар" << "Дайын деп аспаз белгілейді";
        // A value with no wording of its own is answered with the assembler's text. The value
        // ASSEMBLY in a later row gives no such text and goes on to the stations.
        QTest::newRow("somebody else marks") << allReady << checked << QJsonObject{{"orderReadyBy", "WAITER"}}
                                             << "Готовым отмечает сборщик" << "Дайын деп жинаушы белгілейді";
        QTest::newRow("two stations awaited, nobody named") << twoCooking << unchecked << QJsonObject{}
                                                            << "Ждём: Горячий цех, Бар" << "Күтеміз: Горячий цех, Бар";
        // Both stations are unfinished, but the hot one is flagged as coming with the order, and
        // somebody is named who marks it ready, so the bar alone is awaited.
        QTest::newRow("the assembler marks, a with-order station not named")
            << QJsonArray{station("h", "Горячий цех", "COOKING", true), station("b", "Бар", "QUEUED")} << unchecked
            << QJsonObject{{"orderReadyBy", "ASSEMBLY"}} << "Ждём: Бар" << "Күтеміз: Бар";
        QTest::newRow("lines unchecked") << allReady << unchecked << QJsonObject{} << "Отметьте все позиции"
                                         << "Барлық позицияны белгілеңіз";
        // The label is the same as in the first row although marking is not allowed, so the text
        // alone does not tell whether the button may be pressed.
        QTest::newRow("all done, not allowed") << allReady << checked << QJsonObject{} << "Заказ готов"
                                               << "Тапсырыс дайын";
    }

    void readyButton()
    {
        QFETCH(QJsonArray, stations);
        QFETCH(QJsonArray, items);
        QFETCH(QJsonObject, extra);
        QFETCH(QString, ru);
        QFETCH(QString, kk);
        const AssemblyOrder o = order(stations, items, extra);
        QCOMPARE(readyButtonText(o, ::ru), ru);
        QCOMPARE(readyButtonText(o, ::kk), kk);
        const AssemblyCardView v = assemblyCardOf(o, QDateTime::currentDateTime(), ::ru);
        QCOMPARE(v.readyKey, QStringLiteral("readyForPickup-o1"));
        // The card passes on the order's own flag and does not work it out from the stations or
        // lines: in the first row it is true while both stations are unfinished.
        QCOMPARE(v.canMarkReady, o.canMarkReady);
    }

    // The text and the tint are given separately because several states share a tint: a problem
    // and a pause look like cooking and differ in their words.
    void stationChip_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("withOrder");
        QTest::addColumn<QString>("readyBy");
        QTest::addColumn<QString>("text");
        QTest::addColumn<KdsColor>("tint");
        QTest::newRow("ready") << "STATION_READY" << false << "" << "Бар: готово" << KdsColor::readyTint;
        QTest::newRow("ready with the order") << "STATION_READY" << true << "KITCHEN" << "Бар: готово" << KdsColor::readyTint;
        // This row and the next differ only in who marks the order ready. The with-order flag
        // turns a queued station into "in work" when that is named and has no effect without it.
        QTest::newRow("with the order, queued") << "QUEUED" << true << "KITCHEN" << "Бар: в работе" << KdsColor::cookingTint;
        QTest::newRow("with-order flag without readyBy") << "QUEUED" << true << "" << "Бар: ждёт" << KdsColor::waitingTint;
        QTest::newRow("queued") << "QUEUED" << false << "" << "Бар: ждёт" << KdsColor::waitingTint;
        QTest::newRow("cooking") << "COOKING" << false << "" << "Бар: готовится" << KdsColor::cookingTint;
        QTest::newRow("problem") << "PROBLEM" << false << "" << "Бар: проблема" << KdsColor::cookingTint;
        QTest::newRow("paused") << "PAUSED" << false << "" << "Бар: пауза" << KdsColor::cookingTint;
    }

    void stationChip()
    {
        QFETCH(QString, status);
        QFETCH(bool, withOrder);
        QFETCH(QString, readyBy);
        QFETCH(QString, text);
        QFETCH(KdsColor, tint);
        QJsonObject extra;
        // An empty column leaves the key out of the JSON, which is the case meant by "without
        // readyBy".
        if (!readyBy.isEmpty())
            extra.insert(QStringLiteral("orderReadyBy"), readyBy);
        // Held in a variable because station() takes a plain pointer into these bytes, which must
        // stay alive during the call.
        const QByteArray st = status.toLatin1();
        const AssemblyOrder o = order({station("b", "Бар", st.constData(), withOrder)}, {}, extra);
        const StationChipView chip = stationChipOf(o, o.stations.first(), ru);
        QCOMPARE(chip.text, text);
        QCOMPARE(chip.tint, tint);
        QCOMPARE(chip.key, QStringLiteral("station-o1-b"));
    }

    // A kitchen line waits for the stations that cook it; checked lines never lock.
    void lines()
    {
        // One line for each case: i1 waits for the hot station, i2's station is ready, i3 is not
        // cooked at all, and i4 is already checked although its station is still cooking. Only the
        // first is locked.
        const AssemblyOrder o = order({station("h", "Горячий цех", "COOKING", false, {"oi1"}),
                                       station("c", "Холодный цех", "STATION_READY", false, {"oi2"})},
                                      {item("i1", "Плов", true, false, "oi1"), item("i2", "Салат", true, false, "oi2"),
                                       item("i3", "Хлеб", false, false), item("i4", "Манты", true, true, "oi1")});
        const AssemblyCardView v = assemblyCardOf(o, QDateTime::currentDateTime(), ru);
        QCOMPARE(v.lines.size(), 4);
        QCOMPARE(v.lines[0].text, QStringLiteral("2 × Плов"));
        QVERIFY(v.lines[0].locked);
        // Built from the line's own id, i1, not from the order item id oi1, which the fourth line
        // shares.
        QCOMPARE(v.lines[0].waitsKey, QStringLiteral("waits-i1"));
        QCOMPARE(v.lines[0].waitsText, QStringLiteral("ждём: Горячий цех"));
        QVERIFY(!v.lines[1].locked);
        QVERIFY(!v.lines[2].locked);
        QVERIFY(!v.lines[3].locked);
        QVERIFY(v.lines[3].checked);
        // The word is translated, while the station's name stays as the server sent it.
        QCOMPARE(assemblyCardOf(o, QDateTime::currentDateTime(), kk).lines[0].waitsText,
                 QStringLiteral("күтеміз: Горячий цех"));
    }

    // Three times may be sent, and the order in which they win is promisedAt, promisedReadyAt,
    // ertAt. With 19:30, 19:20 and 19:10 given together the card shows 19:30.
    void due_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("text");
        // A local time, written without an offset, so the hours in the expected texts do not
        // depend on the time zone of the machine.
        const QDateTime base = QDateTime(QDate(2026, 5, 4), QTime(19, 10));
        const QString t1910 = iso(base);
        const QString t1920 = iso(base.addSecs(600));
        const QString t1930 = iso(base.addSecs(1200));
        QTest::newRow("ert only") << QJsonObject{{"ertAt", t1910}} << "к 19:10";
        QTest::newRow("promised ready before ert") << QJsonObject{{"ertAt", t1910}, {"promisedReadyAt", t1920}} << "к 19:20";
        QTest::newRow("promised first")
            << QJsonObject{{"ertAt", t1910}, {"promisedReadyAt", t1920}, {"promisedAt", t1930}} << "к 19:30";
        QTest::newRow("none") << QJsonObject{} << "";
        // Lateness is told even when no time is known; with a time, the two parts are joined by a
        // dot, as in the next row.
        QTest::newRow("late, no time") << QJsonObject{{"late", true}} << "опаздывает";
        QTest::newRow("late with time") << QJsonObject{{"late", true}, {"ertAt", t1910}} << "опаздывает · к 19:10";
    }

    void due()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(QString, text);
        const AssemblyOrder o = order({}, {}, extra);
        // The present moment can be passed because no row has a startLateAt, so lateness comes
        // from the flag alone and the result is the same on any day.
        QCOMPARE(assemblyCardOf(o, QDateTime::currentDateTime(), ru).dueText, text);
    }

    // Late by the server's flag, or from startLateAt on; the border prefers the action colour.
    void lateLooks()
    {
        // Taken once, so that all the steps below are measured from the same moment, however long
        // the test takes.
        const QDateTime now = QDateTime::currentDateTime();
        const AssemblyOrder soon = order({}, {}, {{"startLateAt", iso(now.addSecs(60))}});
        AssemblyCardView v = assemblyCardOf(soon, now, ru);
        QVERIFY(!v.late);
        QCOMPARE(v.headTint, KdsColor::headTint);
        QCOMPARE(v.border, AssemblyBorder::none);
        // Gives the moment when the look will next change, so a screen can wait for it instead of
        // asking all the time.
        QCOMPARE(nextAssemblyLateness({soon}, now), soon.startLateAt);
        // One second past the limit of 60, the same unchanged order counts as late: time alone
        // changes the card.
        v = assemblyCardOf(soon, now.addSecs(61), ru);
        QVERIFY(v.late);
        QCOMPARE(v.headTint, KdsColor::dangerTint);
        QCOMPARE(v.headInk, KdsColor::dangerInk);
        QCOMPARE(v.border, AssemblyBorder::danger);
        // Once the limit has passed there is nothing more to wait for, so no time is returned.
        QVERIFY(!nextAssemblyLateness({soon}, now.addSecs(61)));
        // Both late and ready to be marked: the border shows the action, while the head still
        // shows the lateness.
        const AssemblyOrder ready = order({}, {}, {{"late", true}, {"canMarkReady", true}});
        QCOMPARE(assemblyCardOf(ready, now, ru).border, AssemblyBorder::action);
        QCOMPARE(assemblyCardOf(ready, now, ru).headTint, KdsColor::dangerTint);
    }

    // An entry's name carries the station it acts on, as in "remake:h", so the expected lists tell
    // which stations are offered.
    void menuEntries_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QJsonArray>("stations");
        QTest::addColumn<QStringList>("names");
        // One finished and one unfinished task on the same station. The rows show that it gets a
        // single remake entry, not one for each task.
        const QJsonArray tasks{QJsonObject{{"id", "tA"}, {"status", "STATION_READY"}},
                               QJsonObject{{"id", "tB"}, {"status", "COOKING"}}};
        // The bar is ready too but has no tasks, so no "remake:b" is expected.
        const QJsonArray ready{station("h", "Горячий цех", "STATION_READY", false, {}, tasks),
                               station("b", "Бар", "STATION_READY")};
        QTest::newRow("all ready, not allowed")
            << QJsonObject{} << ready << QStringList{"start", "remake:h", "override"};
        // Assembling has already begun, so "start" is gone, and marking is allowed, so no override
        // is needed.
        QTest::newRow("assembling, allowed")
            << QJsonObject{{"status", "ASSEMBLING"}, {"canMarkReady", true}} << ready << QStringList{"remake:h"};
        // The hot station still has its finished task tA, but as the station itself is cooking, no
        // remake is offered.
        QTest::newRow("stations not ready")
            << QJsonObject{{"allStationsReady", false}} << QJsonArray{station("h", "Горячий цех", "COOKING", false, {}, tasks)}
            << QStringList{"override"};
    }

    void menuEntries()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(QJsonArray, stations);
        QFETCH(QStringList, names);
        // Compares the order of the entries as well as their presence.
        QCOMPARE(AssemblyMenu::entryNames(order(stations, {}, extra)), names);
    }

    // Login and reason are judged without the blanks around them, the password exactly as typed,
    // since a blank may be part of it.
    void overrideRule_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("valid");
        QTest::newRow("all given") << "admin" << "secret" << "Гость ждёт" << true;
        QTest::newRow("blank login") << "   " << "secret" << "Гость ждёт" << false;
        QTest::newRow("no password") << "admin" << "" << "Гость ждёт" << false;
        QTest::newRow("reason of two letters") << "admin" << "secret" << "ок" << false;
        QTest::newRow("two letters in blanks") << "admin" << "secret" << "  ок  " << false;
        // Four letters remain after trimming, so the rows show that two are refused and four
        // accepted; a reason of exactly three is not tried.
        QTest::newRow("three letters") << "admin" << "secret" << " сбой " << true;
        QTest::newRow("blank password is a password") << "admin" << " " << "Гость ждёт" << true;
    }

    void overrideRule()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, reason);
        QFETCH(bool, valid);
        QCOMPARE(OverrideForm::valid(login, password, reason), valid);
    }

    // The fitted grid never cuts or overlaps a number while the size is above the smallest, for
    // any length of list in any column; the loop shrinks by 6 % a step from the base size.
    void fitNumbers_data()
    {
        // Nine counts and four areas make 36 rows, from a single number in a wide column to 250 in
        // a narrow one, where the smallest size may be reached.
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        for (int count : {1, 2, 5, 12, 20, 40, 60, 100, 250})
            for (QSizeF area : {QSizeF(360, 500), QSizeF(860, 780), QSizeF(530, 420), QSizeF(180, 300)})
                QTest::addRow("%d in %gx%g", count, area.width(), area.height())
                    << count << area.width() << area.height();
    }

    // Checks the grid by its own rules instead of stored sizes: the size lies on the path of
    // shrinking steps, the grid fits its area, and the next larger step would not have fitted.
    void fitNumbers()
    {
        QFETCH(int, count);
        QFETCH(double, width);
        QFETCH(double, height);
        const QSizeF cell100(3 * 62.0, 121.0); // three digits of a bold face at size 100
        const double start = boardlayout::columnBase(width);
        const boardlayout::NumberGrid g = boardlayout::fitMeasured(cell100, count, {width, height}, start);
        QVERIFY(g.size <= start);
        QVERIFY(g.size >= boardlayout::smallest);
        // Recovers the number of steps from the result: with a start of 100 and a size of 83.0584
        // the quotient of the logarithms is 3. Rounding removes the floating-point error before
        // the size is computed again from the whole number.
        const int steps = int(std::round(std::log(g.size / start) / std::log(0.94)));
        // The smallest size is exempt, because the shrinking stops there and that value need not
        // lie on a whole step.
        QVERIFY(g.size == boardlayout::smallest || std::abs(g.size - start * std::pow(0.94, steps)) < 1e-6);
        // Rounds up, so that a part-filled last row counts: 5 numbers in 2 columns take 3 rows.
        const int rows = (count + g.columns - 1) / g.columns;
        // Gaps grow with the size and lie only between cells, so there is one fewer than there are
        // columns. Three columns at size 50 have two gaps of 17.5, and the rows below are set
        // apart by a tenth of the size.
        const double usedWidth = g.columns * g.cellWidth + (g.columns - 1) * g.size * 0.35;
        const double usedHeight = rows * g.cellHeight + (rows - 1) * g.size * 0.1;
        if (g.size > boardlayout::smallest) {
            QVERIFY2(usedWidth <= width + 1e-6, "a row wider than the column");
            QVERIFY2(usedHeight <= height + 1e-6, "rows below the area");
            QCOMPARE(g.rowsShown, rows);
            // One step larger would not have fitted (the largest size that fits).
            if (g.size < start) {
                const double bigger = g.size / 0.94;
                const double gap = bigger * 0.35;
                // The most cells that fit in a row with gaps between them; the added gap makes up
                // for the one the last cell does not need. For width 360 at size 50, cells of 93
                // and gaps of 17.5 give 377.5 / 110.5, so three.
                const int perRow = int(std::floor((width + gap) / (cell100.width() * bigger / 100 + gap)));
                // When not even one cell fits, a large number takes the place of a division by
                // zero. It is not used afterwards, as the check below is already met by perRow <
                // 1.
                const int biggerRows = perRow >= 1 ? (count + perRow - 1) / perRow : INT_MAX;
                QVERIFY(perRow < 1
                        || biggerRows * cell100.height() * bigger / 100 + (biggerRows - 1) * bigger * 0.1 > height);
            }
        } else {
            // At the smallest size the rows that do not fit are cut off whole.
            QVERIFY(g.rowsShown <= rows);
            // The max() keeps the gap term from going negative when no row at all fits.
            QVERIFY(g.rowsShown * g.cellHeight + std::max(0, g.rowsShown - 1) * g.size * 0.1 <= height + 1e-6);
        }
    }

    // Works with a real font, so the widths depend on the face Qt finds; that is why the fitted
    // sizes are compared with each other and not with fixed numbers.
    void fitNumberSize()
    {
        QFont bold(QStringLiteral("Inter"));
        bold.setWeight(QFont::Bold);
        // With nothing to show, or with an unlimited width as in the next line, the starting size
        // comes back unchanged.
        QCOMPARE(boardlayout::fitNumberSize(bold, {}, {400, 400}, 99), 99.0);
        QCOMPARE(boardlayout::fitNumberSize(bold, {101}, {qInf(), 400}, 99), 99.0);
        QList<qint64> three;
        for (int i = 0; i < 40; ++i)
            three.append(100 + i);
        const double narrow = boardlayout::fitNumberSize(bold, three, {300, 400}, 80);
        QVERIFY(narrow < 80);
        // One four-digit number widens every cell.
        QList<qint64> withFour = three;
        withFour.append(1000);
        // Keeps the count at 40, so the smaller size can come only from the wider number and not
        // from a longer list.
        withFour.removeFirst();
        QVERIFY(boardlayout::fitNumberSize(bold, withFour, {300, 400}, 80) < narrow);
        // The longest number decides the width for all cells, here 1234 with four digits.
        QCOMPARE(boardlayout::digitsOf({7, 1234, 56}), 4);
        // No digit of the face is wider than a cell's share.
        const QSizeF cell = boardlayout::measureCell(bold, 1);
        QFont font = bold;
        // measureCell gives its result for size 100, so the digits have to be measured at the same
        // size to be comparable.
        font.setPixelSize(100);
        const QFontMetricsF metrics(font);
        for (char c = '0'; c <= '9'; ++c)
            QVERIFY(metrics.horizontalAdvance(QChar::fromLatin1(c)) <= cell.width());
    }

    void boardNumbers()
    {
        Board board;
        board.ready = {101, 102, 103};
        // The list is held in the order the orders became ready, and the board shows it reversed
        // so that the latest stands first.
        QCOMPARE(BoardModel::readyNewestFirst(board), (QList<qint64>{103, 102, 101}));
        QCOMPARE(BoardModel::letterOf(QStringLiteral("Дастархан Абая")), QStringLiteral("Д"));
        // Without a name there is no first letter to take, so a fixed one stands in.
        QCOMPARE(BoardModel::letterOf(QString()), QStringLiteral("K"));
        // A letter with a combining mark is one user-perceived character.
        QCOMPARE(BoardModel::letterOf(QStringLiteral("e\u0301cole")), QStringLiteral("e\u0301"));
    }

    // Stopped items come before the others in each result, and within both groups the given order
    // is kept, hence b, d, a, c for a blank search.
    void stopListSearch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("blank: stopped first") << "  " << QStringList{"b", "d", "a", "c"};
        QTest::newRow("name, any case, blanks around") << "  ПЛОВ " << QStringList{"b", "a"};
        // Part of a category's name is enough, although neither item has the text in its own name.
        QTest::newRow("category") << "напит" << QStringList{"d", "c"};
        QTest::newRow("nothing") << "суши" << QStringList{};
    }

    void stopListSearch()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        const auto stopItem = [](const char *id, const char *name, const char *category, bool stopped) {
            StopItem i;
            i.productVariantId = QLatin1String(id);
            i.name = QString::fromUtf8(name);
            i.category = QString::fromUtf8(category);
            i.stopped = stopped;
            return i;
        };
        // Stopped and available items alternate, so returning them in the given order would not
        // pass for sorting.
        const QList<StopItem> items{stopItem("a", "Плов", "Горячее", false), stopItem("b", "Плов с бараниной", "Горячее", true),
                                    stopItem("c", "Морс", "Напитки", false), stopItem("d", "Айран", "Напитки", true)};
        QStringList ids;
        for (const StopItem &i : StopListForm::shownItems(items, search))
            ids << i.productVariantId;
        QCOMPARE(ids, shown);
    }

    // Takes one form through refusal, a typed reason and a ready-made one, then builds a second in
    // Kazakh to show that the reason handed over is in the form's language.
    void stopReason()
    {
        // Filled by the callbacks of both forms, so each check on it must follow the confirm() it
        // belongs to.
        QString given;
        StopReasonForm form(QStringLiteral("Плов"), ru, [&](const QString &reason) { given = reason; });
        QCOMPARE(form.title(), QStringLiteral("«Плов» в стоп"));
        QVERIFY(!form.canConfirm());
        // With no cause chosen, confirm() itself refuses, so the rule does not rest on a disabled
        // button.
        QVERIFY(!form.confirm());
        form.choose(QStringLiteral("OTHER"));
        QVERIFY(form.showField());
        // Two letters once the blanks are removed, which is too short for a typed reason.
        form.setText(QStringLiteral("  ок  "));
        QVERIFY(!form.canConfirm());
        form.setText(QStringLiteral("  нет газа  "));
        QCOMPARE(form.reasonText(), QStringLiteral("нет газа"));
        // Leaving OTHER hides the field, and the text typed there is not used: the callback below
        // receives the wording of this cause.
        form.choose(QStringLiteral("RAN_OUT"));
        QVERIFY(!form.showField());
        QVERIFY(form.confirm());
        QCOMPARE(given, QStringLiteral("Закончились продукты"));
        // A form hands over its reason once; a second press is refused.
        QVERIFY(!form.confirm());
        StopReasonForm kazakh(QStringLiteral("Палау"), kk, [&](const QString &reason) { given = reason; });
        QCOMPARE(kazakh.title(), QStringLiteral("«Палау» стопқа"));
        kazakh.choose(QStringLiteral("RAN_OUT"));
        QVERIFY(kazakh.confirm());
        QCOMPARE(given, QStringLiteral("Өнім таусылды"));
        QStringList keys;
        for (const QVariant &cause : form.causes())
            keys << cause.toMap().value(QStringLiteral("key")).toString();
        // The order is checked too, with the free-text cause last.
        QCOMPARE(keys, (QStringList{"stopReason-RAN_OUT", "stopReason-EQUIPMENT", "stopReason-PACKAGING",
                                    "stopReason-OTHER"}));
    }
};

// Creates the application object before the tests run, which the font measuring in fitNumberSize
// needs.
QTEST_MAIN(TestAssemblyRules)
#include "tst_assembly_rules.moc"
