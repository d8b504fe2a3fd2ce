/*
 * Builds the requests of the kitchen API as plain values; nothing is sent here. The functions of
 * kdsRoute put their ids into a path and pass it to the local helpers get and post, which fix the
 * method and decide whether the query or the body is filled; the one PUT route is put together by
 * hand. No state is shared, so routes can be made in any order, kept and copied. A finished route
 * goes to KdsApi::send, sendAsPerson or sendUnsigned, and that choice, not the route, decides the
 * authorisation.
 */
#include "app/net/kds_routes.h"

namespace {

// With no query given, the route's query stays unset, which leaves the address's own parameters
// alone; an empty list would count as given and replace them.
KdsRoute get(QString path, std::optional<KdsRoute::Query> query = std::nullopt)
{
    return KdsRoute{QByteArrayLiteral("GET"), std::move(path), std::move(query), std::nullopt};
}

// The default body is an empty object, not an unset optional, so a route without fields, such as
// logout, still carries a JSON body.
KdsRoute post(QString path, QJsonObject body = {})
{
    return KdsRoute{QByteArrayLiteral("POST"), std::move(path), std::nullopt, std::move(body)};
}

// Gives a list with a single pair, so a caller can append further parameters and restaurantId
// stays first.
KdsRoute::Query branch(const QString &restaurantId)
{
    return {{QStringLiteral("restaurantId"), restaurantId}};
}

// rest must bring its own leading slash: order "7" with "/assembly/start" gives
// "/orders/7/assembly/start".
QString orderPath(const QString &orderId, const QString &rest)
{
    return QStringLiteral("/orders/") + orderId + rest;
}

QJsonObject challengeBody(const QString &challenge, const std::optional<QString> &code)
{
    QJsonObject body{{QStringLiteral("challenge"), challenge}};
    // Without a code the key is left out altogether, not sent as null.
    if (code)
        body.insert(QStringLiteral("code"), *code);
    return body;
}

} // namespace

