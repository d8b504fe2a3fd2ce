#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslError>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>

#include <memory>

// One answer of the server as the tests look at it.
struct Answer {
    bool finished = false;            // false: no answer within the wait
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QJsonObject json;                 // the body when it is a JSON object
    QList<QPair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray &name) const;
    QString errorCode() const { return json.value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toString(); }
    QString errorRule() const;
    QString errorMessage() const;
};

// A plain HTTP(S) client of the local server for tests, waiting for each answer with QSignalSpy.
class Peer {
public:
    explicit Peer(QUrl base);

    QUrl base;
    QString authorization;                  // "Device ..." or "Bearer ..."
    QByteArray acceptLanguage = "ru";
    QString pinnedFingerprint;              // accept a self-made certificate with this SHA-256 (lower hex)
    int waitMs = 5000;

    Answer get(const QString &path, const QUrlQuery &query = {});
    Answer post(const QString &path, const QJsonObject &body = {}, const QList<QPair<QByteArray, QByteArray>> &extra = {});
    Answer put(const QString &path, const QJsonObject &body);
    Answer send(const QByteArray &method, const QString &path, const QByteArray &body, const QUrlQuery &query = {},
                const QList<QPair<QByteArray, QByteArray>> &extra = {});
    // A whole address, not below the base.
    Answer getUrl(const QUrl &url);

    QNetworkAccessManager &manager() { return manager_; }

private:
    Answer wait(QNetworkReply *reply);
    QNetworkAccessManager manager_;
};

// A live channel client: connects, sends the auth message, keeps every text message received.
class LiveClient {
public:
    explicit LiveClient(const QUrl &url, const QString &pinnedFingerprint = {});
    ~LiveClient();

    bool connectNow(int waitMs = 5000);
    void sendAuth(const QString &authorization);
    // Waits until a message of this type arrived (counting from index `from`); false on time-out.
    bool waitFor(const QString &type, int waitMs = 5000, int from = 0);
    bool waitClosed(int waitMs = 5000);
    int count(const QString &type) const;

    QWebSocket socket;
    QStringList messages;
    bool closed = false;
    QWebSocketProtocol::CloseCode closeCode = QWebSocketProtocol::CloseCodeNormal;

private:
    QString fingerprint_;
};

// The server's own TLS material made at test time by openssl in a temporary folder.
struct TestCertificate {
    QString certFile;
    QString keyFile;
    QString fingerprint;  // SHA-256 of the DER, lower hex, as openssl computes it
    bool ok = false;
    QString error;
};
TestCertificate makeCertificate(const QString &folder, const QString &name);
