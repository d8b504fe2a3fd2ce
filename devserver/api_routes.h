#pragma once

#include "devserver/api_exchange.h"
#include "devserver/route_table.h"

namespace devserver {

class Network;

// The network server's API below the base path: kitchen, assembly, board, stop list, staff, devices, the
// "/auth" requests, version, theme and "/network-connect/" (one route file per resource). Each request is
// authorised and answered from the shared Network; a refusal becomes the error envelope. A write with an
// "Idempotency-Key" is answered once and its reply replayed; kitchen actions count once per "clientEventId".
class ApiRoutes {
public:
    using Switches = EdgeSwitches;

    ApiRoutes(Network &network, Switches switches);
    ~ApiRoutes();

    ApiReply handle(const ApiRequest &request);

private:
    ApiReply dispatch(const ApiRequest &request);
    void authorise(RouteContext &context, RouteAuth auth);

    Network &network_;
    RouteTable routes_;
};

} // namespace devserver
