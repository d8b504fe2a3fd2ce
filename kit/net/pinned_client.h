#pragma once

#include "kit/net/edge_pin.h"
#include "kit/net/pinned_network_access_manager.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>
#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// One request for PinnedClient::send.
struct PinnedRequest {
    QByteArray method = "GET";
    QUrl url;
    // Sent in this order, names as written; the transport adds Host, Content-Length and the like.
    QList<QPair<QByteArray, QByteArray>> headers;
    // None sends no body at all.
    std::optional<QByteArray> body;
    // The longest wait for the response to start, and then again for the rest of the body.
    std::chrono::milliseconds timeout{std::chrono::seconds(10)};
    // True: redirects are followed, only within the same scheme, host and port. False: none is
    // followed; a 3xx reply arrives as it is.
    bool followRedirects = true;
    // A longer body ends the request in a TransportError (UnknownContentError); none: no limit.
    std::optional<qint64> maxBodyBytes;
};

// The server's answer, whatever its status.
struct PinnedResponse {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that name, compared without regard to case; none when absent.
    std::optional<QByteArray> header(QByteArrayView name) const;
};

// The program's one request-level HTTP client: the kitchen API, the update checker and the entry
// flow (directory, phone sign-in) all send through it. It sends through a
// PinnedNetworkAccessManager (edge pin) and tells the kinds of failure apart:
// - a time-out of either wait, an error isUnreachable() names (refused, reset or closed connection,
//   unknown host, ...), or a body shorter than its Content-Length: OfflineException;
// - a request cancelled on purpose (cancelAll(), or the client destroyed while the request was
//   under way): TransportError with cancelled() true;
// - a body longer than the request allows: TransportError (UnknownContentError);
// - any other failure of the transport, such as a refused certificate: TransportError.
// When the expected fingerprint changes, the next request goes through a fresh manager, so no
// connection opened under the old fingerprint is reused; requests under way finish undisturbed.
class PinnedClient : public QObject
{
    Q_OBJECT

public:
    explicit PinnedClient(FingerprintFn fingerprint = currentEdgeFingerprintValue,
                          QObject *parent = nullptr);
    // Cancels the requests under way; their callers get a cancelled TransportError.
    ~PinnedClient() override;

    // Sends the request; gives the response for any HTTP status. Follows redirects only within the
    // same scheme, host and port (or none, as the request says).
    QCoro::Task<PinnedResponse> send(PinnedRequest request);
    // Sends one request on a client of its own that goes when the request ends, so the request
    // shares no connection with any other. Pins nothing: only certificates the platform trusts
    // pass. Fails as send() does.
    static QCoro::Task<PinnedResponse> sendOnOwnClient(PinnedRequest request);

    // Aborts every request under way (their callers get a cancelled TransportError).
    void cancelAll();
    // How many requests are under way.
    int requestsUnderWay() const;

    const FingerprintFn &fingerprintFunction() const { return m_fingerprint; }

private:
    PinnedNetworkAccessManager *managerForNextRequest();
    void pruneRetired();

    FingerprintFn m_fingerprint;
    std::unique_ptr<PinnedNetworkAccessManager> m_manager;
    std::optional<QString> m_managerFingerprint;
    std::vector<std::unique_ptr<PinnedNetworkAccessManager>> m_retired;
    bool m_closing = false;
};

// The program's request-level client on pinnedHttpClient(fingerprint).
std::unique_ptr<PinnedClient> pinnedClient(FingerprintFn fingerprint = currentEdgeFingerprintValue);
