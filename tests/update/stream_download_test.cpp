// The streamed download under the installer download (kit/net streamDownload) against the scripted
// server: the body handed on in order with its progress, and each way a download ends without it.

#include "kit/net/offline_exception.h"
#include "kit/net/stream_download.h"
#include "kit/net/transport_error.h"

#include "task_wait.h"
#include "test_server.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

// Letters run through the alphabet and shift by 0, 1 or 2 from one 4096-byte block to the next, so
// bytes moved by a multiple of 26 across a block edge do not pass for the original. Byte 4096 is
// 'a' + 14 + 1 = 'p', where the plain alphabet would give 'o'.
QByteArray body(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26 + i / 4096 % 3);
    return bytes;
}

} // namespace

// Qt Test runs init() before every test row, so a row starts with a fresh server and empty
// records. The tests script a reply, run the download to its end with waitForTask(), then compare
// what the sink and the progress callback left in the two members.
class TestStreamDownload : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestServer> server;
    QByteArray received;
    QList<QPair<qint64, qint64>> progress;

    // The request the tests start from; a row that needs another limit, address or sink changes
    // its own copy. The callbacks hold this, so they write to the members of the running test.
    StreamRequest request(const QString &path)
    {
        StreamRequest result;
        result.url = QUrl(server->url(path));
        result.timeout = 2s;
        result.sink = [this](QByteArrayView piece) {
            // The view is copied into received at once, as it does not own its bytes. Returning
            // true lets the download go on; the "sink" row of failures() returns false to end it.
            received += piece.toByteArray();
            return true;
        };
        result.progress = [this](qint64 got, qint64 total) { progress.append({got, total}); };
        return result;
    }

