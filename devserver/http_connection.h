#pragma once

#include "devserver/api_exchange.h"
#include "devserver/http_head.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

namespace devserver {

// One request read whole off a connection.
struct IncomingRequest {
    RequestHead head;
    QByteArray body;
    QHostAddress peer;
};

// What the connection does once an answer is written: stay open for the next request, close, or drop at once
// without writing anything.
enum class AfterAnswer { keep, close, abort };

// One answer: its bytes (status line, fields and body, or only the head when a stream follows), and perhaps a body
// made while it is sent.
struct OutgoingAnswer {
    QByteArray bytes;
    std::shared_ptr<BodySource> stream;
    AfterAnswer after = AfterAnswer::keep;
};

// One HTTP/1.1 connection: reads requests one after another within the listener's limits and time-outs, hands each
// whole request on, and writes the answers in the order of their requests however late each is made. A request that
// cannot be read is answered with its status and ends the connection; a client that is too slow is cut off. It
// reads no further ahead than a few requests and stops reading while the client does not take its answers.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    struct Handlers {
        // A whole request; its answer goes to deliver(slot, ...).
        std::function<void(HttpConnection &, IncomingRequest, quint64 slot)> request;
        // A request that cannot be taken (head: what was read of it, or null); the answer goes to slot and must close.
        std::function<void(HttpConnection &, const RequestHead *head, const HeadProblem &, quint64 slot)> problem;
        // A request to upgrade to a WebSocket, not yet taken off the socket. True when the socket was released to the
        // WebSocket server; false when it was refused (answered through slot, or not at all).
        std::function<bool(HttpConnection &, const RequestHead &, quint64 slot)> upgrade;
    };

    // Takes the socket (which becomes its child).
    HttpConnection(QTcpSocket *socket, const HttpLimits &limits, Handlers handlers, QObject *parent = nullptr);
    ~HttpConnection() override;

    QTcpSocket *socket() const { return socket_; }
    bool connected() const;
    // Writes the answer of a place in line once every answer before it is written.
    void deliver(quint64 slot, OutgoingAnswer answer);
    // Hands the socket over (to the WebSocket server) untouched: nothing more is read or written here.
    QTcpSocket *release();
    void abort();

    // How far the connection is, for a listener that must make room: waiting for its first request or kept alive
    // after answers, part of a request's head or body come, or a request being answered (or closing).
    enum class Stage { fresh, idle, partialHead, partialBody, busy };
    Stage stage() const;
    // How long it has been in its stage.
    qint64 stageAgeMs() const { return stageClock_.elapsed(); }
    // It holds one of the listener's places (not closing, not over).
    bool holdsPlace() const { return socket_ && !closing_ && !finished_; }
    QHostAddress peer() const { return peer_; }
    // Closed to make room: a waiting connection simply; one in the middle of a request gets the answer given (it
    // must say "Connection: close"). Not for a busy one.
    void shed(const QByteArray &answer);
    // Turned away: the answer is written at once and the connection closes, reading and throwing away what the
    // client still sends for a moment, so that the answer is not lost under a reset.
    // linger false: closed as soon as the answer is written (when many turned-away connections are closing already).
    void refuse(const QByteArray &answer, bool linger = true);

signals:
    // The connection is over (closed, dropped or released): it can be deleted.
    void finished(devserver::HttpConnection *connection);

private:
    enum class Phase { head, body, chunkSize, chunkData, chunkEnd, trailer };
    enum class Deadline { none, first, idle, head, body };

    void process();
    void schedule();
    bool readHead();
    bool readBody();
    bool readChunked();
    void dispatch();
    void fail(const HeadProblem &problem, const RequestHead *head = nullptr);
    quint64 reserve() { return reserved_++; }
    quint64 pending() const { return reserved_ - written_; }
    void flush();
    void pump();
    void endStream();
    void closeWhenWritten();
    void arm(Deadline deadline);
    void updateDeadline();
    void onDeadline();
    void onBytesWritten();
    void discardInput();
    void finish();

    QPointer<QTcpSocket> socket_;
    HttpLimits limits_;
    Handlers handlers_;
    QHostAddress peer_;

    Phase phase_ = Phase::head;
    bool reading_ = true;           // false once no further request is read (close asked, failed, released)
    bool anyRequest_ = false;       // a request has been read: the wait before the next one is the idle time-out
    bool headStarted_ = false;      // bytes of the next request have come
    bool scheduled_ = false;
    bool closing_ = false;          // closes once everything is written
    bool finished_ = false;
    bool lingerFirst_ = false;      // closing waits for input even when none has come yet (a refusal)
    bool lingered_ = false;
    Stage stage_ = Stage::fresh;
    QElapsedTimer stageClock_;
    qint64 remaining_ = 0;          // bytes of the body or chunk still to come
    qint64 trailerBytes_ = 0;
    qint64 discarded_ = 0;          // input thrown away while closing
    IncomingRequest current_;

    quint64 reserved_ = 0;
    quint64 written_ = 0;
    std::map<quint64, OutgoingAnswer> ready_;

    std::shared_ptr<BodySource> stream_;
    AfterAnswer afterStream_ = AfterAnswer::keep;
    qint64 streamSent_ = 0;
    QElapsedTimer streamClock_;
    QTimer pace_;                   // the next piece of a slowed-down stream

    Deadline deadline_ = Deadline::none;
    QTimer deadlineTimer_;
    QTimer stallTimer_;             // the client takes none of the answer
    QTimer lingerTimer_;            // closing: input is read and thrown away until it stops
    QElapsedTimer lingerClock_;
};

} // namespace devserver
