/*
 * Sends HTTP requests through a pinned network manager and hands the outcome to a waiting
 * coroutine. send() picks the manager for the current fingerprint, starts the reply and wraps it
 * in a PendingReply, whose signal handlers collect the body and run two timers. The end of the
 * reply leads to complete(), which queues the resumption; take() then returns the response or
 * rethrows the stored failure in the caller. When the fingerprint changes, the current manager
 * moves to m_retired until its replies are gone. Replies are children of their manager, and
 * pruning, cancelling and counting rely on that.
 */
#include "kit/net/pinned_client.h"

#include "kit/net/offline_exception.h"
#include "kit/net/transport_error.h"
#include "kit/net/unreachable.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <exception>

namespace {

// A body shorter than its Content-Length: the connection broke off and the transport did not
// notice. (When the transport unpacks a compressed body it drops Content-Length.)
bool isCutShort(const PinnedResponse &response)
{
    const std::optional<QByteArray> length = response.header("Content-Length");
    const QByteArray encoding = response.header("Content-Encoding").value_or("identity").trimmed();
    if (!length || encoding.compare("identity", Qt::CaseInsensitive) != 0)
        return false;
    bool ok = false;
    const qint64 expected = length->trimmed().toLongLong(&ok);
    // With Content-Length 500, a body of 320 bytes is cut short and one of 500 is not. A length
    // that is not a number proves nothing and gives false.
    return ok && response.body.size() < expected;
}

// Watches one reply: the two waits, the end, and the reply vanishing with its manager. Completes
// exactly once and resumes the waiting coroutine from the event loop, never from inside a signal
// of the reply.
class PendingReply : public QObject
{
public:
    // The timers run one after the other, each for the full timeout, so a request with 10 seconds
    // may take almost 20 before it fails.
    PendingReply(QNetworkReply *reply, std::chrono::milliseconds timeout,
                 std::optional<qint64> maxBodyBytes)
        : m_reply(reply), m_timeout(timeout), m_maxBodyBytes(maxBodyBytes)
    {
        m_headerTimer.setSingleShot(true);
        m_bodyTimer.setSingleShot(true);
        connect(&m_headerTimer, &QTimer::timeout, this, [this] {
            timeOut(QStringLiteral("no response within %1 ms").arg(m_timeout.count()));
        });
        connect(&m_bodyTimer, &QTimer::timeout, this, [this] {
            timeOut(QStringLiteral("response body not complete within %1 ms").arg(m_timeout.count()));
        });
        connect(reply, &QNetworkReply::metaDataChanged, this, &PendingReply::headersArrived);
        connect(reply, &QNetworkReply::readyRead, this, &PendingReply::bodyArrived);
        connect(reply, &QNetworkReply::finished, this, &PendingReply::finished);
        // Reached when the manager dies before the reply has finished. After a normal end
        // finished() has already disconnected, so deleting the reply does not come here.
        connect(reply, &QObject::destroyed, this, [this] {
            fail(std::make_exception_ptr(TransportError(QNetworkReply::OperationCanceledError,
                                                        QStringLiteral("the HTTP client was closed"))));
        });
        m_headerTimer.start(m_timeout);
    }

    ~PendingReply() override
    {
        // The reply is still set here if the wait is dropped early. Disconnecting comes first
        // because abort() emits finished() at once, which would call into an object being
        // destroyed.
        if (m_reply) {
            disconnect(m_reply, nullptr, this, nullptr);
            m_reply->abort();
            m_reply->deleteLater();
        }
    }

    bool done() const { return m_done; }
    void setWaiting(std::coroutine_handle<> waiting) { m_waiting = waiting; }

    // Runs as the coroutine resumes, so a stored failure is thrown at its co_await. The response
    // is moved out, so this can be called once.
    PinnedResponse take()
    {
        if (m_error)
            std::rethrow_exception(m_error);
        return std::move(m_response);
    }

private:
    void headersArrived()
    {
        // A running header timer marks the first wait. Later metaDataChanged signals stop here and
        // cannot restart the body timer.
        if (!m_headerTimer.isActive() || !m_reply
            || !m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            return;
        m_headerTimer.stop();
        m_bodyTimer.start(m_timeout);
        // A body announced longer than allowed is not waited for.
        bool ok = false;
        // Without a usable Content-Length ok stays false, and the limit is checked on the received
        // bytes instead.
        const qint64 announced = m_reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
        if (ok && tooLong(announced))
            refuseBody();
    }

    void bodyArrived()
    {
        // More data can arrive between refuseBody() and its queued abort; it must not refill the
        // cleared body.
        if (!m_reply || m_tooLarge)
            return;
        m_body += m_reply->readAll();
        if (tooLong(m_body.size()))
            refuseBody();
    }

    // The limit itself is allowed: with a limit of 100, 100 bytes pass and 101 do not.
    bool tooLong(qint64 size) const { return m_maxBodyBytes && size > *m_maxBodyBytes; }

    void refuseBody()
    {
        // Set before the abort so that finished() reports the size and not a cancelled request.
        m_tooLarge = true;
        m_body.clear();
        // Not from inside the reply's own signal.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_reply)
                    m_reply->abort(); // ends in finished()
            },
            Qt::QueuedConnection);
    }

