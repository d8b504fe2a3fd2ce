/*
 * Adds the routes that tell a client which server and network it is talking to: version, theme,
 * logo picture and the lookup of a company by its code. The handlers hold a reference to the
 * Network and read its settings when a request comes, so a changed setting shows in the next
 * reply, and the Network must outlive the table. The theme route can hand out the address that the
 * logo route serves.
 */
#include "devserver/route_table.h"

#include "devserver/brand_palette.h"
#include "devserver/network.h"
#include "devserver/network_logo.h"

namespace devserver {

void addNetworkRoutes(RouteTable &table, Network &network)
{
    table.add("GET", "^/version$", RouteAuth::none, [&network](RouteContext &) {
        const ServerSettings &settings = network.settings();
        QJsonObject minimum;
        // With no minimum set the reply still has minAppVersions, as an empty object.
        if (!settings.minKdsVersion.isEmpty())
            minimum.insert(QStringLiteral("kds"), settings.minKdsVersion);
        return ApiReply::json(QJsonObject{{QStringLiteral("serverVersion"), settings.serverVersion},
                                          {QStringLiteral("minAppVersions"), minimum}});
    });
    table.add("GET", "^/network-theme$", RouteAuth::deviceOrPerson, [&network](RouteContext &c) {
        QString companyId;
        if (c.device) {
            if (const Restaurant *restaurant = network.kitchen().restaurant(c.device->restaurantId))
                companyId = restaurant->companyId;
        } else {
            // Relies on the route's auth: with no device there must be a session.
            companyId = c.session->companyId;
        }
        const Company *company = network.kitchen().company(companyId);
        const ServerSettings &settings = network.settings();
        // The company's own logo wins over the server-wide one, which also serves when no company
        // was found.
        QString logo = company && !company->logoUrl.isEmpty() ? company->logoUrl : settings.logoUrl;
        if (logo.isEmpty() && !c.request.base.isEmpty()) {
            // The logo this server draws, under an address that changes with the colour.
            const auto palette = BrandPalette::compute(settings.brandColor);
            // The # is cut off because in an address it would start the fragment: #15803D gives
            // ?v=15803D.
            const QString color = palette ? palette->value(QStringLiteral("color")).toString().mid(1) : QStringLiteral("15803D");
            logo = c.request.base + NetworkLogo::path() + QStringLiteral("?v=") + color;
        }
        return ApiReply::json(BrandPalette::themeJson(companyId, settings.brandColor, logo));
    });
    table.add("GET", "^/network-logo\\.png$", RouteAuth::none, [&network](RouteContext &) {
        ApiReply reply;
        reply.contentType = "image/png";
        reply.body = NetworkLogo::png(network.settings().brandColor);
        // Caches may keep the picture for a day (86400 seconds); a new colour shows sooner because
        // the theme's address then has another v.
        reply.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("public, max-age=86400")));
        return reply;
    });
    table.add("GET", "^/network-connect/([^/]+)$", RouteAuth::none, [&network](RouteContext &c) {
        const QString code = c.arg(1);
        const Company *company = network.kitchen().companyByCode(code);
        if (!company)
            throw ApiError::notFound();
        // No drawn logo is offered here: with both addresses empty, logoUrl is null.
        const QString logo = company->logoUrl.isEmpty() ? network.settings().logoUrl : company->logoUrl;
        return ApiReply::json(QJsonObject{{QStringLiteral("code"), code},
                                          {QStringLiteral("name"), company->name},
                                          {QStringLiteral("networkId"), company->id},
                                          {QStringLiteral("logoUrl"), logo.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(logo)},
                                          {QStringLiteral("currentCode"), company->code}});
    });
}

} // namespace devserver
