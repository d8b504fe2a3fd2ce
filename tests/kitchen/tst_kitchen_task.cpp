/*
 * Checks how JSON becomes kitchen tasks, dish lines, station answers and staff lists, and how
 * changed copies of tasks and lines are derived from existing ones. Most decoding tests start from
 * a small valid object, change one key and compare either the resulting fields or the exact error
 * text, which includes the path to the bad value. Table-driven tests take their rows from the slot
 * of the same name ending in _data. Copy tests build a task, derive from it and then compare whole
 * objects, so that a field lost on the way shows up. Several time checks need a local zone five
 * hours ahead of UTC.
 */
#include "app/kitchen/json_read.h"
#include "app/kitchen/kitchen_task.h"

#include "almaty_main.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using kdstest::at;
using kdstest::object;

namespace {

// Leaves out the keys whose defaults are tested. Its exact text matters as well: the station
// failure rows cut off the last character to append more keys, so it must end with the closing
// brace, and they find the quoted start time by exact match.
const QByteArray minimalTask = R"({"id": "t1", "orderId": "o1", "orderNumber": 17, "orderType": "PICKUP",
    "source": "POS", "status": "QUEUED", "plannedStartAt": "2025-04-01T12:00:00Z"})";
// Used parsed and also as raw text spliced into JSON arrays, so it has to stay one complete
// object. It has no partNo, status, modifiers or comment, which lets the item tests check those
// defaults.
const QByteArray minimalItem = R"({"orderItemId": "i1", "name": "Плов", "quantity": 2})";

// Takes the object by value, so the caller's copy stays as it was. An empty text removes the key,
// while the text null stores a JSON null; the decoder reports the two differently for required
// keys. Inserting replaces a value already there.
QJsonObject with(QJsonObject o, const QString &key, const QByteArray &json)
{
    if (json.isEmpty())
        o.remove(key);
    else
        o.insert(key, kdstest::value(json));
    return o;
}

// Folds success and failure into one string, so a single table column can expect either. The
// callback runs at once and its decoded value is dropped; tests that need the value decode again.
// Only DecodeError is caught, so another exception type is not mistaken for a decode failure.
QString decodeMessage(const std::function<void()> &decode)
{
    try {
        decode();
    } catch (const DecodeError &e) {
        return e.message();
    }
    // The angle brackets keep this marker apart from real messages, which begin with a key name.
    return u"<decoded>"_s;
}

// Builds a line directly, without the decoder. Part 0 matches what decoding gives when partNo is
// absent, and the name comes from the id so that lines with different ids also differ in name.
TaskItem dish(const QString &id, const QString &status, qint64 part = 0)
{
    TaskItem i;
    i.orderItemId = id;
    i.partNo = part;
    i.name = u"dish "_s + id;
    i.quantity = 1;
    i.status = status;
    return i;
}

} // namespace

// Kitchen tasks, dish lines, the station answer and staff: decoding and derived copies.
class TestKitchenTask : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots through the meta-object and runs them in declaration order, so a
    // new test must be declared here to run. A _data slot is not a test itself; it fills the table
    // for its namesake.
    void decodesMinimalTaskWithDefaults();
    void decodesFullTask();
    void taskFailures_data();
    void taskFailures();
    void itemDefaultsAndFailures_data();
    void itemDefaultsAndFailures();
    void stationAnswer();
    void stationAnswerFailsAsAWhole_data();
    void stationAnswerFailsAsAWhole();
    void dishKey();
    void withStatusKeepsTheRest();
    void copyAdjustsHoldAndLateness_data();
    void copyAdjustsHoldAndLateness();
    void withItems_data();
    void withItems();
    void waitingAt();
    void shortName_data();
    void shortName();
    void staffList();
};

