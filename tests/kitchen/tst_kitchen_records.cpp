/*
 * Feeds literal JSON to the decoders for assembly orders, the status board, the stop list and the
 * device record, then compares the resulting structs and the exact text of decode errors. Qt Test
 * runs the slot with the same name plus _data first, then calls the test slot once per row of that
 * table. Many order cases grow from one shared minimal order: its closing brace is cut off, extra
 * keys are appended and the object is closed again. Derived answers, such as which stations a line
 * waits for or what title a device shows, are checked on the same structs, some decoded and some
 * filled by hand.
 */
#include "app/kitchen/assembly.h"
#include "app/kitchen/board.h"
#include "app/kitchen/device_info.h"
#include "app/kitchen/json_read.h"
#include "app/kitchen/stop_list.h"

#include "almaty_main.h"

using namespace Qt::StringLiterals;
using kdstest::at;
using kdstest::object;

namespace {

// Turns the outcome of a decode into one string, so success and failure fit the same table column:
// the error's message when DecodeError is thrown, the marker "<decoded>" when nothing is. Any
// other exception type passes through to the caller.
QString decodeMessage(const std::function<void()> &decode)
{
    try {
        decode();
    } catch (const DecodeError &e) {
        return e.message();
    }
    return u"<decoded>"_s;
}

// Keeps the order of the input list, so a comparison through this helper checks the order of
// stations as well as which ones are there.
QStringList stationNames(const QList<AssemblyStation> &stations)
{
    QStringList names;
    for (const AssemblyStation &s : stations)
        names << s.name;
    return names;
}

// These four keys are enough for an order to decode. The text must end exactly at the closing
// brace: callers use chopped(1) to drop that one byte before adding keys, so a trailing space or
// newline here would leave the brace in place and break the JSON they build.
const QByteArray minimalOrder = R"({"orderId": "o1", "number": 5, "orderType": "DINE_IN", "status": "WAITING"})";

} // namespace

// Assembly orders, the status board, the stop list and the device record.
class TestKitchenRecords : public QObject
{
    Q_OBJECT

private slots:
    void assemblyDefaults();
    void assemblyFull();
    void decodeFailures_data();
    void decodeFailures();
    void remakeTaskId_data();
    void remakeTaskId();
    void waitsFor_data();
    void waitsFor();
    void board();
    void justReady_data();
    void justReady();
    void stopList();
    void device();
    void deviceVoice_data();
    void deviceVoice();
    void deviceTitle_data();
    void deviceTitle();
};

void TestKitchenRecords::assemblyDefaults()
{
    const AssemblyOrder o = AssemblyOrder::fromJson(object(minimalOrder));
    QCOMPARE(o.number, 5);
    // A missing allStationsReady reads as true, while the other flags checked here fall back to
    // false.
    QCOMPARE(o.allStationsReady, true);
    QCOMPARE(o.canMarkReady, false);
    QCOMPARE(o.late, false);
    QCOMPARE(o.lateMinutes, 0);
    // Optional moments and texts stay unset when their key is missing, which keeps "not said"
    // apart from an empty value.
    QCOMPARE(o.orderReadyBy, std::nullopt);
    QCOMPARE(o.startLateAt, std::nullopt);
    QVERIFY(o.stations.isEmpty());
    QVERIFY(o.items.isEmpty());
    // The status here is WAITING; assemblyFull checks the opposite answer with ASSEMBLING.
    QVERIFY(!o.assembling());
}

