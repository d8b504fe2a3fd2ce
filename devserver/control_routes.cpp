/*
 * Answers the HTTP control requests that steer the development server: releases, faults, clock,
 * orders, tasks, devices, directory and account locks. A request passes through controlReply,
 * which reads the body as one JSON object, picks the listener it concerns, then tries the routes
 * from top to bottom until one matches and returns. Faults, the request log, stop and start, and
 * live connections belong to that one listener, while the other routes change state held by the
 * server or its network. The helpers above it turn JSON into seeds and rules, or records into
 * JSON. They and the routes report bad input by throwing, and the catch blocks at the end turn
 * that into an error reply.
 */
#include "devserver/control_routes.h"

#include "devserver/dev_server.h"
#include "devserver/texts.h"
#include "devserver/time_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>

#include <stdexcept>

namespace devserver {

namespace {

// The sequence number goes out as a JSON double, which holds whole numbers exactly up to 2^53.
QJsonObject appliedJson(const AppliedEvent &event)
{
    return QJsonObject{{QStringLiteral("seq"), double(event.seq)},
                       {QStringLiteral("clientEventId"), event.clientEventId},
                       {QStringLiteral("deviceId"), event.deviceId},
                       {QStringLiteral("taskId"), event.taskId},
                       {QStringLiteral("step"), event.step},
                       {QStringLiteral("offline"), event.offline},
                       {QStringLiteral("occurredAt"), event.occurredAt},
                       {QStringLiteral("appliedAt"), isoText(event.appliedAt)}};
}

// Reads an optional time and keeps three cases apart. A missing key gives nullopt, meaning leave
// alone; an explicit null gives an optional that does hold a value, a null QDateTime, meaning
// clear; anything else must parse. Callers depend on the difference between the first two, so they
// must test the optional and not the time inside it.
std::optional<QDateTime> timeField(const QJsonObject &body, const QString &key)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined())
        return std::nullopt;
    if (value.isNull())
        return QDateTime();
    // A value that is not a string reads as an empty string here, so a number is not taken for a
    // timestamp.
    const auto time = parseIso(value.toString());
    // The error names the key that was asked for, so a body with several times tells the caller
    // which one was refused.
    if (!time)
        throw ApiError::validation({{key, QStringLiteral("INVALID"), texts::fieldInvalid}});
    return *time;
}

