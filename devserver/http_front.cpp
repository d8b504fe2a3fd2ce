#include "devserver/http_front.h"

#include "devserver/api_routes.h"
#include "devserver/directory_routes.h"
#include "devserver/network.h"
#include "devserver/release.h"
#include "devserver/texts.h"
#include "devserver/time_text.h"

#include <QElapsedTimer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <tuple>

namespace devserver {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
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
    case 413: return "Content Too Large";
    case 417: return "Expectation Failed";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 426: return "Upgrade Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 501: return "Not Implemented";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    // Fault rules can ask for statuses not listed here, so there must be a phrase for those too.
    default: return status < 400 ? "OK" : "Error";
    }
}

} // namespace

// The listening socket: hands each new connection's descriptor to the front, which makes its socket (plain or TLS).
class HttpFront::Listener : public QTcpServer {
public:
    explicit Listener(std::function<void(qintptr)> incoming) : incoming_(std::move(incoming)) {}

protected:
    // Overriding this keeps QTcpServer from making a socket of its own; whoever receives the
    // descriptor must put it into one.
    void incomingConnection(qintptr descriptor) override { incoming_(descriptor); }

private:
    std::function<void(qintptr)> incoming_;
};

// The WebSocket server runs in non-secure mode even behind TLS, because it is given sockets on
// which accept() has already started the encryption.
HttpFront::HttpFront(Network &network, FrontConfig config, QObject *parent)
    : QObject(parent), network_(network), config_(std::move(config)),
      webSockets_(QStringLiteral("vemba_devserver"), QWebSocketServer::NonSecureMode)
{
    log_.setLabel(config_.name == QLatin1String("cloud") ? QString() : config_.name);
    hub_ = std::make_unique<RealtimeHub>(network_, faults_);
    hub_->maxMessageBytes = config_.limits.maxLiveMessageBytes;
    ApiRoutes::Switches switches;
    switches.edge = config_.edge;
    // The switches are functions, so each call reads the current state of faults_ and a change
    // during a test takes effect at once.
    switches.cutOff = [this] { return faults_.edgeCutOff(); };
    switches.cutOffTaskSteps = [this] { return faults_.edgeCutOffTaskSteps(); };
    api_ = std::make_unique<ApiRoutes>(network_, switches);
    directory_ = std::make_unique<DirectoryRoutes>(network_.directory());
    webSockets_.setHandshakeTimeout(std::chrono::milliseconds(config_.limits.headTimeoutMs));
    connect(&webSockets_, &QWebSocketServer::newConnection, this, [this] {
        // Takes everything that is queued, and each socket passes into the ownership of the hub.
        while (webSockets_.hasPendingConnections())
            hub_->accept(std::unique_ptr<QWebSocket>(webSockets_.nextPendingConnection()));
    });
}

// Takes things down in order: the hub, the sockets under live channels, the HTTP connections, then
// the listener. The connections are deleted directly, after their signals are cut, so no
// finished() handler runs on a front that is half gone.
HttpFront::~HttpFront()
{
    hub_.reset();
    for (const QPointer<QTcpSocket> &socket : std::as_const(liveSockets_))
        if (socket)
            socket->abort();
    const QSet<HttpConnection *> open = connections_;
    connections_.clear();
    for (HttpConnection *connection : open) {
        connection->disconnect(this);
        delete connection;
    }
    listener_.reset();
}

bool HttpFront::start(QString *error)
{
    // The configured port is copied once. With port 0 the system picks one, and resumeListening()
    // stores it, so listening again after stopListening() uses the same port.
    port_ = config_.port;
    return resumeListening(error);
}