void TestKitchenRecords::assemblyFull()
{
    // The flags and numbers asserted below differ from their defaults, for example
    // allStationsReady is false and lateMinutes is 3, so a key that the decoder stopped reading
    // would show up. The minimal order is spliced in as the second list element.
    const QList<AssemblyOrder> list = assemblyFromJson(object(R"({"items": [{
        "orderId": "o2", "number": 6, "orderType": "DELIVERY", "status": "ASSEMBLING",
        "promisedAt": "2025-04-01T10:00:00Z", "comment": "звонить", "canMarkReady": true,
        "orderReadyBy": "TILL", "courierArrivedAt": "2025-04-01T09:55:00Z", "allStationsReady": false,
        "ertAt": "2025-04-01T09:58:00Z", "late": true, "lateMinutes": 3, "startLateAt": "2025-04-01T09:30:00Z",
        "promisedReadyAt": "2025-04-01T09:59:00Z", "timing": "ASAP", "elapsedMinutes": 12,
        "stations": [{"stationId": "s1", "name": "Гриль", "status": "COOKING", "withOrder": true,
                      "tasks": [{"id": "k1", "status": "COOKING", "items": [{"orderItemId": "i1"}, {"orderItemId": "i2"}]},
                                {"id": "k2", "status": "STATION_READY", "items": null},
                                {"id": "k3", "status": "QUEUED", "items": [{"orderItemId": "i1"}]}]}],
        "items": [{"id": "a1", "orderItemId": "i1", "name": "Шашлык", "quantity": 2, "kitchen": true, "checked": true},
                  {"id": "a2", "name": "Кола", "quantity": 1}]}, )" + minimalOrder + "]}"));

    QCOMPARE(list.size(), 2);
    const AssemblyOrder &o = list.first();
    QVERIFY(o.assembling());
    QCOMPARE(o.promisedAt, at("2025-04-01T10:00:00Z"));
    QCOMPARE(o.comment, u"звонить"_s);
    QCOMPARE(o.canMarkReady, true);
    QCOMPARE(o.orderReadyBy, u"TILL"_s);
    QCOMPARE(o.courierArrivedAt, at("2025-04-01T09:55:00Z"));
    QCOMPARE(o.allStationsReady, false);
    QCOMPARE(o.ertAt, at("2025-04-01T09:58:00Z"));
    QCOMPARE(o.late, true);
    QCOMPARE(o.lateMinutes, 3);
    QCOMPARE(o.startLateAt, at("2025-04-01T09:30:00Z"));
    QCOMPARE(o.promisedReadyAt, at("2025-04-01T09:59:00Z"));
    QCOMPARE(o.stations.size(), 1);
    const AssemblyStation &s = o.stations.first();
    QCOMPARE(s.stationId, u"s1"_s);
    QCOMPARE(s.name, u"Гриль"_s);
    QCOMPARE(s.withOrder, true);
    // The ids are gathered over all tasks of the station and duplicates collapse: k1 gives i1 and
    // i2, k2 has null items and adds nothing, k3 repeats i1, so two ids remain.
    QCOMPARE(s.itemIds, (QSet<QString>{u"i1"_s, u"i2"_s}));
    // Tasks keep their JSON order. That matters because remakeTaskId() picks the last ready task
    // of the list.
    QCOMPARE(s.tasks, (QList<AssemblyStation::Task>{{u"k1"_s, u"COOKING"_s}, {u"k2"_s, u"STATION_READY"_s}, {u"k3"_s, u"QUEUED"_s}}));
    QCOMPARE(o.items.size(), 2);
    QCOMPARE(o.items.at(0), (AssemblyItem{u"a1"_s, u"i1"_s, u"Шашлык"_s, 2, true, true}));
    // The second line leaves out orderItemId, kitchen and checked, giving an unset id and two
    // false flags.
    QCOMPARE(o.items.at(1), (AssemblyItem{u"a2"_s, std::nullopt, u"Кола"_s, 1, false, false}));
    // An order decoded as a list element must equal the same order decoded alone, so nothing from
    // the fuller first element may carry over.
    QCOMPARE(list.at(1), AssemblyOrder::fromJson(object(minimalOrder)));
}

