// The kitchen screens' decisions as pure functions: timers, card looks, flags, blocks, modifier
// lines, chips, open dishes and totals, layout arithmetic, error texts, the sheets' forms, the
// card menu, the kitchen colours and the brand mark's path reader.
#include "kit/brand/vemba_art.h"
#include "kit/controls/kelmar_icons.h"
#include "app/i18n/kk_strings.h"
#include "kit/i18n/kk_words.h"
#include "app/i18n/strings.h"
#include "app/kitchen/local_time.h"
#include "kit/net/api_exception.h"
#include "kit/net/format_error.h"
#include "kit/net/offline_exception.h"
#include "app/net/server_address.h"
#include "app/state/controller_errors.h"
#include "kit/theme/kelmar_theme.h"
#include "app/ui/station/card_menu.h"
#include "app/ui/station/card_view.h"
#include "app/ui/core/error_text.h"
#include "app/ui/core/kds_colors.h"
#include "app/ui/core/kds_format.h"
#include "app/ui/core/kds_layout.h"
#include "app/ui/station/problem_form.h"
#include "app/ui/sheets/remake_form.h"

#include <QGuiApplication>
#include <QTest>

#include <functional>

using TaskTweak = std::function<void(KitchenTask &)>;
// Qt Test keeps row values in QVariant, so a column of type TaskTweak or KdsColor needs its
// metatype declared. The macro specialises a Qt template, which is why both declarations stand at
// global scope and not in the unnamed namespace below.
Q_DECLARE_METATYPE(TaskTweak)
Q_DECLARE_METATYPE(KdsColor)

namespace {

// References, not copies. The tests hand them to forms and view builders, so the tables behind
// them must stay alive for the whole run.
const Strings &ru = Strings::instance();
const Strings &kk = stringsFor(QStringLiteral("kk"));

// A local wall-clock time on a fixed day, as the records hold it.
QDateTime local(int h, int m, int s = 0)
{
    // The wall time goes to UTC and back, so the result has the same form the kitchen code works
    // with. The conversion result is dereferenced without a check, so pass only hours and minutes
    // that exist on this day.
    return kdsLocalAt(*kdsLocalWallToUtc(QDate(2026, 3, 10), QTime(h, m, s)));
}

// The fixed present for the whole suite. Expected texts such as 10:00 or 01:05 are distances from
// this moment, so moving it means recalculating the rows that use absolute times like 14:20 or
// 18:30. It is built before main runs, hence before the application object exists.
const QDateTime now = local(14, 0);

// The item id is derived from the name, so two dishes with the same name share one orderItemId.
// The key checks rely on this form: "Плов" gives "oi-Плов".
TaskItem dish(const QString &name, const QString &status = QStringLiteral("WAITING"), qint64 quantity = 1)
{
    TaskItem i;
    i.orderItemId = QStringLiteral("oi-") + name;
    i.name = name;
    i.quantity = quantity;
    i.status = status;
    return i;
}

// A task that came in ten minutes ago, started, nothing special.
KitchenTask task()
{
    // The creation and planned start times are equal, so the timer reads 10:00 at `now` whichever
    // of the two it counts from. The first dish is COOKING and the second WAITING, which gives the
    // tests one dish in each state. Fields not set here keep their defaults, and tests change
    // their own copy.
    KitchenTask t;
    t.id = QStringLiteral("t1");
    t.orderId = QStringLiteral("o1");
    t.orderNumber = 12;
    t.orderType = QStringLiteral("DINE_IN");
    t.source = QStringLiteral("POS");
    t.status = QStringLiteral("COOKING");
    t.createdAt = now.addSecs(-600);
    t.plannedStartAt = now.addSecs(-600);
    t.items = {dish(QStringLiteral("Плов"), QStringLiteral("COOKING")), dish(QStringLiteral("Лагман"))};
    return t;
}

} // namespace

// Qt Test runs the private slots in order of declaration and pairs a slot with the one of the same
// name ending in _data, which supplies its rows. Renaming one half of a pair breaks the link. A
// failed check leaves the current slot at once, so later checks in it do not run for that row.
// Each slot starts from a fresh task(), dish() or form, and nothing is carried from one slot to
// the next.
class TestUiRules : public QObject
{
    Q_OBJECT

private slots:
    // The rows fix the rule that the timer counts from the later of creation and planned start and
    // does not go below zero. With creation at 14:00 and a planned start at 14:05, 14:04 still
    // shows 00:00 and 14:07:30 shows 02:30. From one hour on, the text gains an hour part without
    // a leading zero: 15:05:09 gives 1:00:09.
    void elapsed_data()
    {
        QTest::addColumn<QDateTime>("created");
        QTest::addColumn<QDateTime>("planned");
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("text");
        const QDateTime c = local(14, 0);
        const QDateTime p = local(14, 5);
        QTest::newRow("planned later, before it") << c << p << local(14, 4) << "00:00";
        QTest::newRow("planned later, after it") << c << p << local(14, 7, 30) << "02:30";
        QTest::newRow("an hour on") << c << p << local(15, 5, 9) << "1:00:09";
        QTest::newRow("created later than planned") << local(14, 2) << local(14, 0) << local(14, 9, 5) << "07:05";
        QTest::newRow("no createdAt") << QDateTime() << local(14, 0) << local(14, 7, 5) << "07:05";
        QTest::newRow("ten hours") << c << c << local(23, 59, 59) << "9:59:59";
    }

    void elapsed()
    {
        QFETCH(QDateTime, created);
        QFETCH(QDateTime, planned);
        QFETCH(QDateTime, at);
        QFETCH(QString, text);
        KitchenTask t = task();
        // The column type cannot hold a missing value, so a row passes an invalid QDateTime and it
        // becomes nullopt here. In that case the planned start alone sets the beginning of the
        // count.
        t.createdAt = created.isValid() ? std::optional(created) : std::nullopt;
        t.plannedStartAt = planned;
        QCOMPARE(elapsedText(t, at), text);
    }