bool HttpFront::resumeListening(QString *error)
{
    if (listening_)
        return true;
    QHostAddress address;
    // QHostAddress parses literal addresses and not names, so this one name is translated by hand
    // to the IPv4 loopback address.
    if (config_.host == QLatin1String("localhost"))
        address = QHostAddress(QHostAddress::LocalHost);
    else if (!address.setAddress(config_.host)) {
        if (error)
            *error = QStringLiteral("not an address to listen on: %1").arg(config_.host);
        return false;
    }
    auto listener = std::make_unique<Listener>([this](qintptr descriptor) { accept(descriptor); });
    if (!listener->listen(address, port_)) {
        if (error)
            *error = QStringLiteral("cannot listen on %1:%2: %3").arg(config_.host).arg(port_).arg(listener->errorString());
        return false;
    }
    port_ = listener->serverPort();
    // The listener is kept just when it really listens; a failure above leaves the front stopped
    // and ready for another try.
    listener_ = std::move(listener);
    listening_ = true;
    return true;
}

// Acts like a server going down: the port is closed, and live channels and open connections are
// broken off. The port number is kept for resumeListening().
void HttpFront::stopListening()
{
    if (!listening_)
        return;
    listening_ = false;
    listener_.reset();
    hub_->abortAll();
    // Works on a copy with the member already emptied, so nothing that happens during an abort can
    // disturb the loop.
    const QList<QPointer<QTcpSocket>> live = liveSockets_;
    liveSockets_.clear();
    for (const QPointer<QTcpSocket> &socket : live)
        if (socket)
            socket->abort();
    // Aborting a connection removes it from connections_ through finished(), so the loop must run
    // over a copy.
    const QSet<HttpConnection *> open = connections_;
    for (HttpConnection *connection : open)
        connection->abort();
}

void HttpFront::accept(qintptr descriptor)
{
    QTcpSocket *socket = nullptr;
    if (tls()) {
        auto *ssl = new QSslSocket;
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(config_.certificate);
        configuration.setPrivateKey(config_.key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        ssl->setSslConfiguration(configuration);
        socket = ssl;
    } else {
        socket = new QTcpSocket;
    }
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    const bool room = makeRoom(socket->peerAddress());
    HttpConnection::Handlers handlers;
    handlers.request = [this](HttpConnection &c, IncomingRequest request, quint64 slot) { onRequest(c, std::move(request), slot); };
    handlers.problem = [this](HttpConnection &c, const RequestHead *head, const HeadProblem &problem, quint64 slot) {
        onProblem(c, head, problem, slot);
    };
    handlers.upgrade = [this](HttpConnection &c, const RequestHead &head, quint64 slot) { return onUpgrade(c, head, slot); };
    auto *connection = new HttpConnection(socket, config_.limits, std::move(handlers), this);
    connections_.insert(connection);
    connect(connection, &HttpConnection::finished, this, [this](HttpConnection *finished) {
        connections_.remove(finished);
        finished->deleteLater();
    });
    if (auto *ssl = qobject_cast<QSslSocket *>(socket))
        ssl->startServerEncryption();
    if (!room) {
        // Turned away with an answer (sent once TLS is up), which the client reads before the connection closes.
        const qint64 number = log_.received({network_.now(), "-", QStringLiteral("-"), {}, {}, {}, 0});
        log_.answered(number, 503, 0);
        // A flood of them must not hold a descriptor each for long: beyond a cap's worth closing, no lingering.
        const auto closing = std::count_if(connections_.begin(), connections_.end(),
                                           [](const HttpConnection *c) { return !c->holdsPlace(); });
        connection->refuse(render(busyReply(), false, true), closing <= config_.limits.maxConnections);
    }
}

namespace {

// One client's address, an IPv4 address mapped into IPv6 as the plain one.
QString addressKey(const QHostAddress &address)
{
    bool v4 = false;
    const quint32 plain = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(plain).toString() : address.toString();
}

} // namespace

bool HttpFront::makeRoom(const QHostAddress &peer)
{
    const HttpLimits &limits = config_.limits;
    QHash<QString, int> held;
    QList<HttpConnection *> holding;
    for (HttpConnection *connection : std::as_const(connections_)) {
        if (!connection->holdsPlace())
            continue;
        holding.append(connection);
        ++held[addressKey(connection->peer())];
    }
    if (holding.size() < limits.maxConnections)
        return true;
    // Full. A newcomer within its address's share takes the place of a waiting or slow connection, first of the
    // address holding the most beyond its share, the one waiting longest first; a newcomer whose address already
    // holds its share may only take the place of one of its own kept-alive connections. Connections with a request
    // being answered are never cut.
    const int share = limits.addressShare();
    const QString mine = addressKey(peer);
    const bool withinShare = held.value(mine) < share;
    using Stage = HttpConnection::Stage;
    auto rankOf = [](Stage stage) { return stage == Stage::partialBody ? 0 : stage == Stage::partialHead ? 1 : 2; };
    HttpConnection *victim = nullptr;
    std::tuple<bool, int, int, qint64> best;
    for (HttpConnection *connection : std::as_const(holding)) {
        const Stage stage = connection->stage();
        if (stage == Stage::busy)
            continue;
        const QString address = addressKey(connection->peer());
        if (!withinShare && (address != mine || stage != Stage::idle))
            continue;
        const int count = held.value(address);
        const std::tuple<bool, int, int, qint64> rank{count > share, count, rankOf(stage), connection->stageAgeMs()};
        if (!victim || rank > best) {
            victim = connection;
            best = rank;
        }
    }
    if (!victim)
        return false;
    const qint64 number = log_.received({network_.now(), "-", QStringLiteral("-"), {}, {}, {}, 0});
    log_.answered(number, 503, 0);
    victim->shed(render(busyReply(), false, true));
    return true;
}

ApiReply HttpFront::busyReply()
{
    ApiReply busy = ApiReply::error(ApiError(503, QStringLiteral("SERVER_BUSY"), texts::serverBusy), Lang::ru);
    busy.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("1")));
    return busy;
}

