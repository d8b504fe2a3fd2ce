/*
 * Runs a small scripted HTTP/1.1 server on the loopback address, inside the test's own event loop.
 * A new socket goes through accept(), readFrom() parses and records each request, replyFor() picks
 * the scripted TestReply, and respond(), write() and pump() send it, or delay, stall, cut or
 * withhold it. The busy flag of a connection ties these steps together: while it is set no further
 * request is read, and whoever clears it must call readFrom() again for bytes that arrived
 * meanwhile. WebSocket upgrades leave this path and are handed to a QWebSocketServer.
 */
#include "test_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

// The first match wins when a header is repeated. A header that is present but empty gives an
// empty value, not nullopt.
std::optional<QByteArray> findHeader(const QList<QPair<QByteArray, QByteArray>> &headers,
                                     QByteArrayView name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

} // namespace

// ---- TestRequest ----

std::optional<QByteArray> TestRequest::header(QByteArrayView name) const
{
    return findHeader(headers, name);
}

// Names keep their order and spelling from the wire, with repeated ones listed again.
QList<QByteArray> TestRequest::headerNames() const
{
    QList<QByteArray> names;
    for (const auto &header : headers)
        names.append(header.first);
    return names;
}

QJsonValue TestRequest::json() const
{
    QJsonParseError error;
    // The brackets let a bare value such as 5 or "x" parse as a document. They also make the size
    // check necessary: a body of 1,2 parses as two elements and an empty one as none, and both
    // give Undefined.
    const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]", &error);
    if (body.isEmpty() || error.error != QJsonParseError::NoError || document.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return document.array().first();
}

// ---- TestReply ----

TestReply TestReply::json(int status, const QJsonValue &body)
{
    TestReply reply;
    reply.status = status;
    reply.headers.emplaceBack("Content-Type", "application/json");
    if (body.isObject())
        reply.body = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        reply.body = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    else {
        // A bare value: encode it inside an array and take the brackets off.
        const QByteArray wrapped = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact);
        // For the value 5 the wrapped text is [5], three bytes, and the one byte in the middle
        // remains.
        reply.body = wrapped.mid(1, wrapped.size() - 2);
    }
    return reply;
}