    void hoursAndMinutes()
    {
        QCOMPARE(hhmm(local(9, 5)), QStringLiteral("09:05"));
        // Seconds are cut off, not rounded: 23:59:59 must stay 23:59 and not roll over to the next
        // day.
        QCOMPARE(hhmm(local(23, 59, 59)), QStringLiteral("23:59"));
        // A time held in UTC reads in its own zone.
        QCOMPARE(hhmm(QDateTime(QDate(2026, 3, 10), QTime(7, 30), Qt::UTC)), QStringLiteral("07:30"));
        // An absent time gives an absent text, not an empty or zero one, so callers can leave out
        // the whole phrase around it.
        QVERIFY(!hhmm(std::optional<QDateTime>()));
    }

    // The expected numbers follow from a gap of 12 between cards. Columns are the whole part of
    // (available + 12) / (minimum + 12), held between 1 and 12, and the width is what remains
    // after the gaps, shared out and cut to a whole number. For 960 and a minimum of 236: 972 /
    // 248 gives 3 columns, and (960 - 24) / 3 = 312.
    void cardWidths_data()
    {
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("960 gives 3 of 312") << 960.0 << 1.0 << 312 << 3;
        QTest::newRow("200 gives 1 of 200") << 200.0 << 1.0 << 200 << 1;
        QTest::newRow("5000 stops at 12") << 5000.0 << 1.0 << 405 << 12;
        QTest::newRow("1240 gives 5") << 1240.0 << 1.0 << 238 << 5;
        // The scale enlarges the minimum width but not the gap: 236 × 1.2 = 283.2, so 1252 / 295.2
        // gives 4 columns, and (1240 - 36) / 4 = 301.
        QTest::newRow("1240 at large text gives 4") << 1240.0 << 1.2 << 301 << 4;
        // The boundary itself counts as fitting: two cards of 236 and one gap of 12 make exactly
        // 484. One unit less drops to a single column, which then takes the full 483.
        QTest::newRow("exactly two") << 484.0 << 1.0 << 236 << 2;
        QTest::newRow("just under two") << 483.0 << 1.0 << 483 << 1;
    }

    void cardWidths()
    {
        QFETCH(double, available);
        QFETCH(double, scale);
        QFETCH(int, width);
        QFETCH(int, columns);
        // Both functions get the same arguments because they must agree on the column count. If
        // they drifted apart, cards would overflow the row or leave a hole at its end.
        QCOMPARE(kdslayout::cardColumns(available, 236, scale), columns);
        QCOMPARE(kdslayout::cardWidth(available, 236, scale), width);
    }

    void screenRules()
    {
        // The large scale needs both enough width and enough height. 1920 × 900 fails on height
        // and 1799 × 1000 fails on width by one unit, while 1800 × 1000 just passes.
        QCOMPARE(kdslayout::textScale(1920, 1080), 1.2);
        QCOMPARE(kdslayout::textScale(1920, 900), 1.0);
        QCOMPARE(kdslayout::textScale(1800, 1000), 1.2);
        QCOMPARE(kdslayout::textScale(1799, 1000), 1.0);
        QVERIFY(kdslayout::isLow(780));
        QVERIFY(!kdslayout::isLow(800));
        // A true second argument switches the rule off even at a width that would otherwise
        // trigger it. With false, 900 is narrow enough and 1000 no longer is.
        QVERIFY(!kdslayout::offlineBelow(900, true));
        QVERIFY(kdslayout::offlineBelow(900, false));
        QVERIFY(!kdslayout::offlineBelow(1200, false));
        QVERIFY(!kdslayout::offlineBelow(1000, false));
        // The width limit grows with the text scale. 1100 is wide enough at normal size, but at
        // 1.2 the limit of 1000 becomes 1200, so 1100 falls under it.
        QVERIFY(kdslayout::offlineBelow(1100, false, 1.2));
        QCOMPARE(kdslayout::totalsWidth(1199), 300);
        QCOMPARE(kdslayout::totalsWidth(1200), 360);
        QCOMPARE(kdslayout::tilesPerRow(600), 3);
        QCOMPARE(kdslayout::tilesPerRow(599), 2);
        // Tiles have a gap of 8 and keep the fraction, unlike card widths, which are whole
        // numbers. Three tiles in 600 lose two gaps, giving 584 / 3, and two tiles in 500 lose
        // one, giving 246.
        QCOMPARE(kdslayout::tileWidth(600), (600 - 16) / 3.0);
        QCOMPARE(kdslayout::tileWidth(500), (500 - 8) / 2.0);
    }

