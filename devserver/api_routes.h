#pragma once

#include "devserver/api_exchange.h"

#include <QList>
#include <QRegularExpression>

#include <functional>
#include <memory>

namespace devserver {

class Network;

// The network server's API below the base path: kitchen, assembly, board, stop list, staff, devices, the
// "/auth" requests, version, theme and "/network-connect/". Each request is answered from the shared Network;
// a refusal becomes the error envelope. Kitchen actions count once per "clientEventId".
class ApiRoutes {
public:
    // How this listener differs: a branch edge server cut off from the cloud refuses dish steps (and, when asked,
    // task steps) with 503 "OFFLINE_UNAVAILABLE".
    struct Switches {
        bool edge = false;
        std::function<bool()> cutOff;
        std::function<bool()> cutOffTaskSteps;
    };

    ApiRoutes(Network &network, Switches switches);
    ~ApiRoutes();

    ApiReply handle(const ApiRequest &request);

private:
    struct Context;
    enum class Auth { none, device, person, personChangingPassword, deviceOrPerson };
    struct Route {
        QByteArray method;
        QRegularExpression pattern;
        Auth auth;
        std::function<ApiReply(Context &)> handler;
    };
    void add(const char *method, const char *pattern, Auth auth, std::function<ApiReply(Context &)> handler);
    ApiReply dispatch(const ApiRequest &request);
    void authorise(Context &context, Auth auth);
    QString requireRestaurant(Context &context);
    ApiReply kitchenStep(Context &context, bool dish);

    Network &network_;
    Switches switches_;
    QList<Route> routes_;
};

} // namespace devserver