// A request body as the record shows it: the values of password fields hidden.
QString shownBody(const QByteArray &body)
{
    // Text that does not parse, a JSON array and an empty object all end up as an empty object
    // here, and are shown exactly as received. Other bodies are written out again from the parsed
    // object, so spacing and key order may differ from what the client sent.
    QJsonObject object = QJsonDocument::fromJson(body).object();
    if (object.isEmpty())
        return QString::fromUtf8(body);
    // The check for the key comes first because insert would otherwise add the field, and the
    // record would show a password the client never sent.
    for (const char *key : {"password", "currentPassword", "newPassword"})
        if (object.contains(QLatin1String(key)))
            object.insert(QLatin1String(key), QStringLiteral("<hidden>"));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Hides the credentials of an Authorization header but keeps the scheme, so the record still shows
// which kind was used: "Bearer abc" becomes "Bearer <hidden>". Other headers pass through
// unchanged.
QByteArray redacted(const QByteArray &name, const QByteArray &value)
{
    // Header names are case-insensitive in HTTP, so "authorization" and "Authorization" must both
    // be caught.
    if (name.compare("authorization", Qt::CaseInsensitive) != 0)
        return value;
    const qsizetype space = value.indexOf(' ');
    // With no space (-1) or a leading one (0) there is no scheme to keep, and the whole value is
    // replaced.
    return (space > 0 ? value.left(space + 1) : QByteArray()) + "<hidden>";
}

// Builds the order seed for addOrder from a request body. Missing texts become empty or keep the
// seed's own default, and nothing is checked here except the times, where timeField throws on one
// it cannot parse.
NewOrder newOrderOf(const QJsonObject &body)
{
    NewOrder seed;
    seed.restaurantId = body.value(QStringLiteral("restaurantId")).toString();
    // The field's present value is passed as the fallback, so the defaults stay defined in
    // NewOrder alone. The same holds for source and timing.
    seed.orderType = body.value(QStringLiteral("orderType")).toString(seed.orderType);
    seed.source = body.value(QStringLiteral("source")).toString(seed.source);
    seed.timing = body.value(QStringLiteral("timing")).toString(seed.timing);
    seed.comment = body.value(QStringLiteral("comment")).toString();
    seed.priority = body.value(QStringLiteral("priority")).toInt();
    // The optionals are stored as they come, so a time left out stays distinct from one given as
    // null.
    seed.createdAt = timeField(body, QStringLiteral("createdAt"));
    seed.promisedAt = timeField(body, QStringLiteral("promisedAt"));
    seed.promisedReadyAt = timeField(body, QStringLiteral("promisedReadyAt"));
    seed.plannedStartAt = timeField(body, QStringLiteral("plannedStartAt"));
    seed.holdUntil = timeField(body, QStringLiteral("holdUntil"));
    // A missing or non-array "dishes" reads as an empty array, so the order is passed on without
    // dishes.
    for (const QJsonValue &value : body.value(QStringLiteral("dishes")).toArray()) {
        const QJsonObject object = value.toObject();
        NewDish dish;
        dish.name = object.value(QStringLiteral("name")).toString();
        dish.productId = object.value(QStringLiteral("productId")).toString();
        dish.stationId = object.value(QStringLiteral("stationId")).toString();
        // The fallback of 1 covers a missing value and one that is not a whole number, so 2.5
        // gives 1. A given 0 is kept as 0.
        dish.quantity = object.value(QStringLiteral("quantity")).toInt(1);
        dish.parts = object.value(QStringLiteral("parts")).toInt(1);
        dish.comment = object.value(QStringLiteral("comment")).toString();
        for (const QJsonValue &modifier : object.value(QStringLiteral("modifiers")).toArray())
            dish.modifiers.append(modifier.toString());
        for (const QJsonValue &kind : object.value(QStringLiteral("modifierKinds")).toArray())
            dish.modifierKinds.append(kind.toString());
        seed.dishes.append(dish);
    }
    return seed;
}

// Maps the action word of a fault rule to its enum value. The match is exact and case-sensitive; a
// missing or unknown word gives nullopt, which the route turns into a validation error. A new
// action needs an entry in this table before a request can name it.
std::optional<FaultRule::Action> actionOf(const QString &name)
{
    using A = FaultRule::Action;
    static const QHash<QString, A> actions{{QStringLiteral("delay"), A::delay},
                                           {QStringLiteral("hang"), A::hang},
                                           {QStringLiteral("drop"), A::drop},
                                           {QStringLiteral("gateway"), A::gateway},
                                           {QStringLiteral("status"), A::status},
                                           {QStringLiteral("nonJson"), A::nonJson},
                                           {QStringLiteral("applyThenHang"), A::applyThenHang},
                                           {QStringLiteral("applyThenDrop"), A::applyThenDrop}};
    const auto found = actions.constFind(name);
    if (found == actions.constEnd())
        return std::nullopt;
    return *found;
}

// The common answer of the three release routes, so a caller sees the resulting file name and
// digest straight after a change.
QJsonObject releaseJson(Release &release)
{
    const ReleaseSettings &settings = release.settings;
    return QJsonObject{{QStringLiteral("version"), settings.version},
                       {QStringLiteral("build"), settings.build},
                       {QStringLiteral("size"), double(settings.size)},
                       {QStringLiteral("wrongDigest"), settings.wrongDigest},
                       {QStringLiteral("bytesPerSecond"), double(settings.bytesPerSecond)},
                       {QStringLiteral("failure"), settings.failure},
                       {QStringLiteral("fileName"), release.fileName()},
                       {QStringLiteral("sha256"), release.sha256()}};
}

// The success reply of routes with nothing more to show, or with a few extra fields. "ok" is
// inserted last, so it replaces a field of that name in extra.
ApiReply ok(QJsonObject extra = {})
{
    extra.insert(QStringLiteral("ok"), true);
    return ApiReply::json(extra);
}

} // namespace

