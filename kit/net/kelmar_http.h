#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <optional>
#include <utility>

// One HTTP request sent on a client of its own, which is closed when the request ends.
struct KelmarHttpRequest
{
    QByteArray method = QByteArrayLiteral("GET");
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body;
    // Time allowed for sending the request and receiving the reply's headers.
    std::chrono::milliseconds headersLimit{10000};
    // Time allowed, after the headers, for reading the body.
    std::chrono::milliseconds bodyLimit{10000};
    // A longer body ends the request with KelmarHttpFailure::tooLarge; negative: no limit.
    qint64 maxBodyBytes = -1;
};

// How a request failed; none when a reply (of any status) arrived whole.
enum class KelmarHttpFailure {
    none,
    timedOut,    // a time limit of the request ran out
    unreachable, // no connection: refused, host unknown, network down, connection lost
    tooLarge,    // the body was longer than allowed
    other,       // TLS refused, malformed reply, unsupported address
};

// The outcome of a KelmarHttpRequest. Redirects are not followed: a 3xx reply arrives as it is.
struct KelmarHttpOutcome
{
    KelmarHttpFailure failure = KelmarHttpFailure::other;
    int status = 0;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QString errorText;

    bool answered() const { return failure == KelmarHttpFailure::none; }
    // The first header of this name (compared without regard to case).
    std::optional<QByteArray> header(const QByteArray &name) const;
};

// Sends the request on a fresh client; never throws for a failed request, it says how it failed.
QCoro::Task<KelmarHttpOutcome> kelmarSendHttp(KelmarHttpRequest request);
