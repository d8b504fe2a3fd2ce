/*
 * Turns Qt's asynchronous HTTP and WebSocket traffic into blocking calls for tests, and makes
 * short-lived certificates for TLS. Every HTTP call ends in one wait, which runs the event loop
 * until the reply finishes or time is up and copies the outcome into an Answer. The socket client
 * gathers text messages in a list, which its handlers fill while its waiting methods scan it. Both
 * clients accept a certificate that fails the usual checks only if its SHA-256 digest equals the
 * pinned one, written as makeCertificate gives it.
 */
#include "peer.h"

#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTest>

// Names are compared without regard to case and the first match wins. A missing header and an
// empty one both give an empty result.
QByteArray Answer::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QString Answer::errorRule() const
{
    // A missing level reads as an empty object, so a body of another shape gives an empty string.
    // {"error":{"details":{"rule":"x"}}} gives "x".
    return json.value(QStringLiteral("error")).toObject().value(QStringLiteral("details")).toObject().value(QStringLiteral("rule")).toString();
}

QString Answer::errorMessage() const
{
    return json.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
}

Peer::Peer(QUrl base) : base(std::move(base)) {}

Answer Peer::get(const QString &path, const QUrlQuery &query)
{
    return send("GET", path, {}, query);
}

Answer Peer::post(const QString &path, const QJsonObject &body, const QList<QPair<QByteArray, QByteArray>> &extra)
{
    return send("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact), {}, extra);
}

Answer Peer::put(const QString &path, const QJsonObject &body)
{
    return send("PUT", path, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

Answer Peer::send(const QByteArray &method, const QString &path, const QByteArray &body, const QUrlQuery &query,
                  const QList<QPair<QByteArray, QByteArray>> &extra)
{
    // Joined as text, not resolved as a relative address, so any path in the base is kept and the
    // slash between the two must come from exactly one of them.
    QUrl url(base.toString() + path);
    if (!query.isEmpty())
        url.setQuery(query);
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Accept-Language", acceptLanguage);
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization.toUtf8());
    if (method != "GET")
        request.setRawHeader("Content-Type", "application/json; charset=utf-8");
    // Set last, so an extra header replaces a default one of the same name.
    for (const auto &[key, value] : extra)
        request.setRawHeader(key, value);
    QNetworkReply *reply = method == "GET" ? manager_.get(request) : manager_.sendCustomRequest(request, method, body);
    return wait(reply);
}

Answer Peer::getUrl(const QUrl &url)
{
    QNetworkRequest request(url);
    return wait(manager_.get(request));
}

Answer Peer::wait(QNetworkReply *reply)
{
    // Errors can only be ignored from within this signal. An empty pin matches nothing, which
    // leaves Qt's normal checks in force.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [this, reply](const QList<QSslError> &errors) {
        const QString digest = QString::fromLatin1(reply->sslConfiguration().peerCertificate().digest(QCryptographicHash::Sha256).toHex());
        if (!pinnedFingerprint.isEmpty() && digest == pinnedFingerprint)
            reply->ignoreSslErrors(errors);
    });
    // The spy exists before isFinished is asked, so a reply that ends in between is not missed.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    Answer answer;
    answer.finished = reply->isFinished() || finished.wait(waitMs);
    if (!answer.finished) {
        // After a timeout the caller gets an Answer with finished false and none of the reply's
        // data.
        reply->abort();
        reply->deleteLater();
        return answer;
    }
    answer.error = reply->error();
    // Stays 0 when no HTTP response came, as after a refused connection; error then tells why.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.json = QJsonDocument::fromJson(answer.body).object();
    for (const auto &pair : reply->rawHeaderPairs())
        answer.headers.append(pair);
    reply->deleteLater();
    return answer;
}