// Absent keys fall into two groups: some get a fixed value such as ASAP or 0, others stay nullopt
// so that callers can tell "not given" from a real value.
void TestKitchenTask::decodesMinimalTaskWithDefaults()
{
    const KitchenTask t = KitchenTask::fromJson(object(minimalTask));
    QCOMPARE(t.id, u"t1"_s);
    QCOMPARE(t.orderNumber, 17);
    QCOMPARE(t.timing, u"ASAP"_s);
    QCOMPARE(t.visualState, u"NORMAL"_s);
    QCOMPARE(t.marks, u"DISHES"_s);
    QCOMPARE(t.priority, 0);
    QCOMPARE(t.elapsedMinutes, 0);
    QCOMPARE(t.orderLate, false);
    QCOMPARE(t.orderLateMinutes, 0);
    QCOMPARE(t.pending, false);
    QVERIFY(t.items.isEmpty());
    QCOMPARE(t.promisedAt, std::nullopt);
    QCOMPARE(t.remakeOf, std::nullopt);
    QCOMPARE(t.orderStartLateAt, std::nullopt);
    QCOMPARE(t.plannedStartAt, at("2025-04-01T12:00:00Z"));
    // Comparing date-times compares instants, so the check above would also pass for a value held
    // in UTC. Reading the clock text proves the decoded value is in local time: 12:00 UTC plus
    // five hours is 17:00.
    QCOMPARE(t.plannedStartAt.toString(u"HH:mm"_s), u"17:00"_s);
    QVERIFY(!t.ordersOnly());
    QVERIFY(!t.preorder());
}

// Mixes the accepted date forms: with Z, with an offset, with milliseconds, and with a space and
// no zone. It also holds explicit nulls and an unknown key, none of which may stop the decoding.
void TestKitchenTask::decodesFullTask()
{
    const KitchenTask t = KitchenTask::fromJson(object(R"({
        "id": "t2", "orderId": "o2", "orderNumber": 18, "orderType": "DELIVERY", "source": "APP",
        "timing": "PREORDER", "promisedAt": "2025-04-01T14:00:00+05:00", "orderComment": "у двери",
        "status": "COOKING", "plannedStartAt": "2025-04-01 13:00:00", "holdUntil": null,
        "createdAt": "2025-04-01T07:00:00.250Z", "readyAt": null, "readyUndoUntil": "2025-04-01T08:00:00Z",
        "priority": 2, "elapsedMinutes": 5, "visualState": "WARNING", "remakeOf": "t0",
        "remakeReason": "Пересолено", "cancelReason": null, "cancelledAt": null,
        "problemReason": "EQUIPMENT", "problemComment": "печь", "items": [
            {"orderItemId": "a", "partNo": 1, "name": "Лагман", "quantity": 1, "modifiers": ["без лука"],
             "modifierKinds": ["EXCLUDE"], "comment": "острый", "status": "COOKING", "markedAt": "2025-04-01T07:01:00Z"}],
        "orderErtAt": "2025-04-01T09:00:00Z", "orderLate": true, "orderLateMinutes": 4,
        "orderStartLateAt": "2025-04-01T08:30:00Z", "orderPromisedReadyAt": "2025-04-01T09:00:00Z",
        "marks": "ORDERS", "unknownKey": {"ignored": true}})"));

    QCOMPARE(t.timing, u"PREORDER"_s);
    QVERIFY(t.preorder());
    QVERIFY(t.ordersOnly());
    // The offset is honoured: 14:00 at +05:00 is 09:00 UTC.
    QCOMPARE(t.promisedAt, at("2025-04-01T09:00:00Z"));
    QCOMPARE(t.orderComment, u"у двери"_s);
    // The JSON text has no zone, so it is read as local time: 13:00 minus five hours is 08:00 UTC.
    QCOMPARE(t.plannedStartAt, at("2025-04-01T08:00:00Z")); // local 13:00 in Almaty
    QCOMPARE(t.holdUntil, std::nullopt);
    // Milliseconds survive decoding: 07:00:00.250 UTC reads as 12:00:00.250 local.
    QCOMPARE(t.createdAt->toString(u"HH:mm:ss.zzz"_s), u"12:00:00.250"_s);
    QCOMPARE(t.readyUndoUntil, at("2025-04-01T08:00:00Z"));
    QCOMPARE(t.priority, 2);
    QCOMPARE(t.elapsedMinutes, 5);
    QCOMPARE(t.visualState, u"WARNING"_s);
    QCOMPARE(t.remakeOf, u"t0"_s);
    QCOMPARE(t.remakeReason, u"Пересолено"_s);
    QCOMPARE(t.problemReason, u"EQUIPMENT"_s);
    QCOMPARE(t.problemComment, u"печь"_s);
    QCOMPARE(t.orderErtAt, at("2025-04-01T09:00:00Z"));
    QCOMPARE(t.orderLate, true);
    QCOMPARE(t.orderLateMinutes, 4);
    QCOMPARE(t.orderStartLateAt, at("2025-04-01T08:30:00Z"));
    QCOMPARE(t.orderPromisedReadyAt, at("2025-04-01T09:00:00Z"));
    QCOMPARE(t.items.size(), 1);
    const TaskItem &i = t.items.first();
    QCOMPARE(i.orderItemId, u"a"_s);
    QCOMPARE(i.partNo, 1);
    QCOMPARE(i.name, u"Лагман"_s);
    QCOMPARE(i.modifiers, QStringList{u"без лука"_s});
    QCOMPARE(i.modifierKinds, QStringList{u"EXCLUDE"_s});
    QCOMPARE(i.comment, u"острый"_s);
    QCOMPARE(i.status, u"COOKING"_s);
    // The JSON has no pending key, so the flag stays false after decoding. It is set on derived
    // copies, as withStatus and KitchenTask::derived do.
    QVERIFY(!i.pending);
}

