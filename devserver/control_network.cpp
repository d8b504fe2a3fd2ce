/*
 * Registers handlers that let a client inspect and change the running server's network. Each is a
 * captureless lambda stored with its method and anchored path, and it reaches the server only
 * through the ControlContext it is handed. Nothing runs at registration: controlReply() later
 * picks an entry, fills the context with the parsed body and path captures, and turns a thrown
 * ApiError into the error answer. Handlers therefore signal failure by throwing and success by
 * returning controlOk() or the release's JSON.
 */
#include "devserver/control_table.h"

#include "devserver/dev_server.h"
#include "devserver/texts.h"

#include <QJsonArray>

namespace devserver {

namespace {

// Mixes stored settings with the file name and digest asked from the release itself, so every
// release request answers with the state after its change. The 64-bit numbers go out as doubles,
// exact up to 2^53.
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

} // namespace

// The rest of the network: the release offered to self-update, devices, the directory, network codes and accounts.
void addNetworkControls(ControlTable &table)
{
    table.add("GET", "^/releases$", [](ControlContext &c) {
        return ApiReply::json(releaseJson(c.network.release()));
    });
    // Puts back the whole settings block from the server's configuration, dropping whatever
    // earlier POSTs changed.
    table.add("POST", "^/releases/reset$", [](ControlContext &c) {
        c.network.release().settings = c.server.config().release;
        return ApiReply::json(releaseJson(c.network.release()));
    });
    // Edits a copy, so a rejected request leaves the offered release untouched. Fields missing
    // from the body keep their current values.
    table.add("POST", "^/releases$", [](ControlContext &c) {
        ReleaseSettings settings = c.network.release().settings;
        // The shortcut runs before the explicit fields, so with {"newer": true, "build": 7} the
        // build ends as 7 whatever makeNewer() chose.
        if (c.body.value(QStringLiteral("newer")).toBool())
            settings.makeNewer();
        if (c.body.contains(QStringLiteral("version")))
            settings.version = c.body.value(QStringLiteral("version")).toString();
        if (c.body.contains(QStringLiteral("build")))
            settings.build = c.body.value(QStringLiteral("build")).toInt();
        // Same order here: "size" is read after "large" and wins when both are sent.
        if (c.body.value(QStringLiteral("large")).toBool())
            settings.size = ReleaseSettings::largeSize;
        // JSON numbers are doubles; the cast drops a fraction, so 1000.9 becomes 1000, and a value
        // that is not a number reads as 0.
        if (c.body.contains(QStringLiteral("size")))
            settings.size = qint64(c.body.value(QStringLiteral("size")).toDouble());
        if (c.body.contains(QStringLiteral("wrongDigest")))
            settings.wrongDigest = c.body.value(QStringLiteral("wrongDigest")).toBool();
        if (c.body.contains(QStringLiteral("bytesPerSecond")))
            settings.bytesPerSecond = qint64(c.body.value(QStringLiteral("bytesPerSecond")).toDouble());
        if (c.body.contains(QStringLiteral("failure")))
            settings.failure = c.body.value(QStringLiteral("failure")).toString();
        // Checked once all fields are merged, because the combination is what gets stored. The one
        // text is given twice to fill both entries of the error's text pair.
        if (const auto problem = settings.problem())
            throw ApiError(422, QStringLiteral("VALIDATION_FAILED"), {*problem, *problem});
        c.network.release().settings = settings;
        return ApiReply::json(releaseJson(c.network.release()));
    });
    table.add("POST", "^/devices$", [](ControlContext &c) {
        NewDevice seed;
        // Only the kind falls back to NewDevice's own default; the other fields become empty
        // strings when absent.
        seed.kind = c.body.value(QStringLiteral("kind")).toString(seed.kind);
        seed.restaurantId = c.body.value(QStringLiteral("restaurantId")).toString();
        seed.stationId = c.body.value(QStringLiteral("stationId")).toString();
        seed.name = c.body.value(QStringLiteral("name")).toString();
        const DeviceHandle device = c.server.bindDevice(seed);
        return controlOk({{QStringLiteral("deviceId"), device.id}, {QStringLiteral("deviceToken"), device.token}});
    });
    table.add("POST", "^/devices/([^/]+)/unbind$", [](ControlContext &c) {
        if (!c.server.unbindDevice(c.arg(1)))
            throw ApiError::notFound();
        return controlOk();
    });
    // The capture cannot contain a slash, so "/devices/x/unbind" never lands here, whatever the
    // order of registration.
    table.add("POST", "^/devices/([^/]+)$", [](ControlContext &c) {
        // "target" is addressing for controlReply(), which has already resolved it, and must not
        // reach the device as a field. The context owns its body, so removing the key affects
        // nothing else.
        c.body.remove(QStringLiteral("target"));
        c.server.patchDevice(c.arg(1), c.body);
        return controlOk();
    });
    table.add("POST", "^/directory/networks$", [](ControlContext &c) {
        c.network.directory().setNetwork({c.body.value(QStringLiteral("code")).toString(),
                                        c.body.value(QStringLiteral("name")).toString(),
                                        c.body.value(QStringLiteral("serverUrl")).toString(),
                                        c.body.value(QStringLiteral("logoUrl")).toString()});
        return controlOk();
    });
    table.add("POST", "^/directory/networks/([^/]+)/remove$", [](ControlContext &c) {
        c.network.directory().removeNetwork(c.arg(1));
        return controlOk();
    });
    table.add("POST", "^/directory/phones$", [](ControlContext &c) {
        QStringList servers;
        // A missing or non-array "servers" gives an empty list, and an entry that is not a string
        // becomes an empty one.
        for (const QJsonValue &value : c.body.value(QStringLiteral("servers")).toArray())
            servers.append(value.toString());
        c.network.directory().setPhoneServers(c.body.value(QStringLiteral("phone")).toString(), servers);
        return controlOk();
    });
    table.add("POST", "^/networks/([^/]+)/code$", [](ControlContext &c) {
        Company *company = c.network.kitchen().company(c.arg(1));
        const QString code = c.body.value(QStringLiteral("code")).toString();
        if (!company)
            throw ApiError::notFound();
        if (code.isEmpty())
            throw ApiError::validation({{QStringLiteral("code"), QStringLiteral("REQUIRED"), texts::fieldRequired}});
        // The outgoing code is remembered before it is overwritten, and only once: going from A to
        // B to C leaves A and B in formerCodes.
        if (!company->formerCodes.contains(company->code))
            company->formerCodes.append(company->code);
        company->code = code;
        return controlOk();
    });
    table.add("POST", "^/accounts/([^/]+)/unlock$", [](ControlContext &c) {
        const Account *account = c.network.accounts().byLogin(c.arg(1));
        if (!account)
            throw ApiError::notFound();
        // The path carries a login while unlock() takes an account id, hence the lookup first.
        c.network.accounts().unlock(account->id);
        return controlOk();
    });
}

} // namespace devserver
