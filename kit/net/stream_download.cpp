/*
 * Downloads a body piece by piece into a sink while a coroutine waits for the end.
 * streamDownload() creates a manager, starts the GET and gives the reply to a StreamingReply,
 * whose handlers record the status, count and pass on the pieces, and enforce the limits. A limit
 * or sink refusal stores m_failure first and aborts afterwards from the event loop. finished()
 * settles the outcome and queues the resumption, after which take() returns the result or throws.
 */
#include "kit/net/stream_download.h"

#include "kit/net/offline_exception.h"
#include "kit/net/pinned_network_access_manager.h"
#include "kit/net/transport_error.h"
#include "kit/net/unreachable.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <exception>
#include <memory>

namespace {

// The most the transport keeps of a body that has not been read yet.
constexpr qint64 readBuffer = 1024 * 1024;

// A body sent as it is (the transport drops Content-Length when it unpacks a compressed one).
bool isIdentity(const QByteArray &encoding)
{
    const QByteArray trimmed = encoding.trimmed();
    // A missing header reads as empty and so counts as identity; "gzip" does not.
    return trimmed.isEmpty() || trimmed.compare("identity", Qt::CaseInsensitive) == 0;
}

// Follows one reply to its end: hands the body on as it arrives, enforces the limits, and resumes
// the waiting coroutine from the event loop, never from inside a signal of the reply.
class StreamingReply : public QObject
{
public:
    StreamingReply(QNetworkReply *reply, StreamRequest request) : m_reply(reply), m_request(std::move(request))
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Stored before the abort, so finished() keeps this reason instead of reporting a
            // cancelled download. The timer is started once and covers headers and body together.
            m_failure = std::make_exception_ptr(OfflineException(
                QStringLiteral("the download did not end within %1 ms").arg(m_request.timeout.count())));
            abortLater();
        });
        connect(reply, &QNetworkReply::metaDataChanged, this, &StreamingReply::headersArrived);
        connect(reply, &QNetworkReply::readyRead, this, &StreamingReply::bodyArrived);
        connect(reply, &QNetworkReply::finished, this, &StreamingReply::finished);
        m_timer.start(m_request.timeout);
    }

    ~StreamingReply() override
    {
        if (m_reply) {
            // Disconnected first, since abort() emits finished() at once and this object is
            // already being destroyed.
            disconnect(m_reply, nullptr, this, nullptr);
            m_reply->abort();
            m_reply->deleteLater();
        }
    }

    void setWaiting(std::coroutine_handle<> waiting) { m_waiting = waiting; }

    StreamResponse take()
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
        return m_response;
    }