// Each row changes a single key of the minimal task, so the message can only come from that key.
// Messages have the form path, colon, problem.
void TestKitchenTask::taskFailures_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("value"); // JSON value; empty removes the key
    QTest::addColumn<QString>("message");

    QTest::newRow("id missing") << "id" << ""_ba << "id: required key is missing";
    QTest::newRow("id number") << "id" << "1"_ba << "id: expected a string";
    QTest::newRow("orderNumber text") << "orderNumber" << R"("17")"_ba << "orderNumber: expected an integer";
    // A fraction is rejected, not rounded or cut to 17.
    QTest::newRow("orderNumber fraction") << "orderNumber" << "17.5"_ba << "orderNumber: expected an integer";
    // For a required key, null counts as a wrong type, not as a missing key.
    QTest::newRow("status null") << "status" << "null"_ba << "status: expected a string";
    QTest::newRow("plannedStartAt null") << "plannedStartAt" << "null"_ba << "plannedStartAt: expected a date-time string";
    QTest::newRow("plannedStartAt missing") << "plannedStartAt" << ""_ba << "plannedStartAt: required key is missing";
    QTest::newRow("plannedStartAt garbage") << "plannedStartAt" << R"("soon")"_ba << "plannedStartAt: not an ISO 8601 date-time";
    // An optional key may be absent or null, but a value of the wrong type still fails the task.
    // The number 0 is not taken as "no time".
    QTest::newRow("promisedAt number") << "promisedAt" << "0"_ba << "promisedAt: expected a date-time string";
    QTest::newRow("priority text") << "priority" << R"("1")"_ba << "priority: expected an integer";
    QTest::newRow("orderLate text") << "orderLate" << R"("true")"_ba << "orderLate: expected a boolean";
    QTest::newRow("timing number") << "timing" << "1"_ba << "timing: expected a string";
    QTest::newRow("remakeOf object") << "remakeOf" << "{}"_ba << "remakeOf: expected a string";
    QTest::newRow("items object") << "items" << "{}"_ba << "items: expected a list";
    QTest::newRow("items element text") << "items" << R"(["x"])"_ba << "items[0]: expected an object";
    // Positions count from zero. The first element is valid and the second has a quantity of 1.5,
    // hence items[1], followed by the key inside that element.
    QTest::newRow("items element bad") << "items" << ("[" + minimalItem + R"(, {"orderItemId": "b", "name": "x", "quantity": 1.5}])")
                                       << "items[1].quantity: expected an integer";
    // Optional keys that are null take their defaults.
    QTest::newRow("timing null") << "timing" << "null"_ba << "<decoded>";
    QTest::newRow("priority null") << "priority" << "null"_ba << "<decoded>";
    QTest::newRow("items null") << "items" << "null"_ba << "<decoded>";
    QTest::newRow("orderStartLateAt null") << "orderStartLateAt" << "null"_ba << "<decoded>";
}