    // How each kind of card looks: head colours, border, flag and its ink, timer ink.
    void cardLooks_data()
    {
        QTest::addColumn<TaskTweak>("tweak");
        QTest::addColumn<KdsColor>("headTint");
        QTest::addColumn<KdsColor>("border");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<KdsColor>("flagInk");
        QTest::addColumn<KdsColor>("timerInk");
        // The typed TaskTweak parameter turns each lambda into the std::function type the column
        // was declared with. A lambda streamed directly would have a type of its own and would not
        // match the column.
        const auto row = [](const char *name, TaskTweak tweak, KdsColor head, KdsColor border, const char *flag,
                            KdsColor flagInk, KdsColor timerInk) {
            QTest::newRow(name) << tweak << head << border << QString::fromUtf8(flag) << flagInk << timerInk;
        };
        row("plain", [](KitchenTask &) {}, KdsColor::headTint, KdsColor::none, "", KdsColor::headInk, KdsColor::headInk);
        // Two states are set on purpose, to fix their rank: the flag must say cancelled although
        // the card is overdue too.
        row("cancelled and overdue", [](KitchenTask &t) {
            t.status = QStringLiteral("CANCELLED");
            t.visualState = QStringLiteral("OVERDUE");
        }, KdsColor::dangerTint, KdsColor::dangerBorder, "отменён", KdsColor::dangerInk, KdsColor::dangerInk);
        row("problem", [](KitchenTask &t) { t.status = QStringLiteral("PROBLEM"); },
            KdsColor::dangerTint, KdsColor::none, "проблема", KdsColor::dangerInk, KdsColor::dangerInk);
        // For a remake, the visual state picks the colours while the flag keeps naming the remake.
        // WARNING gives the warning tint here, and OVERDUE in the next row gives the danger tint.
        // Neither has a border, unlike a late order.
        row("remake close to late", [](KitchenTask &t) {
            t.remakeOf = QStringLiteral("t0");
            t.visualState = QStringLiteral("WARNING");
        }, KdsColor::warnTint, KdsColor::none, "переделка", KdsColor::warnInk, KdsColor::warnInk);
        row("remake overdue keeps the danger head", [](KitchenTask &t) {
            t.remakeOf = QStringLiteral("t0");
            t.visualState = QStringLiteral("OVERDUE");
        }, KdsColor::dangerTint, KdsColor::none, "переделка", KdsColor::dangerInk, KdsColor::dangerInk);
        row("late by the server", [](KitchenTask &t) { t.orderLate = true; },
            KdsColor::dangerTint, KdsColor::dangerBorder, "опаздывает", KdsColor::dangerInk, KdsColor::dangerInk);
        // The moment equals `now` exactly, so this row holds the boundary: an order is late from
        // that instant on, not only after it. The look must match the one set by the orderLate
        // mark.
        row("late at the start-late moment", [](KitchenTask &t) { t.orderStartLateAt = now; },
            KdsColor::dangerTint, KdsColor::dangerBorder, "опаздывает", KdsColor::dangerInk, KdsColor::dangerInk);
        row("close to late", [](KitchenTask &t) { t.visualState = QStringLiteral("WARNING"); },
            KdsColor::warnTint, KdsColor::none, "", KdsColor::warnInk, KdsColor::warnInk);
        // The promised time becomes the flag itself. The order line then leaves it out, as
        // orderLine() checks, so the time is not shown twice.
        row("pre-order", [](KitchenTask &t) {
            t.timing = QStringLiteral("PREORDER");
            t.promisedAt = local(18, 30);
        }, KdsColor::headTint, KdsColor::none, "к 18:30", KdsColor::freshAccent, KdsColor::headInk);
        // At 59 seconds the card is still new, one second before the limit that
        // timerTextsAndMoments() works with. The items are replaced because the first dish of
        // task() is already COOKING. The planned start stays ten minutes back and does not make
        // the card old.
        row("new", [](KitchenTask &t) {
            t.status = QStringLiteral("QUEUED");
            t.items = {dish(QStringLiteral("Плов"))};
            t.createdAt = now.addSecs(-59);
        }, KdsColor::headTint, KdsColor::freshAccent, "новый", KdsColor::freshAccent, KdsColor::headInk);
        // Created five minutes ago, the card is past the time when it counts as new, so the hold
        // shows. The flag gives the start time, and the timer goes muted because the order is not
        // due to start yet.
        row("on hold", [](KitchenTask &t) {
            t.status = QStringLiteral("QUEUED");
            t.items = {dish(QStringLiteral("Плов"))};
            t.createdAt = now.addSecs(-300);
            t.holdUntil = local(14, 20);
        }, KdsColor::headTint, KdsColor::none, "старт в 14:20", KdsColor::headInk, KdsColor::inkMuted);
        row("paused", [](KitchenTask &t) { t.status = QStringLiteral("PAUSED"); },
            KdsColor::headTint, KdsColor::none, "пауза", KdsColor::headInk, KdsColor::headInk);
        row("urgent", [](KitchenTask &t) { t.priority = 1; },
            KdsColor::headTint, KdsColor::none, "срочно", KdsColor::headInk, KdsColor::headInk);
        // Both states could claim the flag, and pause ranks above priority. The priority is 2 here
        // and 1 in the row before, so values above 1 are covered as well.
        row("paused and urgent says paused", [](KitchenTask &t) {
            t.status = QStringLiteral("PAUSED");
            t.priority = 2;
        }, KdsColor::headTint, KdsColor::none, "пауза", KdsColor::headInk, KdsColor::headInk);
    }

    void cardLooks()
    {
        QFETCH(TaskTweak, tweak);
        QFETCH(KdsColor, headTint);
        QFETCH(KdsColor, border);
        QFETCH(QString, flag);
        QFETCH(KdsColor, flagInk);
        QFETCH(KdsColor, timerInk);
        KitchenTask t = task();
        // The tweak changes a fresh copy of the task in place, so a row lists only what differs
        // from the plain card and cannot affect the next one.
        tweak(t);
        const CardView v = cardViewOf(t, now, QStringLiteral("ASSEMBLY"), ru);
        QCOMPARE(v.key, QStringLiteral("task-t1"));
        QCOMPARE(v.headTint, headTint);
        QCOMPARE(v.border, border);
        QCOMPARE(v.flag, flag);
        QCOMPARE(v.flagInk, flagInk);
        QCOMPARE(v.timerInk, timerInk);
    }

    void kazakhFlags()
    {
        KitchenTask t = task();
        t.timing = QStringLiteral("PREORDER");
        t.promisedAt = local(18, 30);
        // Kazakh puts the time in the dative case where Russian uses a preposition. The expected
        // text comes from kkCase itself, so this checks that the flag uses the helper, not which
        // ending the helper picks.
        QCOMPARE(cardViewOf(t, now, QStringLiteral("ASSEMBLY"), kk).flag, kkCase(QStringLiteral("18:30"), KkCase::dat));
        t = task();
        t.status = QStringLiteral("QUEUED");
        t.items = {dish(QStringLiteral("Плов"))};
        t.holdUntil = local(14, 20);
        t.createdAt = now.addSecs(-300);
        QCOMPARE(cardViewOf(t, now, QStringLiteral("ASSEMBLY"), kk).flag, QStringLiteral("бастау: 14:20"));
    }

    void orderLine()
    {
        KitchenTask t = task();
        t.promisedAt = local(18, 30);
        QCOMPARE(cardViewOf(t, now, {}, ru).orderLine, QStringLiteral("№ 12 · Зал к 18:30"));
        t.timing = QStringLiteral("PREORDER");
        // Once the order is a pre-order, the promised time leaves the line, since the flag carries
        // it. The same task without that timing showed it two lines above.
        QCOMPARE(cardViewOf(t, now, {}, ru).orderLine, QStringLiteral("№ 12 · Зал"));
        t = task();
        // KIOSK stands for an order type without a word of its own here: the line falls back to
        // the general "Заказ" instead of showing the raw code.
        t.orderType = QStringLiteral("KIOSK");
        QCOMPARE(cardViewOf(t, now, {}, ru).orderLine, QStringLiteral("№ 12 · Заказ"));
        t.orderType = QStringLiteral("PICKUP");
        t.promisedAt = local(18, 30);
        QCOMPARE(cardViewOf(t, now, {}, kk).orderLine,
                 QStringLiteral("№ 12 · Өзі алып кету ") + kkCase(QStringLiteral("18:30"), KkCase::dat));
    }

