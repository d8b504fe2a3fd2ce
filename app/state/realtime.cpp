/*
 * Opens a WebSocket, sends the token as its first message and passes each received JSON object on
 * as a signal. A close, a socket error or an unreadable message leads to end(), which drops the
 * connection and reports one reason. The m_over flag, shared by these paths, keeps later socket
 * events quiet.
 */
#include "app/state/realtime.h"

#include "kit/net/edge_pin.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QWebSocket>

namespace {

constexpr quint64 kMaxMessageBytes = 1024 * 1024;

// The live channel over one WebSocket.
class WebSocketStream : public RealtimeStream
{
public:
    WebSocketStream(const QUrl &uri, const QString &token)
        : m_token(token)
    {
        // The pin and the size limits are put in place before open() starts the connection.
        pinWebSocket(&m_socket);
        // A longer message ends the channel rather than the memory of the screen.
        m_socket.setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
        m_socket.setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
        connect(&m_socket, &QWebSocket::connected, this, [this] {
            const QJsonObject auth{{QStringLiteral("type"), QStringLiteral("auth")},
                                   {QStringLiteral("authorization"), QStringLiteral("Device ") + m_token}};
            m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(auth).toJson(QJsonDocument::Compact)));
        });
        connect(&m_socket, &QWebSocket::textMessageReceived, this, &WebSocketStream::onText);
        connect(&m_socket, &QWebSocket::disconnected, this,
                [this] { end(QStringLiteral("closed: ") + m_socket.closeReason()); });
        connect(&m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this](QAbstractSocket::SocketError) {
            end(m_socket.errorString());
        });
        m_socket.open(uri);
    }

    ~WebSocketStream() override
    {
        // The abort may make the socket signal again; by then nothing is connected to this object,
        // so destruction raises no ended signal.
        m_over = true;
        m_socket.disconnect(this);
        m_socket.abort();
    }

private:
    void onText(const QString &text)
    {
        if (m_over)
            return;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            end(QStringLiteral("a message that is not a JSON object"));
            return;
        }
        emit message(doc.object());
    }

    void end(const QString &reason)
    {
        if (m_over)
            return;
        // Set before abort(), which can raise disconnected and so call end() again; the second
        // call returns above and the first reason stands.
        m_over = true;
        m_socket.abort();
        emit ended(reason);
    }

    QWebSocket m_socket;
    QString m_token;
    bool m_over = false;
};

} // namespace

std::unique_ptr<RealtimeStream> webSocketRealtime(const QUrl &uri, const QString &token)
{
    return std::make_unique<WebSocketStream>(uri, token);
}
