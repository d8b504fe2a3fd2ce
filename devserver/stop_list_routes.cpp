/*
 * Adds two device routes: one reads a restaurant's stop list, the other puts a product variant on
 * it or takes it off, publishing the change before it answers with the item.
 */
#include "devserver/route_table.h"

#include "devserver/network.h"
#include "devserver/texts.h"

namespace devserver {

void addStopListRoutes(RouteTable &table, Network &network)
{
    table.add("GET", "^/kds/stop-list$", RouteAuth::device, [&network](RouteContext &c) {
        return ApiReply::json(network.stopList().stopListJson(c.requireRestaurant()));
    });
    table.add("PUT", "^/kds/product-variants/([^/]+)/availability$", RouteAuth::device, [&network](RouteContext &c) {
        // Problems are gathered rather than thrown one by one, so a reply can name several wrong
        // fields at once.
        QList<FieldProblem> problems;
        const QString restaurantId = c.body.value(QStringLiteral("restaurantId")).toString();
        if (restaurantId.isEmpty())
            problems.append({QStringLiteral("restaurantId"), QStringLiteral("REQUIRED"), texts::fieldRequired});
        const QString status = c.body.value(QStringLiteral("status")).toString();
        if (status != QLatin1String("STOP_LIST") && status != QLatin1String("ACTIVE"))
            problems.append({QStringLiteral("status"), QStringLiteral("INVALID"), texts::fieldInvalid});
        // A missing or null reason passes and becomes empty text; the limit of 200 is applied
        // before trimming, so 201 spaces are refused.
        const QJsonValue reason = c.body.value(QStringLiteral("reason"));
        if (!reason.isUndefined() && !reason.isNull() && !reason.isString())
            problems.append({QStringLiteral("reason"), QStringLiteral("INVALID"), texts::fieldInvalid});
        else if (reason.toString().size() > 200)
            problems.append({QStringLiteral("reason"), QStringLiteral("TOO_LONG"), texts::fieldTooLong});
        if (!problems.isEmpty())
            throw ApiError::validation(problems);
        // Compared only after validation, so an empty restaurantId is answered as a missing field
        // and not as another restaurant.
        if (restaurantId != c.device->restaurantId)
            throw ApiError::forbidden(texts::otherRestaurant);
        Change change;
        const QJsonObject item = network.stopList().setAvailability(c.actor, c.arg(1), status == QLatin1String("STOP_LIST"),
                                                         reason.toString().trimmed(), &change);
        network.publish(change);
        return ApiReply::json(item);
    });
}

} // namespace devserver