    void blocks()
    {
        KitchenTask t = task();
        t.status = QStringLiteral("CANCELLED");
        t.cancelledAt = local(13, 55);
        t.cancelReason = QStringLiteral("Гость отказался");
        CardView v = cardViewOf(t, now, {}, ru);
        QCOMPARE(v.cancelledBlock, QStringLiteral("Отменён в 13:55. Не доделывайте. Причина: Гость отказался"));
        QVERIFY(v.cancelled);
        // The task's dishes are still COOKING and WAITING, so these results come from the
        // cancelled order and not from the dish status. Cancelling closes each dish: struck
        // through, without a chip and deaf to taps.
        for (const DishView &d : v.dishes) {
            QVERIFY(d.done);
            QVERIFY(!d.tappable);
            QVERIFY(!d.showChip);
        }
        // With neither time nor reason the sentence must close up: no "в" without a time, no
        // "Причина:" without a reason and no trailing full stop.
        t.cancelledAt.reset();
        t.cancelReason.reset();
        QCOMPARE(cardViewOf(t, now, {}, ru).cancelledBlock, QStringLiteral("Отменён. Не доделывайте"));

        t = task();
        t.remakeOf = QStringLiteral("t0");
        // A remake without a reason has no block at all. The flag on the head already says it is a
        // remake, and the block would add only an empty label.
        QVERIFY(cardViewOf(t, now, {}, ru).remakeBlock.isEmpty());
        t.remakeReason = QStringLiteral("Подгорело");
        QCOMPARE(cardViewOf(t, now, {}, ru).remakeBlock, QStringLiteral("Переделка: Подгорело"));

        t = task();
        t.status = QStringLiteral("PROBLEM");
        t.problemReason = QStringLiteral("EQUIPMENT");
        t.problemComment = QStringLiteral("Печь не греет");
        QCOMPARE(cardViewOf(t, now, {}, ru).problemBlock, QStringLiteral("Проблема: Оборудование · Печь не греет"));
        // A reason code the tables do not know is shown as "other" in the chosen language, so a
        // new code does not reach the cook as raw text. With no comment the separating dot goes
        // too.
        t.problemReason = QStringLiteral("SOMETHING_NEW");
        t.problemComment.reset();
        QCOMPARE(cardViewOf(t, now, {}, kk).problemBlock, QStringLiteral("Мәселе: Басқа"));

        t = task();
        t.orderComment = QStringLiteral("Без кинзы");
        // The pending mark on the order itself drives waitsForNetwork. A single pending dish is a
        // separate mark, checked in chips().
        t.pending = true;
        v = cardViewOf(t, now, {}, ru);
        QCOMPARE(v.commentBlock, QStringLiteral("Комментарий: Без кинзы"));
        QVERIFY(v.waitsForNetwork);
        QVERIFY(!cardViewOf(task(), now, {}, ru).waitsForNetwork);
    }