TestReply TestReply::error(int status, const QString &code, const QString &message,
                           const QJsonObject &details)
{
    QJsonObject error{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
    // Empty details are left out entirely, so the client sees no "details" key instead of an empty
    // object.
    if (!details.isEmpty())
        error.insert(QStringLiteral("details"), details);
    return json(status, QJsonObject{{QStringLiteral("error"), error}});
}

TestReply TestReply::raw(int status, const QByteArray &body, const QByteArray &contentType)
{
    TestReply reply;
    reply.status = status;
    // An empty content type sends no Content-Type header at all.
    if (!contentType.isEmpty())
        reply.headers.emplaceBack("Content-Type", contentType);
    reply.body = body;
    return reply;
}

TestReply TestReply::empty(int status)
{
    TestReply reply;
    reply.status = status;
    return reply;
}

// The request is read and recorded, but no byte is answered and the connection stays open.
TestReply TestReply::hang()
{
    TestReply reply;
    reply.mode = Mode::hang;
    return reply;
}

TestReply TestReply::close()
{
    TestReply reply;
    reply.mode = Mode::close;
    return reply;
}

// The headers announce the whole body, but only its first part follows. With a body of 100 bytes
// and bytesSent 40, Content-Length says 100 and 40 bytes go out; the other 60 come after
// restAfter, or not at all when it is nullopt.
TestReply TestReply::stallBody(int status, const QByteArray &body, int bytesSent,
                               std::optional<std::chrono::milliseconds> restAfter)
{
    TestReply reply = raw(status, body, "application/json");
    reply.mode = Mode::stallBody;
    reply.bodyBytesSent = bytesSent;
    reply.restAfter = restAfter;
    return reply;
}

// The body is never held whole: pump() asks the generator for one piece at a time, giving it the
// offset and the length wanted.
TestReply TestReply::generated(int status, qint64 size, BodyGenerator generator, const QByteArray &contentType)
{
    TestReply reply = raw(status, QByteArray(), contentType);
    reply.mode = Mode::generated;
    reply.generatedSize = size;
    reply.generator = std::move(generator);
    return reply;
}

// Like the other modifiers below, this changes a copy, so calls can be chained and a stored reply
// stays as it was. Only pump() looks at the pace, so it matters for generated replies alone.
TestReply TestReply::paced(qint64 bytes, std::chrono::milliseconds interval) const
{
    TestReply copy = *this;
    copy.pieceBytes = bytes;
    copy.pieceInterval = interval;
    return copy;
}

// Read only by pump(), for generated replies. Content-Length still gives the full size, so the
// client can notice that the body broke off.
TestReply TestReply::cutAfter(qint64 bytes) const
{
    TestReply copy = *this;
    copy.cutAt = bytes;
    return copy;
}

TestReply TestReply::withHeader(const QByteArray &name, const QByteArray &value) const
{
    TestReply copy = *this;
    copy.headers.emplaceBack(name, value);
    return copy;
}

// A Date given through withHeader() also replaces the automatic one, so this is for replies that
// must have none.
TestReply TestReply::withoutDate() const
{
    TestReply copy = *this;
    copy.automaticDate = false;
    return copy;
}

// Sends "Connection: close" in place of Content-Length; the client then finds the end of the body
// by the connection closing.
TestReply TestReply::withoutLength() const
{
    TestReply copy = *this;
    copy.announceLength = false;
    return copy;
}

TestReply TestReply::delayed(std::chrono::milliseconds delay) const
{
    TestReply copy = *this;
    copy.delay = delay;
    return copy;
}

// ---- TestServer ----

class TestServer::Listener : public QTcpServer
{
public:
    explicit Listener(TestServer *owner) : m_owner(owner) {}

protected:
    // Takes the bare descriptor before QTcpServer wraps it in a socket, because accept() has to
    // choose between a plain and a TLS socket.
    void incomingConnection(qintptr socketDescriptor) override { m_owner->accept(socketDescriptor); }

private:
    TestServer *m_owner;
};

// State of one accepted client. It is the parent of its socket and the context object of the
// timers and slots that serve it, so deleting it also cancels whatever is still scheduled.
class TestServer::Connection : public QObject
{
public:
    QTcpSocket *socket = nullptr;
    int serial = 0;
    bool busy = false;   // an answer is pending (delayed, hung or stalled)
    // Set when the connection is given up or handed over. Deletion comes later through
    // deleteLater(), so code that runs in between must check this first.
    bool closed = false;
    qint64 sent = 0;     // bytes of a generated body written so far
};

TestServer::TestServer(QObject *parent) : QObject(parent), m_listener(std::make_unique<Listener>(this))
{
    // Lets the signals' arguments travel in a QVariant, as QSignalSpy and queued connections need.
    qRegisterMetaType<QWebSocket *>();
    qRegisterMetaType<TestRequest>();
}

TestServer::~TestServer()
{
    // Aborting can run forget(), which takes connections out of the list; those still in it are
    // deleted next. Forgotten ones remain children of the server and go with it at the latest.
    closeConnections();
    qDeleteAll(m_connections);
    m_connections.clear();
}

bool TestServer::listen(quint16 port)
{
    m_tls = false;
    // Port 0 lets the system choose a free one, which port() then reports.
    return m_listener->listen(QHostAddress::LocalHost, port);
}

bool TestServer::listenTls(const TestCertificate &certificate, quint16 port)
{
    m_tls = true;
    m_certificate = certificate;
    return m_listener->listen(QHostAddress::LocalHost, port);
}

void TestServer::stopListening()
{
    // Only new connections are refused; open ones go on until closeConnections() or the client
    // ends them.
    m_listener->close();
}

quint16 TestServer::port() const
{
    return m_listener->serverPort();
}

QString TestServer::url(const QString &path) const
{
    return (m_tls ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:"))
        + QString::number(port()) + path;
}

void TestServer::on(const QByteArray &method, const QString &path, const TestReply &reply)
{
    on(method, path, [reply](const TestRequest &) { return reply; });
}

void TestServer::on(const QByteArray &method, const QString &path, Handler handler)
{
    // The key is method, space and decoded path, such as "GET /devices/me", without a query.
    // Registering the same pair again replaces the handler.
    m_routes.insert(QString::fromLatin1(method) + u' ' + path, std::move(handler));
}

void TestServer::onAny(Handler handler)
{
    m_fallback = std::move(handler);
}

void TestServer::clearRoutes()
{
    m_routes.clear();
    m_fallback = nullptr;
}

void TestServer::acceptWebSockets(const QString &path)
{
    m_webSocketPaths.append(path);
    // One WebSocket server serves all paths. It does not listen itself; readFrom() gives it
    // sockets whose request path is in the list.
    if (m_webSocketServer)
        return;
    m_webSocketServer =
        new QWebSocketServer(QStringLiteral("test"), QWebSocketServer::NonSecureMode, this);
    connect(m_webSocketServer, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket *socket = m_webSocketServer->nextPendingConnection()) {
            socket->setParent(this);
            m_webSockets.append(socket);
            // The pointer is only compared here, never followed, since the socket is already being
            // destroyed.
            connect(socket, &QObject::destroyed, this,
                    [this, socket] { m_webSockets.removeAll(socket); });
            emit webSocketConnected(socket);
        }
    });
}

