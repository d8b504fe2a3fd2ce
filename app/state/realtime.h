#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class PinnedClient;

// One open live channel: delivers the server's JSON objects until it ends. Destroying it cancels the
// channel without an `ended` signal.
class RealtimeStream : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void message(const QJsonObject &message);
    // The channel failed or closed; emitted once, after which nothing more arrives.
    void ended(const QString &reason);
};

// Opens the live channel at uri for the device token.
using RealtimeOpener = std::function<std::unique_ptr<RealtimeStream>(const QUrl &uri, const QString &token)>;

// The default opener: a WebSocket with the edge pin, the auth message first, then every text message
// that is a JSON object; anything else ends the channel.
std::unique_ptr<RealtimeStream> webSocketRealtime(const QUrl &uri, const QString &token);