private slots:
    void init()
    {
        server = std::make_unique<TestServer>();
        QVERIFY(server->listen());
        received.clear();
        progress.clear();
    }

    void wholeBody_data()
    {
        QTest::addColumn<bool>("announced");
        QTest::newRow("with Content-Length") << true;
        QTest::newRow("to the end of the connection") << false;
    }

    void wholeBody()
    {
        QFETCH(bool, announced);
        // 3145745 bytes: large enough for more than one progress report, and with 17 bytes over
        // the round size so that the last piece is an uneven one.
        const QByteArray data = body(3 * 1024 * 1024 + 17);
        TestReply reply = TestReply::generated(200, data.size(), [data](qint64 offset, qint64 length) {
            return data.mid(offset, length);
        });
        if (!announced)
            reply = reply.withoutLength();
        server->on("GET", QStringLiteral("/file.exe"), reply);
        const StreamResponse response = waitForTask(streamDownload(request(QStringLiteral("/file.exe"))));
        QCOMPARE(response.status, 200);
        QCOMPARE(response.bytes, data.size());
        QVERIFY(received == data);
        QVERIFY(progress.size() > 1);
        // The last report counts the whole body. Its total is the announced length, or -1 when the
        // reply had no Content-Length: {3145745, 3145745} against {3145745, -1}.
        QCOMPARE(progress.last(), (QPair<qint64, qint64>(data.size(), announced ? data.size() : -1)));
    }

    // A body of another status is not handed on.
    void otherStatus()
    {
        // An HTTP error is an answer, not a failure: the task returns normally with the status,
        // and neither callback is called for the error's body.
        server->on("GET", QStringLiteral("/file.exe"), TestReply::error(404, "NOT_FOUND", "gone"));
        const StreamResponse response = waitForTask(streamDownload(request(QStringLiteral("/file.exe"))));
        QCOMPARE(response.status, 404);
        QCOMPARE(response.bytes, 0);
        QVERIFY(received.isEmpty());
        QVERIFY(progress.isEmpty());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("fault");
        // True where the server could not be reached or did not deliver in time, which callers get
        // as OfflineException; false where a limit, the sink or the certificate ended the
        // download.
        QTest::addColumn<bool>("offline"); // else TransportError
        QTest::newRow("refused") << "refused" << true;
        QTest::newRow("closed without answer") << "close" << true;
        QTest::newRow("broken off") << "cut" << true;
        QTest::newRow("not done in time") << "slow" << true;
        QTest::newRow("announced over the limit") << "over announced" << false;
        QTest::newRow("over the limit") << "over" << false;
        QTest::newRow("the sink refuses") << "sink" << false;
        QTest::newRow("untrusted certificate") << "tls" << false;
    }

    void failures()
    {
        QFETCH(QString, fault);
        QFETCH(bool, offline);
        const QByteArray data = body(512 * 1024);
        const auto piece = [data](qint64 offset, qint64 length) { return data.mid(offset, length); };
        StreamRequest req = request(QStringLiteral("/file.exe"));
        // Declared outside the branches so that it still listens while the download below runs.
        TestServer tls;
        if (fault == QLatin1String("refused")) {
            req.url = QUrl(TestServer::closedUrl(QStringLiteral("/file.exe")));
        } else if (fault == QLatin1String("close")) {
            server->on("GET", QStringLiteral("/file.exe"), TestReply::close());
        } else if (fault == QLatin1String("cut")) {
            server->on("GET", QStringLiteral("/file.exe"), TestReply::generated(200, data.size(), piece).cutAfter(1000));
        } else if (fault == QLatin1String("slow")) {
            // The 512 pieces of 1024 bytes at 20 ms would need about 10 s. Bytes keep arriving, so
            // this row holds the timeout to the whole download and not to a silence between
            // pieces.
            req.timeout = 300ms;
            server->on("GET", QStringLiteral("/file.exe"), TestReply::generated(200, data.size(), piece).paced(1024, 20ms));
        } else if (fault == QLatin1String("over announced")) {
            // The header already names 524288 bytes against the 1000 allowed. In the "over" row
            // there is no length to go by, so the limit has to be found by counting what arrives.
            req.maxBodyBytes = 1000;
            server->on("GET", QStringLiteral("/file.exe"), TestReply::generated(200, data.size(), piece));
        } else if (fault == QLatin1String("over")) {
            req.maxBodyBytes = 1000;
            server->on("GET", QStringLiteral("/file.exe"), TestReply::generated(200, data.size(), piece).withoutLength());
        } else if (fault == QLatin1String("sink")) {
            server->on("GET", QStringLiteral("/file.exe"), TestReply::generated(200, data.size(), piece));
            req.sink = [](QByteArrayView) { return false; };
        } else if (fault == QLatin1String("tls")) {
            QVERIFY(tls.listenTls(TestCertificate::shared()));
            tls.on("GET", QStringLiteral("/file.exe"), TestReply::raw(200, data));
            req.url = QUrl(tls.url(QStringLiteral("/file.exe")));
        }
        try {
            // No fingerprint is given, so the "tls" row is left to the platform's own check of the
            // certificate. The other rows use plain HTTP.
            waitForTask(streamDownload(std::move(req), [] { return std::optional<QString>(); }));
            QFAIL("the download did not fail");
        } catch (const OfflineException &) {
            QVERIFY(offline);
        } catch (const TransportError &) {
            QVERIFY(!offline);
        }
        // Pieces may have reached the sink before the failure, so received need not be empty; it
        // must just not be the whole body.
        QVERIFY(received.size() < data.size());
    }

    // The edge pin lets the download through a certificate the platform does not trust.
    void pinnedCertificate()
    {
        TestServer tls;
        QVERIFY(tls.listenTls(TestCertificate::shared()));
        const QByteArray data = body(100 * 1024);
        tls.on("GET", QStringLiteral("/file.exe"), TestReply::raw(200, data));
        StreamRequest req = request(QStringLiteral("/file.exe"));
        req.url = QUrl(tls.url(QStringLiteral("/file.exe")));
        // Same server setup as the "tls" row of failures(); the difference that turns failure into
        // success is the fingerprint returned here.
        const StreamResponse response = waitForTask(streamDownload(
            std::move(req), [] { return std::optional<QString>(TestCertificate::shared().fingerprint()); }));
        QCOMPARE(response.status, 200);
        QVERIFY(received == data);
    }
};

// The download needs an event loop but no window, so a core application is enough. The moc file is
// included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestStreamDownload)
#include "stream_download_test.moc"