void TestServer::closeConnections()
{
    // Works on a copy, because abort() can lead to forget(), which changes m_connections during
    // the loop.
    const QList<Connection *> connections = m_connections;
    for (Connection *connection : connections) {
        if (!connection->closed)
            connection->socket->abort();
    }
    for (QWebSocket *socket : std::as_const(m_webSockets))
        socket->abort();
}

int TestServer::hits(const QString &path) const
{
    int count = 0;
    for (const TestRequest &request : m_requests)
        count += request.path == path ? 1 : 0;
    return count;
}

QByteArray TestServer::httpDate(const QDateTime &time)
{
    // The C locale keeps day and month names English on any machine: 2024-01-02 03:04:05 UTC
    // becomes "Tue, 02 Jan 2024 03:04:05 GMT".
    return QLocale::c()
        .toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toLatin1();
}

quint16 TestServer::unusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Has to be read before close(), after which serverPort() gives 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

QString TestServer::closedUrl(const QString &path)
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(unusedPort()) + path;
}

void TestServer::accept(qintptr socketDescriptor)
{
    auto *connection = new Connection;
    connection->setParent(this);
    // Goes into each TestRequest, so a test can tell whether two requests came over the same
    // connection.
    connection->serial = ++m_connectionCount;
    if (m_tls) {
        auto *tls = new QSslSocket(connection);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(m_certificate.certificate);
        configuration.setPrivateKey(m_certificate.key);
        // The server asks the client for no certificate; the client still checks the server's.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls->setSslConfiguration(configuration);
        tls->setSocketDescriptor(socketDescriptor);
        // The handshake goes on in the event loop. readyRead then announces decrypted bytes, so
        // readFrom() works the same for both socket kinds.
        tls->startServerEncryption();
        connection->socket = tls;
    } else {
        connection->socket = new QTcpSocket(connection);
        connection->socket->setSocketDescriptor(socketDescriptor);
    }
    m_connections.append(connection);
    // The connection is the context of all three slots, which lets the WebSocket handover remove
    // them with a single disconnect().
    connect(connection->socket, &QTcpSocket::readyRead, connection,
            [this, connection] { readFrom(connection); });
    connect(connection->socket, &QTcpSocket::disconnected, connection,
            [this, connection] { forget(connection); });
    connect(connection->socket, &QAbstractSocket::errorOccurred, connection,
            [this, connection](QAbstractSocket::SocketError error) {
                if (error == QAbstractSocket::RemoteHostClosedError
                    || connection->socket->state() == QAbstractSocket::UnconnectedState)
                    forget(connection);
            });
}

void TestServer::forget(Connection *connection)
{
    // An error and the disconnected signal can both report the same end; the second call stops
    // here.
    if (connection->closed)
        return;
    connection->closed = true;
    m_connections.removeAll(connection);
    // Deferred, because this runs inside a signal of the socket that the connection owns.
    connection->deleteLater();
}

