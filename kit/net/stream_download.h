#pragma once

#include "kit/net/edge_pin.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

// One download for streamDownload: a GET whose body is handed on piece by piece instead of being
// held, so memory does not grow with the size of the file.
struct StreamRequest {
    QUrl url;
    // Sent in this order, names as written.
    QList<QPair<QByteArray, QByteArray>> headers;
    // The longest time the whole download may take, from the request to the last byte.
    std::chrono::milliseconds timeout{std::chrono::seconds(600)};
    // True: redirects are followed, only within the same scheme, host and port. False: none is
    // followed; a 3xx reply arrives as it is.
    bool followRedirects = true;
    // A longer body (announced or received) ends the download in a TransportError
    // (UnknownContentError); none: no limit.
    std::optional<qint64> maxBodyBytes;
    // Gets the body of a 200 reply, piece by piece, in order. Returning false ends the download in a
    // TransportError (UnknownContentError). Bodies of other statuses are not handed on.
    std::function<bool(QByteArrayView piece)> sink;
    // After every piece of a 200 body: the bytes received so far and the announced length (-1 when
    // the reply announces none).
    std::function<void(qint64 received, qint64 total)> progress;
};

// How a download ended.
struct StreamResponse {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    // The bytes of a 200 body handed to the sink.
    qint64 bytes = 0;
};

// Downloads through a PinnedNetworkAccessManager of its own with this fingerprint function, reading
// the body as it arrives (the transport holds at most about a megabyte of it at a time). Fails like
// PinnedClient::send: a time-out, an error isUnreachable() names, or a body shorter than its
// Content-Length is OfflineException; a body over the limit or refused by the sink, a refused
// certificate and the other transport errors are TransportError.
QCoro::Task<StreamResponse> streamDownload(StreamRequest request,
                                           FingerprintFn fingerprint = currentEdgeFingerprintValue);