QUrl HttpFront::origin() const
{
    QUrl url;
    url.setScheme(tls() ? QStringLiteral("https") : QStringLiteral("http"));
    // A wildcard address can be listened on but is no address to connect to, so the URL names
    // loopback instead.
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
    // Without a certificate the result is empty; otherwise it is 64 hexadecimal digits.
    if (config_.certificate.isNull())
        return {};
    return QString::fromLatin1(config_.certificate.digest(QCryptographicHash::Sha256).toHex());
}

int HttpFront::openConnections() const
{
    int count = 0;
    // Connections that are closing, or closed and waiting for deletion, are still in the set but
    // do not count as open.
    for (const HttpConnection *connection : connections_)
        if (connection->connected())
            ++count;
    return count;
}

int HttpFront::liveSockets() const
{
    return int(std::count_if(liveSockets_.begin(), liveSockets_.end(), [](const QPointer<QTcpSocket> &socket) {
        return socket && socket->state() != QAbstractSocket::UnconnectedState;
    }));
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
    out += "Content-Length: " + QByteArray::number(reply.stream ? reply.stream->size() : reply.body.size()) + "\r\n";
    for (const auto &[key, value] : reply.headers)
        out += key + ": " + value + "\r\n";
    out += "Server: vemba_devserver\r\n";
    if (close) {
        out += "Connection: close\r\n";
    } else {
        // Clients that read it close an idle connection a moment before the server would, so that a request is
        // not sent just as the server closes.
        out += "Connection: keep-alive\r\nKeep-Alive: timeout=" +
               QByteArray::number(std::max(1, config_.limits.idleTimeoutMs / 1000 - 2)) + "\r\n";
    }
    out += "\r\n";
    if (!head && !reply.stream)
        out += reply.body;
    return out;
}

QString HttpFront::originAsReached(const HeaderList &headers) const
{
    // The host and port the client asked for (a server on 0.0.0.0 is reached under many names), when it is one.
    QUrl url = origin();
    for (const auto &[key, value] : headers) {
        if (key.compare("host", Qt::CaseInsensitive) != 0)
            continue;
        QUrl asked;
        asked.setScheme(url.scheme());
        asked.setAuthority(QString::fromLatin1(value), QUrl::StrictMode);
        if (asked.isValid() && !asked.host().isEmpty() && asked.userInfo().isEmpty()) {
            url.setHost(asked.host());
            url.setPort(asked.port());
        }
    }
    return url.toString();
}