// Handles as many complete requests as the socket holds, one after another. An incomplete one
// stays unread, and the next readyRead starts over from its first byte. Called again by the code
// that clears busy, since readyRead is not repeated for bytes already waiting.
void TestServer::readFrom(Connection *connection)
{
    while (!connection->busy && !connection->closed) {
        QTcpSocket *socket = connection->socket;
        // Peek, so that an upgrade request stays in the socket for the WebSocket server.
        const QByteArray data = socket->peek(socket->bytesAvailable());
        const qsizetype headEnd = data.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = data.left(headEnd).split('\n');
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        // A start line such as "GET /a?b=1 HTTP/1.1" has exactly three parts; anything else ends
        // the connection without an answer.
        if (start.size() != 3) {
            socket->abort();
            return;
        }
        TestRequest request;
        request.connection = connection->serial;
        request.method = start[0];
        const QByteArray target = start[1];
        const qsizetype question = target.indexOf('?');
        // Only the path is decoded: "/a%20b?x=%20" gives the path "/a b" and the query "x=%20".
        // Splitting comes first, so an encoded question mark stays part of the path.
        request.path = QUrl::fromPercentEncoding(question < 0 ? target : target.left(question));
        request.query = question < 0 ? QString() : QString::fromLatin1(target.mid(question + 1));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.emplaceBack(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
        }
        const qsizetype length = request.header("Content-Length").value_or("0").toLongLong();
        // The 4 is the blank line that ends the head. With headEnd 100 and a length of 20, the
        // request is complete at 124 bytes.
        if (data.size() < headEnd + 4 + length)
            return;
        request.body = data.mid(headEnd + 4, length);

        const bool upgrade =
            request.header("Upgrade").value_or(QByteArray()).compare("websocket", Qt::CaseInsensitive)
            == 0;
        if (upgrade && request.method == "GET" && m_webSocketPaths.contains(request.path)
            && m_webSocketServer) {
            // Recorded before the handover, so upgrade requests count in hits() as well.
            m_requests.append(request);
            emit requestReceived(request);
            // Hand the socket, request still unread, to the WebSocket server.
            disconnect(socket, nullptr, connection, nullptr);
            // Without this the socket would be deleted along with its connection.
            socket->setParent(nullptr);
            connection->closed = true;
            m_connections.removeAll(connection);
            connection->deleteLater();
            m_webSocketServer->handleConnection(socket);
            return;
        }

        // Takes the peeked request out of the socket. If it stayed there, the next pass would
        // answer the same request again.
        socket->read(headEnd + 4 + length);
        m_requests.append(request);
        // Emitted before the reply is chosen, so a directly connected slot can still change the
        // routes for this request.
        emit requestReceived(request);
        respond(connection, request, replyFor(request));
    }
}

TestReply TestServer::replyFor(const TestRequest &request)
{
    // An exact route wins over the fallback, and without either the client gets a 404 in the JSON
    // error form.
    const auto route = m_routes.constFind(QString::fromLatin1(request.method) + u' ' + request.path);
    if (route != m_routes.constEnd())
        return (*route)(request);
    if (m_fallback)
        return m_fallback(request);
    return TestReply::error(404, QStringLiteral("NOT_FOUND"),
                            QStringLiteral("no route for ") + request.path);
}

void TestServer::respond(Connection *connection, const TestRequest &, const TestReply &reply)
{
    if (reply.mode == TestReply::Mode::hang) {
        // Nothing clears this again, so later requests on the same connection stay unread too.
        connection->busy = true;
        return;
    }
    if (reply.delay.count() > 0) {
        // Holds back further requests during the delay, which keeps replies in request order. The
        // lambda copies the reply, because the reference does not outlive this call.
        connection->busy = true;
        QTimer::singleShot(reply.delay, connection, [this, connection, reply] {
            if (connection->closed)
                return;
            // Cleared before write(), which may set it again for a stalled or generated body;
            // readFrom() then returns at once.
            connection->busy = false;
            write(connection, reply);
            readFrom(connection);
        });
        return;
    }
    write(connection, reply);
}