void TestKitchenTask::taskFailures()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, value);
    QFETCH(QString, message);
    const QJsonObject json = with(object(minimalTask), key, value);
    QCOMPARE(decodeMessage([&] { KitchenTask::fromJson(json); }), message);
}

// Has the same columns as the task table, applied to a single dish line. Rows that expect success
// are also checked for defaults, so they may only touch keys that leave status, partNo, modifiers,
// modifierKinds and comment at their defaults.
void TestKitchenTask::itemDefaultsAndFailures_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("message");

    QTest::newRow("markedAt garbage") << "markedAt" << R"("not a date")"_ba << "markedAt: not an ISO 8601 date-time";
    QTest::newRow("markedAt number") << "markedAt" << "5"_ba << "markedAt: expected a date-time string";
    QTest::newRow("markedAt good") << "markedAt" << R"("2025-04-01T12:00:00Z")"_ba << "<decoded>";
    QTest::newRow("quantity missing") << "quantity" << ""_ba << "quantity: required key is missing";
    QTest::newRow("quantity text") << "quantity" << R"("2")"_ba << "quantity: expected an integer";
    QTest::newRow("name null") << "name" << "null"_ba << "name: expected a string";
    // Must not be cut to 0, which would look just like an absent partNo.
    QTest::newRow("partNo fraction") << "partNo" << "0.5"_ba << "partNo: expected an integer";
    QTest::newRow("modifier number") << "modifiers" << R"(["a", 1])"_ba << "modifiers[1]: expected a string";
    QTest::newRow("modifierKinds text") << "modifierKinds" << R"("EXCLUDE")"_ba << "modifierKinds: expected a list";
    QTest::newRow("status bool") << "status" << "false"_ba << "status: expected a string";
    QTest::newRow("modifiers null") << "modifiers" << "null"_ba << "<decoded>";
    QTest::newRow("comment null") << "comment" << "null"_ba << "<decoded>";
}

void TestKitchenTask::itemDefaultsAndFailures()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, value);
    QFETCH(QString, message);
    const QJsonObject json = with(object(minimalItem), key, value);
    QCOMPARE(decodeMessage([&] { TaskItem::fromJson(json); }), message);
    // decodeMessage drops the decoded line, so it is decoded a second time here to look at its
    // fields.
    if (message == u"<decoded>") {
        const TaskItem i = TaskItem::fromJson(json);
        QCOMPARE(i.status, u"WAITING"_s);
        QCOMPARE(i.partNo, 0);
        QVERIFY(i.modifiers.isEmpty());
        QVERIFY(i.modifierKinds.isEmpty());
        QCOMPARE(i.comment, std::nullopt);
        QVERIFY(!i.ready());
    }
}