private:
    void headersArrived()
    {
        if (!m_reply || m_failure)
            return;
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return;
        // bodyArrived() hands on pieces only once this is 200, and finished() takes 0 to mean that
        // no status arrived.
        m_response.status = status.toInt();
        m_response.headers = m_reply->rawHeaderPairs();
        bool ok = false;
        const qint64 announced = m_reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
        m_total = ok ? announced : -1;
        // A body announced longer than allowed is not waited for.
        if (ok && tooLong(announced))
            refuse(QStringLiteral("the reply announces %1 bytes, more than %2").arg(announced).arg(*m_request.maxBodyBytes));
    }

    void bodyArrived()
    {
        if (!m_reply || m_failure)
            return;
        // Read whatever the status is: the read buffer is bounded, so an unread error body could
        // fill it and stall the reply.
        const QByteArray piece = m_reply->readAll();
        if (m_response.status != 200)
            return;
        m_response.bytes += piece.size();
        // Checked before the sink sees the piece. With a limit of 1000 and 900 bytes received, a
        // piece of 200 makes 1100 and is refused whole.
        if (tooLong(m_response.bytes)) {
            refuse(QStringLiteral("the reply body is longer than %1 bytes").arg(*m_request.maxBodyBytes));
            return;
        }
        // Without a sink the bytes are just counted. An empty piece is not offered, so it cannot
        // be refused.
        if (m_request.sink && !piece.isEmpty() && !m_request.sink(piece)) {
            refuse(QStringLiteral("the body could not be kept"));
            return;
        }
        if (m_request.progress)
            m_request.progress(m_response.bytes, m_total);
    }

    bool tooLong(qint64 size) const { return m_request.maxBodyBytes && size > *m_request.maxBodyBytes; }

    void refuse(const QString &why)
    {
        // Takes effect at once: later pieces are ignored while the abort is still queued.
        m_failure = std::make_exception_ptr(TransportError(QNetworkReply::UnknownContentError, why));
        abortLater();
    }

    // Not from inside the reply's own signal; ends in finished().
    void abortLater()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_reply)
                    m_reply->abort();
            },
            Qt::QueuedConnection);
    }

    void finished()
    {
        QNetworkReply *reply = m_reply;
        if (!reply || m_done)
            return;
        // Drains what is still buffered. This must come before m_reply is cleared, because
        // bodyArrived() returns at once on a null reply, and it may still set m_failure.
        if (!m_failure)
            bodyArrived();
        disconnect(reply, nullptr, this, nullptr);
        m_reply = nullptr;
        reply->deleteLater();

        const QNetworkReply::NetworkError error = reply->error();
        if (m_failure) {
            // Already decided: a time-out, a body over the limit or refused by the sink.
        } else if (auto failure = replyFailure(error, reply->errorString(), m_response.status != 0,
                                               QStringLiteral("download cancelled"))) {
            // If 5000 bytes were announced and 4200 arrived, the download is cut short even though
            // the transport reported no error. With no announced length m_total is -1 and the test
            // is skipped.
            m_failure = std::move(failure);
        } else if (m_response.status == 200 && m_total >= 0 && m_response.bytes < m_total
                   && isIdentity(reply->rawHeader("Content-Encoding"))) {
            m_failure = cutShortFailure();
        }
        m_done = true;
        m_timer.stop();
        // Resume later from the event loop: the coroutine destroys this object and the manager.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard = QPointer<StreamingReply>(this)] {
                // The handle is cleared before resuming, because the resumed coroutine may destroy
                // this object.
                if (guard && guard->m_waiting)
                    std::exchange(guard->m_waiting, nullptr).resume();
            },
            Qt::QueuedConnection);
    }

    QPointer<QNetworkReply> m_reply;
    StreamRequest m_request;
    QTimer m_timer;
    qint64 m_total = -1;
    bool m_done = false;
    std::coroutine_handle<> m_waiting;
    StreamResponse m_response;
    // Doubles as the mark that the outcome is decided; the handlers stop taking data once it is
    // set.
    std::exception_ptr m_failure;
};

// Suspends without asking, as the resumption is queued and finds the handle already stored.
struct StreamingAwaiter {
    StreamingReply *pending;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) { pending->setWaiting(waiting); }
    StreamResponse await_resume() { return pending->take(); }
};

} // namespace

QCoro::Task<StreamResponse> streamDownload(StreamRequest request, FingerprintFn fingerprint)
{
    // Destroyed after the pending reply (declared first), from the event loop.
    const std::unique_ptr<PinnedNetworkAccessManager> manager =
        std::make_unique<PinnedNetworkAccessManager>(std::move(fingerprint));
    // Built before the request is moved into the StreamingReply below, which leaves nothing
    // dependable to read from it.
    QNetworkRequest networkRequest(request.url);
    for (const auto &[name, value] : std::as_const(request.headers))
        networkRequest.setRawHeader(name, value);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                request.followRedirects ? QNetworkRequest::SameOriginRedirectPolicy
                                                        : QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = manager->get(networkRequest);
    // Makes the transport stop taking more from the connection until pieces are read, which bounds
    // memory when the sink is slow.
    reply->setReadBufferSize(readBuffer);
    const auto pending = std::make_unique<StreamingReply>(reply, std::move(request));
    StreamingAwaiter awaiter{pending.get()};
    StreamResponse response = co_await awaiter;
    co_return response;
}
