#pragma once

#include <algorithm>

#include "devserver/api_exchange.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace devserver {

// The sizes and time-outs of one listener. A request beyond a size is refused with its status; a client that holds
// a connection without finishing its request is cut off; more connections than allowed are turned away.
struct HttpLimits {
    int maxHeadBytes = 64 * 1024;            // request line and header fields together (431 beyond)
    int maxHeaderFields = 100;               // (431 beyond)
    qint64 maxBodyBytes = 16 * 1024 * 1024;  // (413 beyond)
    int maxConnections = 256;                // open HTTP connections; at the cap room is made (below) or 503
    int maxConnectionsPerAddress = 0;        // one address's share at the cap (0: a quarter of maxConnections)
    int maxPipelined = 16;                   // requests of one connection read ahead of their answers
    int headTimeoutMs = 15000;               // from the connection (or a request's first byte) to its whole head
    int bodyTimeoutMs = 60000;               // from the head to the whole body
    int idleTimeoutMs = 60000;               // a kept-alive connection with nothing to do; a reader that takes nothing
    int maxLiveConnections = 256;            // live channel connections (503 beyond)
    int maxLiveMessageBytes = 64 * 1024;     // one live channel message (the channel is closed with 1009 beyond)

    int addressShare() const { return maxConnectionsPerAddress > 0 ? maxConnectionsPerAddress : std::max(1, maxConnections / 4); }
};

// How a request's body is framed.
struct BodyFraming {
    enum class Kind { none, length, chunked };
    Kind kind = Kind::none;
    qint64 length = 0;
};

// A request head as it came: request line and header fields, with what they say about the connection.
struct RequestHead {
    QByteArray method;
    QByteArray target;         // as sent: "/api/v1/version?x=1"
    int minorVersion = 1;      // HTTP/1.0 or HTTP/1.1
    HeaderList headers;
    BodyFraming framing;
    bool close = false;        // the connection ends after the answer
    bool expectContinue = false;
    bool upgrade = false;      // asks for a WebSocket ("Upgrade: websocket")
};

// Why a request cannot be taken: the status to answer and a short reason for the log.
struct HeadProblem {
    int status = 400;
    QByteArray reason;
};

struct HeadResult {
    RequestHead head;
    std::optional<HeadProblem> problem;
};

// Where the head in data ends: the index just past the blank line (CRLF CRLF, or bare LFs), or -1 while it has not
// come. Empty lines before the request line are counted as part of the head.
qsizetype headEnd(QByteArrayView data);

// Reads a whole head (up to and including its blank line). Refuses a malformed request line or field (400), a
// version other than HTTP/1.0 and 1.1 (505), too many or too long fields (431), a missing or repeated Host in
// HTTP/1.1 (400), a Content-Length that is not one plain decimal number or that differs between its copies (400), a
// body larger than the limit (413), a transfer coding other than plain "chunked" (501, or 400 for a malformed one
// or one next to a Content-Length), and an expectation other than "100-continue" (417).
HeadResult parseRequestHead(QByteArrayView head, const HttpLimits &limits);

// Reads a chunk-size line (without its line end): the size, or none when it is not hexadecimal digits with optional
// extensions or does not fit in 60 bits.
std::optional<qint64> parseChunkSize(QByteArrayView line);

} // namespace devserver