LiveClient::LiveClient(const QUrl &url, const QString &pinnedFingerprint) : fingerprint_(pinnedFingerprint)
{
    // The handlers are in place before open() at the end, so no early message or close is lost.
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString &text) { messages.append(text); });
    QObject::connect(&socket, &QWebSocket::disconnected, [this] {
        closed = true;
        closeCode = socket.closeCode();
    });
    QObject::connect(&socket, &QWebSocket::sslErrors, [this](const QList<QSslError> &errors) {
        const QString digest = QString::fromLatin1(socket.sslConfiguration().peerCertificate().digest(QCryptographicHash::Sha256).toHex());
        if (!fingerprint_.isEmpty() && digest == fingerprint_)
            socket.ignoreSslErrors(errors);
    });
    socket.open(url);
}

LiveClient::~LiveClient()
{
    // Closes without a handshake while the members still exist, as the disconnected handler writes
    // to them.
    socket.abort();
}

bool LiveClient::connectNow(int waitMs)
{
    if (socket.state() == QAbstractSocket::ConnectedState)
        return true;
    QSignalSpy connected(&socket, &QWebSocket::connected);
    return connected.wait(waitMs);
}

void LiveClient::sendAuth(const QString &authorization)
{
    socket.sendTextMessage(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("auth")},
                                                                     {QStringLiteral("authorization"), authorization}})
                                                 .toJson(QJsonDocument::Compact)));
}

int LiveClient::count(const QString &type) const
{
    int n = 0;
    for (const QString &message : messages)
        if (QJsonDocument::fromJson(message.toUtf8()).object().value(QStringLiteral("type")).toString() == type)
            ++n;
    return n;
}

bool LiveClient::waitFor(const QString &type, int waitMs, int from)
{
    // Only messages from index from onward count. Passing the list's size noted before an action
    // waits for a new message, not an old one.
    auto seen = [&] {
        for (qsizetype i = from; i < messages.size(); ++i)
            if (QJsonDocument::fromJson(messages.at(i).toUtf8()).object().value(QStringLiteral("type")).toString() == type)
                return true;
        return false;
    };
    QElapsedTimer timer;
    timer.start();
    while (!seen()) {
        if (timer.elapsed() > waitMs)
            return false;
        QSignalSpy spy(&socket, &QWebSocket::textMessageReceived);
        // Any message ends this wait, then the list is scanned again with the time left. At least
        // 1 ms is asked for, as the remainder may be 0.
        spy.wait(int(std::max<qint64>(1, waitMs - timer.elapsed())));
    }
    return true;
}

bool LiveClient::waitClosed(int waitMs)
{
    if (closed)
        return true;
    QSignalSpy spy(&socket, &QWebSocket::disconnected);
    return spy.wait(waitMs) || closed;
}

TestCertificate makeCertificate(const QString &folder, const QString &name)
{
    TestCertificate result;
    result.certFile = folder + QLatin1Char('/') + name + QStringLiteral(".pem");
    result.keyFile = folder + QLatin1Char('/') + name + QStringLiteral(".key");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1"), QStringLiteral("-keyout"), result.keyFile,
                   QStringLiteral("-out"), result.certFile});
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        result.error = QString::fromUtf8(openssl.readAllStandardError());
        return result;
    }
    QProcess digest;
    digest.start(QStringLiteral("openssl"), {QStringLiteral("x509"), QStringLiteral("-in"), result.certFile, QStringLiteral("-noout"),
                                             QStringLiteral("-fingerprint"), QStringLiteral("-sha256")});
    if (!digest.waitForFinished(30000) || digest.exitCode() != 0) {
        result.error = QString::fromUtf8(digest.readAllStandardError());
        return result;
    }
    // "sha256 Fingerprint=AB:CD:..."
    const QString line = QString::fromUtf8(digest.readAllStandardOutput()).trimmed();
    // "AB:CD" becomes "abcd", the form toHex() gives in the clients' comparison. A SHA-256 digest
    // has 32 bytes, hence the 64 digits required for ok.
    result.fingerprint = line.mid(line.indexOf(QLatin1Char('=')) + 1).remove(QLatin1Char(':')).toLower();
    result.ok = result.fingerprint.size() == 64;
    return result;
}
