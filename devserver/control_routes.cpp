/*
 * Answers one control request: it parses the body, resolves the listener addressed by "target",
 * finds the first table entry matching method and path, and runs its handler. The table is built
 * once from the four subject functions and then only read. Handlers share no state of their own;
 * they work on the server, its network and the chosen listener through the context. Errors leave
 * handlers as exceptions and become replies in one place, so no handler formats an error itself.
 */
#include "devserver/control_routes.h"

#include "devserver/control_table.h"
#include "devserver/dev_server.h"
#include "devserver/texts.h"
#include "devserver/time_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace devserver {

namespace {

// The sequence number goes out as a double, exact up to 2^53. Only appliedAt is formatted here;
// occurredAt is passed on as the event holds it.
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

// A request body as the record shows it: the values of password fields hidden.
QString shownBody(const QByteArray &body)
{
    // Parsing fails to an empty object for anything but a JSON object, and such bodies, like "{}",
    // are shown as received.
    QJsonObject object = QJsonDocument::fromJson(body).object();
    if (object.isEmpty())
        return QString::fromUtf8(body);
    // Only top-level keys are looked at, and only those present are replaced, so the record does
    // not show a field the client never sent.
    for (const char *key : {"password", "currentPassword", "newPassword"})
        if (object.contains(QLatin1String(key)))
            object.insert(QLatin1String(key), QStringLiteral("<hidden>"));
    // The text is written anew, so spacing and key order can differ from what was sent.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Keeps the scheme and hides the credential: "Bearer abc" has its space at 6, so left(7) gives
// "Bearer " and the result is "Bearer <hidden>". Without a space the whole value is replaced.
QByteArray redacted(const QByteArray &name, const QByteArray &value)
{
    if (name.compare("authorization", Qt::CaseInsensitive) != 0)
        return value;
    const qsizetype space = value.indexOf(' ');
    return (space > 0 ? value.left(space + 1) : QByteArray()) + "<hidden>";
}

// What the server holds and did: the kitchen's state, the applied events and the listener's request record.
void addRecordControls(ControlTable &table)
{
    table.add("GET", "^/state$", [](ControlContext &c) {
        return ApiReply::json(c.network.kitchen().snapshot(c.network.now()));
    });
    table.add("GET", "^/events$", [](ControlContext &c) {
        const QString deviceId = c.request.query.queryItemValue(QStringLiteral("deviceId"));
        QJsonArray events;
        // No deviceId, or an empty one, means the events of all devices.
        for (const AppliedEvent &event : deviceId.isEmpty() ? c.server.allAppliedEvents() : c.server.appliedEvents(deviceId))
            events.append(appliedJson(event));
        return ApiReply::json(QJsonObject{{QStringLiteral("items"), events}});
    });
    table.add("GET", "^/requests$", [](ControlContext &c) {
        QJsonArray items;
        // Reads the log of the addressed listener, which need not be the one that received this
        // request.
        for (const RecordedRequest &recorded : c.target->log().recorded()) {
            QJsonObject headers;
            // Names are lowered so readers can look them up in one spelling. insert() replaces, so
            // of a repeated header the last value remains.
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
    });
}

// The local static is filled on the first call, and C++ guarantees that happens once even with
// concurrent callers. Compiling the patterns is thus not repeated per request.
const ControlTable &controls()
{
    static const ControlTable table = [] {
        ControlTable made;
        addRecordControls(made);
        addFaultControls(made);
        addKitchenControls(made);
        addNetworkControls(made);
        return made;
    }();
    return table;
}

} // namespace

ApiReply controlOk(QJsonObject extra)
{
    // Set last, so an "ok" in the extra fields cannot replace it.
    extra.insert(QStringLiteral("ok"), true);
    return ApiReply::json(extra);
}

std::optional<QDateTime> controlTime(const QJsonObject &body, const QString &key)
{
    // value() gives Undefined for a missing key and Null for an explicit null; keeping these apart
    // lets a caller tell {} from {"key": null}.
    const QJsonValue value = body.value(key);
    if (value.isUndefined())
        return std::nullopt;
    if (value.isNull())
        return QDateTime();
    const auto time = parseIso(value.toString());
    if (!time)
        throw ApiError::validation({{key, QStringLiteral("INVALID"), texts::fieldInvalid}});
    return *time;
}

ApiReply controlReply(DevServer &server, HttpFront &asked, const ApiRequest &request)
{
    // Read outside the try block because both catch branches need it.
    const Lang lang = request.lang();
    try {
        QJsonObject body;
        // A blank body counts as an empty object, so requests without parameters need not send
        // one. Malformed JSON yields a null document and fails the same isObject() check as an
        // array.
        if (!request.body.trimmed().isEmpty()) {
            const QJsonDocument document = QJsonDocument::fromJson(request.body);
            if (!document.isObject())
                throw ApiError::badBody();
            body = document.object();
        }
        // The body's "target" wins over the query's; the query is used when the body has none or
        // it is not a string.
        const QString targetName = body.value(QStringLiteral("target")).toString(
            request.query.queryItemValue(QStringLiteral("target")));
        HttpFront *target = targetName.isEmpty() ? &asked : server.frontNamed(targetName);
        if (!target)
            throw ApiError::notFound();
        // First match wins. The patterns start at "^/" without "/_control", so request.path must
        // arrive with that prefix already removed. A known path with the wrong method falls
        // through to 404.
        for (const ControlTable::Entry &entry : controls().entries()) {
            if (entry.method != request.method)
                continue;
            QRegularExpressionMatch match = entry.pattern.match(request.path);
            if (!match.hasMatch())
                continue;
            // Initialised by position, so the order must follow ControlContext's members. Body and
            // match are copies the handler may change.
            ControlContext context{server, server.network(), target, request, body, match};
            return entry.handler(context);
        }
        throw ApiError::notFound();
    } catch (const ApiError &error) {
        // An ApiError keeps its own status and code; any other standard exception becomes a 422
        // carrying its what() text.
        return ApiReply::error(error, lang);
    } catch (const std::exception &error) {
        return ApiReply::error(ApiError(422, QStringLiteral("VALIDATION_FAILED"),
                                        {QString::fromUtf8(error.what()), QString::fromUtf8(error.what())}),
                               lang);
    }
}

} // namespace devserver
