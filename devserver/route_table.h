#pragma once

#include "devserver/actor.h"
#include "devserver/api_exchange.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QRegularExpression>

#include <functional>

namespace devserver {

class Network;
struct Device;
struct Session;

// Who may ask for a route.
enum class RouteAuth { none, device, person, personChangingPassword, deviceOrPerson };

// One request as a route's handler sees it: the path's captures, the JSON body, the server's time and the
// authorised device or person.
struct RouteContext {
    const ApiRequest &request;
    QRegularExpressionMatch match;
    QJsonObject body;
    QDateTime now;
    Lang lang = Lang::ru;
    Device *device = nullptr;
    const Session *session = nullptr;
    QString token;
    Actor actor;

    QString arg(int n) const { return match.captured(n); }
    // The "restaurantId" of the query: required, and the device's own (422 or 403 otherwise).
    QString requireRestaurant() const;
};

using RouteHandler = std::function<ApiReply(RouteContext &)>;

struct Route {
    QByteArray method;
    QRegularExpression pattern;
    RouteAuth auth;
    RouteHandler handler;
};

// The routes of the API, added by resource; the first whose method and path match answers.
class RouteTable {
public:
    void add(const char *method, const char *pattern, RouteAuth auth, RouteHandler handler)
    {
        routes_.append({QByteArray(method), QRegularExpression(QLatin1String(pattern)), auth, std::move(handler)});
    }
    const QList<Route> &routes() const { return routes_; }

private:
    QList<Route> routes_;
};

// How a listener differs: a branch edge server cut off from the cloud refuses dish steps (and, when asked, task
// steps) with 503 "OFFLINE_UNAVAILABLE".
struct EdgeSwitches {
    bool edge = false;
    std::function<bool()> cutOff;
    std::function<bool()> cutOffTaskSteps;
};

// The resources, one route file each.
void addDeviceRoutes(RouteTable &table, Network &network);
void addTaskRoutes(RouteTable &table, Network &network, const EdgeSwitches &switches);
void addAssemblyRoutes(RouteTable &table, Network &network);
void addStopListRoutes(RouteTable &table, Network &network);
void addStaffRoutes(RouteTable &table, Network &network);
void addNetworkRoutes(RouteTable &table, Network &network);
void addAccountRoutes(RouteTable &table, Network &network);

} // namespace devserver