// Covers the answer with nothing in it and one with filled lists. The tasks differ only by id,
// which is enough to show which list each landed in and in what order.
void TestKitchenTask::stationAnswer()
{
    // No key of the station answer is required, so an empty object decodes to the same value as
    // StationQueue::empty().
    const StationQueue empty = StationQueue::fromJson(QJsonObject());
    QCOMPARE(empty, StationQueue::empty());
    QCOMPARE(empty.orderReadyBy, u"ASSEMBLY"_s);
    QCOMPARE(empty.serverTime, std::nullopt);

    auto task = [](const char *id) {
        QJsonObject o = object(minimalTask);
        o.insert(u"id"_s, QString::fromLatin1(id));
        return o;
    };
    QJsonObject answer;
    answer.insert(u"orderReadyBy"_s, u"KITCHEN"_s);
    answer.insert(u"serverTime"_s, u"2025-04-01T12:00:00Z"_s);
    answer.insert(u"active"_s, QJsonArray{task("a1"), task("a2"), task("a3")});
    answer.insert(u"upcoming"_s, QJsonArray{task("u1")});
    // A null list decodes like an empty one.
    answer.insert(u"recentlyReady"_s, QJsonValue::Null);
    answer.insert(u"cancelled"_s, QJsonArray{task("c1"), task("c2")});

    const StationQueue q = StationQueue::fromJson(answer);
    QCOMPARE(q.orderReadyBy, u"KITCHEN"_s);
    QCOMPARE(q.serverTime, at("2025-04-01T12:00:00Z"));
    // A bar is added after each list, so a task that moves to another list or changes place alters
    // the joined text. The empty recentlyReady list shows up as two bars with nothing between
    // them.
    QStringList ids;
    for (const auto *list : {&q.active, &q.upcoming, &q.recentlyReady, &q.cancelled}) {
        for (const KitchenTask &t : *list)
            ids << t.id;
        ids << u"|"_s;
    }
    QCOMPARE(ids.join(u' '), u"a1 a2 a3 | u1 | | c1 c2 |"_s);
}

// One bad value anywhere rejects the whole answer: decoding throws, so the caller gets no partly
// filled queue. Valid neighbours in the rows make sure the reported position is the true one.
void TestKitchenTask::stationAnswerFailsAsAWhole_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");

    const QByteArray good = minimalTask;
    QByteArray badDish = minimalTask;
    // Drops the closing brace so that an items key can be appended; the added text closes the
    // object again. Three good dishes come first, which puts the bad one at position 3.
    badDish.chop(1);
    badDish += R"(, "items": [)" + minimalItem + "," + minimalItem + "," + minimalItem
               + R"(, {"orderItemId": "z", "name": "x", "quantity": 2.5}]})";
    QByteArray nullStart = minimalTask;
    // The quotes are part of the replaced text, so the result is a JSON null and not the string
    // "null".
    nullStart.replace(R"("2025-04-01T12:00:00Z")", "null");

    // Each nesting level adds its part to the path: list and position, then dish list and
    // position, then the key.
    QTest::newRow("dish deep in active") << (R"({"active": [)" + badDish + "]}") << "active[0].items[3].quantity: expected an integer";
    QTest::newRow("null planned start") << (R"({"active": [)" + good + "," + nullStart + "]}")
                                        << "active[1].plannedStartAt: expected a date-time string";
    QTest::newRow("upcoming element") << (R"({"active": [)" + good + R"(], "upcoming": [7]})") << "upcoming[0]: expected an object";
    QTest::newRow("cancelled not a list") << R"({"cancelled": {}})"_ba << "cancelled: expected a list";
    // The empty object lacks every required key, and id is the one reported.
    QTest::newRow("recentlyReady element") << (R"({"recentlyReady": [)" + good + "," + good + R"(, {}]})")
                                           << "recentlyReady[2].id: required key is missing";
    QTest::newRow("orderReadyBy number") << R"({"orderReadyBy": 1})"_ba << "orderReadyBy: expected a string";
    QTest::newRow("serverTime garbage") << R"({"serverTime": "now"})"_ba << "serverTime: not an ISO 8601 date-time";
}

