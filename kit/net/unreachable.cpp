/*
 * Sorts a network reply's outcome into failures the caller can rethrow. isUnreachable holds the
 * list of errors, and replyFailure consults it between its cancel and status checks, so the order
 * of those checks decides which exception comes out.
 */
#include "kit/net/unreachable.h"

#include "kit/net/offline_exception.h"
#include "kit/net/transport_error.h"

bool isUnreachable(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    // The platform does not let the program use the network now: try again later.
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
    // The peer did not speak HTTP, or broke off in the middle of the reply.
    case QNetworkReply::ProtocolFailure:
        return true;
    default:
        return false;
    }
}

std::exception_ptr replyFailure(QNetworkReply::NetworkError error, const QString &errorString, bool hasStatus,
                                const QString &cancelled)
{
    // Tested ahead of the status, so a cancel that comes after the headers still fails.
    if (error == QNetworkReply::OperationCanceledError)
        return std::make_exception_ptr(TransportError(error, cancelled));
    // Holds even with a status: a connection dropped after a 200 is still an OfflineException.
    if (isUnreachable(error))
        return std::make_exception_ptr(OfflineException(errorString));
    if (!hasStatus)
        return std::make_exception_ptr(TransportError(error, errorString));
    // Errors Qt derives from the status, such as ContentNotFoundError for a 404, end here.
    return nullptr;
}

std::exception_ptr cutShortFailure()
{
    return std::make_exception_ptr(
        OfflineException(QStringLiteral("the connection closed before the whole body arrived")));
}
