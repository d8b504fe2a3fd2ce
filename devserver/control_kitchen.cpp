/*
 * Registers handlers that put the kitchen into a wanted state without going through a device. Each
 * one turns path captures and JSON fields into calls on c.server, which holds the orders, tasks
 * and settings. Seeding an order comes first, since its answer carries the ids that the order,
 * task and dish routes take in their paths. The two task routes answer with the task as it stands
 * after the change.
 */
#include "devserver/control_table.h"

#include "devserver/dev_server.h"
#include "devserver/texts.h"

#include <QJsonArray>

namespace devserver {

namespace {

// Builds the order from the body without refusing anything: a missing or mistyped field falls back
// to a default, and the result is handed straight to addOrder.
NewOrder newOrderOf(const QJsonObject &body)
{
    NewOrder seed;
    seed.restaurantId = body.value(QStringLiteral("restaurantId")).toString();
    // These three fall back to the values NewOrder starts with, so the defaults are changed in
    // that struct and not here.
    seed.orderType = body.value(QStringLiteral("orderType")).toString(seed.orderType);
    seed.source = body.value(QStringLiteral("source")).toString(seed.source);
    seed.timing = body.value(QStringLiteral("timing")).toString(seed.timing);
    seed.comment = body.value(QStringLiteral("comment")).toString();
    seed.priority = body.value(QStringLiteral("priority")).toInt();
    seed.createdAt = controlTime(body, QStringLiteral("createdAt"));
    seed.promisedAt = controlTime(body, QStringLiteral("promisedAt"));
    seed.promisedReadyAt = controlTime(body, QStringLiteral("promisedReadyAt"));
    seed.plannedStartAt = controlTime(body, QStringLiteral("plannedStartAt"));
    seed.holdUntil = controlTime(body, QStringLiteral("holdUntil"));
    // A missing dishes array reads as empty, which gives an order with no dishes. An entry that is
    // not an object still adds a dish, with empty texts and a quantity and parts of 1.
    for (const QJsonValue &value : body.value(QStringLiteral("dishes")).toArray()) {
        const QJsonObject object = value.toObject();
        NewDish dish;
        dish.name = object.value(QStringLiteral("name")).toString();
        dish.productId = object.value(QStringLiteral("productId")).toString();
        dish.stationId = object.value(QStringLiteral("stationId")).toString();
        // The 1 stands in for a missing value, a value that is not a number or one that is not
        // whole, such as 2.5. A 0 that was sent is kept as 0.
        dish.quantity = object.value(QStringLiteral("quantity")).toInt(1);
        dish.parts = object.value(QStringLiteral("parts")).toInt(1);
        dish.comment = object.value(QStringLiteral("comment")).toString();
        // The two arrays are read separately, each in the order sent. An entry that is not a
        // string becomes an empty string instead of being skipped, so the later ones keep their
        // positions.
        for (const QJsonValue &modifier : object.value(QStringLiteral("modifiers")).toArray())
            dish.modifiers.append(modifier.toString());
        for (const QJsonValue &kind : object.value(QStringLiteral("modifierKinds")).toArray())
            dish.modifierKinds.append(kind.toString());
        seed.dishes.append(dish);
    }
    return seed;
}

} // namespace

// Seeding and steering the kitchen: orders, forced task and dish states, the people on the line, branch settings
// and the stop list.
void addKitchenControls(ControlTable &table)
{
    table.add("POST", "^/orders$", [](ControlContext &c) {
        const SeededOrder seeded = c.server.addOrder(newOrderOf(c.body));
        // Turned into a JSON object keyed as taskOfStation is, so a caller can look up a task id
        // without walking a list.
        QJsonObject tasks;
        for (auto it = seeded.taskOfStation.begin(); it != seeded.taskOfStation.end(); ++it)
            tasks.insert(it.key(), it.value());
        return controlOk({{QStringLiteral("orderId"), seeded.orderId},
                   {QStringLiteral("number"), seeded.number},
                   {QStringLiteral("tasks"), tasks},
                   {QStringLiteral("orderItemIds"), QJsonArray::fromStringList(seeded.orderItemIds)},
                   {QStringLiteral("assemblyItemIds"), QJsonArray::fromStringList(seeded.assemblyItemIds)}});
    });
    // The pattern admits four verbs, which is why the last else can stand for pickup. A verb added
    // to the pattern without its own branch would run pickUp.
    table.add("POST", "^/orders/([^/]+)/(cancel|courier|ready|pickup)$", [](ControlContext &c) {
        const QString orderId = c.arg(1), verb = c.arg(2);
        if (verb == QLatin1String("cancel"))
            c.server.cancelOrder(orderId, c.body.value(QStringLiteral("reason")).toString(QStringLiteral("Гость отказался")));
        else if (verb == QLatin1String("courier"))
            c.server.courierArrived(orderId);
        else if (verb == QLatin1String("ready"))
            c.server.markOrderReady(orderId);
        else
            c.server.pickUp(orderId);
        return controlOk();
    });
    table.add("POST", "^/tasks/([^/]+)$", [](ControlContext &c) {
        const QString taskId = c.arg(1);
        // The parts are independent and run in this order, so one request may force a status and
        // then move the times. A part that is left out leaves that side of the task alone.
        if (c.body.contains(QStringLiteral("status")))
            c.server.setTaskStatus(taskId, c.body.value(QStringLiteral("status")).toString());
        if (const auto hold = controlTime(c.body, QStringLiteral("holdUntil")))
            c.server.setHoldUntil(taskId, *hold);
        if (const auto planned = controlTime(c.body, QStringLiteral("plannedStartAt")))
            c.server.setPlannedStartAt(taskId, *planned);
        if (c.body.value(QStringLiteral("lateness")).isObject()) {
            const QJsonObject l = c.body.value(QStringLiteral("lateness")).toObject();
            // Starts from a fresh Lateness, not from the task's current one. Sending only late
            // true therefore passes the struct's defaults for visualState and lateMinutes, and an
            // empty object passes defaults for all three.
            Lateness lateness;
            if (l.contains(QStringLiteral("visualState")))
                lateness.visualState = l.value(QStringLiteral("visualState")).toString();
            if (l.contains(QStringLiteral("late")))
                lateness.late = l.value(QStringLiteral("late")).toBool();
            if (l.contains(QStringLiteral("lateMinutes")))
                lateness.lateMinutes = l.value(QStringLiteral("lateMinutes")).toInt();
            lateness.startLateAt = controlTime(l, QStringLiteral("startLateAt"));
            c.server.setTaskLateness(taskId, lateness);
        }
        // Read after all the setters, so the answer shows their combined effect.
        return ApiReply::json(c.server.task(taskId));
    });
    table.add("POST", "^/tasks/([^/]+)/items/([^/]+)$", [](ControlContext &c) {
        // The first capture is the task and the second the dish in it; a missing partNo is passed
        // as 0.
        c.server.setDishStatus(c.arg(1), c.arg(2), c.body.value(QStringLiteral("partNo")).toInt(),
                             c.body.value(QStringLiteral("status")).toString());
        return ApiReply::json(c.server.task(c.arg(1)));
    });
    table.add("POST", "^/assignments$", [](ControlContext &c) {
        // The id in the answer is what /assignments/.../end expects in its path.
        return controlOk({{QStringLiteral("id"), c.server.addAssignment(c.body.value(QStringLiteral("stationId")).toString(),
                                                               c.body.value(QStringLiteral("name")).toString(),
                                                               c.body.value(QStringLiteral("restaurantId")).toString())}});
    });
    table.add("POST", "^/assignments/([^/]+)/end$", [](ControlContext &c) {
        c.server.endAssignment(c.arg(1));
        return controlOk();
    });
    table.add("POST", "^/restaurants/([^/]+)$", [](ControlContext &c) {
        // Both setters take the new value first and the restaurant id from the path second. The
        // contains checks keep a request about one setting from resetting the other.
        if (c.body.contains(QStringLiteral("orderReadyBy")))
            c.server.setOrderReadyBy(c.body.value(QStringLiteral("orderReadyBy")).toString(), c.arg(1));
        if (c.body.contains(QStringLiteral("devicesManageStopList")))
            c.server.setStopListManaged(c.body.value(QStringLiteral("devicesManageStopList")).toBool(), c.arg(1));
        return controlOk();
    });
    table.add("POST", "^/stop-list/([^/]+)$", [](ControlContext &c) {
        // A missing stopped reads as false, so a body without it makes the same call as one that
        // lifts the stop.
        c.server.setStopped(c.arg(1), c.body.value(QStringLiteral("stopped")).toBool(),
                          c.body.value(QStringLiteral("reason")).toString());
        return controlOk();
    });
}

} // namespace devserver
