#pragma once

#include <QNetworkReply>

// The one list of transport errors that mean "the server cannot be reached": no connection, the
// connection refused, reset or closed, no answer, a peer that broke off or did not speak HTTP, the
// network or a proxy unusable. PinnedClient ends a request with such an error in OfflineException;
// every other transport error (a refused certificate, a malformed address, a redirect refused, a
// cancel) is a TransportError. Replies with an HTTP status are not transport errors at all.
bool isUnreachable(QNetworkReply::NetworkError error);
