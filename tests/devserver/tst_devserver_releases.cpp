// The release manifest and installer downloads the local server plays for self-update tests: the manifest's fields,
// the installer's digest, and the switches (a newer release, a wrong digest, a failing, cut, slow or large download),
// over real HTTP.
#include "devserver/command_line.h"
#include "devserver/dev_server.h"
#include "peer.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace devserver;

namespace {

// Plays a self-updating client against a server in the same process: it reads the manifest,
// fetches the installer named there and compares status, size and digest with the settings. Before
// each test init starts a new server and a Peer at its origin, and cleanup drops both, so changed
// settings don't leak into the next test. Settings reach the server by a POST to
// /_control/releases, or from parsed options through the Config. latest reads the manifest's
// release entry, and download hashes the installer piece by piece.
struct Download {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // Stays 0 when no HTTP status arrived.
    int status = 0;
    // Counts what really arrived, also when the transfer broke off, so a cut download can be told
    // by its length.
    qint64 bytes = 0;
    // Lower-case hex, the form the manifest uses, so the two can be compared as text.
    QString sha256;
};

// Downloads an address, hashing the body as it comes (nothing of it is kept).
Download download(QNetworkAccessManager &manager, const QUrl &url, int waitMs = 60000)
{
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    Download result;
    // Emptying the reply at each arrival keeps a 200 MB body from piling up in memory.
    QObject::connect(reply, &QNetworkReply::readyRead, [&] {
        const QByteArray piece = reply->readAll();
        result.bytes += piece.size();
        hash.addData(piece);
    });
    // Set up after the request, yet it can't miss the end: the reply's signals need the event
    // loop, which first runs inside wait.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // The result is not checked here. After a timeout the caller sees a short byte count or a
    // missing status.
    finished.wait(waitMs);
    // Takes what is still buffered at the end. It must be hashed after the earlier pieces, since
    // the digest depends on their order.
    const QByteArray rest = reply->readAll();
    result.bytes += rest.size();
    hash.addData(rest);
    result.error = reply->error();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.sha256 = QString::fromLatin1(hash.result().toHex());
    // Qt may still have events queued for the reply, so it is deleted from the event loop and not
    // on the spot.
    reply->deleteLater();
    return result;
}

} // namespace

class DevServerReleasesTest : public QObject {
    Q_OBJECT

private:
    // Owned by the fixture and replaced for every test and every data row. One test swaps in a
    // server with its own config.
    std::unique_ptr<DevServer> server;
    std::unique_ptr<Peer> root;  // requests from the server's origin

    // Asks the server anew on each call, so it shows settings posted just before. A missing level
    // yields an empty object, and the caller's comparison then fails on an empty value.
    QJsonObject latest()
    {
        const Answer manifest = root->get(QStringLiteral("/manifest.json"));
        return manifest.json.value(QStringLiteral("apps")).toObject().value(QStringLiteral("kds")).toObject()
            .value(QStringLiteral("latest")).toObject();
    }

private slots:
    void init()
    {
        server = std::make_unique<DevServer>(Config::forTests());
        QVERIFY(server->start());
        root = std::make_unique<Peer>(server->origin());
        // The manifest, the installers and the control paths are addressed from the origin, so the
        // base must carry no path of its own.
        root->base.setPath(QString());
    }

    // Drops the client before the server it talks to. Qt Test calls this after each test, and
    // releaseFileIsServedAsItIs calls it too, to make room for its own server.
    void cleanup()
    {
        root.reset();
        server.reset();
    }