ApiReply HttpFront::storageUnavailable(Lang lang)
{
    ApiReply reply = ApiReply::error(ApiError(503, QStringLiteral("STORAGE_UNAVAILABLE"), texts::storageUnavailable), lang);
    reply.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("5")));
    return reply;
}

// Imitates the HTML error page of a proxy, so a client expecting JSON meets a body it cannot
// parse.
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

// Tries the paths outside the base path first, then those below it. The first group is compared
// with fullPath, while the base path has already been taken off request.path by onRequest().
ApiReply HttpFront::route(const ApiRequest &request, const QString &fullPath)
{
    const Lang lang = request.lang();
    if (fullPath == QLatin1String("/.well-known/kelmar-environment")) {
        const QString word = network_.settings().environment;
        // With no environment word set, the path answers 404 as if it did not exist.
        if (word.isEmpty())
            return ApiReply::error(ApiError::notFound(), lang);
        ApiReply reply;
        reply.contentType = "text/plain; charset=utf-8";
        reply.body = word.toUtf8() + '\n';
        return reply;
    }
    // The probe answers whatever the method is.
    if (config_.probe && fullPath == config_.probePath)
        return ApiReply::empty(204);
    if (fullPath == QLatin1String("/manifest.json") || fullPath.startsWith(QLatin1String("/releases/"))) {
        if (request.method != "GET")
            return ApiReply::error(ApiError(405, QStringLiteral("METHOD_NOT_ALLOWED"), texts::methodNotAllowed), lang);
        Release &release = network_.release();
        if (fullPath == QLatin1String("/manifest.json"))
            return ApiReply::json(release.manifest(request.origin));
        // Just the current installer is served. The prefix has 10 characters, so
        // "/releases/app.exe" is compared as "app.exe".
        if (fullPath.mid(int(qstrlen("/releases/"))) != release.fileName())
            return ApiReply::error(ApiError::notFound(), lang);
        if (release.settings.failure == QLatin1String("status")) {
            ApiReply unavailable;
            unavailable.status = 503;
            unavailable.contentType = "text/plain; charset=utf-8";
            unavailable.body = "The installer cannot be downloaded now.\n";
            return unavailable;
        }
        ApiReply installer;
        installer.contentType = "application/octet-stream";
        installer.stream = release.installer();
        installer.headers.append(qMakePair(QByteArray("Content-Disposition"),
                                           "attachment; filename=\"" + release.fileName().toUtf8() + '"'));
        return installer;
    }
    const QString &base = config_.basePath;
    // The slash is part of the test, so a base path "/api" does not take in "/apiary".
    if (fullPath == base || fullPath.startsWith(base + QLatin1Char('/'))) {
        // Upgrade requests leave through onUpgrade() and do not come this far, so this one is a
        // plain request to the live path.
        if (config_.api && request.path == QLatin1String("/realtime"))
            return ApiReply::error(ApiError(426, QStringLiteral("UPGRADE_REQUIRED"), texts::webSocketOnly), lang);
        // The directory gets the first look, and a path it does not know goes on to the API when
        // that is switched on.
        if (config_.directory)
            if (auto reply = directory_->handle(request))
                return *reply;
        if (config_.api)
            return api_->handle(request);
    }
    return ApiReply::error(ApiError::notFound(), lang);
}

