/*
 * Feeds VoiceWatch sequences of station, assembly and board snapshots and compares what it
 * announces after each one. Builders make tasks, orders and boards with fixed times, and a Look
 * pairs one snapshot with its expected lines. The driver runs the looks of a row in order through
 * a single watcher. The order matters because the watcher judges a look by what it has seen
 * before: its first look is silent and sets the starting state.
 */
#include "app/voice/voice_watch.h"

#include "voice_fixture.h"

using namespace Qt::StringLiterals;
using voicetest::lines;
using voicetest::localAt;

namespace {

// Noon of the test day (a function: local time is fixed only once main has run).
QDateTime noon()
{
    return localAt(12, 0);
}

// A queued task with no sign of lateness, promised at 12:30, the time that ends its expected
// lines. The order id is made from the task id, so two tasks of one order in these tests share
// only the order number.
KitchenTask task(const QString &id, qint64 number, const QString &type = u"DINE_IN"_s)
{
    KitchenTask t;
    t.id = id;
    t.orderId = u"order-"_s + id;
    t.orderNumber = number;
    t.orderType = type;
    t.source = u"POS"_s;
    t.status = u"QUEUED"_s;
    t.plannedStartAt = noon().addSecs(-60);
    t.promisedAt = localAt(12, 30);
    return t;
}

// Late by the order flag alone, with no start-late moment set; the watcher takes such a task as
// late at once.
KitchenTask lateTask(const QString &id, qint64 number)
{
    KitchenTask t = task(id, number);
    t.orderLate = true;
    return t;
}

// Late by its visual state alone; the order flag is left untouched.
KitchenTask overdueTask(const QString &id, qint64 number)
{
    KitchenTask t = task(id, number);
    t.visualState = u"OVERDUE"_s;
    return t;
}

// Late from `from` on (the server's start-late moment), not before.
KitchenTask lateFrom(const QString &id, qint64 number, const QDateTime &from)
{
    KitchenTask t = task(id, number, u"DELIVERY"_s);
    // The flag is set from the beginning, so before `from` only the moment below holds the late
    // announcement back.
    t.orderLate = true;
    t.orderStartLateAt = from;
    return t;
}

// The watcher remembers what it saw in upcoming, which is how it tells a pre-order that starts
// from a new order.
StationQueue station(QList<KitchenTask> active, QList<KitchenTask> upcoming = {})
{
    StationQueue q;
    q.active = std::move(active);
    q.upcoming = std::move(upcoming);
    return q;
}

// Promised at 13:15, unlike the tasks. An arrived courier is shown by courierArrivedAt being set,
// here 30 seconds before noon.
AssemblyOrder order(const QString &id, qint64 number, bool late = false, bool courier = false)
{
    AssemblyOrder o;
    o.orderId = id;
    o.number = number;
    o.orderType = u"DELIVERY"_s;
    o.status = u"NEW"_s;
    o.promisedAt = localAt(13, 15);
    o.late = late;
    if (courier)
        o.courierArrivedAt = noon().addSecs(-30);
    return o;
}

// A board carries bare order numbers, so its announcements have neither type nor time and read
// like "ORDER_READY 7 - -".
Board board(QList<qint64> ready, QList<qint64> preparing = {})
{
    Board b;
    b.ready = std::move(ready);
    b.preparing = std::move(preparing);
    return b;
}

// One look of a sequence and what it must announce.
struct Look
{
    // Selects which of queue, orders and shown the driver passes on; the look builders leave the
    // other two empty.
    enum Kind { station, assembly, board } kind = station;
    StationQueue queue;
    QList<AssemblyOrder> orders;
    Board shown;
    QDateTime now = noon();
    QStringList expected;
};

// Without expected lines the look must be silent. Only station looks take a time of their own,
// since the start-late moment is tested on them.
Look stationLook(StationQueue queue, QStringList expected = {}, QDateTime now = noon())
{
    // The values follow the field order of Look, so a field added or moved there has to be matched
    // in the three builders.
    return Look{Look::station, std::move(queue), {}, {}, now, std::move(expected)};
}

Look assemblyLook(QList<AssemblyOrder> orders, QStringList expected = {})
{
    return Look{Look::assembly, {}, std::move(orders), {}, noon(), std::move(expected)};
}

// The time only fills its place in the struct, as watch.board() takes none.
Look boardLook(Board shown, QStringList expected = {})
{
    return Look{Look::board, {}, {}, std::move(shown), noon(), std::move(expected)};
}

} // namespace

// The macro specialises a Qt template, so it stands at global scope, after the unnamed namespace
// is closed.
Q_DECLARE_METATYPE(QList<Look>)

// What the watcher announces over sequences of snapshots.
class TestVoiceWatch : public QObject
{
    Q_OBJECT

private slots:
    void sequences_data();
    void sequences();
    void restartAnnouncesNothingOld();
};

