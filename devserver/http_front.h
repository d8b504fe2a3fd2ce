#pragma once

#include "devserver/api_exchange.h"
#include "devserver/faults.h"
#include "devserver/http_connection.h"
#include "devserver/http_head.h"
#include "devserver/realtime_hub.h"
#include "devserver/request_log.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocketServer>

#include <functional>
#include <memory>

namespace devserver {

class ApiRoutes;
class DirectoryRoutes;
class Network;

// What one listener serves and where.
struct FrontConfig {
    QString name = QStringLiteral("cloud");  // label in the request log
    bool edge = false;                       // plays the branch edge server
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 0;                        // 0: a free port
    QString basePath = QStringLiteral("/api/v1");
    bool api = true;                         // the network server's API and live channel
    bool directory = false;                  // the directory service below the base path
    bool probe = false;                      // the connectivity probe at probePath (204, empty)
    QString probePath = QStringLiteral("/generate_204");
    bool control = true;                     // "/_control/..." from loopback
    QSslCertificate certificate;             // with a key: HTTPS and WSS
    QSslKey key;
    HttpLimits limits;
};

// One HTTP(S) listener of the server: reads its requests within the limits of its FrontConfig (HttpConnection),
// writes every reply itself (so each carries the "date" header and replies can be held back, delayed or dropped by
// the fault switches), hands WebSocket upgrades of the live channel to its RealtimeHub, and can stop listening and
// start again on the same port.
class HttpFront : public QObject {
    Q_OBJECT
public:
    using ControlHandler = std::function<ApiReply(HttpFront &front, const ApiRequest &request)>;

    HttpFront(Network &network, FrontConfig config, QObject *parent = nullptr);
    ~HttpFront() override;

    bool start(QString *error = nullptr);
    // Refuses new connections and drops the open ones (HTTP and live channel), as a stopped process would.
    void stopListening();
    bool resumeListening(QString *error = nullptr);
    bool isListening() const { return listening_; }

    quint16 port() const { return port_; }
    bool tls() const { return !config_.certificate.isNull(); }
    QUrl origin() const;
    QUrl baseUrl() const;
    QString baseUrlText() const { return baseUrl().toString(); }
    // SHA-256 of the certificate's DER encoding, 64 lower-case hex digits; empty without TLS.
    QString certificateFingerprint() const;
    const FrontConfig &config() const { return config_; }

    Faults &faults() { return faults_; }
    RealtimeHub &realtime() { return *hub_; }
    RequestLog &log() { return log_; }
    void setControl(ControlHandler handler) { control_ = std::move(handler); }
    // Open HTTP connections (not counting the live channel).
    int openConnections() const;
    // Sockets of the live channel (upgrading or upgraded).
    int liveSockets() const;

private:
    class Listener;
    void accept(qintptr descriptor);
    // Room for one more connection from the address: the listener is below its cap, or a connection was closed for
    // it (HttpLimits::addressShare).
    bool makeRoom(const QHostAddress &peer);
    static ApiReply busyReply();
    void onRequest(HttpConnection &connection, IncomingRequest request, quint64 slot);
    void onProblem(HttpConnection &connection, const RequestHead *head, const HeadProblem &problem, quint64 slot);
    bool onUpgrade(HttpConnection &connection, const RequestHead &head, quint64 slot);
    ApiReply route(const ApiRequest &request, const QString &fullPath);
    QByteArray render(const ApiReply &reply, bool head, bool close) const;
    QString originAsReached(const HeaderList &headers) const;
    static ApiReply gatewayPage(int status);
    // 503 with Retry-After: the change could not be stored (and was undone).
    static ApiReply storageUnavailable(Lang lang);

    Network &network_;
    FrontConfig config_;
    Faults faults_;
    RequestLog log_;
    std::unique_ptr<RealtimeHub> hub_;
    std::unique_ptr<ApiRoutes> api_;
    std::unique_ptr<DirectoryRoutes> directory_;
    ControlHandler control_;
    std::unique_ptr<Listener> listener_;
    QSet<HttpConnection *> connections_;
    QList<QPointer<QTcpSocket>> liveSockets_;  // handed to the WebSocket server
    QWebSocketServer webSockets_;
    quint16 port_ = 0;
    bool listening_ = false;
};

} // namespace devserver