void HttpFront::onRequest(HttpConnection &connection, IncomingRequest incoming, quint64 slot)
{
    const RequestHead &head = incoming.head;
    // Origin form ("/path?query"), absolute form ("http://host/path") or "*".
    const QUrl url = QUrl::fromEncoded(head.target, QUrl::StrictMode);
    const bool absolute = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    if (!url.isValid() || !(head.target.startsWith('/') || head.target == "*" || (absolute && !url.host().isEmpty()))) {
        onProblem(connection, &head, {400, "unreadable request target"}, slot);
        return;
    }
    const QString fullPath = url.path(QUrl::FullyDecoded);
    const HeaderList &headers = head.headers;

    ApiRequest api;
    api.method = head.method;
    const bool headOnly = api.method == "HEAD";
    if (headOnly)
        api.method = "GET";
    const QString &base = config_.basePath;
    api.path = fullPath.startsWith(base + QLatin1Char('/')) ? fullPath.mid(base.size()) : fullPath;
    api.query = QUrlQuery(url);
    api.headers = headers;
    api.body = std::move(incoming.body);
    api.peer = incoming.peer;
    api.origin = originAsReached(headers);
    api.base = api.origin + config_.basePath;
    const bool close = head.close;

    RecordedRequest record{network_.now(), api.method, fullPath, url.query(QUrl::FullyEncoded), headers, api.body, 0};
    const qint64 number = log_.received(record);
    QElapsedTimer timer;
    timer.start();
    QPointer<HttpConnection> target = &connection;
    auto answer = [this, target, slot, number, headOnly, close, timer](const ApiReply &reply) {
        log_.answered(number, reply.status, timer.elapsed());
        if (!target)
            return;
        OutgoingAnswer outgoing{render(reply, headOnly, close), headOnly ? nullptr : reply.stream,
                                close ? AfterAnswer::close : AfterAnswer::keep};
        target->deliver(slot, std::move(outgoing));
    };
    auto drop = [this, target, slot, number, timer] {
        log_.answered(number, -2, timer.elapsed());
        QTimer::singleShot(0, this, [target, slot] {
            if (target)
                target->deliver(slot, {{}, nullptr, AfterAnswer::abort});
        });
    };

    if (fullPath.startsWith(QLatin1String("/_control/")) || fullPath == QLatin1String("/_control")) {
        ApiRequest control = api;
        control.path = fullPath.mid(int(qstrlen("/_control")));
        if (!config_.control || !control_)
            answer(ApiReply::error(ApiError::notFound(), api.lang()));
        else if (!api.peer.isLoopback())
            answer(ApiReply::error(ApiError::forbidden(texts::forbidden), api.lang()));
        else {
            const ApiReply reply = control_(*this, control);
            answer(network_.persist() ? reply : storageUnavailable(api.lang()));
        }
        return;
    }

    const Faults::Decision decision = faults_.decide(api.method, api.path);
    using Action = FaultRule::Action;
    ApiReply reply;
    if (decision.action == Action::hang) {
        log_.answered(number, -1, 0);
        return;
    }
    if (decision.action == Action::drop) {
        drop();
        return;
    }
    if (decision.action == Action::gateway) {
        reply = gatewayPage(decision.status);
    } else if (decision.action == Action::status) {
        reply.status = decision.status;
        reply.body = decision.body;
        reply.contentType = decision.contentType;
    } else {
        reply = route(api, fullPath);
        // What the request changed is kept before it is answered (reads change nothing); a change that cannot be
        // kept is undone and answered 503, so the client sends it again later.
        if (api.method != "GET" && !network_.persist())
            reply = storageUnavailable(api.lang());
    }
    if (decision.action == Action::nonJson) {
        reply.contentType = "text/html; charset=utf-8";
        reply.body = "<!DOCTYPE html><html><body><p>Сервис временно недоступен</p></body></html>";
        reply.stream.reset();
    }
    if (decision.action == Action::applyThenHang) {
        log_.answered(number, -1, 0);
        return;
    }
    if (decision.action == Action::applyThenDrop) {
        drop();
        return;
    }
    if (decision.delayMs > 0)
        QTimer::singleShot(decision.delayMs, this, [answer, reply] { answer(reply); });
    else
        answer(reply);
}