void TestVoiceWatch::sequences_data()
{
    QTest::addColumn<QList<Look>>("looks");

    // One of the three is late, so the silent first look is shown to pass over lateness as well as
    // new tasks.
    const auto three = station({task(u"a"_s, 101), lateTask(u"b"_s, 102), task(u"c"_s, 103)});
    QTest::addRow("first look is silent, also on a second look of the same data")
        << QList<Look>{stationLook(three), stationLook(three)};

    QTest::addRow("a new task")
        << QList<Look>{stationLook(station({task(u"a"_s, 101)})),
                       stationLook(station({task(u"a"_s, 101), task(u"b"_s, 102, u"PICKUP"_s)}),
                                   {u"NEW_ORDER 102 PICKUP 12:30"_s}),
                       stationLook(station({task(u"a"_s, 101), task(u"b"_s, 102, u"PICKUP"_s)}))};

    // Having looked is what primes the watcher, not having seen a task; otherwise 101 would be
    // swallowed as part of a silent start.
    QTest::addRow("an empty first look still primes")
        << QList<Look>{stationLook(station({})),
                       stationLook(station({task(u"a"_s, 101)}), {u"NEW_ORDER 101 DINE_IN 12:30"_s})};

    QTest::addRow("a pre-order seen upcoming starts")
        << QList<Look>{stationLook(station({}, {task(u"p"_s, 201)})),
                       stationLook(station({task(u"p"_s, 201)}), {u"PREORDER_START 201 DINE_IN 12:30"_s})};

    // The second look expects nothing: a task that is only upcoming is remembered but not
    // announced, even once the watcher is primed.
    QTest::addRow("a pre-order seen upcoming after priming starts")
        << QList<Look>{stationLook(station({})), stationLook(station({}, {task(u"p"_s, 201)})),
                       stationLook(station({task(u"p"_s, 201)}), {u"PREORDER_START 201 DINE_IN 12:30"_s})};

    const QDateTime lateAt = localAt(12, 10);
    // The same snapshot is shown three times and only the clock moves: at 12:09:59 the task is new
    // but not late, at 12:10:00 it is late, and at 12:11:00 nothing more is said.
    const auto turning = station({lateFrom(u"a"_s, 301, lateAt)});
    QTest::addRow("a task turns late at its start-late moment, announced once")
        << QList<Look>{stationLook(station({})),
                       stationLook(turning, {u"NEW_ORDER 301 DELIVERY 12:30"_s}, lateAt.addSecs(-1)),
                       stationLook(turning, {u"ORDER_LATE 301 DELIVERY 12:30"_s}, lateAt),
                       stationLook(turning, {}, lateAt.addSecs(60))};

    QTest::addRow("a new late task: new, then late")
        << QList<Look>{stationLook(station({})),
                       stationLook(station({lateTask(u"a"_s, 101)}),
                                   {u"NEW_ORDER 101 DINE_IN 12:30"_s, u"ORDER_LATE 101 DINE_IN 12:30"_s})};

    QTest::addRow("overdue counts as late")
        << QList<Look>{stationLook(station({task(u"a"_s, 101)})),
                       stationLook(station({overdueTask(u"a"_s, 101)}), {u"ORDER_LATE 101 DINE_IN 12:30"_s})};

    // On the third look the cause changes from the order flag to OVERDUE, but the task was late
    // before, so this is no new turn.
    QTest::addRow("late already on the first look is never announced late")
        << QList<Look>{stationLook(station({lateTask(u"a"_s, 101)})),
                       stationLook(station({lateTask(u"a"_s, 101)})),
                       stationLook(station({overdueTask(u"a"_s, 101)}))};

    // The second task has its own task id and order id; it stays silent because number 101 is
    // already known.
    QTest::addRow("a second task of the same order number is not new again")
        << QList<Look>{stationLook(station({})),
                       stationLook(station({task(u"a"_s, 101)}), {u"NEW_ORDER 101 DINE_IN 12:30"_s}),
                       stationLook(station({task(u"a"_s, 101), task(u"a-remake"_s, 101)}))};

    // The number has to count as known within the look itself, not just from the next look on.
    QTest::addRow("two tasks of one order arriving together: one announcement")
        << QList<Look>{stationLook(station({})),
                       stationLook(station({task(u"a"_s, 101), task(u"b"_s, 101)}),
                                   {u"NEW_ORDER 101 DINE_IN 12:30"_s})};

    // What was seen must be kept when the queue runs empty. If tasks no longer shown were
    // forgotten, 101 would be announced again on the fourth look.
    QTest::addRow("a task that leaves and comes back is not new again")
        << QList<Look>{stationLook(station({})),
                       stationLook(station({task(u"a"_s, 101)}), {u"NEW_ORDER 101 DINE_IN 12:30"_s}),
                       stationLook(station({})), stationLook(station({task(u"a"_s, 101)}))};

    // Lines are grouped by order and not by event: all of 402, then all of 403, and within an
    // order new, late, courier. The courier line carries no time and ends in "-".
    QTest::addRow("assembly: new order with courier, late in between")
        << QList<Look>{assemblyLook({order(u"o1"_s, 401)}),
                       assemblyLook({order(u"o1"_s, 401), order(u"o2"_s, 402, false, true),
                                     order(u"o3"_s, 403, true, true)},
                                    {u"NEW_ORDER 402 DELIVERY 13:15"_s, u"COURIER_ARRIVED 402 DELIVERY -"_s,
                                     u"NEW_ORDER 403 DELIVERY 13:15"_s, u"ORDER_LATE 403 DELIVERY 13:15"_s,
                                     u"COURIER_ARRIVED 403 DELIVERY -"_s})};

    QTest::addRow("assembly: a courier that stays is announced once")
        << QList<Look>{assemblyLook({order(u"o1"_s, 401)}),
                       assemblyLook({order(u"o1"_s, 401, false, true)}, {u"COURIER_ARRIVED 401 DELIVERY -"_s}),
                       assemblyLook({order(u"o1"_s, 401, false, true)})};

    QTest::addRow("assembly: late and courier on the first look stay silent")
        << QList<Look>{assemblyLook({order(u"o1"_s, 401, true, true)}),
                       assemblyLook({order(u"o1"_s, 401, true, true)})};

    QTest::addRow("board: ready numbers, preparing ones are not announced")
        << QList<Look>{boardLook(board({5}, {6})), boardLook(board({5, 7}, {6, 8}), {u"ORDER_READY 7 - -"_s})};

    QTest::addRow("board: a number that leaves ready and comes back is announced once")
        << QList<Look>{boardLook(board({})), boardLook(board({17}), {u"ORDER_READY 17 - -"_s}),
                       boardLook(board({})), boardLook(board({17}))};

    // One primed state serves all three kinds of snapshot, so after a station look the first board
    // look already announces number 5.
    QTest::addRow("a first look of one role primes the others")
        << QList<Look>{stationLook(station({task(u"a"_s, 101)})),
                       boardLook(board({5}), {u"ORDER_READY 5 - -"_s})};
}