    void manifestNamesTheProgramItselfByDefault()
    {
        const QJsonObject release = latest();
        QCOMPARE(release.value(QStringLiteral("version")).toString(), QStringLiteral("0.1.0"));
        QCOMPARE(release.value(QStringLiteral("build")).toInt(), 17);
        // 256 * 1024 bytes. JSON numbers are doubles, hence the comparison as one.
        QCOMPARE(release.value(QStringLiteral("size")).toDouble(), 262144.0);
        QCOMPARE(release.value(QStringLiteral("date")).toString(), QStringLiteral("2026-12-01T09:00:00.000Z"));
        const QString url = release.value(QStringLiteral("url")).toString();
        QCOMPARE(url, server->origin().toString() + QStringLiteral("/releases/vemba-kds-setup-0.1.0.exe"));
        const QString sha256 = release.value(QStringLiteral("sha256")).toString();
        // A SHA-256 digest is 32 bytes, so 64 hex digits. Upper case would break the text
        // comparison below.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(sha256).hasMatch());

        // Uses the address just as the manifest gives it, the way an updating client would.
        const Answer installer = root->getUrl(QUrl(url));
        QCOMPARE(installer.status, 200);
        QCOMPARE(installer.header("content-type"), QByteArray("application/octet-stream"));
        QCOMPARE(installer.body.size(), 262144);
        QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(installer.body, QCryptographicHash::Sha256).toHex()), sha256);
        // The body opens with the version and build it belongs to, here 0.1.0 and 17.
        QVERIFY(installer.body.startsWith("VEMBA-KDS-TEST-INSTALLER 0.1.0+17\n"));
        // The same bytes every time.
        QCOMPARE(root->getUrl(QUrl(url)).body, installer.body);

        QNetworkReply *head = root->manager().head(QNetworkRequest(QUrl(url)));
        QSignalSpy headDone(head, &QNetworkReply::finished);
        QVERIFY(headDone.wait(5000));
        QCOMPARE(head->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        // HEAD must announce the full length while sending no body, so a client can learn the size
        // without downloading.
        QCOMPARE(head->rawHeader("content-length"), QByteArray("262144"));
        QVERIFY(head->readAll().isEmpty());
        head->deleteLater();
        // Only the file name of the release on offer was seen to work; another version must not be
        // answered with the same installer.
        QCOMPARE(root->get(QStringLiteral("/releases/vemba-kds-setup-9.9.9.exe")).status, 404);
        QCOMPARE(root->post(QStringLiteral("/manifest.json")).status, 405);
    }

    void switches_data()
    {
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("build");
        QTest::addColumn<bool>("digestMatches");
        QTest::addColumn<int>("status");  // 0: the connection drops before the end
        // Newer means one step up from the default: 0.1.0 with build 17 becomes 0.1.1 with build
        // 18.
        QTest::newRow("newer release") << QJsonObject{{QStringLiteral("newer"), true}} << QStringLiteral("0.1.1") << 18 << true << 200;
        // Build 3 is lower than the default 17, so the given values must be taken as they are and
        // not raised.
        QTest::newRow("given release") << QJsonObject{{QStringLiteral("version"), QStringLiteral("0.2.0")}, {QStringLiteral("build"), 3}}
                                       << QStringLiteral("0.2.0") << 3 << true << 200;
        QTest::newRow("wrong digest") << QJsonObject{{QStringLiteral("newer"), true}, {QStringLiteral("wrongDigest"), true}}
                                      << QStringLiteral("0.1.1") << 18 << false << 200;
        // Only the download fails; the manifest is still served with the default version and
        // build.
        QTest::newRow("failing download") << QJsonObject{{QStringLiteral("failure"), QStringLiteral("status")}}
                                          << QStringLiteral("0.1.0") << 17 << true << 503;
        // A megabyte, so the halfway point the test checks against is 524288 bytes.
        QTest::newRow("cut download") << QJsonObject{{QStringLiteral("failure"), QStringLiteral("cut")}, {QStringLiteral("size"), 1048576}}
                                      << QStringLiteral("0.1.0") << 17 << true << 0;
    }

    // Posts a row's settings, checks the manifest, then downloads from the address in it. The cut
    // and failing rows stop early, since they have no whole installer to hash.
    void switches()
    {
        QFETCH(QJsonObject, settings);
        QFETCH(QString, version);
        QFETCH(int, build);
        QFETCH(bool, digestMatches);
        QFETCH(int, status);
        const Answer set = root->post(QStringLiteral("/_control/releases"), settings);
        QCOMPARE(set.status, 200);
        const QJsonObject release = latest();
        QCOMPARE(release.value(QStringLiteral("version")).toString(), version);
        QCOMPARE(release.value(QStringLiteral("build")).toInt(), build);
        // The version is part of the installer's file name, so a changed version has to change the
        // address as well.
        QVERIFY(release.value(QStringLiteral("url")).toString().endsWith(QStringLiteral("/vemba-kds-setup-%1.exe").arg(version)));
        const qint64 size = qint64(release.value(QStringLiteral("size")).toDouble());

        const Download got = download(root->manager(), QUrl(release.value(QStringLiteral("url")).toString()));
        if (status == 0) {
            // The server closes the connection halfway: the client gets at most the first half
            // (what of it gets through before the close depends on the machine's load). Qt's own
            // client does not always call a close after the last byte an error: the body is short.
            QVERIFY2(got.error != QNetworkReply::NoError || got.bytes < size,
                     qPrintable(QString::number(int(got.error))));
            QVERIFY2(got.bytes <= size / 2, qPrintable(QString::number(got.bytes)));
            return;
        }
        QCOMPARE(got.status, status);
        // With 503 the body is not the installer, so its size and digest mean nothing.
        if (status != 200)
            return;
        QCOMPARE(got.bytes, size);
        // Compares the match itself with the row's expectation, so the wrong-digest row fails if
        // the manifest happens to be right.
        QCOMPARE(got.sha256 == release.value(QStringLiteral("sha256")).toString(), digestMatches);
        // What the control endpoint says is the installer's true digest either way.
        QCOMPARE(root->get(QStringLiteral("/_control/releases")).json.value(QStringLiteral("sha256")).toString(), got.sha256);

        // Reset must bring back the default build 17 whatever the row had set, such as 18 or 3.
        QCOMPARE(root->post(QStringLiteral("/_control/releases/reset")).status, 200);
        QCOMPARE(latest().value(QStringLiteral("build")).toInt(), 17);
    }

    void slowDownloadComesInPieces()
    {
        // At this rate the default installer of 262144 bytes takes about 16 seconds.
        QCOMPARE(root->post(QStringLiteral("/_control/releases"), {{QStringLiteral("bytesPerSecond"), 16384}}).status, 200);
        // Doesn't use the download helper, which would wait for the end; this test looks at a
        // transfer still under way.
        QNetworkReply *reply = root->manager().get(QNetworkRequest(QUrl(latest().value(QStringLiteral("url")).toString())));
        qint64 received = 0;
        QObject::connect(reply, &QNetworkReply::readyRead, [&] { received += reply->readAll().size(); });
        // Keeps the event loop running while it waits, without which no data would be received.
        QTest::qWait(1000);
        // At 16 KB a second, a quarter of a megabyte is far from done after a second, but it has begun.
        QVERIFY(!reply->isFinished());
        // The upper limit is half the installer, eight times what the rate allows in one second,
        // which leaves room for buffering and uneven timing.
        QVERIFY2(received > 0 && received < 131072, qPrintable(QString::number(received)));
        // Ends the transfer here, as the rest would take many more seconds.
        reply->abort();
        reply->deleteLater();
    }

    void largeInstallerIsStreamed()
    {
        // The server works out a 200 MB installer's digest before it answers: seconds on a small or
        // busy machine, longer under the sanitizers.
        const int waitMs = root->waitMs;
        root->waitMs = 120000;
        // A failed check returns from the test early, and the guard puts the old limit back on
        // that way out too.
        const auto restore = qScopeGuard([&] { root->waitMs = waitMs; });
        QCOMPARE(root->post(QStringLiteral("/_control/releases"), {{QStringLiteral("newer"), true}, {QStringLiteral("large"), true}}).status,
                 200);
        const QJsonObject release = latest();
        // 209715200 bytes.
        QCOMPARE(release.value(QStringLiteral("size")).toDouble(), double(200LL * 1024 * 1024));
        // The download gets a longer limit as well, twice the helper's default.
        const Download got = download(root->manager(), QUrl(release.value(QStringLiteral("url")).toString()), 120000);
        QCOMPARE(got.status, 200);
        QCOMPARE(got.bytes, 200LL * 1024 * 1024);
        QCOMPARE(got.sha256, release.value(QStringLiteral("sha256")).toString());
    }

    void badSettingsAreRefused_data()
    {
        QTest::addColumn<QJsonObject>("settings");
        QTest::newRow("unknown failure") << QJsonObject{{QStringLiteral("failure"), QStringLiteral("sometimes")}};
        QTest::newRow("empty installer") << QJsonObject{{QStringLiteral("size"), 0}};
        // The version goes into the installer's file name, so one with slashes and dots could
        // point to another path.
        QTest::newRow("version that is a path") << QJsonObject{{QStringLiteral("version"), QStringLiteral("../../x")}};
        QTest::newRow("negative rate") << QJsonObject{{QStringLiteral("bytesPerSecond"), -5}};
    }

    void badSettingsAreRefused()
    {
        QFETCH(QJsonObject, settings);
        QCOMPARE(root->post(QStringLiteral("/_control/releases"), settings).status, 422);
        // A refused request must leave the release on offer untouched.
        QCOMPARE(latest().value(QStringLiteral("version")).toString(), QStringLiteral("0.1.0"));
    }

    // Checks parsing alone; no server is built from these settings.
    void commandLineSwitches()
    {
        const CommandLine given = CommandLine::parse(
            {QStringLiteral("vemba_devserver"), QStringLiteral("--release-newer"), QStringLiteral("--release-wrong-digest"),
             QStringLiteral("--release-rate"), QStringLiteral("65536"), QStringLiteral("--release-fail"), QStringLiteral("cut"),
             QStringLiteral("--release-large")});
        QVERIFY2(given.error.isEmpty(), qPrintable(given.error));
        const ReleaseSettings &release = given.config.release;
        // Here --release-newer gives the same version and build as the newer setting sent to the
        // control endpoint.
        QCOMPARE(release.version, QStringLiteral("0.1.1"));
        QCOMPARE(release.build, 18);
        QVERIFY(release.wrongDigest);
        QCOMPARE(release.bytesPerSecond, 65536);
        QCOMPARE(release.failure, QStringLiteral("cut"));
        QCOMPARE(release.size, ReleaseSettings::largeSize);
        // Explicit values are taken literally: a version of two parts is accepted, and so is a
        // size of ten bytes.
        const CommandLine exact = CommandLine::parse({QStringLiteral("vemba_devserver"), QStringLiteral("--release-version"),
                                                      QStringLiteral("1.0"), QStringLiteral("--release-build"), QStringLiteral("2"),
                                                      QStringLiteral("--release-size"), QStringLiteral("10")});
        QCOMPARE(exact.config.release.version, QStringLiteral("1.0"));
        QCOMPARE(exact.config.release.build, 2);
        QCOMPARE(exact.config.release.size, 10);
        // A bad value is reported in the error text and parse still returns, so the caller decides
        // how to end.
        QVERIFY(!CommandLine::parse({QStringLiteral("vemba_devserver"), QStringLiteral("--release-fail"), QStringLiteral("later")})
                     .error.isEmpty());
        QVERIFY(!CommandLine::parse({QStringLiteral("vemba_devserver"), QStringLiteral("--release-size"), QStringLiteral("0")})
                     .error.isEmpty());
    }

    // A real installer given on the command line is served byte for byte; the manifest names its own size and
    // digest, and the switches that would change its bytes are refused.
    void releaseFileIsServedAsItIs()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QByteArray bytes("MZ a real installer\n");
        // The cast keeps the low 8 bits, and since 7 is odd the values run through all 256 bytes
        // before repeating. Zeros and line ends are among them, so a server that treated the file
        // as text would be caught. With the 20 bytes of the opening text the file has 70020.
        for (int i = 0; i < 70000; ++i)
            bytes.append(char(i * 7));
        const QString path = folder.filePath(QStringLiteral("setup.exe"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        // Flushes the content to disk before the parser and the server look at the file.
        file.close();
        const QString sha256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());

        const CommandLine given = CommandLine::parse({QStringLiteral("vemba_devserver"), QStringLiteral("--release-file"), path,
                                                      QStringLiteral("--release-version"), QStringLiteral("0.1.1"),
                                                      QStringLiteral("--release-build"), QStringLiteral("18")});
        QVERIFY2(given.error.isEmpty(), qPrintable(given.error));
        // Takes only the release part from the parsed options. The rest stays as in the test
        // config, since a parsed config would bring defaults such as port 3000.
        Config config = Config::forTests();
        config.release = given.config.release;
        // init has already started a server with the default release, which has to go before its
        // replacement is made.
        cleanup();
        server = std::make_unique<DevServer>(config);
        QVERIFY(server->start());
        root = std::make_unique<Peer>(server->origin());
        root->base.setPath(QString());

        const QJsonObject release = latest();
        QCOMPARE(release.value(QStringLiteral("version")).toString(), QStringLiteral("0.1.1"));
        QCOMPARE(release.value(QStringLiteral("build")).toInt(), 18);
        QCOMPARE(qint64(release.value(QStringLiteral("size")).toDouble()), bytes.size());
        QCOMPARE(release.value(QStringLiteral("sha256")).toString(), sha256);
        QNetworkAccessManager manager;
        const Download got = download(manager, QUrl(release.value(QStringLiteral("url")).toString()));
        QCOMPARE(got.status, 200);
        QCOMPARE(got.bytes, bytes.size());
        // The expected digest was worked out from the bytes in memory, so this compares the whole
        // path from disk through HTTP with the original.
        QCOMPARE(got.sha256, sha256);
        // Its size is the file's.
        QCOMPARE(root->post(QStringLiteral("/_control/releases"), QJsonObject{{QStringLiteral("size"), 10}}).status, 422);

        // A file that doesn't exist, then two options that would set a size other than the file's
        // own.
        const QStringList refused[] = {
            {QStringLiteral("vemba_devserver"), QStringLiteral("--release-file"), folder.filePath(QStringLiteral("none.exe"))},
            {QStringLiteral("vemba_devserver"), QStringLiteral("--release-file"), path, QStringLiteral("--release-size"),
             QStringLiteral("10")},
            {QStringLiteral("vemba_devserver"), QStringLiteral("--release-file"), path, QStringLiteral("--release-large")},
        };
        // The message lists the arguments, so a failure shows which of the command lines was
        // accepted.
        for (const QStringList &arguments : refused)
            QVERIFY2(!CommandLine::parse(arguments).error.isEmpty(), qPrintable(arguments.join(u' ')));
    }
};

QTEST_GUILESS_MAIN(DevServerReleasesTest)
#include "tst_devserver_releases.moc"
