// The local server as a hostile client meets it: malformed and oversized requests, bad body framing, clients that
// send too slowly or hold connections, too many connections, and oversized live channel messages. Everything over
// real sockets on 127.0.0.1, with short time-outs.
#include "devserver/dev_server.h"
#include "peer.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <memory>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace devserver;

namespace {

// One answer as read off the wire.
struct RawAnswer {
    // Stays 0 when the status line holds no readable number, which matches none of the codes the
    // tests expect.
    int status = 0;
    QByteArray head;
    QByteArray body;
};

// A client that writes raw bytes and reads back whatever the server answers, answer by answer.
class RawClient {
public:
    // from: the client's own address (another 127.x.y.z is another client to the server).
    explicit RawClient(quint16 port, const QHostAddress &from = {})
    {
        if (!from.isNull())
            socket.bind(from);
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.waitForConnected(5000);
    }

    void send(const QByteArray &bytes)
    {
        socket.write(bytes);
        socket.flush();
    }

    // Reads until count answers have come or the connection closed (or waitMs passed).
    QList<RawAnswer> answers(int count = 1, int waitMs = 5000)
    {
        // Consumed answers leave the buffer while unparsed bytes stay in it, so successive calls
        // on one client return successive answers.
        QElapsedTimer timer;
        timer.start();
        QList<RawAnswer> list;
        for (;;) {
            // Takes out every complete answer already received, so the list can be longer than
            // count. Tests that expect exactly one answer rely on seeing such extras.
            while (parseOne(&list)) {
            }
            if (list.size() >= count || timer.elapsed() > waitMs)
                break;
            // A closed socket may still hold unread bytes, so reading ends only when those are
            // used up too. An incomplete answer is left in the buffer.
            if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0) {
                if (!parseOne(&list))
                    break;
                continue;
            }
            // qWait runs the event loop while it waits. A plain sleep would stall the socket and
            // everything else this thread's loop drives.
            QTest::qWait(20);
            buffer += socket.readAll();
        }
        return list;
    }

    // True once the server closed the connection (within waitMs).
    bool closedWithin(int waitMs)
    {
        // Keeps reading while it waits, so a last answer sent just before the close ends up in the
        // buffer for the test to inspect.
        QElapsedTimer timer;
        timer.start();
        while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < waitMs) {
            QTest::qWait(20);
            buffer += socket.readAll();
        }
        return socket.state() != QAbstractSocket::ConnectedState;
    }

    QTcpSocket socket;
    // Bytes received but not yet taken out as an answer. Tests also search it directly for answers
    // that should or shouldn't have come.
    QByteArray buffer;

private:
    // Takes one complete answer off the front of the buffer. While the head or body is still
    // incomplete it returns false and removes nothing, so it can be called again once more bytes
    // arrive.
    bool parseOne(QList<RawAnswer> *list)
    {
        buffer += socket.readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        RawAnswer answer;
        answer.head = buffer.left(end);
        // The second word of the status line: "HTTP/1.1 408 ..." gives 408.
        answer.status = answer.head.split(' ').value(1).toInt();
        qint64 length = 0;
        // Splitting at line feeds leaves a carriage return on the values, which trimmed() drops.
        // "content-length:" is 15 characters long, hence mid(15). Without the field the length
        // stays 0 and the body is taken as empty.
        for (const QByteArray &line : answer.head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        // A 100 is an interim answer without a body. It is listed on its own, and the final answer
        // to the same request follows as a separate entry.
        if (answer.status == 100) {
            buffer.remove(0, end + 4);
            list->append(answer);
            return true;
        }
        // With the blank line at offset 120 and a length of 30, 154 bytes are needed: the head,
        // the 4 bytes of the blank line, then the body.
        if (buffer.size() < end + 4 + length)
            return false;
        answer.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        list->append(answer);
        return true;
    }
};

QByteArray repeated(const QByteArray &line, int times)
{
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += line;
    return out;
}

} // namespace

class DevServerLimitsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DevServer> server;

    // Replaces the running server, so port() and baseUrl() must be read after this call. A failed
    // QVERIFY2 returns from this helper only, not from the test that called it.
    void startWith(const HttpLimits &limits)
    {
        server.reset();
        Config config = Config::forTests();
        config.limits = limits;
        server = std::make_unique<DevServer>(config);
        QString error;
        QVERIFY2(server->start(&error), qPrintable(error));
    }

    // Shortens only the three time-outs and leaves the size and count limits at their defaults,
    // which the table of bad requests then meets. Waits in the tests are several times longer than
    // 600 ms to leave room for a slow machine.
    static HttpLimits quickLimits()
    {
        HttpLimits limits;
        limits.headTimeoutMs = 600;
        limits.bodyTimeoutMs = 600;
        limits.idleTimeoutMs = 600;
        return limits;
    }

private slots:
    void init() { startWith(quickLimits()); }
    void cleanup() { server.reset(); }

    // Rows expecting less than 400 mark the accepted side of a limit. Login answers 422 to an
    // empty JSON object, so that status shows the body was framed correctly and read.
    void badRequestsGetTheirStatus_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        // Neither prefix has its closing blank line, so each row can add fields before ending the
        // head itself.
        const QByteArray login = "POST /api/v1/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        const QByteArray version = "GET /api/v1/version HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        // What follows a bad length is a request of its own: it must never be answered as one.
        const QByteArray smuggled = "GET /api/v1/version HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

        QTest::newRow("length -1") << login + "Content-Length: -1\r\n\r\n" + smuggled << 400;
        // One more than the largest unsigned 64-bit number. If it wrapped to 0, the body would
        // seem empty and the bytes after it would be read as the next request.
        QTest::newRow("length 2^64") << login + "Content-Length: 18446744073709551616\r\n\r\n" + smuggled << 400;
        // One more than the largest signed 64-bit number, so a signed conversion must report
        // overflow rather than turn negative.
        QTest::newRow("length 2^63") << login + "Content-Length: 9223372036854775808\r\n\r\n" + smuggled << 400;
        QTest::newRow("length not a number") << login + "Content-Length: 12abc\r\n\r\n" + smuggled << 400;
        // Common number parsers accept a leading plus sign, but the field allows digits only.
        QTest::newRow("length with a sign") << login + "Content-Length: +2\r\n\r\n{}" << 400;
        QTest::newRow("length empty") << login + "Content-Length: \r\n\r\n{}" << 400;
        // The three body bytes would satisfy either length, so the refusal comes from the
        // disagreement and not from missing data.
        QTest::newRow("lengths that differ") << login + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{} " << 400;
        QTest::newRow("length list that differs") << login + "Content-Length: 2, 3\r\n\r\n{} " << 400;
        QTest::newRow("same length twice is read") << login + "Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}" << 422;
        // 16 * 1024 * 1024 is 16777216, so this is one byte too many. No body is sent: the head
        // alone must bring the refusal.
        QTest::newRow("body over 16 MB") << login + "Content-Length: 16777217\r\n\r\n" << 413;
        // Exactly at the limit. Expect makes the server answer before the body, so the row needn't
        // send 16 MB.
        QTest::newRow("body of 16 MB is announced") << login + "Content-Length: 16777216\r\nExpect: 100-continue\r\n\r\n"
                                                    << 100;
        // Two one-byte chunks, the second with an extension after its size, join to "{}".
        QTest::newRow("chunked body is read") << login + "Transfer-Encoding: chunked\r\n\r\n1\r\n{\r\n1;x=y\r\n}\r\n0\r\n\r\n"
                                              << 422;
        QTest::newRow("chunk size not hex") << login + "Transfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n" << 400;
        // A 1 followed by sixteen zeros in hex is 2^64. Wrapped to 0 it would look like the final
        // chunk.
        QTest::newRow("chunk size overflows") << login + "Transfer-Encoding: chunked\r\n\r\n10000000000000000\r\n" << 400;
        // Hex 1000001 is 16777217, one byte over the limit, and is refused on the announced size.
        QTest::newRow("chunks over 16 MB") << login + "Transfer-Encoding: chunked\r\n\r\n1000001\r\n" << 413;
        // After the one announced byte a line end must follow, but the closing brace stands there.
        QTest::newRow("chunk longer than its size") << login + "Transfer-Encoding: chunked\r\n\r\n1\r\n{}\r\n0\r\n\r\n" << 400;
        // The framing is valid here, but the gzip coding isn't supported. In the next row chunked
        // isn't last, so the end of the body can't be determined, and that is a malformed request.
        QTest::newRow("gzip then chunked") << login + "Transfer-Encoding: gzip, chunked\r\n\r\n" << 501;
        QTest::newRow("chunked not last") << login + "Transfer-Encoding: chunked, gzip\r\n\r\n" << 400;
        QTest::newRow("chunked twice") << login + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n" << 400;
        // Two ways of framing could put the end of the body in different places, so the request is
        // refused rather than one of them chosen.
        QTest::newRow("coding and length") << login + "Transfer-Encoding: chunked\r\nContent-Length: 2\r\n\r\n" + smuggled << 400;
        QTest::newRow("coding in HTTP/1.0") << QByteArray("POST /api/v1/auth/login HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n") << 400;
        QTest::newRow("no host") << QByteArray("GET /api/v1/version HTTP/1.1\r\n\r\n") << 400;
        QTest::newRow("two hosts") << version + "Host: other\r\n\r\n" << 400;
        QTest::newRow("HTTP/1.0 needs no host") << QByteArray("GET /api/v1/version HTTP/1.0\r\n\r\n") << 200;
        QTest::newRow("HTTP/2.0") << QByteArray("GET /api/v1/version HTTP/2.0\r\nHost: x\r\n\r\n") << 505;
        // A version has one digit on each side of the dot, so 1.10 is malformed, whereas 2.0 above
        // is well formed but unsupported.
        QTest::newRow("version not read") << QByteArray("GET /api/v1/version HTTP/1.10\r\nHost: x\r\n\r\n") << 400;
        QTest::newRow("request line without version") << QByteArray("GET /api/v1/version\r\nHost: x\r\n\r\n") << 400;
        QTest::newRow("request line with two spaces") << QByteArray("GET  /api/v1/version HTTP/1.1\r\nHost: x\r\n\r\n") << 400;
        QTest::newRow("target not a path") << QByteArray("GET api/v1/version HTTP/1.1\r\nHost: x\r\n\r\n") << 400;
        QTest::newRow("folded field") << version + "X-One: a\r\n  b\r\n\r\n" << 400;
        QTest::newRow("space before the colon") << version + "X-One : a\r\n\r\n" << 400;
        QTest::newRow("field without a colon") << version + "X-One\r\n\r\n" << 400;
        // The length of 14 is given explicitly because the constructor would otherwise stop at the
        // zero byte.
        QTest::newRow("control byte in a value") << version + QByteArray("X-One: a\0b\r\n\r\n", 14) << 400;
        QTest::newRow("bare carriage return") << version + "X-One: a\rb\r\n\r\n" << 400;
        QTest::newRow("head over 64 KB") << version + "X-Big: " + QByteArray(70 * 1024, 'a') + "\r\n\r\n" << 431;
        QTest::newRow("too many fields") << version + repeated("X-Field: 1\r\n", 101) + "\r\n" << 431;
        // Together with Host from the prefix this makes exactly 100 fields. The row above makes
        // 102.
        QTest::newRow("100 fields are read") << version + repeated("X-Field: 1\r\n", 99) + "\r\n" << 200;
        QTest::newRow("unknown expectation") << version + "Expect: something-else\r\n\r\n" << 417;
        QTest::newRow("bare line feeds are read") << QByteArray("GET /api/v1/version HTTP/1.1\nHost: x\n\n") << 200;
        QTest::newRow("empty lines before a request") << "\r\n\r\n" + version + "\r\n" << 200;
    }

    void badRequestsGetTheirStatus()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        RawClient client(server->port());
        client.send(request);
        // For refusals a second answer is asked for although none should come, which keeps the
        // client reading until the connection closes. Accepted requests may leave the connection
        // open, so there one answer is enough.
        const QList<RawAnswer> answers = client.answers(status < 400 ? 1 : 2, 3000);
        QVERIFY2(!answers.isEmpty(), client.buffer.constData());
        QCOMPARE(answers.first().status, status);
        if (status >= 400) {
            // A refusal ends the connection; nothing after it is read as a request.
            QCOMPARE(answers.size(), 1);
            QVERIFY(client.closedWithin(3000));
            const QJsonObject envelope = QJsonDocument::fromJson(answers.first().body).object();
            QVERIFY2(envelope.value(QStringLiteral("error")).isObject(), answers.first().body.constData());
        }
    }

    void pipelinedRequestsAreAnsweredInOrder()
    {
        RawClient client(server->port());
        // All three go out in one write. Their different statuses reveal any answer that is out of
        // order.
        client.send("GET /api/v1/version HTTP/1.1\r\nHost: x\r\n\r\n"
                    "GET /api/v1/nothing-here HTTP/1.1\r\nHost: x\r\n\r\n"
                    "POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}");
        const QList<RawAnswer> answers = client.answers(3);
        QCOMPARE(answers.size(), 3);
        QCOMPARE(answers.at(0).status, 200);
        QCOMPARE(answers.at(1).status, 404);
        QCOMPARE(answers.at(2).status, 422);
        QVERIFY(answers.at(0).head.contains("Server: vemba_devserver"));
    }

    void slowLorisIsCutOffWhileOthersAreServed()
    {
        RawClient slow(server->port());
        // The blank line that would end the head is left out on purpose.
        slow.send("GET /api/v1/version HTTP/1.1\r\nHost: x\r\n");
        Peer peer(server->baseUrl());
        QElapsedTimer timer;
        timer.start();
        int served = 0;
        // A header line every 100 ms never finishes the head: the connection goes after the head time-out.
        while (slow.socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 5000) {
            slow.send("X-Slow: 1\r\n");
            if (peer.get(QStringLiteral("/version")).status == 200)
                ++served;
            QTest::qWait(100);
            slow.buffer += slow.socket.readAll();
        }
        QVERIFY(slow.closedWithin(1000));
        // If each new line restarted the head time-out, the loop would run its full 5 s and fail
        // here.
        QVERIFY(timer.elapsed() < 4000);
        QVERIFY(served > 0);
        QVERIFY2(slow.buffer.startsWith("HTTP/1.1 408 "), slow.buffer.constData());
        QCOMPARE(peer.get(QStringLiteral("/version")).status, 200);
    }

    void slowBodyIsCutOff()
    {
        RawClient slow(server->port());
        // The head is complete but only 2 of the 10 announced bytes follow, so the body time-out
        // is the one that applies.
        slow.send("POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n{\"");
        const QList<RawAnswer> answers = slow.answers(1, 3000);
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.first().status, 408);
        QVERIFY(slow.closedWithin(2000));
    }

    void idleConnectionsAreClosed_data()
    {
        QTest::addColumn<bool>("afterARequest");
        QTest::newRow("never sends") << false;
        QTest::newRow("kept alive after an answer") << true;
    }

    void idleConnectionsAreClosed()
    {
        QFETCH(bool, afterARequest);
        RawClient client(server->port());
        if (afterARequest) {
            client.send("GET /api/v1/version HTTP/1.1\r\nHost: x\r\n\r\n");
            QCOMPARE(client.answers(1).value(0).status, 200);
        }
        QVERIFY(client.closedWithin(3000));
        // answers() has already removed the 200 from the buffer in the second row, so whatever is
        // left came afterwards.
        QVERIFY(!client.buffer.contains("HTTP/1.1 408"));  // nothing was asked: nothing to answer
    }

    void idleCrowdIsTurnedAwayThenCutOff()
    {
        HttpLimits limits = quickLimits();
        limits.maxConnections = 5;
        // Slightly longer than usual, so that all five connections and the extra one are made
        // before the first is cut off.
        limits.idleTimeoutMs = limits.headTimeoutMs = 800;
        startWith(limits);
        std::vector<std::unique_ptr<RawClient>> crowd;
        for (int i = 0; i < 5; ++i)
            crowd.push_back(std::make_unique<RawClient>(server->port()));
        // A client can count as connected before the server has accepted it, so the test waits for
        // the server's own count before trying one more.
        QTRY_COMPARE(server->front().openConnections(), 5);
        // One more is answered at once with 503 and closed.
        RawClient extra(server->port());
        const QList<RawAnswer> turned = extra.answers(1, 3000);
        QCOMPARE(turned.value(0).status, 503);
        QVERIFY(extra.closedWithin(2000));
        // The crowd sends nothing and is cut off: then everybody else gets in again.
        for (auto &member : crowd)
            QVERIFY(member->closedWithin(3000));
        QCOMPARE(Peer(server->baseUrl()).get(QStringLiteral("/version")).status, 200);
    }

    // One client cannot lock the others out: at the cap, idle and slow-header connections give way to newcomers
    // from other addresses (the hog's own extra connections are turned away), and when many clients poll at the
    // cap every request gets an answer (200, or 503 with Retry-After), none a connection closed without one.
    void crowdedListenerAnswersEveryone_data()
    {
        QTest::addColumn<QString>("crowd");
        QTest::newRow("one client's idle sockets, four times the cap") << QStringLiteral("idle");
        QTest::newRow("one client sending its headers slowly on every place") << QStringLiteral("slowHeaders");
        QTest::newRow("many clients polling at the cap") << QStringLiteral("polls");
        QTest::newRow("a turned-away client that already sent its request") << QStringLiteral("turnedAway");
    }

    void crowdedListenerAnswersEveryone()
    {
        QFETCH(QString, crowd);
        HttpLimits limits;  // the time-outs of a real server: only the cap makes room
        limits.maxConnections = 16;
        startWith(limits);
        const quint16 port = server->port();
        const QByteArray poll = "GET /api/v1/version HTTP/1.1\r\nHost: x\r\n\r\n";

        if (crowd == QLatin1String("polls")) {
            // 60 programs' HTTP clients (each its own, as on 60 screens) poll at once, five rounds, on 16 places.
            std::vector<std::unique_ptr<QNetworkAccessManager>> clients;
            for (int i = 0; i < 60; ++i)
                clients.push_back(std::make_unique<QNetworkAccessManager>());
            int answered = 0, served = 0;
            QStringList unanswered;
            for (int round = 0; round < 5; ++round) {
                std::vector<std::unique_ptr<QNetworkReply>> replies;
                for (auto &client : clients)
                    replies.emplace_back(client->get(QNetworkRequest(QUrl(server->base() + QStringLiteral("/version")))));
                QTRY_VERIFY_WITH_TIMEOUT(std::all_of(replies.begin(), replies.end(),
                                                     [](const auto &reply) { return reply->isFinished(); }),
                                         20000);
                for (const auto &reply : replies) {
                    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                    if (status == 0) {
                        unanswered.append(reply->errorString());
                        continue;
                    }
                    QVERIFY2(status == 200 || (status == 503 && reply->hasRawHeader("Retry-After")), QByteArray::number(status));
                    ++answered;
                    served += status == 200 ? 1 : 0;
                }
            }
            QVERIFY2(unanswered.isEmpty(), qPrintable(QStringLiteral("%1 polls closed without an answer: %2")
                                                          .arg(unanswered.size()).arg(unanswered.value(0))));
            QCOMPARE(answered, 5 * 60);
            QVERIFY(served > 0);
            return;
        }

        if (crowd == QLatin1String("turnedAway")) {
            // The places are taken by this address; its next connection asks at once and is turned away. It must read
            // the 503 and then an orderly end: a reset there loses the answer on some systems.
            std::vector<std::unique_ptr<RawClient>> holders;
            for (int i = 0; i < limits.maxConnections; ++i) {
                holders.push_back(std::make_unique<RawClient>(port));
                QTest::qWait(1);
            }
            QTRY_COMPARE(server->front().openConnections(), limits.maxConnections);
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            QVERIFY(fd >= 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            QCOMPARE(::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
            QCOMPARE(::send(fd, poll.constData(), size_t(poll.size()), 0), ssize_t(poll.size()));
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            QByteArray received;
            int end = 1;  // 0: orderly end, -1: reset
            QElapsedTimer timer;
            timer.start();
            while (end == 1 && timer.elapsed() < 5000) {
                QTest::qWait(10);  // the server runs in this thread
                char buffer[4096];
                for (;;) {
                    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                    if (n > 0) {
                        received.append(buffer, n);
                        continue;
                    }
                    if (n == 0)
                        end = 0;
                    else if (errno != EAGAIN && errno != EWOULDBLOCK)
                        end = -1;
                    break;
                }
            }
            ::close(fd);
            QVERIFY2(received.startsWith("HTTP/1.1 503 ") && received.contains("Retry-After: "), received.constData());
            QVERIFY2(end == 0, end < 0 ? "the connection was reset under its answer" : "the connection was not closed");
            return;
        }

        // The hog, on 127.0.0.1, takes every place and more.
        std::vector<std::unique_ptr<RawClient>> hog;
        const int hogSockets = crowd == QLatin1String("idle") ? 4 * limits.maxConnections : limits.maxConnections;
        for (int i = 0; i < hogSockets; ++i) {
            hog.push_back(std::make_unique<RawClient>(port));
            if (crowd == QLatin1String("slowHeaders"))
                hog.back()->send("GET /api/v1/version HTTP/1.1\r\nHost: x\r\n");
            QTest::qWait(1);
        }
        QTRY_VERIFY(server->front().openConnections() >= limits.maxConnections);
        // Others, from 127.0.0.2 and 127.0.0.3, are served every time, each on a new connection.
        for (int i = 0; i < 12; ++i) {
            if (crowd == QLatin1String("slowHeaders"))
                for (auto &member : hog)
                    if (member->socket.state() == QAbstractSocket::ConnectedState)
                        member->send("X-Slow: 1\r\n");
            RawClient other(port, QHostAddress(i % 2 ? QStringLiteral("127.0.0.2") : QStringLiteral("127.0.0.3")));
            QCOMPARE(other.socket.state(), QAbstractSocket::ConnectedState);
            other.send(poll);
            const QList<RawAnswer> answers = other.answers(1, 5000);
            QCOMPARE(answers.size(), 1);
            QCOMPARE(answers.first().status, 200);
        }
        QVERIFY(server->front().openConnections() <= limits.maxConnections + 2);
    }

    void expectContinueAnswersBeforeTheBody()
    {
        RawClient client(server->port());
        client.send("POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nExpect: 100-continue\r\n\r\n");
        QCOMPARE(client.answers(1).value(0).status, 100);
        // The body is held back until the 100 has arrived; the second answers() call then returns
        // only the final answer.
        client.send("{}");
        QCOMPARE(client.answers(1).value(0).status, 422);
    }

    void largeBodyWithinTheLimitIsRead()
    {
        const DeviceHandle device = server->bindStation();
        Peer peer(server->baseUrl());
        peer.authorization = device.authorization();
        // The 8 MB of padding keeps the body under the 16 MB limit. The later insert replaces the
        // same key with 17 MB, so only the size differs between the two requests.
        QJsonObject body{{QStringLiteral("restaurantId"), server->demo().restaurantId},
                         {QStringLiteral("status"), QStringLiteral("STOP_LIST")},
                         {QStringLiteral("padding"), QString(8 * 1024 * 1024, QLatin1Char('x'))}};
        const Answer answer = peer.put(QStringLiteral("/kds/product-variants/pv-plov/availability"), body);
        QCOMPARE(answer.status, 200);
        body.insert(QStringLiteral("padding"), QString(17 * 1024 * 1024, QLatin1Char('x')));
        QCOMPARE(peer.put(QStringLiteral("/kds/product-variants/pv-plov/availability"), body).status, 413);
    }

    void liveChannelLimits()
    {
        HttpLimits limits = quickLimits();
        limits.maxLiveConnections = 2;
        limits.maxLiveMessageBytes = 4096;
        startWith(limits);
        QUrl url = server->baseUrl();
        url.setScheme(QStringLiteral("ws"));
        url.setPath(url.path() + QStringLiteral("/realtime"));

        // A message over the cap closes the channel with "too much data".
        LiveClient big(url);
        QVERIFY(big.connectNow());
        big.socket.sendTextMessage(QString(5000, QLatin1Char('a')));
        QVERIFY(big.waitClosed());
        QCOMPARE(big.closeCode, QWebSocketProtocol::CloseCodeTooMuchData);
        // The closed channel must be off the server's count first, or it would still hold one of
        // the two places needed below.
        QTRY_COMPARE(server->front().liveSockets(), 0);

        // Two channels at a time; the third upgrade is refused.
        LiveClient first(url), second(url);
        QVERIFY(first.connectNow());
        QVERIFY(second.connectNow());
        LiveClient third(url);
        // QWebSocket has both a getter and a signal named error; qOverload picks the signal.
        QSignalSpy refused(&third.socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error));
        QVERIFY(refused.wait(5000));
        QVERIFY(third.socket.state() != QAbstractSocket::ConnectedState);
        // After the refusal, a channel opened earlier must still be able to authenticate and
        // become ready.
        const DeviceHandle device = server->bindStation();
        first.sendAuth(device.authorization());
        QVERIFY(first.waitFor(QStringLiteral("ready")));
    }
};

// Sets up a QCoreApplication, so the sockets get an event loop but no display is needed.
QTEST_GUILESS_MAIN(DevServerLimitsTest)
#include "tst_devserver_limits.moc"