namespace kdsRoute {

KdsRoute deviceMe()
{
    return get(QStringLiteral("/devices/me"));
}

KdsRoute stationTasks(const QString &stationId, const QString &restaurantId)
{
    return get(QStringLiteral("/kds/stations/") + stationId + QStringLiteral("/tasks"), branch(restaurantId));
}

KdsRoute assembly(const QString &restaurantId)
{
    return get(QStringLiteral("/kds/assembly"), branch(restaurantId));
}

KdsRoute statusBoard(const QString &restaurantId)
{
    return get(QStringLiteral("/status-board"), branch(restaurantId));
}

KdsRoute stationAssignments(const QString &restaurantId, const std::optional<QString> &stationId)
{
    KdsRoute::Query query = branch(restaurantId);
    // Branch "r1" with station "s2" gives restaurantId=r1, then stationId=s2; without a station
    // only the first pair is sent.
    if (stationId)
        query.append({QStringLiteral("stationId"), *stationId});
    return get(QStringLiteral("/station-assignments"), std::move(query));
}

KdsRoute endAssignment(const QString &assignmentId)
{
    return post(QStringLiteral("/station-assignments/") + assignmentId + QStringLiteral("/end"));
}

KdsRoute taskStep(const QString &taskId, const QString &step, const QJsonObject &body)
{
    // step goes into the path as it is and may hold slashes itself: task "9" with "items/5/start"
    // gives "/kitchen-tasks/9/items/5/start".
    return post(QStringLiteral("/kitchen-tasks/") + taskId + QLatin1Char('/') + step, body);
}

KdsRoute assemblyCheck(const QString &orderId, const QString &itemId, bool checked)
{
    return post(orderPath(orderId, QStringLiteral("/assembly-items/") + itemId + QStringLiteral("/check")),
                QJsonObject{{QStringLiteral("checked"), checked}});
}

KdsRoute readyForPickup(const QString &orderId, const std::optional<QString> &overrideReason)
{
    QJsonObject body;
    // Only the presence of a reason is tested, so an empty text is still sent as overrideReason;
    // without one the body is an empty object.
    if (overrideReason)
        body.insert(QStringLiteral("overrideReason"), *overrideReason);
    return post(orderPath(orderId, QStringLiteral("/ready-for-pickup")), body);
}

KdsRoute assemblyStart(const QString &orderId)
{
    return post(orderPath(orderId, QStringLiteral("/assembly/start")));
}

KdsRoute startNow(const QString &orderId)
{
    // This path lies under "/kds/orders/", so orderPath, which begins with "/orders/", does not
    // fit here.
    return post(QStringLiteral("/kds/orders/") + orderId + QStringLiteral("/start-now"));
}

// The event id comes from the caller, so sending the same route value again repeats the same id.
KdsRoute remake(const QString &taskId, const QString &reason, const QString &clientEventId)
{
    return taskStep(taskId, QStringLiteral("remake"),
                    QJsonObject{{QStringLiteral("reason"), reason}, {QStringLiteral("clientEventId"), clientEventId}});
}

KdsRoute stopList(const QString &restaurantId)
{
    return get(QStringLiteral("/kds/stop-list"), branch(restaurantId));
}

KdsRoute variantAvailability(const QString &variantId, const QString &restaurantId, bool stopped,
                             const std::optional<QString> &reason)
{
    QJsonObject body{{QStringLiteral("restaurantId"), restaurantId},
                     {QStringLiteral("status"), stopped ? QStringLiteral("STOP_LIST") : QStringLiteral("ACTIVE")}};
    // A stopped variant always carries the reason key, null when there is none. When the variant
    // comes off the list the key is absent, even if the caller passed a reason.
    if (stopped)
        body.insert(QStringLiteral("reason"), reason ? QJsonValue(*reason) : QJsonValue(QJsonValue::Null));
    return KdsRoute{QByteArrayLiteral("PUT"),
                    QStringLiteral("/kds/product-variants/") + variantId + QStringLiteral("/availability"),
                    std::nullopt, std::move(body)};
}

KdsRoute networkTheme()
{
    return get(QStringLiteral("/network-theme"));
}

KdsRoute version()
{
    return get(QStringLiteral("/version"));
}

KdsRoute login(const QString &login, const QString &password)
{
    // Only the login is trimmed; the password goes out exactly as given, because spaces can be
    // part of it.
    return post(QStringLiteral("/auth/login"),
                QJsonObject{{QStringLiteral("login"), login.trimmed()}, {QStringLiteral("password"), password}});
}

KdsRoute logout()
{
    return post(QStringLiteral("/auth/logout"));
}

KdsRoute me()
{
    return get(QStringLiteral("/me"));
}

KdsRoute restaurants()
{
    return get(QStringLiteral("/restaurants"));
}

KdsRoute productionStations(const std::optional<QString> &restaurantId)
{
    if (restaurantId)
        return get(QStringLiteral("/production-stations"), branch(*restaurantId));
    return get(QStringLiteral("/production-stations"));
}

KdsRoute bindDevice(const QJsonObject &body)
{
    return post(QStringLiteral("/devices/bind"), body);
}

KdsRoute changePassword(const QString &current, const QString &fresh, const std::optional<QString> &code)
{
    QJsonObject body{{QStringLiteral("currentPassword"), current}, {QStringLiteral("newPassword"), fresh}};
    if (code)
        body.insert(QStringLiteral("code"), *code);
    return post(QStringLiteral("/auth/password"), body);
}

KdsRoute secondFactorSetup(const QString &challenge)
{
    // Setup passes no code, so the body holds the challenge alone; the other two second-factor
    // steps send both.
    return post(QStringLiteral("/auth/login/second-factor/setup"), challengeBody(challenge, std::nullopt));
}

KdsRoute secondFactorConfirm(const QString &challenge, const QString &code)
{
    return post(QStringLiteral("/auth/login/second-factor/confirm"), challengeBody(challenge, code));
}

KdsRoute secondFactor(const QString &challenge, const QString &code)
{
    return post(QStringLiteral("/auth/login/second-factor"), challengeBody(challenge, code));
}

} // namespace kdsRoute