// An error message is the path to the bad value, a colon and the reason. Paths start at the object
// given to the decoder, join keys with dots and count list elements from zero. The record column
// picks the decoder in decodeFailures().
void TestKitchenRecords::decodeFailures_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");

    // The items list of an assembly response is mandatory, and a missing key is reported
    // differently from a null one in the next row. The stop list, by contrast, accepts a missing
    // items key, as stopList() checks.
    QTest::newRow("assembly without items") << "assembly" << R"({})"_ba << "items: required key is missing";
    QTest::newRow("assembly items null") << "assembly" << R"({"items": null})"_ba << "items: expected a list";
    QTest::newRow("assembly element") << "assembly" << R"({"items": [[]]})"_ba << "items[0]: expected an object";
    // Numeric text is refused rather than converted. This order also lacks orderType and status,
    // yet the message names number, so the expected text depends on number being read before those
    // two.
    QTest::newRow("order number text") << "assembly" << R"({"items": [{"orderId": "o", "number": "5"}]})"_ba
                                       << "items[0].number: expected an integer";
    QTest::newRow("timing number") << "order" << (minimalOrder.chopped(1) + R"(, "timing": 1})") << "timing: expected a string";
    QTest::newRow("elapsedMinutes text") << "order" << (minimalOrder.chopped(1) + R"(, "elapsedMinutes": "3"})")
                                         << "elapsedMinutes: expected an integer";
    // Null counts as absent for these optional keys, so this row expects a successful decode
    // although it sits among the failures.
    QTest::newRow("timing null") << "order" << (minimalOrder.chopped(1) + R"(, "timing": null, "elapsedMinutes": null})") << "<decoded>";
    QTest::newRow("allStationsReady text") << "order" << (minimalOrder.chopped(1) + R"(, "allStationsReady": "yes"})")
                                           << "allStationsReady: expected a boolean";
    // The first item is valid and the second is not, which proves that the index follows the
    // element: items[1], not items[0]. The path has to survive three nested lists.
    QTest::newRow("station task item id") << "order"
        << (minimalOrder.chopped(1) + R"(, "stations": [{"stationId": "s", "name": "n", "status": "QUEUED",
            "tasks": [{"id": "k", "status": "QUEUED", "items": [{"orderItemId": "i"}, {"orderItemId": 7}]}]}]})")
        << "stations[0].tasks[0].items[1].orderItemId: expected a string";
    QTest::newRow("station task status") << "order"
        << (minimalOrder.chopped(1) + R"(, "stations": [{"stationId": "s", "name": "n", "status": "QUEUED", "tasks": [{"id": "k"}]}]})")
        << "stations[0].tasks[0].status: required key is missing";
    // A fractional quantity is an error; 1.5 is not rounded or cut to 1.
    QTest::newRow("item quantity") << "order" << (minimalOrder.chopped(1) + R"(, "items": [{"id": "a", "name": "n", "quantity": 1.5}]})")
                                   << "items[0].quantity: expected an integer";
    QTest::newRow("board number text") << "board" << R"({"preparing": [{"number": 1}, {"number": "2"}]})"_ba
                                       << "preparing[1].number: expected an integer";
    QTest::newRow("board ready element") << "board" << R"({"ready": [5]})"_ba << "ready[0]: expected an object";
    // The broken since belongs to the last ready entry, the one whose since the board uses.
    // board() shows that a bad since in an earlier entry is tolerated.
    QTest::newRow("board since garbage") << "board" << R"({"ready": [{"number": 1}, {"number": 2, "since": "x"}]})"_ba
                                         << "ready[1].since: not an ISO 8601 date-time";
    // A value of the wrong JSON type gets this message, while text that cannot be parsed as a date
    // gets the ISO 8601 message of the row above.
    QTest::newRow("board serverTime") << "board" << R"({"serverTime": 1})"_ba << "serverTime: expected a date-time string";
    QTest::newRow("stop item name") << "stop" << R"({"items": [{"productVariantId": "v"}]})"_ba << "items[0].name: required key is missing";
    QTest::newRow("stop item reason") << "stop" << R"({"items": [{"productVariantId": "v", "name": "n", "reason": 1}]})"_ba
                                      << "items[0].reason: expected a string";
    QTest::newRow("stop items text") << "stop" << R"({"items": "none"})"_ba << "items: expected a list";
    QTest::newRow("device kind") << "device" << R"({"id": "d", "name": "n", "restaurantId": "r"})"_ba << "kind: required key is missing";
    // Kind, name and restaurantId are missing here too, but the error is about voice. The row
    // therefore relies on voice being decoded before those required keys, and so does the next
    // one.
    QTest::newRow("device voice list") << "device" << R"({"id": "d", "voice": []})"_ba << "voice: expected an object";
    QTest::newRow("device voice phrase") << "device" << R"({"id": "d", "voice": {"events": [{"event": "NEW_ORDER", "textRu": "x"}]}})"_ba
                                         << "voice.events[0].textKk: required key is missing";
    QTest::newRow("device undo seconds") << "device" << R"({"id": "d", "kind": "ASSEMBLY", "name": "n", "restaurantId": "r", "readyUndoSeconds": "5"})"_ba
                                         << "readyUndoSeconds: expected an integer";
}