    void timeOut(const QString &what)
    {
        // Must be set before abort(), which runs finished() before it returns; finished() tells a
        // time-out from a cancellation by this text.
        m_timedOut = what;
        if (m_reply)
            m_reply->abort(); // ends in finished()
    }

    void finished()
    {
        QNetworkReply *reply = m_reply;
        if (!reply || m_done)
            return;
        // From here the local pointer is the one in use: m_reply is cleared so that nothing aborts
        // or reads the reply again, and deleteLater() keeps it alive until this handler has
        // returned.
        disconnect(reply, nullptr, this, nullptr);
        m_reply = nullptr;
        reply->deleteLater();

        const QNetworkReply::NetworkError error = reply->error();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Picks up bytes that no readyRead handler has read yet. An aborted reply is closed and
        // has nothing to read.
        if (!m_tooLarge && reply->isOpen()) {
            m_body += reply->readAll();
            if (tooLong(m_body.size()))
                m_tooLarge = true;
        }
        // The order matters. An abort made here for size or time also leaves a cancellation error
        // in the reply, so these two reasons are tested before the reply's own error. m_tooLarge
        // is set only when a limit exists, so the limit can be dereferenced.
        if (m_tooLarge) {
            fail(std::make_exception_ptr(TransportError(
                QNetworkReply::UnknownContentError,
                QStringLiteral("the reply body is longer than %1 bytes").arg(*m_maxBodyBytes))));
        } else if (m_timedOut) {
            fail(std::make_exception_ptr(OfflineException(*m_timedOut)));
        } else if (auto failure = replyFailure(error, reply->errorString(), status.isValid(),
                                               QStringLiteral("request cancelled"))) {
            fail(std::move(failure));
        } else {
            m_response.status = status.toInt();
            m_response.headers = reply->rawHeaderPairs();
            m_response.body = std::move(m_body);
            // Needs the headers and the body already stored in m_response, hence the check comes
            // last.
            if (isCutShort(m_response))
                fail(cutShortFailure());
            else
                complete();
        }
    }

    void fail(std::exception_ptr error)
    {
        // The first outcome stands; a later one must not replace the error or queue a second
        // resumption.
        if (m_done)
            return;
        m_error = std::move(error);
        complete();
    }

    void complete()
    {
        m_done = true;
        m_headerTimer.stop();
        m_bodyTimer.stop();
        // Resume later from the event loop: the coroutine may destroy this object, and the reply
        // or its manager may be in the middle of being destroyed right now.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard = QPointer<PendingReply>(this)] {
                // The guard covers an object destroyed before this queued call runs. The handle is
                // taken out of the member before resuming, because resume() may destroy the object
                // that holds it.
                if (guard && guard->m_waiting)
                    std::exchange(guard->m_waiting, nullptr).resume();
            },
            Qt::QueuedConnection);
    }

    // Becomes null by itself when the manager deletes the reply, so the handlers test it before
    // use.
    QPointer<QNetworkReply> m_reply;
    std::chrono::milliseconds m_timeout;
    std::optional<qint64> m_maxBodyBytes;
    QByteArray m_body;
    bool m_tooLarge = false;
    QTimer m_headerTimer;
    QTimer m_bodyTimer;
    // Both the mark that a time-out happened and the text of its exception.
    std::optional<QString> m_timedOut;
    bool m_done = false;
    std::coroutine_handle<> m_waiting;
    PinnedResponse m_response;
    std::exception_ptr m_error;
};

// Never ready at once: completion is queued on the event loop, so the handle is stored before the
// resumption looks for it.
struct PendingAwaiter {
    PendingReply *pending;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) { pending->setWaiting(waiting); }
    PinnedResponse await_resume() { return pending->take(); }
};

// The coroutine's frame owns the PendingReply, which keeps the awaiter's raw pointer valid
// throughout the wait.
QCoro::Task<PinnedResponse> awaitReply(std::unique_ptr<PendingReply> pending)
{
    co_return co_await PendingAwaiter{pending.get()};
}

} // namespace

std::optional<QByteArray> PinnedResponse::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

