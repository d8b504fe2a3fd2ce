#pragma once

#include "test_certificate.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

// A scriptable HTTP/1.1 server on 127.0.0.1 for tests, plain or TLS, with WebSocket upgrades on
// chosen paths. It keeps connections alive like a real server, records every request exactly as it
// arrived, and answers what the test scripted, including the faults a real network shows.
//
//   TestServer server;
//   QVERIFY(server.listen());                         // or listenTls(TestCertificate::shared())
//   server.on("GET", "/api/v1/devices/me", TestReply::json(200, QJsonObject{{"id", "d1"}}));
//   server.on("POST", "/api/v1/auth/login", [](const TestRequest &r) {
//       return r.json()["login"] == "chef" ? TestReply::json(200, {{"accessToken", "t"}})
//                                          : TestReply::error(401, "UNAUTHORIZED", "no");
//   });
//   server.on("GET", "/api/v1/slow", TestReply::hang());   // accepts, reads, never answers
//   ... server.url("/api/v1") gives "http://127.0.0.1:<port>/api/v1" ...
//   QCOMPARE(server.requests().size(), 1);               // server.hits("/api/v1/devices/me") == 1
//   QCOMPARE(server.requests()[0].header("Accept-Language"), "ru");
//
// A request with no route gets 404 with the error envelope {"error": {"code": "NOT_FOUND", ...}}.
// Every answer carries "Date" (the current time unless the reply sets its own or drops it),
// "Content-Length" and "Connection: keep-alive" (or, for a reply withoutLength(), "Connection: close"
// and no length).

// One request as the server received it.
struct TestRequest {
    QByteArray method;
    QString path;  // without the query, percent-decoded
    QString query; // the raw query text after "?", empty when none
    QList<QPair<QByteArray, QByteArray>> headers; // in wire order, names as sent
    QByteArray body;
    int connection = 0; // serial number of the TCP connection it came on: 1, 2, ...

    // The first header of that name (any case); none when absent.
    std::optional<QByteArray> header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const { return header(name).has_value(); }
    // The header names in wire order.
    QList<QByteArray> headerNames() const;
    QUrlQuery queryItems() const { return QUrlQuery(query); }
    // The body read as JSON (Undefined when empty or not JSON).
    QJsonValue json() const;
};

// What the server does with a request: answer it, or one of the faults.
class TestReply
{
public:
    enum class Mode {
        answer,    // status, headers and body (after the delay, if any)
        hang,      // read the request and never answer; the connection stays open
        close,     // close the connection without answering
        stallBody, // send the headers and the first bodyBytesSent bytes of the body, then the
                   // rest after restAfter, or never when restAfter is none
        generated, // a body of generatedSize bytes made piece by piece as the connection takes them
    };

    // The bytes of a generated body from offset on (length of them).
    using BodyGenerator = std::function<QByteArray(qint64 offset, qint64 length)>;

    // A reply with a JSON body and "Content-Type: application/json".
    static TestReply json(int status, const QJsonValue &body);
    // The error envelope {"error": {"code", "message", "details"}} (details left out when empty).
    static TestReply error(int status, const QString &code, const QString &message,
                           const QJsonObject &details = {});
    // Any bytes with the given content type (none: no Content-Type header).
    static TestReply raw(int status, const QByteArray &body,
                         const QByteArray &contentType = "text/html");
    // A reply with no body.
    static TestReply empty(int status);
    static TestReply hang();
    static TestReply close();
    // Headers announcing the whole body and its first bytesSent bytes; the rest follows after
    // restAfter, or never.
    static TestReply stallBody(int status, const QByteArray &body, int bytesSent,
                               std::optional<std::chrono::milliseconds> restAfter = std::nullopt);

    // A body of size bytes that is never held whole: generator makes each piece when the
    // connection has room for it (a large download keeps the server's memory flat).
    static TestReply generated(int status, qint64 size, BodyGenerator generator,
                               const QByteArray &contentType = "application/octet-stream");
    // A generated body sent at most pieceBytes every interval (a slow download).
    TestReply paced(qint64 pieceBytes, std::chrono::milliseconds interval) const;
    // A generated body that stops after this many bytes and closes the connection (a download
    // that breaks off).
    TestReply cutAfter(qint64 bytes) const;

