#pragma once

#include "app/state/kds_message.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class ApiException;

// What the refresh loop and the tap queue ask of the route to the server: whether the server in
// use is the branch edge server, what the status line says on that route, and the way around a
// server that stopped answering. The edge route answers it; neither asker knows more of it.
class KdsServerRoute
{
public:
    virtual ~KdsServerRoute() = default;

    // The server in use is the branch edge server.
    virtual bool onBranchEdge() const = 0;
    // What the status line says when nothing is wrong: the edge notice while away from the edge server.
    virtual std::optional<KdsMessage> restingMessage() const = 0;
    // The server's text of a failure, shown after the edge notice while away.
    virtual KdsMessage withEdge(QString text) const = 0;
    // Switches to the branch edge server the device record names, when it answers for this device;
    // true when the server in use changed.
    virtual QCoro::Task<bool> useBranchEdge() = 0;
    // After an unreachable server: the cloud instead of a silent edge server, else the network's
    // new address; true when the server in use changed (the caller reconnects and refreshes).
    virtual QCoro::Task<bool> followMove() = 0;
};

// The branch edge server answered that it is cut off from the cloud (503 "OFFLINE_UNAVAILABLE").
bool edgeWithoutCloud(const ApiException &error);
