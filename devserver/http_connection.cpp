/*
 * Runs one HTTP/1.1 connection as a state machine driven by socket signals and timers. Incoming
 * bytes move through the head, body and chunk phases until a whole request goes to a handler with
 * a numbered slot. Answers may come back in any order, but are written strictly by slot number,
 * either whole or as a stream pumped out piece by piece. Reading pauses while too many answers are
 * owed, a stream runs or too much output is unsent, and resumes through a queued call once output
 * moves. Every ending passes through finish(), which announces it once.
 */
#include "devserver/http_connection.h"

#include <QSslSocket>

#include <algorithm>

namespace devserver {

namespace {

constexpr qint64 writeBacklog = 256 * 1024;  // above this many unsent bytes nothing more is read or made
constexpr qint64 streamPiece = 64 * 1024;
constexpr qint64 maxChunkLine = 4096;
constexpr int lingerMs = 200;                  // closing waits this long for the client to stop sending,
constexpr int maxLingerMs = 2000;              // and no longer than this in all
constexpr int paceMs = 50;

} // namespace

HttpConnection::HttpConnection(QTcpSocket *socket, const HttpLimits &limits, Handlers handlers, QObject *parent)
    : QObject(parent), socket_(socket), limits_(limits), handlers_(std::move(handlers)), peer_(socket->peerAddress())
{
    // As a child, the socket dies with this object unless release() has detached it first.
    socket->setParent(this);
    // The socket's own buffer is what bounds the memory of a client that sends more than is read.
    socket->setReadBufferSize(std::max<qint64>(limits_.maxHeadBytes, maxChunkLine) + 64 * 1024);
    for (QTimer *timer : {&deadlineTimer_, &stallTimer_, &lingerTimer_, &pace_})
        timer->setSingleShot(true);
    connect(&deadlineTimer_, &QTimer::timeout, this, &HttpConnection::onDeadline);
    connect(&stallTimer_, &QTimer::timeout, this, &HttpConnection::abort);
    connect(&lingerTimer_, &QTimer::timeout, this, [this] {
        lingered_ = true;
        if (socket_)
            socket_->disconnectFromHost();
    });
    connect(&pace_, &QTimer::timeout, this, &HttpConnection::pump);
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::process);
    connect(socket, &QTcpSocket::bytesWritten, this, &HttpConnection::onBytesWritten);
    // Over TLS, bytes leave in two steps, so progress of the encrypted bytes has to wake the
    // writer too.
    if (auto *ssl = qobject_cast<QSslSocket *>(socket))
        connect(ssl, &QSslSocket::encryptedBytesWritten, this, &HttpConnection::onBytesWritten);
    connect(socket, &QTcpSocket::disconnected, this, &HttpConnection::finish);
    // An error that leaves the socket in another state does not end the connection here; only one
    // that leaves it unconnected does.
    connect(socket, &QAbstractSocket::errorOccurred, this, [this] {
        if (socket_ && socket_->state() == QAbstractSocket::UnconnectedState)
            finish();
    });
    stageClock_.start();
    updateDeadline();
}

HttpConnection::~HttpConnection()
{
    // The child socket is destroyed by the base class after the members here are gone, so its
    // signals are cut off beforehand.
    if (socket_)
        socket_->disconnect(this);
}

