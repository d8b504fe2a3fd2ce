/*
 * Registers the sign-in, profile, restaurant and station requests in the route table. A handler
 * takes the parsed body, the bearer token or the session from its RouteContext, calls the shared
 * Network, and wraps the answer as JSON. Refusals are not caught here: an ApiError thrown by the
 * accounts leaves the handler and becomes the error envelope in ApiRoutes::handle. The handlers
 * hold the network by reference, so it must outlive the table.
 */
#include "devserver/route_table.h"

#include "devserver/network.h"

namespace devserver {

void addAccountRoutes(RouteTable &table, Network &network)
{
    // The four login steps run before a bearer token exists, so c.session is null in them and the
    // body alone says who is signing in.
    table.add("POST", "^/auth/login$", RouteAuth::none, [&network](RouteContext &c) {
        return ApiReply::json(network.accounts().login(c.body));
    });
    table.add("POST", "^/auth/login/second-factor$", RouteAuth::none, [&network](RouteContext &c) {
        return ApiReply::json(network.accounts().secondFactor(c.body));
    });
    table.add("POST", "^/auth/login/second-factor/setup$", RouteAuth::none, [&network](RouteContext &c) {
        return ApiReply::json(network.accounts().setupSecondFactor(c.body));
    });
    table.add("POST", "^/auth/login/second-factor/confirm$", RouteAuth::none, [&network](RouteContext &c) {
        return ApiReply::json(network.accounts().confirmSecondFactor(c.body));
    });
    // With RouteAuth::person a temporary password would be answered 403 here, and its owner could
    // neither sign out nor replace it.
    table.add("POST", "^/auth/logout$", RouteAuth::personChangingPassword, [&network](RouteContext &c) {
        network.accounts().logout(c.token);
        return ApiReply::json(QJsonObject{});
    });
    table.add("POST", "^/auth/password$", RouteAuth::personChangingPassword, [&network](RouteContext &c) {
        network.accounts().changePassword(c.token, c.body);
        return ApiReply::json(QJsonObject{{QStringLiteral("changed"), true}});
    });
    table.add("GET", "^/me$", RouteAuth::person, [&network](RouteContext &c) {
        return ApiReply::json(network.accounts().meJson(*c.session));
    });
    table.add("GET", "^/restaurants$", RouteAuth::person, [&network](RouteContext &c) {
        QJsonArray items;
        // Follows the network the session is bound to, even when the account belongs to several.
        for (const Restaurant *restaurant : network.kitchen().restaurantsOf(c.session->companyId))
            items.append(QJsonObject{{QStringLiteral("id"), restaurant->id},
                                     {QStringLiteral("name"), restaurant->name},
                                     {QStringLiteral("companyId"), restaurant->companyId}});
        return ApiReply::json(QJsonObject{{QStringLiteral("items"), items}});
    });
    table.add("GET", "^/production-stations$", RouteAuth::person, [&network](RouteContext &c) {
        // The filter is optional. A restaurant of another network gives an empty list, not an
        // error, because the loop walks the session company's stations.
        const QString only = c.request.query.queryItemValue(QStringLiteral("restaurantId"), QUrl::FullyDecoded);
        QJsonArray items;
        for (const Station *station : network.kitchen().stationsOfCompany(c.session->companyId)) {
            if (!only.isEmpty() && station->restaurantId != only)
                continue;
            items.append(QJsonObject{{QStringLiteral("id"), station->id},
                                     {QStringLiteral("name"), station->name},
                                     {QStringLiteral("restaurantId"), station->restaurantId},
                                     {QStringLiteral("marks"), station->marks},
                                     {QStringLiteral("active"), station->active}});
        }
        return ApiReply::json(QJsonObject{{QStringLiteral("items"), items}});
    });
}

} // namespace devserver