// Answers a request that could not be taken and closes the connection after it. The log gets the
// method and path as far as the head was read, or dashes when there is none.
void HttpFront::onProblem(HttpConnection &connection, const RequestHead *head, const HeadProblem &problem, quint64 slot)
{
    QString path = QStringLiteral("-");
    QByteArray method = "-";
    HeaderList headers;
    if (head) {
        method = head->method;
        path = QUrl::fromEncoded(head->target).path(QUrl::FullyDecoded);
        headers = head->headers;
    }
    const qint64 number = log_.received({network_.now(), method, path, {}, headers, {}, 0});
    log_.answered(number, problem.status, 0);
    // Russian is the default. With several Accept-Language fields the last one decides.
    Lang lang = Lang::ru;
    for (const auto &[key, value] : headers)
        if (key.compare("accept-language", Qt::CaseInsensitive) == 0)
            lang = langOf(value);
    QString code = QStringLiteral("BAD_REQUEST");
    Text text = texts::badRequest;
    switch (problem.status) {
    case 408:
        code = QStringLiteral("REQUEST_TIMEOUT");
        text = texts::requestTimeout;
        break;
    case 413:
        code = QStringLiteral("PAYLOAD_TOO_LARGE");
        text = texts::bodyTooLarge;
        break;
    case 417:
        code = QStringLiteral("EXPECTATION_FAILED");
        break;
    case 431:
        code = QStringLiteral("HEADERS_TOO_LARGE");
        text = texts::headTooLarge;
        break;
    case 501:
        code = QStringLiteral("NOT_IMPLEMENTED");
        text = texts::notImplemented;
        break;
    case 505:
        code = QStringLiteral("HTTP_VERSION_NOT_SUPPORTED");
        text = texts::notImplemented;
        break;
    // Other statuses keep the general BAD_REQUEST code and text; the reason sent along in the
    // error tells them apart.
    default:
        break;
    }
    ApiError error(problem.status, code, text, {{QStringLiteral("reason"), QString::fromLatin1(problem.reason)}});
    connection.deliver(slot, {render(ApiReply::error(error, lang), false, true), nullptr, AfterAnswer::close});
}

// Decides whether a WebSocket handshake goes through. The listener-wide switches come first, then
// the path, then the number of live channels. Scripted rules are not consulted, since decide() is
// not called here. False leaves the socket with the connection, true means it is no longer there.
bool HttpFront::onUpgrade(HttpConnection &connection, const RequestHead &head, quint64 slot)
{
    const QString path = QUrl::fromEncoded(head.target).path(QUrl::FullyDecoded);
    Lang lang = Lang::ru;
    for (const auto &[key, value] : head.headers)
        if (key.compare("accept-language", Qt::CaseInsensitive) == 0)
            lang = langOf(value);
    auto refuse = [&](const ApiReply &reply) {
        connection.deliver(slot, {render(reply, false, true), nullptr, AfterAnswer::close});
        return false;
    };
    // The connection has already stopped reading and its deadline is off, so it stays open in
    // silence.
    if (faults_.hang())
        return false;  // never answered
    if (faults_.gateway())
        return refuse(gatewayPage(faults_.gateway()));
    if (faults_.rejectLiveUpgrade())
        return refuse(ApiReply::error(ApiError::forbidden(texts::forbidden), lang));
    if (!config_.api || path != config_.basePath + QStringLiteral("/realtime"))
        return refuse(ApiReply::error(ApiError::notFound(), lang));
    // Sockets deleted since the last upgrade are cleared out here; those that still exist but are
    // disconnected are left out by the count below.
    liveSockets_.removeIf([](const QPointer<QTcpSocket> &socket) { return socket.isNull(); });
    if (liveSockets() >= config_.limits.maxLiveConnections) {
        ApiReply busy = ApiReply::error(ApiError(503, QStringLiteral("SERVER_BUSY"), texts::serverBusy), lang);
        busy.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("5")));
        return refuse(busy);
    }
    QTcpSocket *socket = connection.release();
    // Without a socket there is nothing to hand over; true keeps the connection from trying to
    // read from it.
    if (!socket)
        return true;
    liveSockets_.append(socket);
    // The head was just peeked at, so the WebSocket server finds the whole handshake request still
    // unread and answers it itself.
    webSockets_.handleConnection(socket);
    return true;
}

} // namespace devserver