void TestKitchenRecords::decodeFailures()
{
    QFETCH(QString, record);
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    // The JSON text is parsed before decodeMessage() is entered, so only errors raised by the
    // record decoder itself can end up in got.
    const QJsonObject o = object(json);
    QString got;
    // Names that match no branch fall through to the device decoder. A new record type needs its
    // own branch, or its rows would be decoded as devices.
    if (record == u"assembly")
        got = decodeMessage([&] { assemblyFromJson(o); });
    else if (record == u"order")
        got = decodeMessage([&] { AssemblyOrder::fromJson(o); });
    else if (record == u"board")
        got = decodeMessage([&] { Board::fromJson(o); });
    else if (record == u"stop")
        got = decodeMessage([&] { StopList::fromJson(o); });
    else
        got = decodeMessage([&] { DeviceInfo::fromJson(o); });
    QCOMPARE(got, message);
}

void TestKitchenRecords::remakeTaskId_data()
{
    QTest::addColumn<QStringList>("tasks"); // "id=STATUS"
    QTest::addColumn<QString>("expected");  // empty: none

    // With A and C both ready, the later one in list order is chosen.
    QTest::newRow("last ready wins") << QStringList{"A=STATION_READY", "B=COOKING", "C=STATION_READY"} << "C";
    // The last task, B, is still cooking, so the choice goes back to A: it is the last ready task
    // that counts, not the last task.
    QTest::newRow("ready before cooking") << QStringList{"A=STATION_READY", "B=COOKING"} << "A";
    QTest::newRow("no ready task") << QStringList{"A=COOKING", "B=QUEUED"} << "";
    QTest::newRow("no tasks") << QStringList{} << "";
}

void TestKitchenRecords::remakeTaskId()
{
    QFETCH(QStringList, tasks);
    QFETCH(QString, expected);
    AssemblyStation s;
    // Splits "A=STATION_READY" at the equals sign into id "A" and status "STATION_READY".
    for (const QString &t : tasks)
        s.tasks.append({t.section(u'=', 0, 0), t.section(u'=', 1)});
    // The expected column is a plain string, so an empty one stands for nullopt and is converted
    // before comparing.
    QCOMPARE(s.remakeTaskId(), expected.isEmpty() ? std::nullopt : std::optional<QString>(expected));
}

void TestKitchenRecords::waitsFor_data()
{
    QTest::addColumn<QByteArray>("stations");
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QStringList>("expected");

    // No station here has tasks, so no item ids are known and a kitchen line cannot be tied to a
    // particular station.
    const QByteArray unlisted = R"([
        {"stationId": "1", "name": "Гриль", "status": "COOKING"},
        {"stationId": "2", "name": "Холодный", "status": "STATION_READY"},
        {"stationId": "3", "name": "Бар", "status": "QUEUED"},
        {"stationId": "4", "name": "Пицца", "status": "COOKING", "withOrder": true}])";
    // Stations 1, 2 and 4 name the lines they cook, while station 3 names none. Line i1 is split
    // between station 1, still cooking, and station 4, already done.
    const QByteArray listed = R"([
        {"stationId": "1", "name": "Гриль", "status": "COOKING", "tasks": [{"id": "k1", "status": "COOKING", "items": [{"orderItemId": "i1"}]}]},
        {"stationId": "2", "name": "Холодный", "status": "QUEUED", "tasks": [{"id": "k2", "status": "QUEUED", "items": [{"orderItemId": "i2"}]}]},
        {"stationId": "3", "name": "Бар", "status": "QUEUED"},
        {"stationId": "4", "name": "Пицца", "status": "STATION_READY", "tasks": [{"id": "k4", "status": "STATION_READY", "items": [{"orderItemId": "i1"}]}]}])";
    const QByteArray kitchenLine = R"({"id": "a", "orderItemId": "i1", "name": "x", "quantity": 1, "kitchen": true})";

    // Without ids the line waits for each unfinished station, except those marked withOrder.
    // Station 2 is ready and station 4 is withOrder, which leaves 1 and 3.
    QTest::newRow("no ids: every unfinished station") << unlisted << kitchenLine << QStringList{"Гриль", "Бар"};
    QTest::newRow("not a kitchen line") << unlisted << R"({"id": "a", "orderItemId": "i1", "name": "x", "quantity": 1})"_ba << QStringList{};
    // Stations 1 and 4 list i1, but 4 is ready, so only 1 is left. Station 3 is unfinished yet
    // lists nothing, and it is not added once other stations give ids.
    QTest::newRow("ids: the station that lists the line") << listed << kitchenLine << QStringList{"Гриль"};
    // When ids are known there is no falling back to all unfinished stations: i9 matches nobody,
    // so it waits for nobody.
    QTest::newRow("ids: a line nobody lists") << listed
        << R"({"id": "a", "orderItemId": "i9", "name": "x", "quantity": 1, "kitchen": true})"_ba << QStringList{};
    QTest::newRow("ids: a line without order item id") << listed
        << R"({"id": "a", "name": "x", "quantity": 1, "kitchen": true})"_ba << QStringList{};
    QTest::newRow("no stations") << "[]"_ba << kitchenLine << QStringList{};
}