void TestVoiceWatch::sequences()
{
    QFETCH(QList<Look>, looks);
    // One watcher lives through the whole row; a new one for each look would be unprimed each time
    // and stay silent.
    VoiceWatch watch;
    for (qsizetype i = 0; i < looks.size(); ++i) {
        const Look &look = looks[i];
        QList<Announcement> said;
        switch (look.kind) {
        case Look::station:
            said = watch.station(look.queue, look.now);
            break;
        case Look::assembly:
            said = watch.assembly(look.orders, look.now);
            break;
        case Look::board:
            said = watch.board(look.shown);
            break;
        }
        // Printed before the comparison because QCOMPARE leaves the function on a mismatch and
        // would not tell which look it was. Looks are counted from 1.
        if (lines(said) != look.expected)
            qWarning().noquote() << "look" << i + 1 << "announced" << lines(said);
        QCOMPARE(lines(said), look.expected);
    }
}

void TestVoiceWatch::restartAnnouncesNothingOld()
{
    // A watcher that has said everything, and a new one (the program restarted) on the same data.
    const StationQueue queue = station({task(u"a"_s, 101), lateTask(u"b"_s, 102)}, {task(u"p"_s, 201)});
    // The same data with 201 moved from upcoming to active.
    const StationQueue later = station({task(u"a"_s, 101), lateTask(u"b"_s, 102), task(u"p"_s, 201)});
    VoiceWatch before;
    before.station(station({}), noon());
    // After the empty first look the queue gives NEW_ORDER 101, NEW_ORDER 102 and ORDER_LATE 102;
    // the upcoming 201 adds nothing.
    QCOMPARE(before.station(queue, noon()).size(), 3);

    VoiceWatch restarted;
    // Priming comes with the first look, not with construction.
    QVERIFY(!restarted.primed());
    QVERIFY(restarted.station(queue, noon()).isEmpty());
    QVERIFY(restarted.primed());
    // The pre-order it saw upcoming before the restart still starts; nothing old is repeated.
    QCOMPARE(lines(restarted.station(later, noon())), QStringList{u"PREORDER_START 201 DINE_IN 12:30"_s});
    // Ten minutes on, the same snapshot is silent: passing time alone makes none of these tasks
    // new again.
    QVERIFY(restarted.station(later, noon().addSecs(600)).isEmpty());
}

KDS_VOICE_TEST_MAIN(TestVoiceWatch)
#include "tst_voice_watch.moc"
