#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class QTcpServer;

// A small HTTP(S) server on 127.0.0.1 that gives canned replies and records what it was sent.
class FakeHttpServer : public QAbstractHttpServer
{
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    enum class Stall {
        none,
        beforeHeaders, // reads the request and never answers
        inBody,        // sends the headers and part of the body, then nothing
    };

    struct Reply
    {
        int status = 200;
        QByteArray body;
        Headers headers;
        Stall stall = Stall::none;
        int headersDelayMs = 0; // the reply starts this long after the request
        int bodyDelayMs = 0;    // and its body follows this long after its headers
    };

    struct Seen
    {
        QByteArray method;
        QString path;
        Headers headers;
        QByteArray body;
        std::optional<QByteArray> header(const QByteArray &name) const;
    };

    enum class Tls { off, on };
    explicit FakeHttpServer(Tls tls = Tls::off);

    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
    QString origin() const;
    quint16 port() const { return m_port; }

    // The reply to method and path; paths without one get 404.
    void answer(const QByteArray &method, const QString &path, Reply reply);
    void answerJson(const QByteArray &method, const QString &path, int status,
                    const QJsonObject &body, Headers headers = {});

    const QList<Seen> &seen() const { return m_seen; }
    int hits(const QString &path) const;

    // Makes the test certificate trusted by every new TLS connection of this process.
    static void trustTestCertificate();
    // An address on 127.0.0.1 where nothing listens.
    static QString closedOrigin();

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    bool m_tls;
    quint16 m_port = 0;
    QHash<QString, Reply> m_replies;
    QList<Seen> m_seen;
};