void TestKitchenRecords::waitsFor()
{
    QFETCH(QByteArray, stations);
    QFETCH(QByteArray, item);
    QFETCH(QStringList, expected);
    // Closes the order by hand: the minimal order without its brace, then the stations key, the
    // row's list and a new brace.
    const AssemblyOrder o = AssemblyOrder::fromJson(object(minimalOrder.chopped(1) + R"(, "stations": )" + stations + "}"));
    // The line is decoded on its own and is not part of the order's items, so the answer comes
    // from the line's fields and the order's stations.
    QCOMPARE(stationNames(o.waitsFor(AssemblyItem::fromJson(object(item)))), expected);
}

void TestKitchenRecords::board()
{
    // Each key of the board is optional, so an empty object decodes without error and equals the
    // ready-made empty board.
    const Board empty = Board::fromJson(QJsonObject());
    QCOMPARE(empty, Board::empty());
    QVERIFY(!empty.justReady());

    const Board b = Board::fromJson(object(R"({"preparing": [{"number": 12}, {"number": 10}],
        "ready": [{"number": 7, "since": "2025-04-01T09:00:00Z"}, {"number": 8, "since": "2025-04-01T09:01:00Z"}],
        "serverTime": "2025-04-01T09:02:00Z"})"));
    // The numbers keep the order they arrive in; 12 stays before 10.
    QCOMPARE(b.preparing, (QList<qint64>{12, 10}));
    QCOMPARE(b.ready, (QList<qint64>{7, 8}));
    // The board holds a single since, taken from the last ready entry, number 8. Its 09:01 is 60
    // seconds before the server time, inside the two-minute window, so justReady() holds.
    QCOMPARE(b.since, at("2025-04-01T09:01:00Z"));
    QCOMPARE(b.serverTime, at("2025-04-01T09:02:00Z"));
    QVERIFY(b.justReady());

    // Only the last ready entry counts.
    const Board lastWithout = Board::fromJson(object(R"({"ready": [{"number": 7, "since": "2025-04-01T09:00:00Z"}, {"number": 8}],
        "serverTime": "2025-04-01T09:00:30Z"})"));
    // Number 7 became ready 30 seconds before the server time and would pass the window, so these
    // two checks fail if an earlier entry's since is used as a substitute.
    QCOMPARE(lastWithout.since, std::nullopt);
    QVERIFY(!lastWithout.justReady());
    // A since of the wrong type in an earlier entry does not raise an error, and both numbers are
    // still listed.
    const Board earlierBroken = Board::fromJson(object(R"({"ready": [{"number": 7, "since": 5}, {"number": 8}]})"));
    QCOMPARE(earlierBroken.ready, (QList<qint64>{7, 8}));
}

