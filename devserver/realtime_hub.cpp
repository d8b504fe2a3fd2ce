/*
 * Keeps the list of open WebSocket connections and sends a small "event" message to those a change
 * in the network concerns. A socket enters through accept(), must authenticate in onMessage()
 * before its timer fires, and from then on gets events from onChanged() and pushEvent(). Each
 * entry in the list holds the network's clock once, taken in accept() and given back in forget()
 * or the destructor. Code that closes a socket leaves the list alone: the entry goes when the
 * socket's disconnected signal reaches forget().
 */
#include "devserver/realtime_hub.h"

#include "devserver/faults.h"
#include "devserver/network.h"
#include "devserver/time_text.h"

#include <QJsonDocument>
#include <QTimer>

namespace devserver {

namespace {
// Refused auth (and an unbound device) closes with "policy violated"; the codes 4000-4999 do not fit Qt's enum.
constexpr auto closeUnauthorized = QWebSocketProtocol::CloseCodePolicyViolated;
}

RealtimeHub::RealtimeHub(Network &network, Faults &faults, QObject *parent)
    : QObject(parent), network_(network), faults_(faults)
{
    connect(&network_, &Network::changed, this, &RealtimeHub::onChanged);
    connect(&network_, &Network::deviceUnbound, this, [this](const QString &deviceId) {
        for (Connection &connection : connections_)
            if (connection.deviceId == deviceId && connection.socket)
                connection.socket->close(closeUnauthorized, QStringLiteral("device unbound"));
    });
}

RealtimeHub::~RealtimeHub()
{
    for (Connection &connection : connections_) {
        network_.releaseClock();
        if (connection.socket) {
            // Disconnected first, because abort() can emit disconnected: forget() would then
            // change connections_ under this loop and release the clock a second time.
            connection.socket->disconnect(this);
            connection.socket->abort();
        }
    }
}

void RealtimeHub::accept(std::unique_ptr<QWebSocket> owned)
{
    QWebSocket *socket = owned.release();
    // The hub is now the owner: the socket is deleted after it disconnects, or with the hub at the
    // latest.
    socket->setParent(this);
    socket->setMaxAllowedIncomingMessageSize(quint64(maxMessageBytes));
    socket->setMaxAllowedIncomingFrameSize(quint64(maxMessageBytes));
    Connection connection;
    connection.socket = socket;
    // A child of the socket, so the timer cannot outlive it and authTimer needs no separate
    // deletion.
    connection.authTimer = new QTimer(socket);
    connection.authTimer->setSingleShot(true);
    connect(connection.authTimer, &QTimer::timeout, socket, [socket] {
        socket->close(closeUnauthorized, QStringLiteral("no auth message"));
    });
    connection.authTimer->start(authTimeoutMs);
    connections_.append(connection);
    // One hold for each entry in connections_; every path that drops an entry must release it
    // once.
    network_.holdClock();
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &text) { onMessage(socket, text); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        forget(socket);
        // Deleted later, since this runs inside a signal of the socket itself.
        socket->deleteLater();
    });
}

// The result points into connections_, so it is good only until the list changes.
RealtimeHub::Connection *RealtimeHub::find(QWebSocket *socket)
{
    for (Connection &connection : connections_)
        if (connection.socket == socket)
            return &connection;
    return nullptr;
}

void RealtimeHub::forget(QWebSocket *socket)
{
    // Entries whose socket is already gone are swept out too, so more than one may be removed. The
    // clock is released once for each, while connectionClosed is emitted once for the whole call.
    const qsizetype removed = connections_.removeIf([socket](const Connection &connection) {
        return connection.socket == socket || !connection.socket;
    });
    for (qsizetype i = 0; i < removed; ++i)
        network_.releaseClock();
    if (removed > 0)
        emit connectionClosed();
}

