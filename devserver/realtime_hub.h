#pragma once

#include "devserver/change.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWebSocket>

#include <memory>

class QTimer;

namespace devserver {

class Faults;
class Network;

// The live channel of one listener: takes each WebSocket, waits for {"type": "auth", "authorization": "Device
// <token>"}, answers {"type": "ready"}, then sends {"type": "event"} whenever something the device shows changed.
class RealtimeHub : public QObject {
    Q_OBJECT
public:
    RealtimeHub(Network &network, Faults &faults, QObject *parent = nullptr);
    ~RealtimeHub() override;

    // How long a new connection may take to send its auth message.
    int authTimeoutMs = 10000;
    // The largest message (and frame) taken from a device; a larger one closes the channel (1009).
    qint64 maxMessageBytes = 64 * 1024;

    void accept(std::unique_ptr<QWebSocket> socket);

    // Sends {"type": "event"} to one device, or to every authenticated device when deviceId is empty.
    void pushEvent(const QString &deviceId = {}, const QJsonObject &extra = {});
    // Sends a text message that is not a JSON object (to one device or every connection).
    void sendGarbage(const QString &text = QStringLiteral("not json {"), const QString &deviceId = {});
    // Closes every live connection (a normal close), or only those of one device.
    void closeAll(const QString &deviceId = {});
    // Drops every connection without a close handshake.
    void abortAll();

    int connectionCount() const;
    int authenticatedCount() const;
    QStringList devicesOnline() const;

signals:
    void authenticated(const QString &deviceId);
    void refused();
    void eventSent(const QString &deviceId);
    void connectionClosed();

private:
    struct Connection {
        QPointer<QWebSocket> socket;
        QString deviceId;
        bool authed = false;
        QTimer *authTimer = nullptr;
    };
    void onMessage(QWebSocket *socket, const QString &text);
    void onChanged(const Change &change);
    bool concerns(const Connection &connection, const Change &change) const;
    void send(Connection &connection, const QJsonObject &message);
    Connection *find(QWebSocket *socket);
    void forget(QWebSocket *socket);

    Network &network_;
    Faults &faults_;
    QList<Connection> connections_;
};

} // namespace devserver