PinnedClient::PinnedClient(FingerprintFn fingerprint, QObject *parent)
    : QObject(parent), m_fingerprint(std::move(fingerprint))
{
}

PinnedClient::~PinnedClient()
{
    // Set first because the managers' dying replies call the destroyed handler from send(), which
    // must not schedule pruning for a client that is going away.
    m_closing = true;
    // Destroying the managers destroys their replies; each waiting call then ends cancelled.
    m_retired.clear();
    m_manager.reset();
}

PinnedNetworkAccessManager *PinnedClient::managerForNextRequest()
{
    // An empty function counts as no fingerprint. If the value goes from A to B, the manager made
    // under A is retired and the next request gets a new one; while B stays, that one is reused.
    const std::optional<QString> fingerprint = m_fingerprint ? m_fingerprint() : std::nullopt;
    if (m_manager && fingerprint != m_managerFingerprint) {
        // Connections kept alive by the old manager passed the old pin; let its requests finish
        // and open new connections through a new manager.
        m_retired.push_back(std::move(m_manager));
        // A manager with no replies left is destroyed right here.
        pruneRetired();
    }
    if (!m_manager) {
        m_manager = std::make_unique<PinnedNetworkAccessManager>(m_fingerprint);
        m_managerFingerprint = fingerprint;
    }
    return m_manager.get();
}

void PinnedClient::pruneRetired()
{
    std::erase_if(m_retired, [](const std::unique_ptr<PinnedNetworkAccessManager> &manager) {
        // A finished reply that is not yet deleted still counts as a child and keeps its manager a
        // little longer.
        return manager->findChildren<QNetworkReply *>().isEmpty();
    });
}

QCoro::Task<PinnedResponse> PinnedClient::send(PinnedRequest request)
{
    // This function is not a coroutine: the request starts during the call, and the returned task
    // holds the PendingReply but no pointer to this client.
    PinnedNetworkAccessManager *manager = managerForNextRequest();
    QNetworkRequest networkRequest(request.url);
    for (const auto &[name, value] : std::as_const(request.headers))
        networkRequest.setRawHeader(name, value);
    // A redirect may only stay on the same server, so tokens never travel elsewhere.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                request.followRedirects ? QNetworkRequest::SameOriginRedirectPolicy
                                                        : QNetworkRequest::ManualRedirectPolicy);
    // A body that is present but empty still takes the overload with data; only an absent one
    // takes the other.
    QNetworkReply *reply = request.body
        ? manager->sendCustomRequest(networkRequest, request.method, *request.body)
        : manager->sendCustomRequest(networkRequest, request.method);
    connect(reply, &QObject::destroyed, this, [this] {
        // The signal comes while the reply is being destroyed. Pruning then could delete its
        // manager in the middle of that, so it waits for the event loop.
        if (!m_closing)
            QTimer::singleShot(0, this, &PinnedClient::pruneRetired);
    });
    return awaitReply(std::make_unique<PendingReply>(reply, request.timeout, request.maxBodyBytes));
}

QCoro::Task<PinnedResponse> PinnedClient::sendOnOwnClient(PinnedRequest request)
{
    // Goes from the event loop once the request has ended, however it ended.
    const std::unique_ptr<PinnedClient, void (*)(PinnedClient *)> client(
        new PinnedClient(FingerprintFn()), [](PinnedClient *own) { own->deleteLater(); });
    // The client must live across this wait, since destroying it would cancel the request. If
    // send() fails, the exception passes through and the deleter still runs.
    PinnedResponse response = co_await client->send(std::move(request));
    co_return response;
}

void PinnedClient::cancelAll()
{
    // Collected before the first abort, because abort() runs signal handlers at once.
    QList<QNetworkReply *> replies;
    if (m_manager)
        replies += m_manager->findChildren<QNetworkReply *>();
    for (const auto &manager : m_retired)
        replies += manager->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : std::as_const(replies)) {
        if (reply->isRunning())
            reply->abort();
    }
}

int PinnedClient::requestsUnderWay() const
{
    int count = 0;
    const auto countIn = [&count](const QNetworkAccessManager *manager) {
        // Finished replies waiting for deletion are still children, so they are left out by
        // isRunning().
        for (const QNetworkReply *reply : manager->findChildren<QNetworkReply *>())
            count += reply->isRunning() ? 1 : 0;
    };
    if (m_manager)
        countIn(m_manager.get());
    for (const auto &manager : m_retired)
        countIn(manager.get());
    return count;
}

std::unique_ptr<PinnedClient> pinnedClient(FingerprintFn fingerprint)
{
    return std::make_unique<PinnedClient>(std::move(fingerprint));
}