void TestKitchenRecords::justReady_data()
{
    QTest::addColumn<qint64>("msecsBeforeServerTime");
    QTest::addColumn<bool>("expected");

    // The window is open at its far end: 119,999 ms before the server time still counts as just
    // ready, 120,000 ms no longer does.
    QTest::newRow("119 s") << qint64(119'000) << true;
    QTest::newRow("119.999 s") << qint64(119'999) << true;
    QTest::newRow("120 s") << qint64(120'000) << false;
    QTest::newRow("0 s") << qint64(0) << true;
    // A negative distance puts since 30 seconds after the server time, which still counts as just
    // ready.
    QTest::newRow("since after server time") << qint64(-30'000) << true;
}

void TestKitchenRecords::justReady()
{
    QFETCH(qint64, msecsBeforeServerTime);
    QFETCH(bool, expected);
    Board b;
    b.serverTime = at("2025-04-01T09:00:00Z");
    b.since = b.serverTime->addMSecs(-msecsBeforeServerTime);
    QCOMPARE(b.justReady(), expected);
    // Without a server time the answer is no, even with since set: the window is measured against
    // the server's time and has no local substitute.
    b.serverTime.reset();
    QVERIFY(!b.justReady());
}

void TestKitchenRecords::stopList()
{
    // Only the status STOP_LIST marks an item as stopped. ACTIVE, a missing status and the number
    // 1 all give false, and the wrong type raises no error here, unlike a reason of the wrong type
    // in decodeFailures.
    const StopList l = StopList::fromJson(object(R"({"canManage": true, "items": [
        {"productVariantId": "v1", "name": "Плов", "category": "Горячее", "status": "STOP_LIST", "reason": "нет риса"},
        {"productVariantId": "v2", "name": "Чай", "status": "ACTIVE"},
        {"productVariantId": "v3", "name": "Сок"},
        {"productVariantId": "v4", "name": "Кофе", "status": 1, "category": null}]})"));
    QVERIFY(l.canManage);
    QCOMPARE(l.items.size(), 4);
    QCOMPARE(l.items.at(0), (StopItem{u"v1"_s, u"Плов"_s, u"Горячее"_s, true, u"нет риса"_s}));
    // A missing category becomes an empty string, while a missing reason stays unset.
    QCOMPARE(l.items.at(1), (StopItem{u"v2"_s, u"Чай"_s, QString(), false, std::nullopt}));
    QVERIFY(!l.items.at(2).stopped);
    QVERIFY(!l.items.at(3).stopped);
    QCOMPARE(l.items.at(3).category, QString());

    // Only a JSON true grants canManage. The text "true" and the number 1 are read as false
    // instead of failing the decode, and a missing items key gives an empty list.
    for (const char *json : {R"({"canManage": "true"})", R"({"canManage": 1})", R"({"canManage": false})", R"({})", R"({"canManage": null})"}) {
        const StopList s = StopList::fromJson(object(json));
        QVERIFY2(!s.canManage, json);
        QVERIFY(s.items.isEmpty());
    }
}

void TestKitchenRecords::device()
{
    const DeviceInfo d = DeviceInfo::fromJson(object(R"({"id": "d1", "kind": "KDS_STATION", "name": "Экран 1",
        "restaurantId": "r1", "restaurantName": "Центр", "stationId": "s1", "stationName": "Гриль", "screenTheme": "LIGHT",
        "companyId": "c1", "branchEdgeUrl": "https://10.0.0.2:8443/api/v1", "branchEdgeFingerprint": "AB:CD",
        "readyUndoSeconds": 8})"));
    QCOMPARE(d.id, u"d1"_s);
    QCOMPARE(d.kind, u"KDS_STATION"_s);
    QCOMPARE(d.name, u"Экран 1"_s);
    QCOMPARE(d.restaurantId, u"r1"_s);
    QCOMPARE(d.restaurantName, u"Центр"_s);
    QCOMPARE(d.stationId, u"s1"_s);
    QCOMPARE(d.stationName, u"Гриль"_s);
    QCOMPARE(d.screenTheme, u"LIGHT"_s);
    QCOMPARE(d.companyId, u"c1"_s);
    QCOMPARE(d.branchEdgeUrl, u"https://10.0.0.2:8443/api/v1"_s);
    QCOMPARE(d.branchEdgeFingerprint, u"AB:CD"_s);
    QCOMPARE(d.readyUndoSeconds, 8);

    // These four keys suffice for a device. Absent texts split into two groups: restaurantName
    // becomes empty and screenTheme becomes DARK, while stationId and branchEdgeUrl stay unset.
    const DeviceInfo m = DeviceInfo::fromJson(object(R"({"id": "d2", "kind": "ASSEMBLY", "name": "n", "restaurantId": "r"})"));
    QCOMPARE(m.restaurantName, QString());
    QCOMPARE(m.screenTheme, u"DARK"_s);
    QCOMPARE(m.stationId, std::nullopt);
    QCOMPARE(m.branchEdgeUrl, std::nullopt);
    QCOMPARE(m.readyUndoSeconds, 0);
    QCOMPARE(m.voice, std::nullopt);
}

void TestKitchenRecords::deviceVoice_data()
{
    QTest::addColumn<QByteArray>("voice"); // empty: key absent
    QTest::addColumn<int>("phrases");      // -1: none

    // Absent and null voice both mean no voice setting (-1), which differs from a voice object
    // with no events (0 phrases).
    QTest::newRow("absent") << ""_ba << -1;
    QTest::newRow("null") << "null"_ba << -1;
    QTest::newRow("object without events") << "{}"_ba << 0;
    QTest::newRow("events null") << R"({"events": null})"_ba << 0;
    // The second event carries a key the decoder does not know, which must not cause an error.
    QTest::newRow("two events") << R"({"events": [{"event": "NEW_ORDER", "textRu": "Новый заказ", "textKk": "Жаңа тапсырыс"},
        {"event": "LATE", "textRu": "Опаздывает", "textKk": "Кешігуде", "extra": 1}]})"_ba << 2;
}