// Handles one control request and returns its reply. The listener in asked is the one acted on
// when the request names no other. Routes that need a captured id read it from the shared match,
// so a new route must go through is() as well, and must return or throw before the next test.
ApiReply controlReply(DevServer &server, HttpFront &asked, const ApiRequest &request)
{
    // Read before the try block because both catch blocks need it to word the error.
    const Lang lang = request.lang();
    try {
        QJsonObject body;
        // A blank body counts as an empty object, so routes such as /stop can be called without
        // one and every field falls back to its default. Text that is present but is not a JSON
        // object is refused before any route runs.
        if (!request.body.trimmed().isEmpty()) {
            const QJsonDocument document = QJsonDocument::fromJson(request.body);
            if (!document.isObject())
                throw ApiError::badBody();
            body = document.object();
        }
        // The body's target wins over the one in the query; the query form serves GET requests,
        // which usually carry no body.
        const QString targetName = body.value(QStringLiteral("target")).toString(
            request.query.queryItemValue(QStringLiteral("target")));
        // Resolved before the routes, so an unknown name gives not found even on a route that does
        // not use the target.
        HttpFront *target = targetName.isEmpty() ? &asked : server.frontNamed(targetName);
        if (!target)
            throw ApiError::notFound();
        const QString path = request.path;
        const QByteArray method = request.method;
        QRegularExpressionMatch match;
        // Tests verb and path, and leaves the captures in match for the route's block. For POST
        // /orders/42/cancel, captured(1) is "42" and captured(2) is "cancel". The next call with
        // the same verb overwrites match, so captures must be read before that. The patterns are
        // anchored at both ends, so a longer path does not match by its beginning.
        auto is = [&](const char *verb, const char *pattern) {
            if (method != verb)
                return false;
            match = QRegularExpression(QLatin1String(pattern)).match(path);
            return match.hasMatch();
        };
        Network &network = server.network();

        if (is("GET", "^/releases$"))
            return ApiReply::json(releaseJson(network.release()));
        if (is("POST", "^/releases/reset$")) {
            // Goes back to the settings in the server's configuration, dropping whatever earlier
            // POSTs changed.
            network.release().settings = server.config().release;
            return ApiReply::json(releaseJson(network.release()));
        }
        if (is("POST", "^/releases$")) {
            // The changes are made on a copy and stored only after problem() finds nothing wrong,
            // so a refused request leaves the current release as it was.
            ReleaseSettings settings = network.release().settings;
            // Runs before the single fields are read, so a version or build given in the same body
            // overrides what makeNewer() chose.
            if (body.value(QStringLiteral("newer")).toBool())
                settings.makeNewer();
            if (body.contains(QStringLiteral("version")))
                settings.version = body.value(QStringLiteral("version")).toString();
            if (body.contains(QStringLiteral("build")))
                settings.build = body.value(QStringLiteral("build")).toInt();
            // A shortcut that an explicit size overrides: with both "large": true and "size": 1000
            // the size ends as 1000.
            if (body.value(QStringLiteral("large")).toBool())
                settings.size = ReleaseSettings::largeSize;
            if (body.contains(QStringLiteral("size")))
                settings.size = qint64(body.value(QStringLiteral("size")).toDouble());
            if (body.contains(QStringLiteral("wrongDigest")))
                settings.wrongDigest = body.value(QStringLiteral("wrongDigest")).toBool();
            if (body.contains(QStringLiteral("bytesPerSecond")))
                settings.bytesPerSecond = qint64(body.value(QStringLiteral("bytesPerSecond")).toDouble());
            if (body.contains(QStringLiteral("failure")))
                settings.failure = body.value(QStringLiteral("failure")).toString();
            // problem() gives one text, which fills both texts of the error whatever the request's
            // language.
            if (const auto problem = settings.problem())
                throw ApiError(422, QStringLiteral("VALIDATION_FAILED"), {*problem, *problem});
            network.release().settings = settings;
            return ApiReply::json(releaseJson(network.release()));
        }
        if (is("GET", "^/state$"))
            return ApiReply::json(network.kitchen().snapshot(network.now()));
        if (is("GET", "^/events$")) {
            const QString deviceId = request.query.queryItemValue(QStringLiteral("deviceId"));
            QJsonArray events;
            // Without a deviceId the list covers all devices.
            for (const AppliedEvent &event : deviceId.isEmpty() ? server.allAppliedEvents() : server.appliedEvents(deviceId))
                events.append(appliedJson(event));
            return ApiReply::json(QJsonObject{{QStringLiteral("items"), events}});
        }
        if (is("GET", "^/requests$")) {
            QJsonArray items;
            for (const RecordedRequest &recorded : target->log().recorded()) {
                QJsonObject headers;
                // Names are lowercased so that a reader can look them up in one spelling. An
                // object holds each key once, so of a repeated header the last value remains.
                for (const auto &[name, value] : recorded.headers)
                    headers.insert(QString::fromLatin1(name).toLower(), QString::fromLatin1(redacted(name, value)));
                items.append(QJsonObject{{QStringLiteral("at"), isoText(recorded.at)},
                                         {QStringLiteral("method"), QString::fromLatin1(recorded.method)},
                                         {QStringLiteral("path"), recorded.path},
                                         {QStringLiteral("query"), recorded.query},
                                         {QStringLiteral("status"), recorded.status},
                                         {QStringLiteral("headers"), headers},
                                         {QStringLiteral("body"), shownBody(recorded.body)}});
            }
            return ApiReply::json(QJsonObject{{QStringLiteral("items"), items}});
        }
        if (is("POST", "^/faults$")) {
            // Only the keys present in the body are touched, so faults set by earlier requests
            // stay in force. To switch one off, send its false or zero value, or use
            // /faults/reset.
            Faults &faults = target->faults();
            if (body.contains(QStringLiteral("delayMs")))
                faults.setDelay(body.value(QStringLiteral("delayMs")).toInt());
            if (body.contains(QStringLiteral("hang")))
                faults.setHang(body.value(QStringLiteral("hang")).toBool());
            if (body.contains(QStringLiteral("gateway")))
                faults.setGateway(body.value(QStringLiteral("gateway")).toInt());
            if (body.contains(QStringLiteral("nonJson")))
                faults.setNonJson(body.value(QStringLiteral("nonJson")).toBool());
            if (body.contains(QStringLiteral("dateHeader")))
                faults.setDateHeader(body.value(QStringLiteral("dateHeader")).toString().toLatin1());
            // The second flag is read only together with "edgeCutOff"; sent alone it has no
            // effect, and left out it counts as false.
            if (body.contains(QStringLiteral("edgeCutOff")))
                faults.setEdgeCutOff(body.value(QStringLiteral("edgeCutOff")).toBool(),
                                     body.value(QStringLiteral("edgeCutOffTaskSteps")).toBool());
            if (body.contains(QStringLiteral("refuseLiveAuth")))
                faults.setRefuseLiveAuth(body.value(QStringLiteral("refuseLiveAuth")).toBool());
            if (body.contains(QStringLiteral("liveSilent")))
                faults.setLiveSilent(body.value(QStringLiteral("liveSilent")).toBool());
            if (body.contains(QStringLiteral("rejectLiveUpgrade")))
                faults.setRejectLiveUpgrade(body.value(QStringLiteral("rejectLiveUpgrade")).toBool());
            return ok();
        }
        if (is("POST", "^/faults/reset$")) {
            target->faults().reset();
            return ok();
        }
        if (is("POST", "^/faults/rules$")) {
            // The action is the one field a rule cannot do without; the others fall back to
            // defaults.
            const auto action = actionOf(body.value(QStringLiteral("action")).toString());
            if (!action)
                throw ApiError::validation({{QStringLiteral("action"), QStringLiteral("INVALID"), texts::fieldInvalid}});
            FaultRule rule;
            rule.action = *action;
            rule.method = body.value(QStringLiteral("method")).toString().toLatin1();
            rule.path = body.value(QStringLiteral("path")).toString();
            rule.status = body.value(QStringLiteral("status")).toInt(503);
            rule.delayMs = body.value(QStringLiteral("delayMs")).toInt();
            rule.times = body.value(QStringLiteral("times")).toInt(-1);
            const QJsonValue replyBody = body.value(QStringLiteral("body"));
            // An object or array is sent as compact JSON and keeps the rule's default content
            // type, so a "contentType" in the request is not read. Anything else is taken as text:
            // "oops" gives the bytes oops, as plain text unless a type is named.
            if (replyBody.isObject() || replyBody.isArray()) {
                rule.body = replyBody.isObject() ? QJsonDocument(replyBody.toObject()).toJson(QJsonDocument::Compact)
                                                 : QJsonDocument(replyBody.toArray()).toJson(QJsonDocument::Compact);
            } else {
                rule.body = replyBody.toString().toUtf8();
                rule.contentType = body.value(QStringLiteral("contentType")).toString(QStringLiteral("text/plain; charset=utf-8")).toLatin1();
            }
            // The reply hands back the id that addRule gave the rule.
            return ok({{QStringLiteral("id"), target->faults().addRule(rule)}});
        }
        if (is("POST", "^/faults/rules/clear$")) {
            target->faults().clearRules();
            return ok();
        }
        if (is("POST", "^/stop$")) {
            // A missing forMs reads as 0, which leaves the listener stopped until /start. With
            // 2000 it stops about 50 ms after this call and resumes about 2000 ms after that,
            // since the second timer starts only once the first has fired. Both timers use target
            // as their context, so neither runs if it is destroyed first.
            const int forMs = body.value(QStringLiteral("forMs")).toInt();
            // Stopped after this answer is written, started again after forMs when given.
            QTimer::singleShot(50, target, [target, forMs] {
                target->stopListening();
                if (forMs > 0)
                    QTimer::singleShot(forMs, target, [target] { target->resumeListening(); });
            });
            return ok();
        }
        // A stopped listener cannot receive this request itself, so it has to arrive at another
        // one and name the stopped one as target.
        if (is("POST", "^/start$")) {
            QString error;
            if (!target->resumeListening(&error))
                throw ApiError(500, QStringLiteral("INTERNAL_ERROR"), {error, error});
            return ok();
        }
        if (is("POST", "^/live/close$")) {
            target->realtime().closeAll(body.value(QStringLiteral("deviceId")).toString());
            return ok();
        }
        // The default text is deliberately not valid JSON; a "text" in the body replaces it.
        if (is("POST", "^/live/garbage$")) {
            target->realtime().sendGarbage(body.value(QStringLiteral("text")).toString(QStringLiteral("not json {")),
                                           body.value(QStringLiteral("deviceId")).toString());
            return ok();
        }
        if (is("POST", "^/live/event$")) {
            // This goes through the server and not the target's realtime(), so naming a target
            // does not narrow it to one listener.
            server.pushLiveEvent(body.value(QStringLiteral("deviceId")).toString());
            return ok();
        }
        if (is("POST", "^/clock$")) {
            // The offset is in milliseconds, and a missing one counts as 0. The reply reads
            // network.now() after the shift, so it shows the time now in effect.
            server.shiftClock(qint64(body.value(QStringLiteral("offsetMs")).toDouble()));
            return ok({{QStringLiteral("now"), isoText(network.now())}});
        }
        if (is("POST", "^/orders$")) {
            const SeededOrder seeded = server.addOrder(newOrderOf(body));
            // Maps each station id to the id of its task, which the caller can then use in the
            // /tasks routes.
            QJsonObject tasks;
            for (auto it = seeded.taskOfStation.begin(); it != seeded.taskOfStation.end(); ++it)
                tasks.insert(it.key(), it.value());
            return ok({{QStringLiteral("orderId"), seeded.orderId},
                       {QStringLiteral("number"), seeded.number},
                       {QStringLiteral("tasks"), tasks},
                       {QStringLiteral("orderItemIds"), QJsonArray::fromStringList(seeded.orderItemIds)},
                       {QStringLiteral("assemblyItemIds"), QJsonArray::fromStringList(seeded.assemblyItemIds)}});
        }
        // The pattern lists the allowed verbs, so the last else can only mean pickup. A verb added
        // to the pattern needs its own branch, or it would run pickUp.
        if (is("POST", "^/orders/([^/]+)/(cancel|courier|ready|pickup)$")) {
            const QString orderId = match.captured(1), verb = match.captured(2);
            if (verb == QLatin1String("cancel"))
                server.cancelOrder(orderId, body.value(QStringLiteral("reason")).toString(QStringLiteral("Гость отказался")));
            else if (verb == QLatin1String("courier"))
                server.courierArrived(orderId);
            else if (verb == QLatin1String("ready"))
                server.markOrderReady(orderId);
            else
                server.pickUp(orderId);
            return ok();
        }
        // Each part of the body is optional and is applied in the order below; the reply shows the
        // task after all of them.
        if (is("POST", "^/tasks/([^/]+)$")) {
            const QString taskId = match.captured(1);
            if (body.contains(QStringLiteral("status")))
                server.setTaskStatus(taskId, body.value(QStringLiteral("status")).toString());
            // The condition tests whether the key was given, not whether the time is valid.
            // "holdUntil": null therefore still calls setHoldUntil, with a null time, while a body
            // without the key skips the call. plannedStartAt works the same way.
            if (const auto hold = timeField(body, QStringLiteral("holdUntil")))
                server.setHoldUntil(taskId, *hold);
            if (const auto planned = timeField(body, QStringLiteral("plannedStartAt")))
                server.setPlannedStartAt(taskId, *planned);
            if (body.value(QStringLiteral("lateness")).isObject()) {
                const QJsonObject l = body.value(QStringLiteral("lateness")).toObject();
                // Starts from the defaults of Lateness and not from the task's present values, so
                // fields left out do not carry over from an earlier request.
                Lateness lateness;
                if (l.contains(QStringLiteral("visualState")))
                    lateness.visualState = l.value(QStringLiteral("visualState")).toString();
                if (l.contains(QStringLiteral("late")))
                    lateness.late = l.value(QStringLiteral("late")).toBool();
                if (l.contains(QStringLiteral("lateMinutes")))
                    lateness.lateMinutes = l.value(QStringLiteral("lateMinutes")).toInt();
                lateness.startLateAt = timeField(l, QStringLiteral("startLateAt"));
                server.setTaskLateness(taskId, lateness);
            }
            return ApiReply::json(server.task(taskId));
        }
        if (is("POST", "^/tasks/([^/]+)/items/([^/]+)$")) {
            // A missing partNo is passed as 0, and a missing status as an empty string.
            server.setDishStatus(match.captured(1), match.captured(2), body.value(QStringLiteral("partNo")).toInt(),
                                 body.value(QStringLiteral("status")).toString());
            return ApiReply::json(server.task(match.captured(1)));
        }
        if (is("POST", "^/devices$")) {
            NewDevice seed;
            // Only kind has a default of its own; the other fields are empty strings when missing.
            seed.kind = body.value(QStringLiteral("kind")).toString(seed.kind);
            seed.restaurantId = body.value(QStringLiteral("restaurantId")).toString();
            seed.stationId = body.value(QStringLiteral("stationId")).toString();
            seed.name = body.value(QStringLiteral("name")).toString();
            const DeviceHandle device = server.bindDevice(seed);
            return ok({{QStringLiteral("deviceId"), device.id}, {QStringLiteral("deviceToken"), device.token}});
        }
        if (is("POST", "^/devices/([^/]+)/unbind$")) {
            if (!server.unbindDevice(match.captured(1)))
                throw ApiError::notFound();
            return ok();
        }
        // An id cannot contain a slash in this pattern, so /devices/7/unbind does not land here.
        if (is("POST", "^/devices/([^/]+)$")) {
            // "target" chooses the listener and is not a property of the device, so it must be
            // gone before the rest of the body is applied as a patch.
            body.remove(QStringLiteral("target"));
            server.patchDevice(match.captured(1), body);
            return ok();
        }
        if (is("POST", "^/assignments$")) {
            return ok({{QStringLiteral("id"), server.addAssignment(body.value(QStringLiteral("stationId")).toString(),
                                                                   body.value(QStringLiteral("name")).toString(),
                                                                   body.value(QStringLiteral("restaurantId")).toString())}});
        }
        if (is("POST", "^/assignments/([^/]+)/end$")) {
            server.endAssignment(match.captured(1));
            return ok();
        }
        if (is("POST", "^/restaurants/([^/]+)$")) {
            // The two settings are independent: a key left out leaves its setting unchanged, and a
            // body with neither still answers ok.
            if (body.contains(QStringLiteral("orderReadyBy")))
                server.setOrderReadyBy(body.value(QStringLiteral("orderReadyBy")).toString(), match.captured(1));
            if (body.contains(QStringLiteral("devicesManageStopList")))
                server.setStopListManaged(body.value(QStringLiteral("devicesManageStopList")).toBool(), match.captured(1));
            return ok();
        }
        if (is("POST", "^/stop-list/([^/]+)$")) {
            // A missing "stopped" reads as false, so marking something as stopped needs an
            // explicit true.
            server.setStopped(match.captured(1), body.value(QStringLiteral("stopped")).toBool(),
                              body.value(QStringLiteral("reason")).toString());
            return ok();
        }
        if (is("POST", "^/directory/networks$")) {
            // The values are matched by position, so their order here must follow the parameter's
            // fields: code, name, server address, logo address.
            network.directory().setNetwork({body.value(QStringLiteral("code")).toString(),
                                            body.value(QStringLiteral("name")).toString(),
                                            body.value(QStringLiteral("serverUrl")).toString(),
                                            body.value(QStringLiteral("logoUrl")).toString()});
            return ok();
        }
        if (is("POST", "^/directory/networks/([^/]+)/remove$")) {
            network.directory().removeNetwork(match.captured(1));
            return ok();
        }
        if (is("POST", "^/directory/phones$")) {
            QStringList servers;
            for (const QJsonValue &value : body.value(QStringLiteral("servers")).toArray())
                servers.append(value.toString());
            // The list is passed on whole, and a missing "servers" gives an empty one.
            network.directory().setPhoneServers(body.value(QStringLiteral("phone")).toString(), servers);
            return ok();
        }
        if (is("POST", "^/networks/([^/]+)/code$")) {
            // Points at the kitchen's own record, so the assignments below are the change itself
            // and no separate store step follows.
            Company *company = network.kitchen().company(match.captured(1));
            const QString code = body.value(QStringLiteral("code")).toString();
            if (!company)
                throw ApiError::notFound();
            if (code.isEmpty())
                throw ApiError::validation({{QStringLiteral("code"), QStringLiteral("REQUIRED"), texts::fieldRequired}});
            // The old code is remembered before it is replaced, and only once. Going from A to B,
            // back to A and again to B leaves formerCodes as A, B, because the third change finds
            // A already there.
            if (!company->formerCodes.contains(company->code))
                company->formerCodes.append(company->code);
            company->code = code;
            return ok();
        }
        if (is("POST", "^/accounts/([^/]+)/unlock$")) {
            // The path carries the login, while unlock() works by account id, hence the lookup
            // first.
            const Account *account = network.accounts().byLogin(match.captured(1));
            if (!account)
                throw ApiError::notFound();
            network.accounts().unlock(account->id);
            return ok();
        }
        // Reached when no route matched, which includes a known path asked with the wrong method,
        // since is() checks the verb too.
        throw ApiError::notFound();
    } catch (const ApiError &error) {
        // Errors thrown on purpose keep their own status and code.
        return ApiReply::error(error, lang);
    } catch (const std::exception &error) {
        // Other standard exceptions, such as one thrown by a server call a route makes, are
        // answered as a refused request, with the exception's message as the text in either
        // language.
        return ApiReply::error(ApiError(422, QStringLiteral("VALIDATION_FAILED"),
                                        {QString::fromUtf8(error.what()), QString::fromUtf8(error.what())}),
                               lang);
    }
}

} // namespace devserver
