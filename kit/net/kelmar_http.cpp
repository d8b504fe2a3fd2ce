#include "kit/net/kelmar_http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <QCoroNetworkReply>

#include <memory>

namespace {

bool isConnectionFailure(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
        return true;
    default:
        return false;
    }
}

// Errors after which the reply did not arrive whole, even if its status line did.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolFailure:
        return true;
    default:
        return isConnectionFailure(error);
    }
}

} // namespace

std::optional<QByteArray> KelmarHttpOutcome::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

QCoro::Task<KelmarHttpOutcome> kelmarSendHttp(KelmarHttpRequest request)
{
    // The client, its reply and the timer go away with deleteLater: the reply may finish inside its
    // own abort(), and this coroutine resumes right there.
    auto *manager = new QNetworkAccessManager;
    manager->setAutoDeleteReplies(false);
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

    QNetworkRequest netRequest(request.url);
    netRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                            QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : request.headers)
        netRequest.setRawHeader(name, value);

    QNetworkReply *reply = request.body
        ? manager->sendCustomRequest(netRequest, request.method, *request.body)
        : manager->sendCustomRequest(netRequest, request.method);

    struct Progress
    {
        QByteArray body;
        bool timedOut = false;
        bool tooLarge = false;
        bool headersSeen = false;
    };
    const auto progress = std::make_shared<Progress>();
    const qint64 maxBody = request.maxBodyBytes;
    const auto bodyLimit = request.bodyLimit;

    auto *limit = new QTimer(manager);
    limit->setSingleShot(true);
    QObject::connect(limit, &QTimer::timeout, reply, [progress, reply] {
        progress->timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, limit, [progress, limit, bodyLimit] {
        if (progress->headersSeen)
            return;
        progress->headersSeen = true;
        limit->start(bodyLimit);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, limit, [progress, reply, maxBody] {
        if (progress->tooLarge)
            return;
        progress->body += reply->readAll();
        if (maxBody >= 0 && progress->body.size() > maxBody) {
            progress->tooLarge = true;
            reply->abort();
        }
    });
    if (!reply->isFinished())
        limit->start(request.headersLimit);

    co_await reply;
    limit->stop();
    if (!progress->tooLarge && reply->isOpen())
        progress->body += reply->readAll();

    KelmarHttpOutcome outcome;
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    outcome.errorText = reply->errorString();
    if (progress->tooLarge || (maxBody >= 0 && progress->body.size() > maxBody)) {
        outcome.failure = KelmarHttpFailure::tooLarge;
    } else if (progress->timedOut) {
        outcome.failure = KelmarHttpFailure::timedOut;
    } else if (status.isValid() && !isTransportFailure(error)) {
        outcome.failure = KelmarHttpFailure::none;
        outcome.status = status.toInt();
        outcome.body = progress->body;
        for (const auto &pair : reply->rawHeaderPairs())
            outcome.headers.append({pair.first, pair.second});
    } else if (isConnectionFailure(error)) {
        outcome.failure = KelmarHttpFailure::unreachable;
    } else {
        outcome.failure = KelmarHttpFailure::other;
    }
    QObject::disconnect(reply, nullptr, limit, nullptr);
    manager->deleteLater();
    co_return outcome;
}