bool HttpConnection::connected() const
{
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

// Queues one run of process() instead of calling it directly, so that an answer delivered from
// inside a request handler does not re-enter the read loop. Further calls before that run add
// nothing.
void HttpConnection::schedule()
{
    if (scheduled_ || finished_)
        return;
    scheduled_ = true;
    QMetaObject::invokeMethod(this, &HttpConnection::process, Qt::QueuedConnection);
}

// On a TLS socket, bytesToWrite() counts only plain bytes not yet encrypted. The encrypted bytes
// still waiting are added, otherwise an answer would seem sent while part of it is still here.
static qint64 unsentOf(QTcpSocket *socket)
{
    qint64 bytes = socket->bytesToWrite();
    if (auto *ssl = qobject_cast<QSslSocket *>(socket))
        bytes += ssl->encryptedBytesToWrite();
    return bytes;
}

void HttpConnection::process()
{
    scheduled_ = false;
    if (!socket_ || finished_)
        return;
    if (closing_) {
        discardInput();
        return;
    }
    // The limits are tested again before every step, because a handler called from within a step
    // may deliver an answer, start a stream or close. The socket is tested too, since an upgrade
    // can release it.
    while (reading_ && socket_) {
        if (pending() >= quint64(limits_.maxPipelined) || stream_ || unsentOf(socket_) > writeBacklog)
            break;
        bool progressed = false;
        switch (phase_) {
        case Phase::head:
            progressed = readHead();
            break;
        case Phase::body:
            progressed = readBody();
            break;
        default:
            progressed = readChunked();
            break;
        }
        if (!progressed)
            break;
    }
    updateDeadline();
}

bool HttpConnection::readHead()
{
    if (socket_->bytesAvailable() <= 0)
        return false;
    // The head is only peeked at, so an incomplete one stays in the socket for the next try and an
    // upgrade request can be handed over unread. The one byte beyond the limit tells a head that
    // is too long from one still arriving.
    const QByteArray data = socket_->peek(limits_.maxHeadBytes + 1);
    headStarted_ = true;
    const qsizetype end = headEnd(data);
    if (end < 0) {
        if (data.size() > limits_.maxHeadBytes)
            fail({431, "request head too large"});
        return false;
    }
    HeadResult result = parseRequestHead(QByteArrayView(data).first(end), limits_);
    if (result.problem) {
        fail(*result.problem, result.head.method.isEmpty() ? nullptr : &result.head);
        return false;
    }
    if (result.head.upgrade) {
        // The socket goes to the WebSocket server with the request still unread; the answers before it go first.
        if (pending() > 0)
            return false;
        // Nothing more is read here whichever way the upgrade goes. The slot is reserved before
        // the handler runs so that a refusal can be answered through deliver(); after a refusal
        // the head is taken off the socket.
        reading_ = false;
        arm(Deadline::none);
        const quint64 slot = reserve();
        if (!handlers_.upgrade(*this, result.head, slot) && socket_)
            socket_->read(end);
        return false;
    }
    socket_->read(end);
    headStarted_ = false;
    anyRequest_ = true;
    current_ = IncomingRequest{std::move(result.head), {}, peer_};
    const BodyFraming framing = current_.head.framing;
    // The interim line bypasses the slots, so it is sent only when no earlier answer is owed;
    // otherwise the client would see it ahead of that answer. The current request is not counted
    // in pending() yet, as its slot is reserved in dispatch().
    if (current_.head.expectContinue && framing.kind != BodyFraming::Kind::none && pending() == 0)
        socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
    switch (framing.kind) {
    case BodyFraming::Kind::none:
        dispatch();
        break;
    case BodyFraming::Kind::length:
        phase_ = Phase::body;
        remaining_ = framing.length;
        break;
    case BodyFraming::Kind::chunked:
        phase_ = Phase::chunkSize;
        trailerBytes_ = 0;
        break;
    }
    return true;
}

// Takes what has arrived but never more than remaining_, so the bytes of a following pipelined
// request stay in the socket.
bool HttpConnection::readBody()
{
    const qint64 want = std::min(remaining_, socket_->bytesAvailable());
    if (want <= 0)
        return false;
    const QByteArray part = socket_->read(want);
    if (part.isEmpty())
        return false;
    current_.body.append(part);
    remaining_ -= part.size();
    if (remaining_ == 0)
        dispatch();
    return true;
}

// Each call makes one step and returns true if it moved on; false means more input is needed or
// the request has failed. The phases go size, data, end and back to size, until a chunk of size 0
// leads to the trailer.
bool HttpConnection::readChunked()
{
    switch (phase_) {
    case Phase::chunkSize: {
        if (!socket_->canReadLine()) {
            if (socket_->bytesAvailable() > maxChunkLine)
                fail({400, "chunk size line too long"});
            return false;
        }
        QByteArray line = socket_->readLine(maxChunkLine + 2);
        if (!line.endsWith('\n')) {
            fail({400, "chunk size line too long"});
            return false;
        }
        line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        const auto size = parseChunkSize(line);
        if (!size) {
            fail({400, "malformed chunk size"});
            return false;
        }
        if (*size == 0) {
            phase_ = Phase::trailer;
        } else if (current_.body.size() + *size > limits_.maxBodyBytes) {
            fail({413, "body too large"}, &current_.head);
            return false;
        } else {
            remaining_ = *size;
            phase_ = Phase::chunkData;
        }
        return true;
    }
    case Phase::chunkData: {
        const qint64 want = std::min(remaining_, socket_->bytesAvailable());
        if (want <= 0)
            return false;
        const QByteArray part = socket_->read(want);
        current_.body.append(part);
        remaining_ -= part.size();
        if (remaining_ == 0)
            phase_ = Phase::chunkEnd;
        return !part.isEmpty();
    }
    case Phase::chunkEnd: {
        // A bare line feed is accepted as well as CR LF. A lone CR may be the first half of the
        // pair, so it waits for the next byte.
        const QByteArray next = socket_->peek(2);
        if (next.startsWith("\r\n"))
            socket_->skip(2);
        else if (next.startsWith('\n'))
            socket_->skip(1);
        else if (next.isEmpty() || next == "\r")
            return false;
        else {
            fail({400, "chunk data longer than its size"});
            return false;
        }
        phase_ = Phase::chunkSize;
        return true;
    }
    case Phase::trailer: {
        if (!socket_->canReadLine()) {
            if (trailerBytes_ + socket_->bytesAvailable() > limits_.maxHeadBytes)
                fail({431, "trailer too large"});
            return false;
        }
        const QByteArray line = socket_->readLine(limits_.maxHeadBytes + 2);
        // Trailer lines are counted and thrown away. The sum over all lines is limited, so many
        // short lines cannot go on without end; an empty line completes the request.
        trailerBytes_ += line.size();
        if (trailerBytes_ > limits_.maxHeadBytes) {
            fail({431, "trailer too large"});
            return false;
        }
        if (line == "\r\n" || line == "\n")
            dispatch();
        return true;
    }
    default:
        return false;
    }
}

void HttpConnection::dispatch()
{
    // The read state is reset before the handler is called, since the handler may answer at once
    // and come back into this object. Slots are reserved in reading order, which is what keeps the
    // answers in request order.
    IncomingRequest request = std::move(current_);
    current_ = {};
    phase_ = Phase::head;
    headStarted_ = false;
    if (request.head.close)
        reading_ = false;
    const quint64 slot = reserve();
    handlers_.request(*this, std::move(request), slot);
}

// Ends reading for good, as the start of a next request can no longer be found. The problem gets a
// slot like any request, so its answer waits behind those of earlier requests.
void HttpConnection::fail(const HeadProblem &problem, const RequestHead *head)
{
    reading_ = false;
    arm(Deadline::none);
    const quint64 slot = reserve();
    handlers_.problem(*this, head, problem, slot);
}

void HttpConnection::deliver(quint64 slot, OutgoingAnswer answer)
{
    // Late answers are dropped once the connection is closing or the slot has been written. A
    // second answer for a slot still waiting replaces the first.
    if (!socket_ || finished_ || closing_ || slot < written_)
        return;
    ready_.insert_or_assign(slot, std::move(answer));
    flush();
}

// Writes answers for as long as the next slot in line is ready. If slot 1 is delivered before slot
// 0 it waits in ready_; delivering slot 0 then writes both. A stream halts the loop, and
// endStream() takes it up again.
void HttpConnection::flush()
{
    while (socket_ && !stream_ && !closing_ && !ready_.empty() && ready_.begin()->first == written_) {
        OutgoingAnswer next = std::move(ready_.begin()->second);
        ready_.erase(ready_.begin());
        // The slot counts as written before its stream has been sent, so pending() alone does not
        // show a running stream; other places test stream_ as well.
        ++written_;
        if (next.after == AfterAnswer::abort) {
            abort();
            return;
        }
        socket_->write(next.bytes);
        if (next.stream) {
            stream_ = next.stream;
            afterStream_ = next.after;
            streamSent_ = 0;
            streamClock_.start();
            pump();
            return;
        }
        if (next.after == AfterAnswer::close) {
            closeWhenWritten();
            return;
        }
    }
    onBytesWritten();
}

// Sends pieces until the stream ends, the unsent backlog is full or the pace allows no more. The
// first wait is ended by onBytesWritten(), the second by the pace timer.
void HttpConnection::pump()
{
    while (socket_ && stream_) {
        const qint64 size = stream_->size();
        if (streamSent_ >= size) {
            endStream();
            return;
        }
        if (stream_->cutAfter >= 0 && streamSent_ >= stream_->cutAfter) {
            // What was made is sent, then the connection closes short of the length it announced.
            stream_.reset();
            pace_.stop();
            closeWhenWritten();
            return;
        }
        if (unsentOf(socket_) >= writeBacklog) {
            if (!stallTimer_.isActive())
                stallTimer_.start(limits_.idleTimeoutMs);
            return;
        }
        qint64 piece = std::min(streamPiece, size - streamSent_);
        if (stream_->cutAfter >= 0)
            piece = std::min(piece, stream_->cutAfter - streamSent_);
        // The allowance is a twentieth of a second's worth plus what the elapsed time has earned,
        // less what was sent. At 1000 bytes per second, 50 may go at once; then nothing until the
        // 50 ms timer fires, when another 50 have been earned.
        if (stream_->bytesPerSecond > 0) {
            const qint64 allowed =
                stream_->bytesPerSecond / 20 + stream_->bytesPerSecond * streamClock_.elapsed() / 1000 - streamSent_;
            if (allowed <= 0) {
                if (!pace_.isActive())
                    pace_.start(paceMs);
                return;
            }
            piece = std::min(piece, allowed);
        }
        const QByteArray bytes = stream_->read(streamSent_, piece);
        // The stream gave nothing before reaching its size, so the body cannot be completed and
        // the connection is dropped.
        if (bytes.isEmpty()) {
            abort();
            return;
        }
        socket_->write(bytes);
        streamSent_ += bytes.size();
    }
}

void HttpConnection::endStream()
{
    stream_.reset();
    pace_.stop();
    if (afterStream_ == AfterAnswer::close)
        closeWhenWritten();
    else
        flush();
}

// Starts an orderly close: what is already in the socket still goes out, while answers waiting in
// ready_ are discarded. The call to onBytesWritten() at the end matters when nothing is left
// unsent, as no signal would come then.
void HttpConnection::closeWhenWritten()
{
    closing_ = true;
    reading_ = false;
    ready_.clear();
    arm(Deadline::none);
    discardInput();
    onBytesWritten();
}

void HttpConnection::onBytesWritten()
{
    if (!socket_ || finished_)
        return;
    if (stream_)
        pump();
    if (!socket_)
        return;
    const qint64 unsent = unsentOf(socket_);
    if (unsent > 0)
        stallTimer_.start(limits_.idleTimeoutMs);  // each piece taken by the client starts the wait again
    else if (!stream_ || !pace_.isActive())
        stallTimer_.stop();
    if (closing_) {
        if (unsent == 0 && !stream_ && !lingerTimer_.isActive()) {
            // Input still coming is read and thrown away for a moment, so that closing does not reset the
            // connection under an answer the client has not read yet.
            if (!lingered_ && (discarded_ > 0 || socket_->bytesAvailable() > 0 || lingerFirst_)) {
                if (discarded_ == 0)
                    lingerClock_.start();
                // Each wait is 200 ms, cut to what is left of the 2000 ms total: with 1900 ms gone
                // it is 100 ms. discardInput() starts it afresh when more input comes.
                lingerTimer_.start(int(std::clamp<qint64>(maxLingerMs - lingerClock_.elapsed(), 0, lingerMs)));
            }
            else
                socket_->disconnectFromHost();
        }
        return;
    }
    // The queued process() both resumes paused reading and sets the deadline that fits the new
    // state.
    if (reading_)
        schedule();
}

void HttpConnection::discardInput()
{
    if (!socket_)
        return;
    const qint64 available = socket_->bytesAvailable();
    if (available <= 0)
        return;
    socket_->skip(available);
    if (discarded_ == 0)
        lingerClock_.start();
    discarded_ += available;
    if (lingerTimer_.isActive())
        lingerTimer_.start(int(std::clamp<qint64>(maxLingerMs - lingerClock_.elapsed(), 0, lingerMs)));
}

void HttpConnection::arm(Deadline deadline)
{
    // An unchanged deadline keeps running, so a client sending a head or body in small pieces
    // gains no time with each piece.
    if (deadline == deadline_)
        return;
    const Deadline was = deadline_;
    deadline_ = deadline;
    switch (deadline) {
    case Deadline::none:
        deadlineTimer_.stop();
        break;
    case Deadline::first:
        deadlineTimer_.start(limits_.headTimeoutMs);
        break;
    case Deadline::idle:
        deadlineTimer_.start(limits_.idleTimeoutMs);
        break;
    case Deadline::head:
        // The first request's head counts from the connection on.
        if (was != Deadline::first)
            deadlineTimer_.start(limits_.headTimeoutMs);
        break;
    case Deadline::body:
        deadlineTimer_.start(limits_.bodyTimeoutMs);
        break;
    }
}

HttpConnection::Stage HttpConnection::stage() const
{
    if (!holdsPlace() || !reading_ || pending() > 0 || stream_)
        return Stage::busy;
    if (phase_ != Phase::head)
        return Stage::partialBody;
    if (headStarted_ || socket_->bytesAvailable() > 0)
        return Stage::partialHead;
    return anyRequest_ ? Stage::idle : Stage::fresh;
}

// A connection waiting between requests is closed without a word, because an answer there would
// match no request.
void HttpConnection::shed(const QByteArray &answer)
{
    const Stage now = stage();
    if (now == Stage::busy)
        return;
    if (now == Stage::partialHead || now == Stage::partialBody)
        socket_->write(answer);
    closeWhenWritten();
}

void HttpConnection::refuse(const QByteArray &answer, bool linger)
{
    if (!socket_)
        return;
    // Written straight to the socket, past the slots. The linger flag must be set before
    // closeWhenWritten(), which already acts on it.
    socket_->write(answer);
    lingerFirst_ = linger;
    closeWhenWritten();
}

void HttpConnection::updateDeadline()
{
    const Stage now = stage();
    // The clock restarts only when the stage changes, so a half-received request keeps ageing
    // while its pieces arrive.
    if (now != stage_) {
        stage_ = now;
        stageClock_.start();
    }

    if (!socket_ || closing_ || !reading_) {
        arm(Deadline::none);
        return;
    }
    // The same condition that stops the loop in process(); the two must agree, or a client could
    // be timed out for input that is deliberately left unread.
    const bool paused = pending() >= quint64(limits_.maxPipelined) || stream_ || unsentOf(socket_) > writeBacklog;
    if (paused) {
        arm(Deadline::none);  // the server is the one that is behind
    } else if (phase_ != Phase::head) {
        arm(Deadline::body);
    } else if (headStarted_ || socket_->bytesAvailable() > 0) {
        arm(Deadline::head);
    } else if (pending() > 0) {
        arm(Deadline::none);
    } else {
        arm(anyRequest_ ? Deadline::idle : Deadline::first);
    }
}

void HttpConnection::onDeadline()
{
    const Deadline deadline = deadline_;
    // The timer has fired, so the state is cleared; otherwise arm() would take the same deadline
    // as still running and not start it.
    deadline_ = Deadline::none;
    if (!socket_)
        return;
    if (deadline == Deadline::head || deadline == Deadline::body) {
        fail({408, "request not finished in time"}, phase_ == Phase::head ? nullptr : &current_.head);
    } else if (deadline == Deadline::first || deadline == Deadline::idle) {
        if (socket_->bytesAvailable() > 0) {
            process();  // a request came just now: it is read and answered, not cut off
            return;
        }
        closing_ = true;
        reading_ = false;
        socket_->disconnectFromHost();
    }
}

QTcpSocket *HttpConnection::release()
{
    QTcpSocket *socket = socket_;
    if (!socket)
        return nullptr;
    reading_ = false;
    for (QTimer *timer : {&deadlineTimer_, &stallTimer_, &lingerTimer_, &pace_})
        timer->stop();
    // The socket is disconnected, detached from its parent and forgotten before finish() announces
    // the end, so deleting this object in response leaves it alive. The caller owns it from here
    // on.
    socket->disconnect(this);
    socket->setParent(nullptr);
    socket_ = nullptr;
    finish();
    return socket;
}

void HttpConnection::abort()
{
    if (socket_)
        socket_->abort();
    finish();
}

void HttpConnection::finish()
{
    // Several paths can lead here for one ending, such as abort() and the disconnected signal it
    // may cause; the flag keeps the signal to a single emission.
    if (finished_)
        return;
    finished_ = true;
    for (QTimer *timer : {&deadlineTimer_, &stallTimer_, &lingerTimer_, &pace_})
        timer->stop();
    emit finished(this);
}

} // namespace devserver