void TestKitchenTask::stationAnswerFailsAsAWhole()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    const QJsonObject o = object(json);
    QCOMPARE(decodeMessage([&] { StationQueue::fromJson(o); }), message);
}

// The key is the order item id, a colon and the part number. The part is written even when it is 0
// and keeps a minus sign, so a decoded line without partNo gives i1:0.
void TestKitchenTask::dishKey()
{
    QCOMPARE(dish(u"line-7"_s, u"WAITING"_s, 3).key(), u"line-7:3"_s);
    QCOMPARE(TaskItem::fromJson(object(minimalItem)).key(), u"i1:0"_s);
    QCOMPARE(TaskItem::keyOf(u"x"_s, -1), u"x:-1"_s);
    // An id that itself contains a colon still gives a distinct key per part.
    QCOMPARE(TaskItem::keyOf(u"a:1"_s, 2), u"a:1:2"_s);
}

// Uses a line with all its optional texts filled, so that a field dropped by the copy cannot hide
// behind a default.
void TestKitchenTask::withStatusKeepsTheRest()
{
    TaskItem original = TaskItem::fromJson(object(R"({"orderItemId": "i", "partNo": 2, "name": "Суп", "quantity": 3,
        "modifiers": ["без соли"], "modifierKinds": ["EXCLUDE"], "comment": "c"})"));
    const TaskItem changed = original.withStatus(u"READY"_s, true);
    QCOMPARE(changed.status, u"READY"_s);
    QVERIFY(changed.pending);
    QVERIFY(changed.ready());
    // Undo the two fields that withStatus may change, then compare whole lines: whatever else
    // differs fails the test.
    TaskItem back = changed;
    back.status = original.status;
    back.pending = original.pending;
    QCOMPARE(back, original);
    QCOMPARE(original.status, u"WAITING"_s); // the source is unchanged
}

// Every source task has a hold and is 6 minutes late. The rows show what survives for each new
// status, since the hold and the lateness follow different rules.
void TestKitchenTask::copyAdjustsHoldAndLateness_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("hasStartLate");
    QTest::addColumn<bool>("keepsHold");
    QTest::addColumn<bool>("late");
    QTest::addColumn<qint64>("lateMinutes");
    QTest::addColumn<bool>("keepsStartLate");

    // Moving to COOKING with a known start-late time clears the lateness: late goes from true to
    // false, the minutes from 6 to 0, and the start-late time is dropped.
    QTest::newRow("cooking, start-late known") << "COOKING" << true << false << false << qint64(0) << false;
    // Without a start-late time the lateness is kept, even though the task is now cooking.
    QTest::newRow("cooking, no start-late") << "COOKING" << false << false << true << qint64(6) << false;
    // Of these statuses, QUEUED is the one that keeps the hold.
    QTest::newRow("queued") << "QUEUED" << true << true << true << qint64(6) << true;
    // STATION_READY and PAUSED drop the hold but leave the lateness and the start-late time alone.
    QTest::newRow("station ready") << "STATION_READY" << true << false << true << qint64(6) << true;
    QTest::newRow("paused") << "PAUSED" << true << false << true << qint64(6) << true;
}

