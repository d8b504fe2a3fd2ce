/*
 * Serves canned HTTP/1.1 replies written by hand on the raw socket, so a test can delay, cut short
 * or withhold them. answer() and answerJson() fill a table keyed by method, a space and the path;
 * handleRequest() records a request in m_seen, looks its reply up in that table and writes it, at
 * once or from timers. A reply has to be registered before the request that needs it arrives, or
 * that request gets a 404.
 */
#include "fake_http_server.h"

#include "test_certificate.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>

namespace {


// Methods outside the list share the name "OTHER", both in the reply keys and in Seen.
QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Head: return "HEAD";
    default: return "OTHER";
    }
}

} // namespace

// Names match without regard to case, as in HTTP; of a repeated header only the first value is
// returned.
std::optional<QByteArray> FakeHttpServer::Seen::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

FakeHttpServer::FakeHttpServer(Tls tls) : m_tls(tls == Tls::on)
{
    // The certificate has to be in place before listen(), which then opens a TLS server instead of
    // a plain one.
    if (m_tls)
        sslSetup(TestCertificate::shared().certificate, TestCertificate::shared().key);
    // Port 0 lets the system pick a free port, so several servers can run at once; a returned 0
    // means failure.
    m_port = listen(QHostAddress::LocalHost, 0);
    if (m_port == 0)
        qFatal("the fake server cannot listen");
}

QString FakeHttpServer::origin() const
{
    return (m_tls ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:"))
        + QString::number(m_port);
}

void FakeHttpServer::answer(const QByteArray &method, const QString &path, Reply reply)
{
    m_replies.insert(QString::fromLatin1(method) + QLatin1Char(' ') + path, std::move(reply));
}

void FakeHttpServer::answerJson(const QByteArray &method, const QString &path, int status,
                                const QJsonObject &body, Headers headers)
{
    // Goes after the caller's headers, so a Content-Type passed in is sent as well, and first.
    headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    answer(method, path, {status, QJsonDocument(body).toJson(QJsonDocument::Compact), headers});
}

int FakeHttpServer::hits(const QString &path) const
{
    int count = 0;
    for (const Seen &seen : m_seen)
        count += seen.path == path ? 1 : 0;
    return count;
}

void FakeHttpServer::trustTestCertificate()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(TestCertificate::shared().certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

QString FakeHttpServer::closedOrigin()
{
    // Takes a free port from the system and gives it up again, so a connection to it is refused.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("http://127.0.0.1:") + QString::number(port);
}

bool FakeHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QByteArray method = methodName(request.method());
    const QString path = request.url().path();
    // Recorded before the lookup, so requests that get a 404 or no answer count in hits() too.
    m_seen.append({method, path, request.headers(), request.body()});

    const auto found = m_replies.constFind(QString::fromLatin1(method) + QLatin1Char(' ') + path);
    const Reply reply = found != m_replies.cend() ? *found : Reply{404, {}, {}, Stall::none};
    // True tells Qt the request is handled; the connection stays open with nothing written.
    if (reply.stall == Stall::beforeHeaders)
        return true;

    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Canned\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    // With Stall::inBody a body of 6 bytes is announced as 106, so the client keeps waiting for
    // the other 100.
    const qsizetype promised = reply.body.size() + (reply.stall == Stall::inBody ? 100 : 0);
    head += "Content-Length: " + QByteArray::number(promised) + "\r\n\r\n";

    // The client may give up before a timer fires; the pointer is then null and nothing is
    // written.
    const QPointer<QTcpSocket> peer(socket);
    const auto writeBody = [peer, body = reply.body] {
        if (peer)
            peer->write(body);
    };
    const auto writeAll = [peer, head, writeBody, bodyDelay = reply.bodyDelayMs] {
        if (!peer)
            return;
        peer->write(head);
        if (bodyDelay > 0)
            QTimer::singleShot(bodyDelay, peer, writeBody);
        else
            writeBody();
    };
    if (reply.headersDelayMs > 0)
        QTimer::singleShot(reply.headersDelayMs, socket, writeAll);
    else
        writeAll();
    return true;
}

// Not reached through handleRequest(), which returns true on both of its paths.
void FakeHttpServer::missingHandler(const QHttpServerRequest &, QTcpSocket *)
{
}
