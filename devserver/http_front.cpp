#include "devserver/http_front.h"

#include "devserver/api_routes.h"
#include "devserver/directory_routes.h"
#include "devserver/network.h"
#include "devserver/texts.h"
#include "devserver/time_text.h"

#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QTcpServer>
#include <QTimer>

namespace devserver {

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Connect: return "CONNECT";
    case QHttpServerRequest::Method::Trace: return "TRACE";
    default: return "UNKNOWN";
    }
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 426: return "Upgrade Required";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return status < 400 ? "OK" : "Error";
    }
}

HeaderList headersOf(const QHttpServerRequest &request)
{
    HeaderList headers;
    for (const auto &header : request.headers())
        headers.append({header.first, header.second});
    return headers;
}

bool wantsUpgrade(const HeaderList &headers)
{
    for (const auto &[key, value] : headers)
        if (key.compare("upgrade", Qt::CaseInsensitive) == 0 && value.trimmed().compare("websocket", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool wantsClose(const HeaderList &headers)
{
    for (const auto &[key, value] : headers)
        if (key.compare("connection", Qt::CaseInsensitive) == 0 && value.trimmed().compare("close", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

HttpFront::HttpFront(Network &network, FrontConfig config, QObject *parent)
    : QAbstractHttpServer(parent), network_(network), config_(std::move(config))
{
    log_.setLabel(config_.name == QLatin1String("cloud") ? QString() : config_.name);
    hub_ = std::make_unique<RealtimeHub>(network_, faults_);
    ApiRoutes::Switches switches;
    switches.edge = config_.edge;
    switches.cutOff = [this] { return faults_.edgeCutOff(); };
    switches.cutOffTaskSteps = [this] { return faults_.edgeCutOffTaskSteps(); };
    api_ = std::make_unique<ApiRoutes>(network_, switches);
    directory_ = std::make_unique<DirectoryRoutes>(network_.directory());
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        while (hasPendingWebSocketConnections())
            hub_->accept(nextPendingWebSocketConnection());
    });
}

HttpFront::~HttpFront()
{
    hub_.reset();
}

bool HttpFront::start(QString *error)
{
    if (!config_.certificate.isNull())
        sslSetup(config_.certificate, config_.key);
    port_ = config_.port;
    return resumeListening(error);
}

bool HttpFront::resumeListening(QString *error)
{
    if (listening_)
        return true;
    QHostAddress address;
    if (config_.host == QLatin1String("localhost"))
        address = QHostAddress(QHostAddress::LocalHost);
    else if (!address.setAddress(config_.host)) {
        if (error)
            *error = QStringLiteral("not an address to listen on: %1").arg(config_.host);
        return false;
    }
    const quint16 port = listen(address, port_);
    if (port == 0) {
        if (error)
            *error = QStringLiteral("cannot listen on %1:%2").arg(config_.host).arg(port_);
        return false;
    }
    port_ = port;
    listening_ = true;
    return true;
}

void HttpFront::stopListening()
{
    if (!listening_)
        return;
    listening_ = false;
    hub_->abortAll();
    for (QTcpServer *server : servers()) {
        server->close();
        for (QTcpSocket *socket : server->findChildren<QTcpSocket *>())
            socket->abort();
        server->deleteLater();
    }
    for (Queue &queue : queues_)
        if (queue.socket)
            queue.socket->abort();
    queues_.clear();
}

QUrl HttpFront::origin() const
{
    QUrl url;
    url.setScheme(tls() ? QStringLiteral("https") : QStringLiteral("http"));
    const bool any = config_.host == QLatin1String("0.0.0.0") || config_.host == QLatin1String("::");
    url.setHost(any ? QStringLiteral("127.0.0.1") : config_.host);
    url.setPort(port_);
    return url;
}

QUrl HttpFront::baseUrl() const
{
    QUrl url = origin();
    url.setPath(config_.basePath);
    return url;
}

QString HttpFront::certificateFingerprint() const
{
    if (config_.certificate.isNull())
        return {};
    return QString::fromLatin1(config_.certificate.digest(QCryptographicHash::Sha256).toHex());
}

int HttpFront::openConnections() const
{
    int count = 0;
    for (QTcpServer *server : servers())
        for (QTcpSocket *socket : server->findChildren<QTcpSocket *>())
            if (socket->state() == QAbstractSocket::ConnectedState)
                ++count;
    return count;
}

quint64 HttpFront::reserve(QTcpSocket *socket)
{
    if (queues_.size() > 256) {
        for (auto it = queues_.begin(); it != queues_.end();)
            it = it->socket ? std::next(it) : queues_.erase(it);
    }
    Queue &queue = queues_[socket];
    if (!queue.socket) {
        queue = Queue{};
        queue.socket = socket;
        connect(socket, &QObject::destroyed, this, [this, socket] { queues_.remove(socket); });
    }
    return queue.reserved++;
}

void HttpFront::deliver(QTcpSocket *socket, quint64 slot, Outgoing outgoing)
{
    auto found = queues_.find(socket);
    if (found == queues_.end() || !found->socket)
        return;
    Queue &queue = *found;
    queue.ready.emplace(slot, std::move(outgoing));
    while (!queue.ready.empty() && queue.ready.begin()->first == queue.written) {
        Outgoing next = std::move(queue.ready.begin()->second);
        queue.ready.erase(queue.ready.begin());
        ++queue.written;
        QPointer<QTcpSocket> target = queue.socket;
        if (next.after == After::abort) {
            target->abort();
            return;
        }
        target->write(next.bytes);
        if (next.after == After::close) {
            target->disconnectFromHost();
            return;
        }
    }
}

QByteArray HttpFront::render(const ApiReply &reply, bool head, bool close) const
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    const QByteArray date = faults_.dateHeader();
    if (date.isEmpty())
        out += "Date: " + httpDate(network_.now()) + "\r\n";
    else if (date != "-")
        out += "Date: " + date + "\r\n";
    if (!reply.contentType.isEmpty())
        out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    for (const auto &[key, value] : reply.headers)
        out += key + ": " + value + "\r\n";
    out += close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    out += "\r\n";
    if (!head)
        out += reply.body;
    return out;
}

ApiReply HttpFront::gatewayPage(int status)
{
    ApiReply reply;
    reply.status = status;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = "<!DOCTYPE html>\n<html><head><title>" + QByteArray::number(status) + ' ' + reasonPhrase(status) +
                 "</title></head>\n<body><h1>" + QByteArray::number(status) + ' ' + reasonPhrase(status) +
                 "</h1><hr><p>proxy</p></body></html>\n";
    return reply;
}

ApiReply HttpFront::route(const ApiRequest &request, const QString &fullPath)
{
    const Lang lang = request.lang();
    if (fullPath == QLatin1String("/.well-known/kelmar-environment")) {
        const QString word = network_.settings().environment;
        if (word.isEmpty())
            return ApiReply::error(ApiError::notFound(), lang);
        ApiReply reply;
        reply.contentType = "text/plain; charset=utf-8";
        reply.body = word.toUtf8() + '\n';
        return reply;
    }
    if (config_.probe && fullPath == config_.probePath)
        return ApiReply::empty(204);
    const QString &base = config_.basePath;
    if (fullPath == base || fullPath.startsWith(base + QLatin1Char('/'))) {
        if (config_.api && request.path == QLatin1String("/realtime"))
            return ApiReply::error(ApiError(426, QStringLiteral("UPGRADE_REQUIRED"), texts::webSocketOnly), lang);
        if (config_.directory)
            if (auto reply = directory_->handle(request))
                return *reply;
        if (config_.api)
            return api_->handle(request);
    }
    return ApiReply::error(ApiError::notFound(), lang);
}

bool HttpFront::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QString fullPath = request.url().path(QUrl::FullyDecoded);
    const HeaderList headers = headersOf(request);
    if (wantsUpgrade(headers)) {
        // The socket goes to the WebSocket server when this returns true; otherwise missingHandler answers.
        return config_.api && fullPath == config_.basePath + QStringLiteral("/realtime") && !faults_.rejectLiveUpgrade() &&
               !faults_.hang() && faults_.gateway() == 0;
    }

    ApiRequest api;
    api.method = methodName(request.method());
    const bool head = api.method == "HEAD";
    if (head)
        api.method = "GET";
    const QString &base = config_.basePath;
    api.path = fullPath.startsWith(base + QLatin1Char('/')) ? fullPath.mid(base.size()) : fullPath;
    api.query = request.query();
    api.headers = headers;
    api.body = request.body();
    api.peer = request.remoteAddress();
    const bool close = wantsClose(headers);

    RecordedRequest record{network_.now(), api.method, fullPath, request.url().query(QUrl::FullyEncoded), headers, api.body, 0};
    const qint64 number = log_.received(record);
    QElapsedTimer timer;
    timer.start();
    const quint64 slot = reserve(socket);
    auto answer = [this, socket, slot, number, head, close, timer](const ApiReply &reply) {
        log_.answered(number, reply.status, timer.elapsed());
        deliver(socket, slot, {render(reply, head, close), close ? After::close : After::keep});
    };
    auto drop = [this, socket, slot, number, timer] {
        log_.answered(number, -2, timer.elapsed());
        QTimer::singleShot(0, this, [this, socket, slot] { deliver(socket, slot, {{}, After::abort}); });
    };

    if (fullPath.startsWith(QLatin1String("/_control/")) || fullPath == QLatin1String("/_control")) {
        ApiRequest control = api;
        control.path = fullPath.mid(int(qstrlen("/_control")));
        if (!config_.control || !control_)
            answer(ApiReply::error(ApiError::notFound(), api.lang()));
        else if (!api.peer.isLoopback())
            answer(ApiReply::error(ApiError::forbidden(texts::forbidden), api.lang()));
        else
            answer(control_(*this, control));
        return true;
    }

    const Faults::Decision decision = faults_.decide(api.method, api.path);
    using Action = FaultRule::Action;
    ApiReply reply;
    if (decision.action == Action::hang) {
        log_.answered(number, -1, 0);
        return true;
    }
    if (decision.action == Action::drop) {
        drop();
        return true;
    }
    if (decision.action == Action::gateway) {
        reply = gatewayPage(decision.status);
    } else if (decision.action == Action::status) {
        reply.status = decision.status;
        reply.body = decision.body;
        reply.contentType = decision.contentType;
    } else {
        reply = route(api, fullPath);
    }
    if (decision.action == Action::nonJson) {
        reply.contentType = "text/html; charset=utf-8";
        reply.body = "<!DOCTYPE html><html><body><p>Сервис временно недоступен</p></body></html>";
    }
    if (decision.action == Action::applyThenHang) {
        log_.answered(number, -1, 0);
        return true;
    }
    if (decision.action == Action::applyThenDrop) {
        drop();
        return true;
    }
    if (decision.delayMs > 0) {
        QPointer<QTcpSocket> guard = socket;
        QTimer::singleShot(decision.delayMs, this, [guard, answer, reply] {
            if (guard)
                answer(reply);
        });
    } else {
        answer(reply);
    }
    return true;
}

void HttpFront::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    if (faults_.hang())
        return;
    const Lang lang = langOf(request.value("accept-language"));
    const ApiReply reply = faults_.gateway() ? gatewayPage(faults_.gateway())
                         : faults_.rejectLiveUpgrade() ? ApiReply::error(ApiError::forbidden(texts::forbidden), lang)
                                                        : ApiReply::error(ApiError::notFound(), lang);
    socket->write(render(reply, false, true));
}

} // namespace devserver
