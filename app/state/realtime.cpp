#include "app/state/realtime.h"

#include "kit/net/edge_pin.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkProxyFactory>
#include <QPointer>
#include <QThreadPool>
#include <QWebSocket>
#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#endif

namespace {

constexpr quint64 kMaxMessageBytes = 1024 * 1024;

// The live channel over one WebSocket.
//
// The socket is made, and opened, only once two things are known that the interface thread must
// not wait for: the TLS stack's default configuration, which every WebSocket copies when it is
// made (its first set-up can take seconds, as under Wine), and the system's proxy for the address
// (on Windows asked of WinHTTP, with automatic discovery). Both are worked out on a pool thread.
class WebSocketStream : public RealtimeStream
{
public:
    WebSocketStream(const QUrl &uri, const QString &token)
        : m_token(token)
    {
        const QPointer<WebSocketStream> self(this);
        QThreadPool::globalInstance()->start([self, uri] {
#if QT_CONFIG(ssl)
            const QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            Q_UNUSED(tls);
#endif
            const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(uri));
            const QNetworkProxy proxy = proxies.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : proxies.first();
            if (QCoreApplication *application = QCoreApplication::instance())
                QMetaObject::invokeMethod(application, [self, uri, proxy] {
                    if (self)
                        self->open(uri, proxy);
                }, Qt::QueuedConnection);
        });
    }

    ~WebSocketStream() override
    {
        m_over = true;
        if (m_socket) {
            m_socket->disconnect(this);
            m_socket->abort();
        }
    }

private:
    void open(const QUrl &uri, const QNetworkProxy &proxy)
    {
        if (m_over)
            return;
        m_socket = std::make_unique<QWebSocket>();
        QWebSocket *socket = m_socket.get();
        pinWebSocket(socket);
        // A longer message ends the channel rather than the memory of the screen.
        socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
        socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
        connect(socket, &QWebSocket::connected, this, [this, socket] {
            const QJsonObject auth{{QStringLiteral("type"), QStringLiteral("auth")},
                                   {QStringLiteral("authorization"), QStringLiteral("Device ") + m_token}};
            socket->sendTextMessage(QString::fromUtf8(QJsonDocument(auth).toJson(QJsonDocument::Compact)));
        });
        connect(socket, &QWebSocket::textMessageReceived, this, &WebSocketStream::onText);
        connect(socket, &QWebSocket::disconnected, this,
                [this, socket] { end(QStringLiteral("closed: ") + socket->closeReason()); });
        connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                [this, socket](QAbstractSocket::SocketError) { end(socket->errorString()); });
        socket->setProxy(proxy);
        socket->open(uri);
    }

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
        m_over = true;
        if (m_socket)
            m_socket->abort();
        emit ended(reason);
    }

    std::unique_ptr<QWebSocket> m_socket;
    QString m_token;
    bool m_over = false;
};

} // namespace

std::unique_ptr<RealtimeStream> webSocketRealtime(const QUrl &uri, const QString &token)
{
    return std::make_unique<WebSocketStream>(uri, token);
}
