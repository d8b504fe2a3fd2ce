#pragma once

#include <QCoroTask>
#include <QString>

#include "app/state/kds_message.h"

#include <optional>

class ApiException;
class KdsApi;
class KdsContext;
class KdsRefreshLoop;

// The branch edge server: the route of every device client, the switch to the branch's own server
// when the device record names one and it answers, the fall back to the cloud when it falls
// silent, a network that moved, and the notice shown while the device works around its edge server.
class KdsEdgeRoute
{
public:
    KdsEdgeRoute(KdsContext &context, KdsRefreshLoop &loop);

    // The device has left its branch edge server and works through the cloud ("edgeAway").
    bool edgeAway() const { return m_edgeAway; }
    // The server in use is the branch edge server.
    bool onBranchEdge() const;
    // The notice in the current language.
    QString edgeNotice() const;
    // Asks the network where its server is now; true, with that address in use, when it moved.
    QCoro::Task<bool> followNetworkMove();

    // Restores the edge server's pin and "edgeAway" at start.
    void _restore();
    // The device's client for that address and token, on the address's route.
    KdsApi _api(const QString &url, const QString &token) const;
    // "EDGE" or "CLOUD".
    QString _routeOf(const QString &url) const;
    void _setEdgeAway(bool away);
    // Switches to the branch edge server the device record names, when it answers for this device.
    QCoro::Task<void> _useBranchEdge();
    // After an unreachable server: the cloud instead of a silent edge server, else the network's
    // new address.
    QCoro::Task<void> _followMove();
    // What to show when nothing is wrong: the edge notice while away from the edge server.
    std::optional<KdsMessage> _restingMessage() const;
    // The server's text of a failure, shown after the edge notice while away.
    KdsMessage _withEdge(QString text) const;
    // The branch edge server is cut off from the cloud (503 "OFFLINE_UNAVAILABLE").
    static bool _edgeWithout(const ApiException &error);

private:
    QCoro::Task<bool> _leaveSilentEdge();
    // The message without the edge notice: none when it was the notice alone.
    static std::optional<KdsMessage> _withoutEdge(std::optional<KdsMessage> message);

    KdsContext &m_context;
    KdsRefreshLoop &m_loop;
    bool m_edgeAway = false;
};
