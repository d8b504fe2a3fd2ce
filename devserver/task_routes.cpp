/*
 * Registers the HTTP routes a kitchen device uses to read its station's queue and to move a task,
 * or one dish of it, through its steps. Both step routes end in one handler, which checks the edge
 * cut-off, validates the body, looks the client event id up among the applied events, and only
 * then runs the step. An event that goes through is recorded before its change is published, so a
 * device that sends the same event again gets the current task back instead of a second step.
 */
#include "devserver/route_table.h"

#include "devserver/kitchen_rules.h"
#include "devserver/network.h"
#include "devserver/texts.h"
#include "devserver/time_text.h"

namespace devserver {

namespace {

ApiReply kitchenStep(Network &network, const EdgeSwitches &switches, RouteContext &c, bool dish);

} // namespace

// The handlers hold network by reference, so it must outlive the routes, but they copy switches:
// replacing a callback in the caller's object later has no effect here.
void addTaskRoutes(RouteTable &table, Network &network, const EdgeSwitches &switches)
{
    table.add("GET", "^/kds/stations/([^/]+)/tasks$", RouteAuth::device, [&network](RouteContext &c) {
        const QString restaurantId = c.requireRestaurant();
        const Station *station = network.kitchen().station(c.arg(1));
        // A station of another restaurant gets the same answer as an unknown one.
        if (!station || station->restaurantId != restaurantId)
            throw ApiError::notFound();
        return ApiReply::json(network.tasks().stationQueueJson(station->id, c.now));
    });
    table.add("POST", "^/kitchen-tasks/([^/]+)/items/([^/]+)/(start|ready|undo)$", RouteAuth::device,
              [&network, switches](RouteContext &c) { return kitchenStep(network, switches, c, true); });
    table.add("POST", "^/kitchen-tasks/([^/]+)/(start|ready|undo-ready|pause|resume|problem|resolve|remake)$", RouteAuth::device,
              [&network, switches](RouteContext &c) { return kitchenStep(network, switches, c, false); });
}

namespace {

ApiReply kitchenStep(Network &network, const EdgeSwitches &switches, RouteContext &c, bool dish)
{
    const QString taskId = c.arg(1);
    // For a dish the step includes the item, as in "items/d1/ready", so one event id cannot pass
    // as a repeat for another dish of the same task.
    const QString step = dish ? QStringLiteral("items/%1/%2").arg(c.arg(2), c.arg(3)) : c.arg(2);
    const bool remake = !dish && step == QLatin1String("remake");
    // On an edge that is cut off, dish steps are always refused, task steps only when
    // cutOffTaskSteps also says so. This comes before the duplicate lookup, so repeats are refused
    // too.
    if (switches.edge && switches.cutOff && switches.cutOff() &&
        (dish || (switches.cutOffTaskSteps && switches.cutOffTaskSteps())))
        throw ApiError(503, QStringLiteral("OFFLINE_UNAVAILABLE"), texts::offlineUnavailable);

    // Problems are gathered so that one reply names every bad field.
    QList<FieldProblem> problems;
    const QJsonValue eventId = c.body.value(QStringLiteral("clientEventId"));
    if (!eventId.isString() || eventId.toString().trimmed().isEmpty())
        problems.append({QStringLiteral("clientEventId"), QStringLiteral("REQUIRED"), texts::fieldRequired});
    else if (eventId.toString().size() > 100)
        problems.append({QStringLiteral("clientEventId"), QStringLiteral("TOO_LONG"), texts::fieldTooLong});
    const QJsonValue occurredAt = c.body.value(QStringLiteral("occurredAt"));
    if (!occurredAt.isUndefined() && !occurredAt.isNull() && (!occurredAt.isString() || !parseIso(occurredAt.toString())))
        problems.append({QStringLiteral("occurredAt"), QStringLiteral("INVALID"), texts::fieldInvalid});
    else if (occurredAt.isUndefined() && !remake)
        problems.append({QStringLiteral("occurredAt"), QStringLiteral("REQUIRED"), texts::fieldRequired});
    const QJsonValue offline = c.body.value(QStringLiteral("offline"));
    if (!offline.isUndefined() && !offline.isNull() && !offline.isBool())
        problems.append({QStringLiteral("offline"), QStringLiteral("INVALID"), texts::fieldInvalid});
    int partNo = 0;
    if (dish) {
        const QJsonValue part = c.body.value(QStringLiteral("partNo"));
        if (!part.isUndefined() && !part.isNull()) {
            // toInt() gives 0 for a number that is not a whole int, so 2 passes while 1.5 is
            // compared with 0 and rejected.
            if (!part.isDouble() || part.toDouble() < 0 || part.toDouble() != double(part.toInt()))
                problems.append({QStringLiteral("partNo"), QStringLiteral("INVALID"), texts::fieldInvalid});
            else
                partNo = part.toInt();
        }
    }
    if (!problems.isEmpty())
        throw ApiError::validation(problems);

    const QString clientEventId = eventId.toString();
    Devices &devices = network.devices();
    if (const AppliedEvent *applied = devices.applied(clientEventId)) {
        // A repeat must match in task, step and device; the body is not compared.
        if (applied->taskId != taskId || applied->step != step || applied->deviceId != c.device->id)
            throw ApiError::rule(409, QStringLiteral("CLIENT_EVENT_ID_REUSED"), texts::eventIdReused);
        taskFor(network.kitchen(), c.actor, taskId);
        return ApiReply::json(QJsonObject{{QStringLiteral("clientEventId"), clientEventId},
                                          {QStringLiteral("duplicate"), true},
                                          {QStringLiteral("task"), network.tasks().taskJson(*network.kitchen().task(taskId), c.now)}});
    }
    // A step that throws leaves the event unrecorded, so the same id can be sent again.
    const StepResult result = dish ? network.tasks().dishStep(c.actor, taskId, c.arg(2), partNo, c.arg(3), c.body, c.now)
                                   : network.tasks().taskStep(c.actor, taskId, step, c.body, c.now);
    AppliedEvent event;
    event.clientEventId = clientEventId;
    event.deviceId = c.device->id;
    event.taskId = taskId;
    event.step = step;
    event.offline = offline.toBool(false);
    event.occurredAt = occurredAt.toString();
    event.appliedAt = c.now;
    event.body = c.body;
    devices.recordApplied(event);
    network.publish(result.change);
    emit network.eventApplied(c.device->id, clientEventId);
    return ApiReply::json(QJsonObject{{QStringLiteral("clientEventId"), clientEventId},
                                      {QStringLiteral("duplicate"), false},
                                      {QStringLiteral("task"), result.task}});
}

} // namespace

} // namespace devserver