void TestServer::write(Connection *connection, const TestReply &reply)
{
    QTcpSocket *socket = connection->socket;
    if (reply.mode == TestReply::Mode::close) {
        // Closes without sending a status line. Busy keeps the loop in readFrom() from taking up
        // another request while the socket shuts down.
        connection->busy = true;
        socket->disconnectFromHost();
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
        + reasonPhrase(reply.status) + "\r\n";
    if (reply.automaticDate && !findHeader(reply.headers, "Date"))
        out += "Date: " + httpDate(QDateTime::currentDateTimeUtc()) + "\r\n";
    if (reply.announceLength) {
        // A generated reply has an empty body field, so its length comes from generatedSize.
        const qint64 length = reply.mode == TestReply::Mode::generated ? reply.generatedSize : reply.body.size();
        out += "Content-Length: " + QByteArray::number(length) + "\r\n";
        out += "Connection: keep-alive\r\n";
    } else {
        out += "Connection: close\r\n";
    }
    for (const auto &[name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    out += "\r\n";
    if (reply.mode == TestReply::Mode::stallBody) {
        out += reply.body.left(reply.bodyBytesSent);
        // Without restAfter this stays set and the client waits for the missing bytes until one
        // side closes.
        connection->busy = true;
        if (reply.restAfter) {
            QTimer::singleShot(*reply.restAfter, connection, [this, connection, reply] {
                if (connection->closed)
                    return;
                connection->socket->write(reply.body.mid(reply.bodyBytesSent));
                connection->busy = false;
                readFrom(connection);
            });
        }
    } else if (reply.mode == TestReply::Mode::generated) {
        socket->write(out);
        // Must be set before pump(), which clears it itself when a short body is finished within
        // this call.
        connection->busy = true;
        connection->sent = 0;
        pump(connection, reply);
        return;
    } else {
        out += reply.body;
    }
    socket->write(out);
    if (!reply.announceLength && reply.mode == TestReply::Mode::answer) {
        // The end of the connection is the end of the body.
        connection->busy = true;
        // Bytes still waiting in the socket are sent before it closes, so the body arrives
        // complete.
        socket->disconnectFromHost();
    }
}

void TestServer::pump(Connection *connection, const TestReply &reply)
{
    // Writes while the socket holds little unsent, then comes back when it has drained (or, paced,
    // after the interval); never more than one piece ahead of the connection.
    constexpr qint64 backlog = 512 * 1024;
    QTcpSocket *socket = connection->socket;
    // A cut past the end has no effect on the amount: of 1000 bytes, a cut at 300 stops at 300 and
    // one at 5000 stops at 1000.
    const qint64 end = reply.cutAt ? std::min(*reply.cutAt, reply.generatedSize) : reply.generatedSize;
    while (!connection->closed && connection->sent < end && socket->bytesToWrite() < backlog) {
        // The last piece may be shorter: 1000 bytes in pieces of 400 go out as 400, 400 and 200.
        const qint64 length = std::min(reply.pieceBytes, end - connection->sent);
        socket->write(reply.generator(connection->sent, length));
        connection->sent += length;
        // A paced body sends one piece per call, and the timer below brings the next.
        if (reply.pieceInterval.count() > 0)
            break;
    }
    if (connection->closed)
        return;
    if (connection->sent < end) {
        if (reply.pieceInterval.count() > 0) {
            QTimer::singleShot(reply.pieceInterval, connection, [this, connection, reply] {
                if (!connection->closed)
                    pump(connection, reply);
            });
        } else {
            // Single shot, because each call of pump() connects anew when needed; lasting
            // connections would add up and run it several times for one signal.
            connect(socket, &QIODevice::bytesWritten, connection,
                    [this, connection, reply] { pump(connection, reply); }, Qt::SingleShotConnection);
        }
        return;
    }
    // Busy stays set here, since no further request can be answered on a connection that is
    // closing.
    if (reply.cutAt || !reply.announceLength) {
        // The end of the connection is where the body stops.
        socket->disconnectFromHost();
        return;
    }
    // The body went out in full with its length announced, so the connection is kept and any
    // request that arrived meanwhile is read now.
    connection->busy = false;
    readFrom(connection);
}