    // Adds a header (after the standard ones). A "Date" given here replaces the automatic one.
    TestReply withHeader(const QByteArray &name, const QByteArray &value) const;
    // Leaves out the automatic "Date" header.
    TestReply withoutDate() const;
    // Sends no Content-Length: the body ends where the server closes the connection after it.
    TestReply withoutLength() const;
    // Waits this long before answering (or closing).
    TestReply delayed(std::chrono::milliseconds delay) const;

    Mode mode = Mode::answer;
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int bodyBytesSent = 0;
    std::optional<std::chrono::milliseconds> restAfter;
    bool automaticDate = true;
    bool announceLength = true;
    std::chrono::milliseconds delay{0};
    qint64 generatedSize = 0;
    BodyGenerator generator;
    qint64 pieceBytes = 256 * 1024;
    std::chrono::milliseconds pieceInterval{0};
    std::optional<qint64> cutAt;
};

class TestServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<TestReply(const TestRequest &)>;

    explicit TestServer(QObject *parent = nullptr);
    ~TestServer() override;

    // Listens on 127.0.0.1 on a free port (or the given one).
    bool listen(quint16 port = 0);
    // The same over TLS with this certificate.
    bool listenTls(const TestCertificate &certificate, quint16 port = 0);
    // Stops accepting connections (open ones stay until closeConnections()).
    void stopListening();

    quint16 port() const;
    bool isTls() const { return m_tls; }
    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>", followed by path.
    QString url(const QString &path = {}) const;

    // Every request with this method and path (without query) gets this reply / the handler's.
    void on(const QByteArray &method, const QString &path, const TestReply &reply);
    void on(const QByteArray &method, const QString &path, Handler handler);
    // For requests no route matches (instead of the 404 envelope).
    void onAny(Handler handler);
    void clearRoutes();

    // GET upgrade requests to this path become WebSocket connections (see webSocketConnected).
    void acceptWebSockets(const QString &path);
    QList<QWebSocket *> webSockets() const { return m_webSockets; }

    const QList<TestRequest> &requests() const { return m_requests; }
    TestRequest lastRequest() const { return m_requests.isEmpty() ? TestRequest() : m_requests.last(); }
    // How many requests came for this path (without query), whatever their method.
    int hits(const QString &path) const;
    void clearRequests() { m_requests.clear(); }
    // TCP connections accepted so far (TLS ones whose handshake failed included).
    int connectionCount() const { return m_connectionCount; }
    // Drops every open connection, hung ones included.
    void closeConnections();

    // An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT") for a Date header.
    static QByteArray httpDate(const QDateTime &time);
    // A port on 127.0.0.1 with nothing listening (for "connection refused").
    static quint16 unusedPort();
    // "http://127.0.0.1:<unusedPort()>" followed by path.
    static QString closedUrl(const QString &path = {});

signals:
    void requestReceived(const TestRequest &request);
    // A WebSocket connection was established; the server owns the socket.
    void webSocketConnected(QWebSocket *socket);

private:
    class Listener;
    class Connection;
    void accept(qintptr socketDescriptor);
    void readFrom(Connection *connection);
    void respond(Connection *connection, const TestRequest &request, const TestReply &reply);
    void write(Connection *connection, const TestReply &reply);
    void pump(Connection *connection, const TestReply &reply);
    TestReply replyFor(const TestRequest &request);
    void forget(Connection *connection);

    std::unique_ptr<Listener> m_listener;
    bool m_tls = false;
    TestCertificate m_certificate;
    QHash<QString, Handler> m_routes;
    Handler m_fallback;
    QList<QString> m_webSocketPaths;
    QWebSocketServer *m_webSocketServer = nullptr;
    QList<QWebSocket *> m_webSockets;
    QList<TestRequest> m_requests;
    QList<Connection *> m_connections;
    int m_connectionCount = 0;
};

// So that QTest data tables can hold replies and QSignalSpy can record requests.
Q_DECLARE_METATYPE(TestReply)
Q_DECLARE_METATYPE(TestRequest)
