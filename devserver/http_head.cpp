/*
 * Finds where an HTTP/1.x request head ends, turns that head into its parts and the framing of the
 * body, and reads the size line of a chunk. headEnd can be asked again as a buffer grows;
 * parseRequestHead expects the bytes up to the offset it returns and refuses text beyond the head.
 * The parser first splits lines, then checks the request line and the syntax of the fields, and
 * only then interprets the fields that govern connection and body. The first failing check decides
 * the reported status, so the order of checks matters. No state is kept between calls.
 */
#include "devserver/http_head.h"

#include <cctype>
#include <limits>

namespace devserver {

namespace {

// Explicit ASCII ranges keep the result independent of the locale, and bytes above 0x7F fall
// through to the default.
bool isTokenChar(char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
        return true;
    default:
        return false;
    }
}

bool isToken(const QByteArray &text)
{
    // The loop below would accept an empty text, and with it an empty method.
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (!isTokenChar(c))
            return false;
    return true;
}

// A field value may hold visible characters, spaces, tabs and bytes above 0x7F; no other control characters.
bool isFieldValue(const QByteArray &value)
{
    for (char c : value) {
        // Where char is signed, a byte such as 0xE9 is negative and would count as below 0x20
        // without the cast.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f)
            return false;
    }
    return true;
}

// Strips spaces and tabs only. QByteArray::trimmed would also remove vertical tabs and form feeds,
// hiding them from the isFieldValue check that follows. A value of nothing but blanks becomes
// empty.
QByteArray trimmedField(const QByteArray &value)
{
    qsizetype begin = 0, end = value.size();
    while (begin < end && (value.at(begin) == ' ' || value.at(begin) == '\t'))
        ++begin;
    while (end > begin && (value.at(end - 1) == ' ' || value.at(end - 1) == '\t'))
        --end;
    return value.mid(begin, end - begin);
}

// The elements of a comma-separated field value, trimmed, empty ones left out.
QList<QByteArray> listOf(const QByteArray &value)
{
    QList<QByteArray> items;
    for (const QByteArray &part : value.split(',')) {
        const QByteArray item = trimmedField(part);
        if (!item.isEmpty())
            items.append(item);
    }
    return items;
}

// A Content-Length element: decimal digits only, at most the largest qint64.
std::optional<qint64> lengthOf(const QByteArray &text)
{
    if (text.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const quint64 digit = quint64(c - '0');
        // Tests before multiplying, so the value cannot pass the limit: after 922337203685477580 a
        // digit 7 still fits, giving 9223372036854775807, while an 8 is refused.
        if (value > (quint64(std::numeric_limits<qint64>::max()) - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return qint64(value);
}

} // namespace

// Returns the offset just past the blank line, or -1 while more bytes are needed. Lines may end in
// LF or CRLF, even mixed: "GET / HTTP/1.1\r\nHost: a\r\n\r\n" gives 27, its full length.
qsizetype headEnd(QByteArrayView data)
{
    // Blank lines before the request line are skipped, otherwise "\r\n\r\n" in front of a request
    // would pass for a complete head. The result still counts from the start of data, so they
    // remain part of the head.
    qsizetype start = 0;
    while (start < data.size()) {
        if (data[start] == '\n')
            ++start;
        else if (data[start] == '\r' && start + 1 < data.size() && data[start + 1] == '\n')
            start += 2;
        else
            break;
    }
    for (qsizetype i = start; i < data.size(); ++i) {
        if (data[i] != '\n')
            continue;
        if (i + 1 < data.size() && data[i + 1] == '\n')
            return i + 2;
        if (i + 2 < data.size() && data[i + 1] == '\r' && data[i + 2] == '\n')
            return i + 3;
    }
    return -1;
}

// Reads hex digits, optional blanks and an optional extension after ';', which is checked for
// control characters but otherwise ignored: "1a;x=y" gives 26. The line must come without its line
// ending, since a trailing CR is refused.
std::optional<qint64> parseChunkSize(QByteArrayView line)
{
    qsizetype digits = 0;
    qint64 size = 0;
    while (digits < line.size()) {
        const char c = line[digits];
        int value;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        else
            break;
        // Leading zeros count as digits too, so sixteen digits are refused even when the number is
        // small.
        if (digits >= 15)  // 60 bits: far more than any body this server takes
            return std::nullopt;
        size = size * 16 + value;
        ++digits;
    }
    // Without this, a line lacking digits would read as size 0, which marks the last chunk.
    if (digits == 0)
        return std::nullopt;
    qsizetype rest = digits;
    while (rest < line.size() && (line[rest] == ' ' || line[rest] == '\t'))
        ++rest;
    if (rest < line.size() && line[rest] != ';')
        return std::nullopt;
    for (qsizetype i = rest; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f)
            return std::nullopt;
    }
    return size;
}

HeadResult parseRequestHead(QByteArrayView view, const HttpLimits &limits)
{
    HeadResult result;
    RequestHead &head = result.head;
    // Returns a copy of the result as filled so far, so a failed parse can carry a partial head;
    // check the problem before using it.
    auto fail = [&result](int status, const char *reason) {
        result.problem = HeadProblem{status, QByteArray(reason)};
        return result;
    };
    // Checked before the bytes are copied; skipped blank lines count towards the limit.
    if (view.size() > limits.maxHeadBytes)
        return fail(431, "request head too large");

    const QByteArray text = view.toByteArray();
    QList<QByteArray> lines;
    qsizetype position = 0;
    while (position < text.size()) {
        qsizetype newline = text.indexOf('\n', position);
        if (newline < 0)
            newline = text.size();
        QByteArray line = text.mid(position, newline - position);
        if (line.endsWith('\r'))
            line.chop(1);
        // One CR before the newline belongs to the line ending. Any other is refused, because a
        // reader taking a bare CR as a line end would see different lines.
        if (line.contains('\r'))
            return fail(400, "carriage return inside a line");
        lines.append(line);
        position = newline + 1;
    }
    // Skips the same leading blank lines as headEnd.
    qsizetype first = 0;
    while (first < lines.size() && lines.at(first).isEmpty())
        ++first;
    if (first >= lines.size())
        return fail(400, "no request line");

    // Request line: method SP target SP version.
    const QList<QByteArray> parts = lines.at(first).split(' ');
    // Splitting at each single space makes a doubled space yield an extra empty part, so "GET  /
    // HTTP/1.1" has four parts and is refused.
    if (parts.size() != 3 || !isToken(parts.at(0)) || parts.at(1).isEmpty())
        return fail(400, "malformed request line");
    for (char c : parts.at(1)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f)
            return fail(400, "malformed request target");
    }
    const QByteArray &version = parts.at(2);
    // The size test comes first and keeps the fixed indexes in range. "HTTP/1.10" has nine bytes
    // and fails here with 400, while the well-formed "HTTP/2.0" reaches the 505 below.
    if (version.size() != 8 || !version.startsWith("HTTP/") || version.at(6) != '.' ||
        !std::isdigit(static_cast<unsigned char>(version.at(5))) || !std::isdigit(static_cast<unsigned char>(version.at(7))))
        return fail(400, "malformed HTTP version");
    if (version.at(5) != '1' || (version.at(7) != '0' && version.at(7) != '1'))
        return fail(505, "HTTP version not supported");
    head.method = parts.at(0);
    head.target = parts.at(1);
    head.minorVersion = version.at(7) - '0';

    // Header fields, up to the blank line that ends the head.
    qsizetype index = first + 1;
    for (; index < lines.size() && !lines.at(index).isEmpty(); ++index) {
        const QByteArray &line = lines.at(index);
        if (line.startsWith(' ') || line.startsWith('\t'))
            return fail(400, "folded header field");
        const qsizetype colon = line.indexOf(':');
        // The name runs right up to the colon, so "Host : a" fails: a space is no token character.
        if (colon <= 0 || !isToken(line.left(colon)))
            return fail(400, "malformed header field");
        const QByteArray value = trimmedField(line.mid(colon + 1));
        if (!isFieldValue(value))
            return fail(400, "control character in a header field");
        // Tested before appending, so exactly maxHeaderFields fields are accepted.
        if (head.headers.size() >= limits.maxHeaderFields)
            return fail(431, "too many header fields");
        head.headers.append({line.left(colon), value});
    }
    for (; index < lines.size(); ++index)
        if (!lines.at(index).isEmpty())
            return fail(400, "text after the end of the head");

    // Fields may repeat and come in any order, so rules that depend on several of them wait until
    // the loop is done. The given flags are separate from the lists because "Transfer-Encoding: ,"
    // adds no coding yet must not pass for a request without that field.
    int hosts = 0;
    QList<qint64> lengths;
    bool lengthGiven = false;
    QList<QByteArray> codings;
    bool codingGiven = false;
    bool keepAlive = false;
    for (const auto &[name, value] : head.headers) {
        if (name.compare("host", Qt::CaseInsensitive) == 0) {
            ++hosts;
        } else if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
            lengthGiven = true;
            const QList<QByteArray> items = listOf(value);
            // Refusing an empty list here guarantees that lengths has a first element whenever
            // lengthGiven is set.
            if (items.isEmpty())
                return fail(400, "empty Content-Length");
            for (const QByteArray &item : items) {
                const auto length = lengthOf(item);
                if (!length)
                    return fail(400, "Content-Length is not a number in range");
                lengths.append(*length);
            }
        } else if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0) {
            codingGiven = true;
            // Codings keep their order across repeated fields, since the last one matters below;
            // lower case makes "Chunked" match.
            for (const QByteArray &item : listOf(value))
                codings.append(item.toLower());
        } else if (name.compare("expect", Qt::CaseInsensitive) == 0) {
            for (const QByteArray &item : listOf(value)) {
                if (item.compare("100-continue", Qt::CaseInsensitive) != 0)
                    return fail(417, "unsupported expectation");
                head.expectContinue = true;
            }
        } else if (name.compare("connection", Qt::CaseInsensitive) == 0) {
            for (const QByteArray &item : listOf(value)) {
                if (item.compare("close", Qt::CaseInsensitive) == 0)
                    head.close = true;
                else if (item.compare("keep-alive", Qt::CaseInsensitive) == 0)
                    keepAlive = true;
            }
        } else if (name.compare("upgrade", Qt::CaseInsensitive) == 0) {
            for (const QByteArray &item : listOf(value))
                if (item.compare("websocket", Qt::CaseInsensitive) == 0)
                    head.upgrade = true;
        }
    }
    if (head.minorVersion == 1 && hosts == 0)
        return fail(400, "no Host header");
    if (hosts > 1)
        return fail(400, "more than one Host header");
    // HTTP/1.0 closes unless keep-alive is listed. If close is listed as well, it wins, as nothing
    // clears the flag.
    if (head.minorVersion == 0 && !keepAlive)
        head.close = true;

    if (codingGiven) {
        if (head.minorVersion == 0)
            return fail(400, "Transfer-Encoding in an HTTP/1.0 request");
        // The two fields could disagree about where the body ends, so neither is preferred.
        if (lengthGiven)
            return fail(400, "both Transfer-Encoding and Content-Length");
        // The order of these checks separates bad framing from a coding that is merely
        // unsupported: "chunked, gzip" and "chunked, chunked" give 400, "gzip, chunked" gives 501.
        if (codings.isEmpty() || codings.constLast() != "chunked")
            return fail(400, "chunked is not the final transfer coding");
        if (codings.count("chunked") > 1)
            return fail(400, "chunked more than once");
        if (codings.size() > 1)
            return fail(501, "unsupported transfer coding");
        head.framing.kind = BodyFraming::Kind::chunked;
    } else if (lengthGiven) {
        // Repeated lengths are accepted when they agree: "5, 5" means 5, "5, 6" is refused.
        for (qint64 length : lengths)
            if (length != lengths.constFirst())
                return fail(400, "conflicting Content-Length values");
        head.framing.length = lengths.constFirst();
        if (head.framing.length > limits.maxBodyBytes)
            return fail(413, "body too large");
        // A length of 0 is reported as no body, so a reader need not wait for bytes.
        head.framing.kind = head.framing.length > 0 ? BodyFraming::Kind::length : BodyFraming::Kind::none;
    }
    return result;
}

} // namespace devserver