void RealtimeHub::onMessage(QWebSocket *socket, const QString &text)
{
    Connection *connection = find(socket);
    if (!connection)
        return;
    // Text that is not a JSON object gives an empty object and so an empty type: before auth that
    // closes the channel, afterwards it is ignored.
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = message.value(QStringLiteral("type")).toString();
    if (connection->authed) {
        if (type == QLatin1String("ping"))
            send(*connection, QJsonObject{{QStringLiteral("type"), QStringLiteral("pong")}});
        return;
    }
    if (type != QLatin1String("auth")) {
        socket->close(closeUnauthorized, QStringLiteral("auth expected"));
        return;
    }
    const QString authorization = message.value(QStringLiteral("authorization")).toString();
    // The scheme is matched in any letter case and its 7 characters, space included, are cut off:
    // "device abc " looks up the token "abc".
    const Device *device = authorization.startsWith(QLatin1String("Device "), Qt::CaseInsensitive)
                               ? network_.devices().byToken(authorization.mid(7).trimmed())
                               : nullptr;
    if (!device || faults_.refuseLiveAuth()) {
        // Has to go out before close(), after which the socket sends no more messages.
        send(*connection, QJsonObject{{QStringLiteral("type"), QStringLiteral("error")},
                                      {QStringLiteral("code"), QStringLiteral("UNAUTHORIZED")}});
        socket->close(closeUnauthorized, QStringLiteral("unauthorized"));
        emit refused();
        return;
    }
    // The timer does not look at authed, so left running it would close this channel once
    // authTimeoutMs had passed.
    connection->authTimer->stop();
    connection->deviceId = device->id;
    connection->authed = true;
    // The silent fault holds back "ready" and the events of onChanged(), but the device still
    // counts as authenticated, and pong and pushEvent() still get through.
    if (!faults_.liveSilent())
        send(*connection, QJsonObject{{QStringLiteral("type"), QStringLiteral("ready")}});
    emit authenticated(device->id);
}

// Goes from the widest reason to the narrowest. A change naming the device passes before the
// lookup, so it needs no known device; after that the restaurant must match. A stop list change
// reaches each kind of device, the rest depends on the kind: a change with only station S set
// reaches the KDS_STATION devices of S.
bool RealtimeHub::concerns(const Connection &connection, const Change &change) const
{
    if (change.everything || change.devices.contains(connection.deviceId))
        return true;
    const Device *device = network_.devices().device(connection.deviceId);
    if (!device || device->restaurantId != change.restaurantId)
        return false;
    if (change.stopList)
        return true;
    if (device->kind == QLatin1String("KDS_STATION"))
        return change.stations.contains(device->stationId);
    if (device->kind == QLatin1String("ASSEMBLY"))
        return change.assembly;
    return change.board;
}

void RealtimeHub::onChanged(const Change &change)
{
    if (faults_.liveSilent())
        return;
    // Says only that something changed and when, so one object serves all receivers.
    const QJsonObject event{{QStringLiteral("type"), QStringLiteral("event")},
                            {QStringLiteral("at"), isoText(network_.now())}};
    for (Connection &connection : connections_)
        if (connection.authed && connection.socket && concerns(connection, change))
            send(connection, event);
}

void RealtimeHub::send(Connection &connection, const QJsonObject &message)
{
    if (!connection.socket)
        return;
    connection.socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    if (message.value(QStringLiteral("type")) == QLatin1String("event"))
        emit eventSent(connection.deviceId);
}

void RealtimeHub::pushEvent(const QString &deviceId, const QJsonObject &extra)
{
    // The type and time are put in after extra, so they replace fields of the same name in it.
    QJsonObject event = extra;
    event.insert(QStringLiteral("type"), QStringLiteral("event"));
    event.insert(QStringLiteral("at"), isoText(network_.now()));
    for (Connection &connection : connections_)
        if (connection.authed && (deviceId.isEmpty() || connection.deviceId == deviceId))
            send(connection, event);
}

void RealtimeHub::sendGarbage(const QString &text, const QString &deviceId)
{
    // Does not ask for authed: with an empty deviceId the text also reaches connections still
    // waiting for auth. A given id finds authenticated ones only, as deviceId is set at auth.
    for (Connection &connection : connections_)
        if (connection.socket && (deviceId.isEmpty() || connection.deviceId == deviceId))
            connection.socket->sendTextMessage(text);
}

void RealtimeHub::closeAll(const QString &deviceId)
{
    const QList<Connection> all = connections_;
    for (const Connection &connection : all)
        if (connection.socket && (deviceId.isEmpty() || connection.deviceId == deviceId))
            connection.socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("closed by the server"));
}

void RealtimeHub::abortAll()
{
    // A copy, because abort() can emit disconnected at once and forget() then removes entries from
    // connections_ during the loop.
    const QList<Connection> all = connections_;
    for (const Connection &connection : all)
        if (connection.socket)
            connection.socket->abort();
}

int RealtimeHub::connectionCount() const
{
    return int(connections_.size());
}

int RealtimeHub::authenticatedCount() const
{
    return int(std::count_if(connections_.begin(), connections_.end(), [](const Connection &c) { return c.authed; }));
}

QStringList RealtimeHub::devicesOnline() const
{
    // A device with two authenticated connections is listed once, at the place of its first.
    QStringList ids;
    for (const Connection &connection : connections_)
        if (connection.authed && !ids.contains(connection.deviceId))
            ids.append(connection.deviceId);
    return ids;
}

} // namespace devserver
