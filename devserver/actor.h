#pragma once

#include <QString>
#include <QStringList>

namespace devserver {

// Who asks for a kitchen change: a bound device, a signed-in person, or the server itself (tests, scenario).
struct Actor {
    enum class Kind { device, person, server };
    Kind kind = Kind::server;
    QString deviceId;
    QString deviceKind;      // "KDS_STATION", "ASSEMBLY", "STATUS_BOARD"
    QString restaurantId;
    QString stationId;
    QString personId;
    QString personName;
    QStringList permissions;
    QStringList companyIds;  // networks a person acts in

    static Actor server() { return {}; }
    bool isDevice() const { return kind == Kind::device; }
    bool isPerson() const { return kind == Kind::person; }
};

} // namespace devserver
