/*
 * Chooses which server the device talks to, the joined network's cloud or the branch's own edge
 * server, and builds the client for it. The choice lives in the shared state as an address plus a
 * client made for it. A switch between cloud and edge is first tried with a separate client that
 * asks for the device record; address and client change only after a fitting reply, and the
 * address is then stored. A stored flag remembers that the edge was left and drives the notice
 * shown meanwhile.
 */
#include "app/state/kds_edge_route.h"

#include "app/i18n/strings.h"
#include "app/net/kds_api.h"
#include "app/net/server_address.h"
#include "app/state/kds_context.h"
#include "app/state/kds_state.h"
#include "app/state/kds_status.h"
#include "app/state/prefs_store.h"
#include "app/state/stored_keys.h"
#include "kit/connect/network_join.h"
#include "kit/net/api_exception.h"
#include "kit/net/edge_pin.h"

#include <QUrl>

// Both must match: a 503 with another code gives false, and so does this code under another
// status.
bool edgeWithoutCloud(const ApiException &error)
{
    return error.status() == 503 && error.code() == u"OFFLINE_UNAVAILABLE";
}

KdsEdgeRoute::KdsEdgeRoute(KdsContext &context)
    : m_context(context)
{
}

void KdsEdgeRoute::restore()
{
    currentEdgeFingerprint = m_context.prefs.read(storedKey::edgeFingerprint);
    m_edgeAway = m_context.prefs.read(storedKey::edgeAway) == QStringLiteral("1");
}

KdsApi KdsEdgeRoute::clientFor(const QString &url, const QString &token) const
{
    return KdsApi(url, &m_context.client())
        .withDeviceToken(token)
        .withTimeout(m_context.requestTimeout)
        .withRoute(_routeOf(url))
        .withLanguage(&m_context.language);
}

void KdsEdgeRoute::setAddress(const QString &url, bool manual)
{
    m_context.state.serverUrl = url;
    m_context.state.manualServer = manual;
}

// Reads the address from the state, so setAddress has to come first when the address changes too.
void KdsEdgeRoute::useToken(const QString &token)
{
    m_context.state.api = clientFor(m_context.state.serverUrl, token);
}

void KdsEdgeRoute::bindTo(const QString &url, const QString &token)
{
    KdsState &state = m_context.state;
    state.api = clientFor(url, token);
    state.serverUrl = url;
    state.manualServer = state.manualServer && !m_context.join.hasLink();
}

void KdsEdgeRoute::unbind()
{
    m_context.state.api.reset();
}

// With a joined network, an address other than its cloud address counts as the edge; the two are
// compared as text. Without one, the host decides: a local host is the edge, another is not.
bool KdsEdgeRoute::onBranchEdge() const
{
    const QString &serverUrl = m_context.state.serverUrl;
    if (const auto &link = m_context.join.link())
        return !serverUrl.isEmpty() && serverUrl != link->serverUrl();
    const QUrl url(serverUrl);
    return url.isValid() && !url.host().isEmpty() && isLocalHost(url.host());
}

QString KdsEdgeRoute::edgeNotice() const
{
    return m_context.strings().edgeNotice();
}

QString KdsEdgeRoute::_routeOf(const QString &url) const
{
    if (const auto &link = m_context.join.link())
        return url == link->serverUrl() ? QStringLiteral("CLOUD") : QStringLiteral("EDGE");
    const QUrl parsed(url);
    return isLocalHost(parsed.host()) ? QStringLiteral("EDGE") : QStringLiteral("CLOUD");
}

void KdsEdgeRoute::_setEdgeAway(bool away)
{
    m_edgeAway = away;
    m_context.prefs.write(storedKey::edgeAway, away ? std::optional<QString>(QStringLiteral("1")) : std::nullopt);
}

std::optional<KdsMessage> KdsEdgeRoute::restingMessage() const
{
    if (m_edgeAway && !onBranchEdge())
        return KdsMessage(KdsMessage::Key::edgeNotice);
    return std::nullopt;
}

// The edge part is decided now and kept in the message, so a later switch of server does not by
// itself alter it.
KdsMessage KdsEdgeRoute::withEdge(QString text) const
{
    return KdsMessage(KdsMessage::Key::server, std::move(text), restingMessage().has_value());
}