void TestKitchenRecords::deviceVoice()
{
    QFETCH(QByteArray, voice);
    QFETCH(int, phrases);
    // The object is left open on purpose; the brace is added at the decode call, after the
    // optional voice key.
    QByteArray json = R"({"id": "d", "kind": "KDS_STATION", "name": "n", "restaurantId": "r")";
    if (!voice.isEmpty())
        json += R"(, "voice": )" + voice;
    const DeviceInfo d = DeviceInfo::fromJson(object(json + "}"));
    QCOMPARE(d.voice.has_value(), phrases >= 0);
    // The guard keeps the optional from being dereferenced when it is empty, which would be
    // undefined behaviour.
    if (phrases >= 0)
        QCOMPARE(d.voice->size(), phrases);
    if (phrases == 2) {
        // The struct lists the Kazakh text before the Russian one, the reverse of the JSON, so
        // this comparison also catches the two being swapped.
        QCOMPARE(d.voice->at(0), (VoicePhrase{u"NEW_ORDER"_s, u"Жаңа тапсырыс"_s, u"Новый заказ"_s}));
        QCOMPARE(d.voice->at(1).event, u"LATE"_s);
    }
}

void TestKitchenRecords::deviceTitle_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("stationName"); // "<none>": absent
    QTest::addColumn<QString>("expected");

    // A station screen shows its station name. When that is missing or empty, the device name
    // "Экран 3" is used instead.
    QTest::newRow("station") << "KDS_STATION" << "Гриль" << "Гриль";
    QTest::newRow("station without station name") << "KDS_STATION" << "<none>" << "Экран 3";
    QTest::newRow("station with empty station name") << "KDS_STATION" << "" << "Экран 3";
    // An assembly screen takes the assembly title even though a station name is set.
    QTest::newRow("assembly") << "ASSEMBLY" << "Гриль" << "Сборка";
    QTest::newRow("board") << "STATUS_BOARD" << "<none>" << "Экран готовности";
    // A kind that is not recognised gets the same title as the status board.
    QTest::newRow("unknown kind") << "SOMETHING" << "<none>" << "Экран готовности";
}

void TestKitchenRecords::deviceTitle()
{
    QFETCH(QString, kind);
    QFETCH(QString, stationName);
    QFETCH(QString, expected);
    DeviceInfo d;
    d.kind = kind;
    d.name = u"Экран 3"_s;
    if (stationName != u"<none>")
        d.stationName = stationName;
    // The caller supplies the wording: the first argument is the title for assembly, the second
    // the one for the board and unknown kinds.
    QCOMPARE(d.title(u"Сборка"_s, u"Экран готовности"_s), expected);
}

// The moc output is included after this because the Q_OBJECT class is defined in this source file
// and the generated code needs its full definition.
KDS_TEST_MAIN_ALMATY(TestKitchenRecords)
#include "tst_kitchen_records.moc"