void TestKitchenTask::copyAdjustsHoldAndLateness()
{
    QFETCH(QString, status);
    QFETCH(bool, hasStartLate);
    QFETCH(bool, keepsHold);
    QFETCH(bool, late);
    QFETCH(qint64, lateMinutes);
    QFETCH(bool, keepsStartLate);

    KitchenTask source = KitchenTask::fromJson(object(minimalTask));
    source.holdUntil = at("2025-04-01T13:00:00Z");
    source.orderLate = true;
    source.orderLateMinutes = 6;
    if (hasStartLate)
        source.orderStartLateAt = at("2025-04-01T12:10:00Z");
    source.items = {dish(u"a"_s, u"WAITING"_s)};

    const KitchenTask copy = KitchenTask::derived(source, true, status);
    QCOMPARE(copy.status, status);
    QVERIFY(copy.pending);
    // No lines were passed to derived, so the copy takes those of the source.
    QCOMPARE(copy.items, source.items);
    QCOMPARE(copy.holdUntil.has_value(), keepsHold);
    QCOMPARE(copy.orderLate, late);
    QCOMPARE(copy.orderLateMinutes, lateMinutes);
    // A start-late time can be kept only if the source had one.
    QCOMPARE(copy.orderStartLateAt.has_value(), keepsStartLate && hasStartLate);

    // Everything else is the source's.
    KitchenTask expected = source;
    // These six fields were checked above, so they are taken over from the copy. The comparison
    // that follows then covers the remaining fields.
    expected.status = copy.status;
    expected.pending = copy.pending;
    expected.holdUntil = copy.holdUntil;
    expected.orderLate = copy.orderLate;
    expected.orderLateMinutes = copy.orderLateMinutes;
    expected.orderStartLateAt = copy.orderStartLateAt;
    QCOMPARE(copy, expected);

    // Lines passed to derived replace the source's lines and are not added to them: the result
    // holds only b, not a and b.
    const QList<TaskItem> lines{dish(u"b"_s, u"READY"_s)};
    QCOMPARE(KitchenTask::derived(source, false, status, lines).items, lines);
}

// A queued task moves to COOKING as soon as one line is past WAITING. Other statuses stay as they
// are, whatever their lines say.
void TestKitchenTask::withItems_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("dishes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("queued, one ready") << "QUEUED" << QStringList{"WAITING", "READY"} << "COOKING";
    QTest::newRow("queued, one cooking") << "QUEUED" << QStringList{"COOKING"} << "COOKING";
    QTest::newRow("queued, all waiting") << "QUEUED" << QStringList{"WAITING", "WAITING"} << "QUEUED";
    // An empty list has no started dish, so the task stays queued.
    QTest::newRow("queued, no lines") << "QUEUED" << QStringList{} << "QUEUED";
    // A paused task is not resumed by a finished dish, just as a problem is not cleared by one
    // that is cooking.
    QTest::newRow("paused, one ready") << "PAUSED" << QStringList{"READY"} << "PAUSED";
    QTest::newRow("problem, one cooking") << "PROBLEM" << QStringList{"COOKING"} << "PROBLEM";
}

void TestKitchenTask::withItems()
{
    QFETCH(QString, status);
    QFETCH(QStringList, dishes);
    QFETCH(QString, expected);

    KitchenTask t = KitchenTask::fromJson(object(minimalTask));
    t.status = status;
    // Set to true because false is the default: only this way does the later check show that
    // withItems carries the flag over.
    t.pending = true;
    t.holdUntil = at("2025-04-01T13:00:00Z");
    t.orderStartLateAt = at("2025-04-01T12:10:00Z");
    t.orderLate = true;
    QList<TaskItem> lines;
    // The position serves as the id, so lines with equal status still have distinct keys, such as
    // 0:0 and 1:0.
    for (qsizetype i = 0; i < dishes.size(); ++i)
        lines << dish(QString::number(i), dishes.at(i));

    const KitchenTask copy = t.withItems(lines);
    QCOMPARE(copy.status, expected);
    QCOMPARE(copy.items, lines);
    QVERIFY(copy.pending);
    // Built with derived, so the same adjustments apply.
    QCOMPARE(copy, KitchenTask::derived(t, true, expected, lines));
}

