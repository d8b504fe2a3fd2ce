#pragma once

#include "app/state/kds_message.h"
#include "app/state/kds_server_route.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class KdsApi;
class KdsContext;

// The branch edge server: the route of every device client, the switch to the branch's own server
// when the device record names one and it answers, the fall back to the cloud when it falls
// silent, a network that moved, and the notice shown while the device works around its edge server.
class KdsEdgeRoute : public KdsServerRoute
{
public:
    explicit KdsEdgeRoute(KdsContext &context);

    // The device has left its branch edge server and works through the cloud ("edgeAway").
    bool edgeAway() const { return m_edgeAway; }
    // The notice in the current language.
    QString edgeNotice() const;
    // Asks the network where its server is now; true, with that address in use, when it moved.
    QCoro::Task<bool> followNetworkMove();
    // Restores the edge server's pin and "edgeAway" at start.
    void restore();
    // The device's client for that address and token, on the address's route.
    KdsApi clientFor(const QString &url, const QString &token) const;
    // A new binding, or none: the device is no longer away from an edge server.
    void forgetAway() { _setEdgeAway(false); }
    // The one writer of the server link (the state's api, serverUrl and manualServer):
    // the server address in use, and whether it was typed by hand;
    void setAddress(const QString &url, bool manual);
    // the device's client with that token at the address in use;
    void useToken(const QString &token);
    // a new binding on that server, which is now the address in use (typed by hand only while no
    // network is joined);
    void bindTo(const QString &url, const QString &token);
    // no device client any more.
    void unbind();

    // KdsServerRoute
    bool onBranchEdge() const override;
    std::optional<KdsMessage> restingMessage() const override;
    KdsMessage withEdge(QString text) const override;
    QCoro::Task<bool> useBranchEdge() override;
    QCoro::Task<bool> followMove() override;

private:
    // "EDGE" or "CLOUD".
    QString _routeOf(const QString &url) const;
    void _setEdgeAway(bool away);
    QCoro::Task<bool> _leaveSilentEdge();

    KdsContext &m_context;
    bool m_edgeAway = false;
};
