/*
 * Registers the requests of the assembly screens and status boards. The two reads answer for the
 * device's own restaurant, which requireRestaurant() checks against the query. The writes hand the
 * actor, the ids from the path and the request time to the network's assembly, then pass its
 * result to publish(). A refusal thrown by the assembly skips both the publishing and the reply.
 */
#include "devserver/route_table.h"

#include "devserver/network.h"
#include "devserver/texts.h"
#include "devserver/time_text.h"

namespace devserver {

void addAssemblyRoutes(RouteTable &table, Network &network)
{
    table.add("GET", "^/kds/assembly$", RouteAuth::device, [&network](RouteContext &c) {
        const QString restaurantId = c.requireRestaurant();
        // The last argument is true for a device of kind "ASSEMBLY"; other kinds may read the list
        // too.
        return ApiReply::json(QJsonObject{
            {QStringLiteral("items"), network.assembly().assemblyJson(restaurantId, c.now, c.device->kind == QLatin1String("ASSEMBLY"))},
            {QStringLiteral("serverTime"), isoText(c.now)}});
    });
    table.add("GET", "^/status-board$", RouteAuth::device, [&network](RouteContext &c) {
        return ApiReply::json(network.assembly().boardJson(c.requireRestaurant(), c.now));
    });
    table.add("POST", "^/orders/([^/]+)/assembly-items/([^/]+)/check$", RouteAuth::device, [&network](RouteContext &c) {
        const QJsonValue checked = c.body.value(QStringLiteral("checked"));
        // A missing value is undefined and fails here as well, as do 1 and "true": a real JSON
        // boolean is required.
        if (!checked.isBool())
            throw ApiError::validation({{QStringLiteral("checked"), QStringLiteral("REQUIRED"), texts::fieldRequired}});
        network.publish(network.assembly().checkItem(c.actor, c.arg(1), c.arg(2), checked.toBool(), c.now));
        return ApiReply::json(QJsonObject{{QStringLiteral("orderId"), c.arg(1)},
                                          {QStringLiteral("itemId"), c.arg(2)},
                                          {QStringLiteral("checked"), checked.toBool()}});
    });
    table.add("POST", "^/orders/([^/]+)/ready-for-pickup$", RouteAuth::deviceOrPerson, [&network](RouteContext &c) {
        const QJsonValue reason = c.body.value(QStringLiteral("overrideReason"));
        // Only a person's reason is checked for its type. From a device, a value that is not a
        // string turns into an empty text through toString(), the same as an absent or null one.
        if (c.actor.isPerson() && !reason.isString() && !reason.isUndefined() && !reason.isNull())
            throw ApiError::validation({{QStringLiteral("overrideReason"), QStringLiteral("INVALID"), texts::fieldInvalid}});
        network.publish(network.assembly().readyForPickup(c.actor, c.arg(1), reason.toString(), c.now));
        // The status is written as a constant, which holds because a refusal would have thrown on
        // the line before.
        return ApiReply::json(QJsonObject{{QStringLiteral("orderId"), c.arg(1)}, {QStringLiteral("status"), QStringLiteral("READY")}});
    });
    table.add("POST", "^/orders/([^/]+)/assembly/start$", RouteAuth::device, [&network](RouteContext &c) {
        network.publish(network.assembly().startAssembly(c.actor, c.arg(1), c.now));
        return ApiReply::json(QJsonObject{{QStringLiteral("orderId"), c.arg(1)}, {QStringLiteral("status"), QStringLiteral("ASSEMBLING")}});
    });
    table.add("POST", "^/kds/orders/([^/]+)/start-now$", RouteAuth::device, [&network](RouteContext &c) {
        network.publish(network.assembly().startNow(c.actor, c.arg(1), c.now));
        return ApiReply::json(QJsonObject{{QStringLiteral("orderId"), c.arg(1)}, {QStringLiteral("started"), true}});
    });
}

} // namespace devserver