// A task waits only while it is queued, has a hold and the given time is before that hold.
void TestKitchenTask::waitingAt()
{
    KitchenTask t = KitchenTask::fromJson(object(minimalTask));
    const QDateTime hold = at("2025-04-01T13:00:00Z");
    QVERIFY(!t.waitingAt(hold.addSecs(-60))); // no hold
    t.holdUntil = hold;
    // The limit itself is excluded: one millisecond before the hold the task still waits, at the
    // exact hold time it no longer does.
    QVERIFY(t.waitingAt(hold.addMSecs(-1)));
    QVERIFY(!t.waitingAt(hold));
    QVERIFY(!t.waitingAt(hold.addSecs(1)));
    // The same instant given as a local-time value.
    QVERIFY(t.waitingAt(hold.toLocalTime().addSecs(-1)));
    // The status is assigned directly, so the hold stays in place; derived would have dropped it.
    // The false result therefore comes from the status alone.
    t.status = u"COOKING"_s;
    QVERIFY(!t.waitingAt(hold.addSecs(-60)));
}

// The short name is at most the first two words, joined by one space. Outer spaces and runs of
// spaces do not count as words, so a blank name gives an empty text.
void TestKitchenTask::shortName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("three words") << "Айгерим Нурлановна Сапарова" << "Айгерим Нурлановна";
    QTest::newRow("two words") << "Иван Петров" << "Иван Петров";
    QTest::newRow("one word in spaces") << "  Асель  " << "Асель";
    QTest::newRow("double spaces") << "Иван   Петров  Сидоров" << "Иван Петров";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("only spaces") << "   " << "";
}

void TestKitchenTask::shortName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // Filled by position: id, user id, name.
    Staff s{u"a"_s, u"u"_s, name};
    QCOMPARE(s.shortName(), expected);
}

// The station argument is a filter on the decoded list. The body holds a missing stationId and a
// null one, to show that both mean "no station".
void TestKitchenTask::staffList()
{
    const QJsonObject body = object(R"({"items": [
        {"id": "a1", "userId": "u1", "name": "Асель", "stationId": "grill"},
        {"id": "a2", "userId": "u2", "name": "Ержан", "stationId": "wok"},
        {"id": "a3", "userId": "u3", "name": "Дина"},
        {"id": "a4", "userId": "u4", "name": "Марат", "stationId": "grill"},
        {"id": "a5", "userId": "u5", "name": "Олжас", "stationId": null}]})");
    auto ids = [](const QList<Staff> &list) {
        QStringList out;
        for (const Staff &s : list)
            out << s.id;
        return out.join(u',');
    };
    QCOMPARE(ids(staffFromJson(body, u"grill"_s)), u"a1,a4"_s);
    // nullopt selects the staff without a station, not the staff of all stations.
    QCOMPARE(ids(staffFromJson(body, std::nullopt)), u"a3,a5"_s);
    // A station nobody belongs to gives an empty list, not an error.
    QCOMPARE(ids(staffFromJson(body, u"bar"_s)), QString());
    QCOMPARE(staffFromJson(body, u"wok"_s).first(), (Staff{u"a2"_s, u"u2"_s, u"Ержан"_s}));

    // Here items is required, unlike the items of a task, which may be absent.
    QCOMPARE(decodeMessage([] { staffFromJson(object(R"({})"), u"grill"_s); }), u"items: required key is missing"_s);
    QCOMPARE(decodeMessage([] { staffFromJson(object(R"({"items": [{"id": "a", "userId": "u", "stationId": "grill"}]})"), u"grill"_s); }),
             u"items[0].name: required key is missing"_s);
    QCOMPARE(decodeMessage([] { staffFromJson(object(R"({"items": [1]})"), u"grill"_s); }), u"items[0]: expected an object"_s);
    // This entry also lacks userId and name, yet the error names stationId, so the station is
    // checked before those two.
    QCOMPARE(decodeMessage([] { staffFromJson(object(R"({"items": [{"id": "a", "stationId": 3}]})"), u"grill"_s); }),
             u"items[0].stationId: expected a string"_s);
}

// The expected clock texts, such as 17:00 for 12:00 UTC, hold only with the local zone at UTC+5.
// The class is declared in a .cpp file, so its generated moc code has to be included after it, as
// the last line does.
KDS_TEST_MAIN_ALMATY(TestKitchenTask)
#include "tst_kitchen_task.moc"