QCoro::Task<bool> KdsEdgeRoute::useBranchEdge()
{
    KdsState &state = m_context.state;
    if (!m_context.join.hasLink() || !state.device || !state.api || onBranchEdge())
        co_return false;
    const DeviceInfo device = *state.device;
    if (!device.branchEdgeUrl) {
        if (m_edgeAway) {
            _setEdgeAway(false);
            m_context.status.edgeNoticeGone();
        }
        co_return false;
    }
    if (!device.branchEdgeFingerprint || !device.branchEdgeUrl->startsWith(QStringLiteral("https://")))
        co_return false;
    QString edgeUrl;
    try {
        edgeUrl = normalizeServerUrl(*device.branchEdgeUrl);
    } catch (const ServerAddressError &) {
        co_return false;
    }
    // Set ahead of the probe, so that the request to the edge server runs with the fingerprint of
    // this device record.
    currentEdgeFingerprint = *device.branchEdgeFingerprint;
    m_context.prefs.write(storedKey::edgeFingerprint, *device.branchEdgeFingerprint);

    const std::optional<QString> token = state.api->deviceToken();
    if (!token)
        co_return false;
    const KdsApi edge = clientFor(edgeUrl, *token);
    try {
        const QJsonValue reply = co_await edge.send(kdsRoute::deviceMe());
        // A reply for another device id leaves the current link as it is.
        if (DeviceInfo::fromJson(reply.toObject()).id != device.id)
            co_return false;
    } catch (...) {
        co_return false;
    }
    state.api = edge;
    state.serverUrl = edgeUrl;
    m_context.prefs.write(storedKey::coreUrl, edgeUrl);
    if (m_edgeAway) {
        _setEdgeAway(false);
        m_context.status.backOnEdge();
    }
    co_return true;
}

QCoro::Task<bool> KdsEdgeRoute::_leaveSilentEdge()
{
    KdsState &state = m_context.state;
    const auto &link = m_context.join.link();
    // The cloud address comes from the joined network, so without one there is nowhere to fall
    // back to.
    if (!link || !state.api || !state.api->deviceToken() || !onBranchEdge())
        co_return false;
    const QString cloudUrl = link->serverUrl();
    const KdsApi cloud = clientFor(cloudUrl, *state.api->deviceToken());
    try {
        const QJsonValue reply = co_await cloud.send(kdsRoute::deviceMe());
        const DeviceInfo probe = DeviceInfo::fromJson(reply.toObject());
        if (state.device && probe.id != state.device->id)
            co_return false;
    } catch (...) {
        co_return false;
    }
    state.api = cloud;
    state.serverUrl = cloudUrl;
    m_context.prefs.write(storedKey::coreUrl, cloudUrl);
    // From here on restingMessage gives the notice, as the flag is set and the address is off the
    // edge.
    _setEdgeAway(true);
    m_context.status.say(KdsMessage(KdsMessage::Key::edgeNotice));
    m_context.notify();
    co_return true;
}

QCoro::Task<bool> KdsEdgeRoute::followMove()
{
    KdsState &state = m_context.state;
    if (onBranchEdge()) {
        const bool left = co_await _leaveSilentEdge();
        co_return left;
    }
    if (!state.api)
        co_return false;
    const bool moved = co_await followNetworkMove();
    // The binding may have ended during the wait, so the client and its token are looked at again.
    if (!moved || !state.api || !state.api->deviceToken())
        co_return false;
    // A client keeps the address it was built with, so a new one is made and takes over the token.
    state.api = clientFor(state.serverUrl, *state.api->deviceToken());
    co_return true;
}

// Changes the address but not the client, which followMove rebuilds once this returns true.
QCoro::Task<bool> KdsEdgeRoute::followNetworkMove()
{
    const std::optional<QString> moved = co_await m_context.join.followMove();
    if (!moved)
        co_return false;
    m_context.state.serverUrl = *moved;
    m_context.prefs.write(storedKey::coreUrl, *moved);
    m_context.notify();
    co_return true;
}
