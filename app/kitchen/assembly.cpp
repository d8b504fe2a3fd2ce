/*
 * Turns the server's JSON for the assembly screen into orders with their stations and items, and
 * works out which stations an item still waits for. assemblyFromJson() reads the list,
 * AssemblyOrder::fromJson() reads each order, and the station and item readers fill its parts.
 * While a station's tasks are read, the order item ids they name are gathered in one set, which
 * waitsFor() later compares with the item's own id.
 */
#include "app/kitchen/assembly.h"

#include "app/kitchen/codes.h"
#include "app/kitchen/json_read.h"

using namespace kdsjson;
using namespace Qt::StringLiterals;

namespace {

// The order item ids named by one station task; the task itself is kept as (id, status).
AssemblyStation::Task stationTask(const QJsonObject &json, QSet<QString> &itemIds)
{
    AssemblyStation::Task task{requiredString(json, "id"_L1), requiredString(json, "status"_L1)};
    const QList<QString> ids = objectList<QString>(json, "items"_L1, [](const QJsonObject &item) {
        return requiredString(item, "orderItemId"_L1);
    });
    // The set is shared by all tasks of the station, so repeats merge: tasks naming 7, 8 and 8, 9
    // leave 7, 8, 9.
    for (const QString &id : ids)
        itemIds.insert(id);
    return task;
}

} // namespace

AssemblyStation AssemblyStation::fromJson(const QJsonObject &json)
{
    AssemblyStation s;
    s.stationId = requiredString(json, "stationId"_L1);
    s.name = requiredString(json, "name"_L1);
    s.status = requiredString(json, "status"_L1);
    // Reading a task does two jobs: it returns the task for the list and adds its ids to
    // s.itemIds, hence the capture by reference.
    s.tasks = objectList<Task>(json, "tasks"_L1, [&s](const QJsonObject &task) {
        return stationTask(task, s.itemIds);
    });
    s.withOrder = boolOr(json, "withOrder"_L1, false);
    return s;
}

std::optional<QString> AssemblyStation::remakeTaskId() const
{
    // Searches from the end, so the last ready task in the list wins. With A ready, B ready and C
    // still cooking, the result is B; with no ready task there is no value.
    for (auto it = tasks.crbegin(); it != tasks.crend(); ++it) {
        if (it->status == kds::taskStatus::stationReady)
            return it->id;
    }
    return std::nullopt;
}

AssemblyItem AssemblyItem::fromJson(const QJsonObject &json)
{
    AssemblyItem i;
    i.id = requiredString(json, "id"_L1);
    i.orderItemId = optionalString(json, "orderItemId"_L1);
    i.name = requiredString(json, "name"_L1);
    i.quantity = requiredInteger(json, "quantity"_L1);
    i.kitchen = boolOr(json, "kitchen"_L1, false);
    i.checked = boolOr(json, "checked"_L1, false);
    return i;
}

AssemblyOrder AssemblyOrder::fromJson(const QJsonObject &json)
{
    AssemblyOrder o;
    o.orderId = requiredString(json, "orderId"_L1);
    o.number = requiredInteger(json, "number"_L1);
    o.orderType = requiredString(json, "orderType"_L1);
    o.status = requiredString(json, "status"_L1);
    o.promisedAt = optionalDate(json, "promisedAt"_L1);
    o.comment = optionalString(json, "comment"_L1);
    o.stations = objectList<AssemblyStation>(json, "stations"_L1, &AssemblyStation::fromJson);
    o.items = objectList<AssemblyItem>(json, "items"_L1, &AssemblyItem::fromJson);
    o.canMarkReady = boolOr(json, "canMarkReady"_L1, false);
    o.orderReadyBy = optionalString(json, "orderReadyBy"_L1);
    o.courierArrivedAt = optionalDate(json, "courierArrivedAt"_L1);
    // Unlike the other flags this defaults to true, so a body without the field does not hold the
    // order back.
    o.allStationsReady = boolOr(json, "allStationsReady"_L1, true);
    o.ertAt = optionalDate(json, "ertAt"_L1);
    o.late = boolOr(json, "late"_L1, false);
    o.lateMinutes = integerOr(json, "lateMinutes"_L1, 0);
    o.startLateAt = optionalDate(json, "startLateAt"_L1);
    o.promisedReadyAt = optionalDate(json, "promisedReadyAt"_L1);
    // Sent by the server but not shown; a value of another type still means a broken body.
    checkOptionalString(json, "timing"_L1);
    checkOptionalInteger(json, "elapsedMinutes"_L1);
    return o;
}

bool AssemblyOrder::assembling() const
{
    return status == kds::assembling;
}

QList<AssemblyStation> AssemblyOrder::waitsFor(const AssemblyItem &item) const
{
    QList<AssemblyStation> out;
    if (!item.kitchen)
        return out;
    // One station that names items makes ids count for all stations. If the grill names item 1 and
    // the bar names none, item 1 waits only for the grill; if neither names any, a kitchen item
    // waits for both while they are unfinished.
    bool stationsNameItems = false;
    for (const AssemblyStation &s : stations) {
        if (!s.itemIds.isEmpty()) {
            stationsNameItems = true;
            break;
        }
    }
    for (const AssemblyStation &s : stations) {
        // A station that is ready, or marked as going out with the order, never holds an item
        // back.
        if (s.status == kds::taskStatus::stationReady || s.withOrder)
            continue;
        // A line without an order item id is in no station's list.
        if (stationsNameItems && (!item.orderItemId || !s.itemIds.contains(*item.orderItemId)))
            continue;
        out.append(s);
    }
    return out;
}

QList<AssemblyOrder> assemblyFromJson(const QJsonObject &body)
{
    return objectList<AssemblyOrder>(body, "items"_L1, &AssemblyOrder::fromJson, true);
}
