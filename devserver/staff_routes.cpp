/*
 * Adds two routes that need a device's authorisation: one answers with the station assignments of
 * the caller's restaurant, the other ends one assignment and publishes the change to the network
 * before it replies.
 */
#include "devserver/route_table.h"

#include "devserver/network.h"

namespace devserver {

void addStaffRoutes(RouteTable &table, Network &network)
{
    table.add("GET", "^/station-assignments$", RouteAuth::device, [&network](RouteContext &c) {
        const QString restaurantId = c.requireRestaurant();
        // An absent stationId becomes a null pointer, while a present but empty one is still
        // passed on as text.
        const bool byStation = c.request.query.hasQueryItem(QStringLiteral("stationId"));
        const QString stationId = c.request.query.queryItemValue(QStringLiteral("stationId"), QUrl::FullyDecoded);
        return ApiReply::json(QJsonObject{{QStringLiteral("items"),
                                           network.staff().assignmentsJson(restaurantId, byStation ? &stationId : nullptr)}});
    });
    table.add("POST", "^/station-assignments/([^/]+)/end$", RouteAuth::device, [&network](RouteContext &c) {
        network.publish(network.staff().endAssignment(c.actor, c.arg(1)));
        return ApiReply::json(QJsonObject{{QStringLiteral("id"), c.arg(1)}, {QStringLiteral("ended"), true}});
    });
}

} // namespace devserver
