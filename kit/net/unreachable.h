#pragma once

#include <QNetworkReply>

#include <exception>

// The one list of transport errors that mean "the server cannot be reached": no connection, the
// connection refused, reset or closed, no answer, a peer that broke off or did not speak HTTP, the
// network or a proxy unusable. PinnedClient ends a request with such an error in OfflineException;
// every other transport error (a refused certificate, a malformed address, a redirect refused, a
// cancel) is a TransportError. Replies with an HTTP status are not transport errors at all.
bool isUnreachable(QNetworkReply::NetworkError error);

// What a finished reply's transport error means, the same for every sender: a cancel is a
// TransportError with `cancelled` as its text; an error isUnreachable names is OfflineException;
// any other error of a reply that has no HTTP status is a TransportError; otherwise nothing (a
// null pointer: the reply has a status to read).
std::exception_ptr replyFailure(QNetworkReply::NetworkError error, const QString &errorString, bool hasStatus,
                                const QString &cancelled);

// A body that ended before the length its reply announced: the connection broke off.
std::exception_ptr cutShortFailure();