    // The whole-order button and dish taps follow how the station marks progress.
    void ordersOnly_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("readyBy");
        QTest::addColumn<bool>("button");
        // The button depends on two things: who marks readiness and the status. PAUSED and QUEUED
        // offer it to the kitchen, while PROBLEM and STATION_READY do not. The COOKING row fails
        // only because assembly marks ready.
        QTest::newRow("paused, kitchen marks ready") << "PAUSED" << "KITCHEN" << true;
        QTest::newRow("queued, kitchen") << "QUEUED" << "KITCHEN" << true;
        QTest::newRow("cooking, assembly marks ready") << "COOKING" << "ASSEMBLY" << false;
        QTest::newRow("problem, kitchen") << "PROBLEM" << "KITCHEN" << false;
        QTest::newRow("station ready, kitchen") << "STATION_READY" << "KITCHEN" << false;
    }

    void ordersOnly()
    {
        QFETCH(QString, status);
        QFETCH(QString, readyBy);
        QFETCH(bool, button);
        KitchenTask t = task();
        t.marks = QStringLiteral("ORDERS");
        t.status = status;
        const CardView v = cardViewOf(t, now, readyBy, ru);
        QCOMPARE(v.orderReady, button);
        // Runs for each row, with or without the button: when the station marks whole orders, no
        // single dish may show a chip or take a tap.
        for (const DishView &d : v.dishes) {
            QVERIFY(!d.showChip);
            QVERIFY(!d.tappable);
        }
    }

    void dishTaps_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("tappable");
        // The status also serves as the row name, so a failure report names the status that broke.
        // Only a queued or cooking order takes dish taps. A paused one must be resumed first, even
        // though its first dish is still COOKING.
        for (const char *s : {"QUEUED", "COOKING"})
            QTest::newRow(s) << s << true;
        for (const char *s : {"PAUSED", "PROBLEM", "STATION_READY", "CANCELLED"})
            QTest::newRow(s) << s << false;
    }

    void dishTaps()
    {
        QFETCH(QString, status);
        QFETCH(bool, tappable);
        KitchenTask t = task();
        t.status = status;
        const CardView v = cardViewOf(t, now, {}, ru);
        QCOMPARE(v.dishes.first().tappable, tappable);
        // The key joins the task id and the order item id, so equal item ids in two tasks still
        // give different keys. The list rows in openDishesAndTotals() use the prefix "row-" in
        // place of "dish-".
        QCOMPARE(v.dishes.first().key, QStringLiteral("dish-t1-oi-Плов:0"));
    }

    void modifiers()
    {
        TaskItem i = dish(QStringLiteral("Бургер"));
        i.modifiers = {QStringLiteral("  Без лука"), QStringLiteral("Сыр"), QStringLiteral("без соуса"),
                       QStringLiteral("пиязсыз"), QStringLiteral("Острый")};
        // There are three kinds for five modifiers, matched by position, so the last two have
        // none. A kind that is present wins over the wording: "Без лука" with an empty kind and
        // "без соуса" with ADD are both shown as additions, while "Сыр" with EXCLUDE is shown as
        // left out.
        i.modifierKinds = {QString(), QStringLiteral("EXCLUDE"), QStringLiteral("ADD")};
        i.comment = QStringLiteral("Соус отдельно");
        // Five modifiers and the comment make six lines, with the comment last and in the strong
        // exclusion style. The text is not trimmed: "  Без лука" keeps its two leading spaces
        // after the plus sign.
        const QList<ModifierLine> lines = modifierLines(i);
        QCOMPARE(lines.size(), 6);
        // An empty kind entry is an entry that is not "EXCLUDE".
        QCOMPARE(lines.at(0), (ModifierLine{QStringLiteral("+   Без лука"), KdsColor::inkMuted, 500}));
        QCOMPARE(lines.at(1), (ModifierLine{QStringLiteral("Сыр"), KdsColor::excludeInk, 800}));
        QCOMPARE(lines.at(2), (ModifierLine{QStringLiteral("+ без соуса"), KdsColor::inkMuted, 500}));
        // Beyond the kinds, the text decides.
        QCOMPARE(lines.at(3), (ModifierLine{QStringLiteral("пиязсыз"), KdsColor::excludeInk, 800}));
        QCOMPARE(lines.at(4), (ModifierLine{QStringLiteral("+ Острый"), KdsColor::inkMuted, 500}));
        QCOMPARE(lines.at(5), (ModifierLine{QStringLiteral("Соус отдельно"), KdsColor::excludeInk, 800}));

        TaskItem plain = dish(QStringLiteral("Плов"));
        // With no kinds at all, even the first modifier is judged by its text. "без" at the start
        // marks an exclusion, which is shown without a plus sign and in heavy type.
        plain.modifiers = {QStringLiteral("без моркови")};
        QCOMPARE(modifierLines(plain).first(), (ModifierLine{QStringLiteral("без моркови"), KdsColor::excludeInk, 800}));
    }

    void chips()
    {
        TaskItem i = dish(QStringLiteral("Плов"));
        QCOMPARE(dishChip(i, ru), (DishChipView{QStringLiteral("Ждёт"), KdsColor::waitingTint, KdsColor::waitingInk}));
        i.status = QStringLiteral("COOKING");
        QCOMPARE(dishChip(i, ru), (DishChipView{QStringLiteral("Готовится"), KdsColor::cookingTint, KdsColor::cookingInk}));
        i.status = QStringLiteral("READY");
        QCOMPARE(dishChip(i, kk), (DishChipView{QStringLiteral("Дайын"), KdsColor::readyTint, KdsColor::readyInk}));
        KitchenTask t = task();
        // Pending and status are independent: a dish whose tap is still waiting keeps its chip,
        // and the view carries the pending mark beside it.
        t.items.first().pending = true;
        t.items.last().status = QStringLiteral("READY");
        const CardView v = cardViewOf(t, now, {}, ru);
        QVERIFY(v.dishes.first().pending);
        QVERIFY(v.dishes.first().showChip);
        // A ready dish is struck through and shows no chip, on the ready background.
        QVERIFY(v.dishes.last().done);
        QVERIFY(v.dishes.last().ready);
        QVERIFY(!v.dishes.last().showChip);
    }

    void openDishesAndTotals()
    {
        // All burgers share a name and an item id and differ only in quantity and modifiers, so
        // the totals below can split them only by modifiers.
        const auto burger = [](qint64 quantity, QStringList modifiers) {
            TaskItem i = dish(QStringLiteral("Бургер"), QStringLiteral("WAITING"), quantity);
            i.modifiers = modifiers;
            return i;
        };
        KitchenTask a = task();
        a.id = QStringLiteral("a");
        // The finished "Плов" must not appear among the open dishes, although its order is still
        // cooking.
        a.items = {burger(2, {QStringLiteral("Двойной сыр")}), dish(QStringLiteral("Плов"), QStringLiteral("READY"))};
        KitchenTask b = task();
        b.id = QStringLiteral("b");
        b.status = QStringLiteral("QUEUED");
        b.items = {burger(1, {QStringLiteral("Двойной сыр")}), burger(1, {})};
        KitchenTask c = task();
        c.id = QStringLiteral("c");
        c.items = {burger(4, {QStringLiteral("Острый"), QStringLiteral("Двойной сыр")}),
                   burger(1, {QStringLiteral("Двойной сыр"), QStringLiteral("Острый")})};
        KitchenTask paused = task();
        paused.id = QStringLiteral("p");
        paused.status = QStringLiteral("PAUSED");
        KitchenTask problem = task();
        problem.id = QStringLiteral("x");
        problem.status = QStringLiteral("PROBLEM");

        // Two orders are skipped whole, the paused one and the one with a problem, and so is the
        // READY dish of the first. One burger from "a" and two each from "b" and "c" leave 5
        // entries, in the order the tasks were passed in.
        const QList<OpenDish> open = openDishes({a, paused, b, problem, c});
        QCOMPARE(open.size(), 5);
        QCOMPARE(open.at(0).task.id, QStringLiteral("a"));
        QCOMPARE(open.at(1).task.id, QStringLiteral("b"));
        // Portions add up quantities, not entries: 2 + 1 + 1 + 4 + 1 = 9.
        QCOMPARE(portions(open), 9);

        const QList<DishTotal> totals = dishTotals(open);
        // Five entries fall into four groups: the burgers with only double cheese from "a" and "b"
        // merge into 2 + 1 = 3. Counts are sums of quantities, so the single entry with 4 portions
        // comes first.
        QCOMPARE(totals.size(), 4);
        // Largest first; the same modifiers in another order are another dish.
        QCOMPARE(totals.at(0).count, 4);
        QCOMPARE(totals.at(0).first.modifiers.first(), QStringLiteral("Острый"));
        QCOMPARE(totals.at(1).count, 3);
        QCOMPARE(totals.at(1).first.modifiers, QStringList{QStringLiteral("Двойной сыр")});
        // Equal counts keep the order first seen: the plain burger before the other order.
        QCOMPARE(totals.at(2).count, 1);
        QVERIFY(totals.at(2).first.modifiers.isEmpty());
        QCOMPARE(totals.at(3).count, 1);

        // Index 1 is the first burger of order "b". A list row has no coloured head, so its timer
        // uses the ordinary ink where a card would use headInk.
        const DishView row = dishRowOf(open.at(1), now, ru);
        QCOMPARE(row.key, QStringLiteral("row-b-oi-Бургер:0"));
        QCOMPARE(row.orderNumber, QStringLiteral("№ 12"));
        QCOMPARE(row.timer, QStringLiteral("10:00"));
        QCOMPARE(row.timerInk, KdsColor::ink);

        KitchenTask late = a;
        late.orderLate = true;
        // An OpenDish holds the dish and its order, and the row takes its lateness from the order.
        // The order in the braces matters: the dish first, then the task.
        QCOMPARE(dishRowOf({late.items.first(), late}, now, ru).timerInk, KdsColor::dangerInk);
        // The rule for stations that mark whole orders holds in the dish list as it does on cards:
        // no chip and no tap.
        late.marks = QStringLiteral("ORDERS");
        const DishView ordersRow = dishRowOf({late.items.first(), late}, now, ru);
        QVERIFY(!ordersRow.showChip);
        QVERIFY(!ordersRow.tappable);
    }

    void dishComment()
    {
        TaskItem one = dish(QStringLiteral("Плов"));
        TaskItem two = one;
        two.comment = QStringLiteral("без соли");
        KitchenTask t = task();
        // The comment is part of what makes a dish the same. The two plain portions are added up
        // although the commented one stands between them, so grouping does not depend on
        // neighbours.
        t.items = {one, two, one};
        const QList<DishTotal> totals = dishTotals(openDishes({t}));
        QCOMPARE(totals.size(), 2);
        QCOMPARE(totals.first().count, 2);
    }

    void timerTextsAndMoments()
    {
        KitchenTask a = task();
        KitchenTask b = task();
        b.createdAt = now.addSecs(-65);
        b.plannedStartAt = now.addSecs(-65);
        // One text for the whole station, with the timers joined by commas in task order. The
        // second task moved both its times, because the timer runs from the later of the two. No
        // tasks give an empty text.
        QCOMPARE(stationTimes({a, b}, now), QStringLiteral("10:00,01:05"));
        QCOMPARE(stationTimes({}, now), QString());

        // The next moment at which a look changes by itself.
        KitchenTask fresh = task();
        fresh.status = QStringLiteral("QUEUED");
        fresh.items = {dish(QStringLiteral("Плов"))};
        fresh.createdAt = now.addSecs(-10);
        // A card stops being new 60 seconds after creation. This one is 10 seconds old, so its
        // look changes in 50.
        QCOMPARE(nextLookChange({fresh}, now), now.addSecs(50));
        KitchenTask startLate = task();
        startLate.orderStartLateAt = now.addSecs(20);
        // The earliest moment over all tasks wins: 20 seconds for the start-late time against 50
        // for the fresh card.
        QCOMPARE(nextLookChange({fresh, startLate}, now), now.addSecs(20));
        KitchenTask held = fresh;
        // Ten minutes of age put the end of the new state in the past, so the end of the hold is
        // the next moment left. Moments already gone by must not be returned.
        held.createdAt = now.addSecs(-600);
        held.holdUntil = now.addSecs(5);
        QCOMPARE(nextLookChange({held}, now), now.addSecs(5));
        // An ordinary cooking order has no change ahead, and the result is empty, not `now` or a
        // far date. A caller has to check it before setting a timer.
        QVERIFY(!nextLookChange({task()}, now));
    }

    void errorTexts_data()
    {
        // An exception_ptr keeps the real type of the error inside a single column type, so
        // errorText() can tell the rows apart as it would after a catch.
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("taps, unbound") << std::make_exception_ptr(TapsNotSent(true))
                                       << Strings::instance().tapsNotSentUnpaired();
        QTest::newRow("taps") << std::make_exception_ptr(TapsNotSent(false)) << Strings::instance().tapsNotSent();
        QTest::newRow("empty address") << std::make_exception_ptr(ServerAddressError(ServerAddressProblem::empty))
                                       << "Укажите адрес компьютера филиала";
        QTest::newRow("cleartext address")
            << std::make_exception_ptr(ServerAddressError(ServerAddressProblem::cleartext))
            << Strings::instance().addressCleartext();
        QTest::newRow("store") << std::make_exception_ptr(SecureStoreUnavailable()) << Strings::instance().secureStore();
        // The technical detail "refused" does not reach the screen; the fixed offline text takes
        // its place.
        QTest::newRow("offline") << std::make_exception_ptr(OfflineException(QStringLiteral("refused")))
                                 << "Нет связи с Vemba";
        // For an answer from the server, the server's own message is shown unchanged, and neither
        // the status number nor the code appears.
        QTest::newRow("server") << std::make_exception_ptr(ApiException(409, QStringLiteral("CONFLICT"),
                                                                        QStringLiteral("Заказ уже готов")))
                                << "Заказ уже готов";
        // Errors without a text of their own get the general sentence. Their message, "boom" here,
        // is dropped, and a FormatError in the next row is treated the same way.
        QTest::newRow("anything else") << std::make_exception_ptr(std::runtime_error("boom"))
                                       << "Что-то пошло не так. Повторите действие";
        QTest::newRow("a format error") << std::make_exception_ptr(FormatError(QStringLiteral("x")))
                                        << "Что-то пошло не так. Повторите действие";
    }

    void errorTexts()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, text);
        QCOMPARE(errorText(error, ru), text);
    }

    void errorTextsInKazakh()
    {
        QCOMPARE(errorText(std::make_exception_ptr(OfflineException(QStringLiteral("x"))), kk),
                 QStringLiteral("Vemba жүйесімен байланыс жоқ"));
        QCOMPARE(errorText(std::make_exception_ptr(std::logic_error("x")), kk),
                 QStringLiteral("Бірдеңе дұрыс болмады. Әрекетті қайталаңыз"));
    }

    void problemForm()
    {
        KitchenTask t = task();
        t.items = {dish(QStringLiteral("Плов"), QStringLiteral("WAITING"), 2), dish(QStringLiteral("Лагман"))};
        QString sentCode;
        // Starts with a value so that the later check for an empty comment proves the callback
        // wrote nullopt. Had it begun empty, the check would pass even if nothing was passed on.
        std::optional<QString> sentComment = QStringLiteral("unset");
        int sends = 0;
        // The callback writes into the locals above by reference. They are declared before the
        // form and so outlive it; keep that order.
        ProblemForm form(t, ru, [&](const QString &code, const std::optional<QString> &comment) {
            ++sends;
            sentCode = code;
            sentComment = comment;
        });
        QCOMPARE(form.title(), QStringLiteral("Проблема · заказ № 12"));
        QCOMPARE(form.dishesLine(), QStringLiteral("2 × Плов · 1 × Лагман"));
        QCOMPARE(form.reasons().size(), 6);
        QCOMPARE(form.reasons().first().toMap().value(QStringLiteral("key")), QStringLiteral("reason-NO_INGREDIENT"));
        QVERIFY(!form.canSend());
        // Without a chosen reason, send() refuses by returning false and does not call the
        // callback, as the count of 0 confirms.
        QVERIFY(!form.send());
        QCOMPARE(sends, 0);
        QCOMPARE(form.commentLabel(), QStringLiteral("Комментарий, если нужно"));
        // The label depends on the reason: a missing ingredient asks what has run out, while with
        // no reason chosen the comment is marked as optional.
        form.choose(QStringLiteral("NO_INGREDIENT"));
        QCOMPARE(form.commentLabel(), QStringLiteral("Что закончилось"));
        form.choose(QStringLiteral("EQUIPMENT"));
        QCOMPARE(form.chosen(), QStringLiteral("EQUIPMENT"));
        // An unknown code is ignored and the previous choice stays, so the form can only send a
        // code from its own list.
        form.choose(QStringLiteral("NOT_A_REASON"));
        QCOMPARE(form.chosen(), QStringLiteral("EQUIPMENT"));
        // A comment made only of spaces counts as none and is sent as nullopt, not as an empty
        // string. Below, "  печь  " is trimmed before sending. The form stays usable after a send,
        // so it can be sent again.
        form.setComment(QStringLiteral("   "));
        QVERIFY(form.send());
        QCOMPARE(sentCode, QStringLiteral("EQUIPMENT"));
        QVERIFY(!sentComment);
        form.setComment(QStringLiteral("  печь  "));
        QVERIFY(form.send());
        QCOMPARE(sentComment, QStringLiteral("печь"));
        // The limit is applied when the text is set: 600 characters go in and comment() already
        // gives back 500.
        form.setComment(QString(600, u'x'));
        QCOMPARE(form.comment().size(), 500);
    }

    void remakeForm()
    {
        QString sent;
        // Without a title of its own, the form builds one from the order number. The second form
        // below passes a title, which replaces the built one completely.
        RemakeForm form(12, {dish(QStringLiteral("Плов"))}, std::nullopt, ru, [&](const QString &r) { sent = r; });
        QCOMPARE(form.title(), QStringLiteral("Переделка заказа № 12"));
        QCOMPARE(form.itemsLine(), QStringLiteral("1 × Плов"));
        QVERIFY(!form.canConfirm());
        form.choose(QStringLiteral("OTHER"));
        QVERIFY(form.showField());
        // The free reason needs three characters: "ab" is refused and "abc" accepted. The spaces
        // around it are removed before it is passed on.
        form.setText(QStringLiteral("ab"));
        QVERIFY(!form.canConfirm());
        form.setText(QStringLiteral("  abc  "));
        QVERIFY(form.canConfirm());
        QVERIFY(form.confirm());
        QCOMPARE(sent, QStringLiteral("abc"));
        // A ready-made reason hides the field and needs no text. The "abc" typed earlier must not
        // be sent along; the callback gets the wording of the chosen reason.
        form.choose(QStringLiteral("BURNT"));
        QVERIFY(!form.showField());
        QVERIFY(form.confirm());
        QCOMPARE(sent, QStringLiteral("Подгорело"));

        RemakeForm kazakh(7, {}, QStringLiteral("Свой заголовок"), kk, [&](const QString &r) { sent = r; });
        QCOMPARE(kazakh.title(), QStringLiteral("Свой заголовок"));
        QVERIFY(kazakh.itemsLine().isEmpty());
        // The callback gets the reason as text in the form's language, not as a code, so the same
        // choice BURNT arrives in Kazakh here and in Russian above.
        kazakh.choose(QStringLiteral("BURNT"));
        QVERIFY(kazakh.confirm());
        QCOMPARE(sent, QStringLiteral("Тым қатты пісті"));
    }

    void cardMenuEntries_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("entries");
        // Lists are compared whole, so the order of the entries counts too. An order with a
        // problem offers only its resolution, and a cancelled one only the acknowledgement;
        // neither can be paused or reported again.
        QTest::newRow("queued") << "QUEUED" << QStringList{"problem"};
        QTest::newRow("cooking") << "COOKING" << QStringList{"pause", "problem"};
        QTest::newRow("paused") << "PAUSED" << QStringList{"resume", "problem"};
        QTest::newRow("problem") << "PROBLEM" << QStringList{"resolve"};
        QTest::newRow("cancelled") << "CANCELLED" << QStringList{"cancelSeen"};
        QTest::newRow("station ready") << "STATION_READY" << QStringList{"problem"};
    }

    void cardMenuEntries()
    {
        QFETCH(QString, status);
        QFETCH(QStringList, entries);
        KitchenTask t = task();
        t.status = status;
        QCOMPARE(CardMenu::entryNames(t), entries);
    }

    void colours()
    {
        const KdsColors light = KdsColors::from(false);
        const KdsColors dark = KdsColors::from(true);
        QCOMPARE(light[KdsColor::page], QColor(0xEF, 0xEA, 0xE3));
        QCOMPARE(dark[KdsColor::page], QColor(0x12, 0x14, 0x18));
        QCOMPARE(light[KdsColor::dangerBorder], QColor(0xD9, 0x2D, 0x20));
        QCOMPARE(dark[KdsColor::freshAccent], QColor(0x8D, 0xB4, 0xFF));
        QCOMPARE(light[KdsColor::offlineDot], QColor(0xEA, 0xB3, 0x08));
        // Alpha runs from 0 to 255, so the shadow is about 8% opaque in the light scheme (20 /
        // 255) and 40% in the dark one (102 / 255).
        QCOMPARE(light[KdsColor::shadow].alpha(), 20);
        QCOMPARE(dark[KdsColor::shadow].alpha(), 102);
        QCOMPARE(light[KdsColor::none].alpha(), 0);
        // Walks the enum by number, so its counted values must run from 0 without holes. `none` is
        // fully transparent and would fail here, so it has to stay outside the count. Apart from
        // the shadow, a counted light colour must be opaque.
        for (int i = 0; i < kdsColorCount; ++i)
            if (KdsColor(i) != KdsColor::shadow)
                QCOMPARE(light[KdsColor(i)].alpha(), 255);
    }

    void baseTheme()
    {
        // Tracking is rounded to two decimals and turns from positive to negative as the size
        // grows: small text is spread out and large text is drawn together. QCOMPARE allows only a
        // tiny relative difference, so an unrounded value would fail.
        QCOMPARE(interTracking(11), 0.05);
        QCOMPARE(interTracking(14), -0.09);
        QCOMPARE(interTracking(15), -0.13);
        QCOMPARE(interTracking(18), -0.26);
        QCOMPARE(interTracking(22), -0.40);
        const KelmarTheme light = KelmarTheme::build(BrandPalette::kelmar(), false);
        QCOMPARE(light.action(), QColor(0x15, 0x80, 0x3D));
        QCOMPARE(light.onAction(), QColor(Qt::white));
        QCOMPARE(light.brand.tint, QColor(0xE5, 0xF3, 0xEA));
        const KelmarTheme dark = KelmarTheme::build(BrandPalette::kelmar(), true);
        QCOMPARE(dark.palette.soft, QColor(0x1A, 0x37, 0x25));
        QCOMPARE(dark.palette.onSoft, QColor(0x66, 0xE6, 0x96));
        QCOMPARE(dark.error(), QColor(0xFF, 0x8A, 0x80));
        QCOMPARE(dark.onError(), QColor(0x3D, 0x1A, 0x18));
        // A pale brand colour does not stand out from white: the readable shade acts instead.
        BrandPalette pale = BrandPalette::kelmar();
        // Only the brand colour changes; the rest of the palette stays. The expected value is
        // therefore the palette's existing onSoft and not a shade worked out from the pale colour.
        pale.color = QColor(0xFF, 0xF1, 0x76);
        QCOMPARE(KelmarTheme::build(pale, false).action(), pale.onSoft);
    }

    void brandPaths()
    {
        // Numbers after an M pair are lines; an L repeats with each pair.
        QPainterPath p = parseVembaPath(QStringLiteral("M0 0 10 0 L10 10 0 10 Z"));
        // One move, three lines and the line that Z adds back to the start, since the last point
        // 0,10 is not the first one: five elements.
        QCOMPARE(p.elementCount(), 5);
        QCOMPARE(p.elementAt(1).type, QPainterPath::LineToElement);
        QCOMPARE(QPointF(p.elementAt(3)), QPointF(0, 10));
        // Covers numbers written as ".5" and the one-axis commands: H keeps the y of -2 and V
        // keeps the x of 4. Qt stores a quadratic curve as a cubic one, several elements long, so
        // the end is checked by position and not by index.
        p = parseVembaPath(QStringLiteral("M1.5 -2 H4 V.5 Q1 1 2 2 C0 0 1 1 3 3"));
        QCOMPARE(QPointF(p.elementAt(1)), QPointF(4, -2));
        QCOMPARE(QPointF(p.elementAt(2)), QPointF(4, 0.5));
        QCOMPARE(p.currentPosition(), QPointF(3, 3));
        try {
            // An unsupported command must raise an error that names it, not be skipped, because
            // skipping it would draw a broken mark unnoticed. If nothing is thrown, QFAIL on the
            // next line ends the test.
            parseVembaPath(QStringLiteral("M0 0 A 1 1 0 0 1 2 2"));
            QFAIL("an arc was read");
        } catch (const FormatError &e) {
            QCOMPARE(e.message(), QStringLiteral("VembaLogo: the command «A» is not drawn"));
        }
        // Every path of the program's art reads.
        for (bool dark : {false, true})
            for (bool only : {false, true})
                for (const VembaShape &s : vembaDrawing(VembaApp::kitchen, VembaLayout::vertical, dark, only).shapes)
                    QVERIFY(!parseVembaPath(s.path).isEmpty());
        QCOMPARE(vembaDrawing(VembaApp::kitchen, VembaLayout::vertical, false, true).bounds, vembaWordmarkBounds);
        QCOMPARE(vembaDotColor(true, false), QColor(0xD9, 0x77, 0x06));
        QCOMPARE(vembaDotColor(false, true), QColor(0x22, 0xC5, 0x5E));
    }

    // Large icons draw only their strokes: inside the crossed-out cloud, away from the outline and
    // the slash, nothing is painted (the offline screen shows it at 96).
    void cloudIconHollowWhenLarge()
    {
        // 96 pixels over a 24-unit drawing make 4 pixels a unit. The point 6.5,16 is therefore
        // checked at pixel 26,64, and fractions are rounded to the nearest pixel.
        const int pixels = 96;
        const QImage icon = kelmarIcon(QStringLiteral("cloudOff"), QColor(0x8A, 0x42, 0x08), pixels);
        QCOMPARE(icon.width(), pixels);
        const double unit = pixels / 24.0;
        // Points of the 24-unit drawing inside the cloud's left and lower part.
        const QList<QPointF> inside = {{6, 14}, {7, 15}, {6.5, 16}, {8, 16.5}, {9, 16}, {7.5, 13.5}, {10, 16.8}, {8.5, 15}};
        for (const QPointF &point : inside) {
            const QPoint at = (point * unit).toPoint();
            // Alpha must be exactly 0, so even a faint edge from smoothing fails. The outline
            // check at the end asks only for more than 200, which leaves room for a smoothed edge
            // there.
            QVERIFY2(qAlpha(icon.pixel(at)) == 0, qPrintable(QStringLiteral("painted at %1,%2").arg(point.x()).arg(point.y())));
        }
        // The outline itself is drawn: the base line under those points.
        QVERIFY(qAlpha(icon.pixel((QPointF(9, 18.6) * unit).toPoint())) > 200);
    }
};

QTEST_MAIN(TestUiRules)

#include "tst_ui_rules.moc"
