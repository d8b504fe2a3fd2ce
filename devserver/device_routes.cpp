/*
 * Adds two routes to the table: a device reading its own record, and a person binding a new
 * device. Binding checks the person's right first, then gathers the problems of all fields, and
 * changes the network only when there are none. The handlers hold the network by reference, so it
 * must outlive the table.
 */
#include "devserver/route_table.h"

#include "devserver/network.h"
#include "devserver/texts.h"

namespace devserver {

namespace {

const QStringList deviceKinds{QStringLiteral("KDS_STATION"), QStringLiteral("ASSEMBLY"), QStringLiteral("STATUS_BOARD")};

} // namespace

void addDeviceRoutes(RouteTable &table, Network &network)
{
    table.add("GET", "^/devices/me$", RouteAuth::device, [&network](RouteContext &c) {
        return ApiReply::json(network.deviceJson(*c.device));
    });
    table.add("POST", "^/devices/bind$", RouteAuth::person, [&network](RouteContext &c) {
        // Checked before the body is read, so a person without the right gets 403 whatever the
        // fields contain.
        if (!c.actor.permissions.contains(QStringLiteral("device.manage")))
            throw ApiError::rule(403, QStringLiteral("DEVICE_MANAGE_REQUIRED"), texts::noDeviceRight);
        // Problems are collected rather than thrown one by one, so a single reply can mark several
        // fields.
        QList<FieldProblem> problems;
        const QString restaurantId = c.body.value(QStringLiteral("restaurantId")).toString();
        const Restaurant *restaurant = network.kitchen().restaurant(restaurantId);
        // A restaurant of a company the person does not belong to gets the same UNKNOWN as one
        // that does not exist, so the reply does not reveal it.
        if (restaurantId.isEmpty())
            problems.append({QStringLiteral("restaurantId"), QStringLiteral("REQUIRED"), texts::fieldRequired});
        else if (!restaurant || !c.actor.companyIds.contains(restaurant->companyId))
            problems.append({QStringLiteral("restaurantId"), QStringLiteral("UNKNOWN"), texts::fieldInvalid});
        const QString kind = c.body.value(QStringLiteral("kind")).toString();
        if (kind.isEmpty())
            problems.append({QStringLiteral("kind"), QStringLiteral("REQUIRED"), texts::fieldRequired});
        else if (!deviceKinds.contains(kind))
            problems.append({QStringLiteral("kind"), QStringLiteral("INVALID"), texts::fieldInvalid});
        const QString stationId = c.body.value(QStringLiteral("stationId")).toString();
        // Only this kind needs a station. It must belong to the restaurant sent above, and being
        // inactive is reported only after that.
        if (kind == QLatin1String("KDS_STATION")) {
            const Station *station = network.kitchen().station(stationId);
            if (stationId.isEmpty())
                problems.append({QStringLiteral("stationId"), QStringLiteral("REQUIRED"), texts::fieldRequired});
            else if (!station || station->restaurantId != restaurantId)
                problems.append({QStringLiteral("stationId"), QStringLiteral("UNKNOWN"), texts::fieldInvalid});
            else if (!station->active)
                problems.append({QStringLiteral("stationId"), QStringLiteral("INACTIVE"), texts::stationInactive});
        }
        // Trimmed before both checks and stored that way: three spaces count as missing, and 100
        // characters pass where 101 do not.
        const QString name = c.body.value(QStringLiteral("name")).toString().trimmed();
        if (name.isEmpty())
            problems.append({QStringLiteral("name"), QStringLiteral("REQUIRED"), texts::fieldRequired});
        else if (name.size() > 100)
            problems.append({QStringLiteral("name"), QStringLiteral("TOO_LONG"), texts::fieldTooLong});
        if (!problems.isEmpty())
            throw ApiError::validation(problems);
        // Reached only with valid fields, so the new device can be looked up by its id and
        // dereferenced for the reply.
        const Devices::Issued issued = network.devices().bind({kind, restaurantId, stationId, name}, c.now);
        return ApiReply::json(QJsonObject{{QStringLiteral("deviceToken"), issued.token},
                                          {QStringLiteral("device"), network.deviceJson(*network.devices().device(issued.deviceId))}},
                              201);
    });
}

} // namespace devserver
