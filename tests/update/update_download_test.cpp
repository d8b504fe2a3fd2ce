// Self-update against a real HTTP server on 127.0.0.1: the manifest read on a check, the background
// download kept only when its SHA-256 matches, slow, failing and oversized downloads, the user's
// install, later and again, and the kept installer at the next start (run once, damaged ones gone).

#include "kit/net/pinned_client.h"
#include "kit/update/kelmar_update.h"
#include "kit/update/update_installer.h"

#include "task_wait.h"
#include "test_server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The server's answers are registered under these two paths. The last part of the installer path
// also becomes the name of the kept file and, with .log for .exe, of the installation log.
const QString kManifestPath = QStringLiteral("/updates/manifest.json");
const QString kInstallerPath = QStringLiteral("/updates/kds-setup-0.1.1.exe");

QString sha256Of(const QByteArray &bytes)
{
    // toHex() writes lower case, the form in which a release holds its digest, so the text can be
    // compared with sha256() directly.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// An installer stand-in of some size, different for every seed.
QByteArray installerBytes(int size = 300 * 1024, char seed = 'a')
{
    // The bytes start out undefined, which is fine because the loop writes every one of them.
    QByteArray bytes(size, Qt::Uninitialized);
    // With seed 'a', byte 0 is 'a', byte 1 is 'h' (7 further) and byte 251 is 'k' (1758 % 23 =
    // 10). The i / 251 term shifts the pattern along the file. Another seed changes every byte but
    // not the length, which wrongDigest() relies on.
    for (int i = 0; i < size; ++i)
        bytes[i] = char(seed + (i * 7 + i / 251) % 23);
    return bytes;
}

// Lists files at any depth, hidden ones too, so a leftover partial download would show. Paths are
// relative and sorted, which lets tests compare with a fixed list whatever order the system
// returns. A folder that does not exist gives an empty list.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

// Each test drives a real KelmarUpdate whose services lead back into this object: requests go
// through client to server, settings live in a hash, and program starts are recorded in starts
// instead of run. The usual path is to serve a release, call makeUpdate(), await check() or
// installTask(), and then compare the state, the files on disk, the server's hit counts and the
// recorded starts. What outlives one KelmarUpdate here is the folders and the settings, just as
// between two runs of the program.
class TestUpdateDownload : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestServer> server;
    std::unique_ptr<PinnedClient> client;
    // Root folder handed to the installer; kept releases and installation logs are expected
    // beneath it.
    std::unique_ptr<QTemporaryDir> base;
    std::unique_ptr<QTemporaryDir> temporary;
    // The settings store. It belongs to the test and not to the update object, so a second object
    // made in the same test reads what the first one wrote.
    QHash<QString, QString> settings;
    QList<QStringList> starts; // program, then the arguments
    // What the recorded start reports back; false plays a system that refuses to start the
    // installer.
    bool startWorks = true;
    QByteArray served;

    // The manifest's release: the served installer, its size and digest, version 0.1.1 build 18.
    QJsonObject releaseJson(const QByteArray &bytes)
    {
        // Size and digest are computed from the bytes passed in. A test that then serves other
        // bytes gets a mismatch with the manifest. The server must be listening already, since the
        // address is built from it.
        return QJsonObject{
            {QStringLiteral("version"), QStringLiteral("0.1.1")},
            {QStringLiteral("build"), 18},
            {QStringLiteral("url"), server->url(kInstallerPath)},
            {QStringLiteral("size"), bytes.size()},
            {QStringLiteral("sha256"), sha256Of(bytes)},
            {QStringLiteral("date"), QStringLiteral("2026-12-20T08:00:00Z")},
        };
    }

    // Answers the manifest path with the given release as the latest of "kds". A later call takes
    // the place of an earlier one: whatIsFetched() first serves a whole release and then swaps the
    // manifest alone.
    void serveManifest(const QJsonObject &latest)
    {
        const QJsonObject manifest{
            {QStringLiteral("apps"), QJsonObject{{QStringLiteral("kds"), QJsonObject{{QStringLiteral("latest"), latest}}}}}};
        server->on("GET", kManifestPath, TestReply::raw(200, QJsonDocument(manifest).toJson(), "application/json"));
    }

    // A newer release on the server: the manifest and the installer.
    void serveRelease(const QByteArray &bytes)
    {
        served = bytes;
        serveManifest(releaseJson(bytes));
        server->on("GET", kInstallerPath, TestReply::raw(200, bytes, "application/octet-stream"));
    }

    // Every call makes a new installer over the same two folders. What a fresh one reports from
    // kept() therefore comes from disk, and tests use that to check what really was stored. The
    // start function captures this object, so the installer must not outlive the test.
    std::shared_ptr<const WindowsUpdateInstaller> installer()
    {
        return std::make_shared<const WindowsUpdateInstaller>(
            base->path(), temporary->path(), [this](const QString &program, const QStringList &arguments, const QString &) {
                // Recorded before the answer is given, so a refused start counts as an attempt
                // too: installFailures() expects one entry with startWorks false.
                starts.append(QStringList{program} + arguments);
                return startWorks;
            });
    }

    // The two periods between checks are minutes long, so no repeated check falls into a test and
    // upsets the hit counts. The launch wait is short because keptNewerRunsOnce() sits through it.
    static KelmarUpdateTimings timings()
    {
        KelmarUpdateTimings result;
        result.answeredPeriod = 40min;
        result.silentPeriod = 2min;
        result.requestLimit = 2s;
        result.downloadLimit = 10s;
        result.launchWait = 200ms;
        return result;
    }

    // Builds the checker as a program start would. The services look up client, settings and
    // startWorks at the time of the call, so a test can change them after the object is made.
    std::unique_ptr<KelmarUpdate> makeUpdate(KelmarUpdateTimings times = timings())
    {
        KelmarUpdateServices services;
        // Not bound to a network: only the manifest is asked.
        services.serverAddress = [] { return std::optional<QString>(); };
        services.fetchVersion = [](std::chrono::milliseconds) -> QCoro::Task<std::optional<QJsonValue>> {
            co_return std::nullopt;
        };
        services.send = [this](PinnedRequest request) { return client->send(std::move(request)); };
        // A missing key must come back as nullopt and not as an empty text, so that "not set"
        // stays distinct from a stored value.
        services.read = [this](const QString &key) -> std::optional<QString> {
            if (!settings.contains(key))
                return std::nullopt;
            return settings.value(key);
        };
        // A write of nullopt removes the key; manifestAddress() checks that clearing the address
        // leaves nothing in the store.
        services.write = [this](const QString &key, const std::optional<QString> &value) {
            if (value)
                settings.insert(key, *value);
            else
                settings.remove(key);
        };
        services.installer = installer();
        return std::make_unique<KelmarUpdate>(KelmarAppInfo::load(), std::move(services), times);
    }

    // Where the installer's keep() is expected to put a release for this app. The path is spelled
    // out here on purpose, so a change of the layout on disk, which would lose sight of updates
    // already kept, fails the tests.
    QString kdsFolder() const { return base->path() + QStringLiteral("/Vemba/updates/kds"); }

    // A verified installer kept by an earlier run of the program.
    KeptUpdate keepEarlier(const QByteArray &bytes, const QJsonObject &changes = {})
    {
        // Starts from the standard 0.1.1 build 18 and overrides single members. The result must
        // still pass AppVersion::fromJson(), because the optional below is dereferenced unchecked.
        // Unless overridden, the digest is that of the bytes.
        QJsonObject json = releaseJson(bytes);
        for (auto it = changes.begin(); it != changes.end(); ++it)
            json.insert(it.key(), it.value());
        return installer()->keep(KelmarUpdate::appKey, *AppVersion::fromJson(json), bytes);
    }

private slots:
    // Runs before every test function and every data row, so no file, setting, hit count or
    // recorded start carries over from one row to the next.
    void init()
    {
        server = std::make_unique<TestServer>();
        QVERIFY(server->listen());
        client = std::make_unique<PinnedClient>([] { return std::optional<QString>(); });
        base = std::make_unique<QTemporaryDir>();
        temporary = std::make_unique<QTemporaryDir>();
        settings.clear();
        // Points the checker at the local server; without this setting it would use its built-in
        // default address.
        settings.insert(KelmarUpdate::manifestUrlKey, server->url(kManifestPath));
        starts.clear();
        startWorks = true;
    }

    // Runs after the test's own locals are gone, so no KelmarUpdate is left that could still send
    // through the client. The client then goes before the server it talks to.
    void cleanup()
    {
        client.reset();
        server.reset();
    }

    void manifestAddress()
    {
        const auto update = makeUpdate();
        QCOMPARE(update->manifestUrl(), server->url(kManifestPath));
        // A stored text that is no web address is passed over in favour of the default, and so is
        // the file: address below; the setting is ignored, not reported.
        settings.insert(KelmarUpdate::manifestUrlKey, QStringLiteral("not an address"));
        QCOMPARE(update->manifestUrl(), KelmarUpdate::defaultManifestUrl());
        settings.insert(KelmarUpdate::manifestUrlKey, QStringLiteral("file:///etc/manifest.json"));
        QCOMPARE(update->manifestUrl(), KelmarUpdate::defaultManifestUrl());
        update->setManifestUrl(QStringLiteral("https://example.test/m.json"));
        // The key is written out here instead of using the constant. Renaming it would make
        // addresses already stored on devices unreachable, and this line would catch that.
        QCOMPARE(settings.value(QStringLiteral("kelmar.updateManifestUrl")), QStringLiteral("https://example.test/m.json"));
        QCOMPARE(update->manifestUrl(), QStringLiteral("https://example.test/m.json"));
        update->setManifestUrl(std::nullopt);
        QVERIFY(!settings.contains(KelmarUpdate::manifestUrlKey));
        QCOMPARE(update->manifestUrl(), QStringLiteral("https://updates.vemba.kz/manifest.json"));
    }

    // A newer release is downloaded in the background, verified and kept; it is offered, not run.
    void backgroundDownload()
    {
        const QByteArray bytes = installerBytes();
        serveRelease(bytes);
        const auto update = makeUpdate();
        // Begins with the state before the check, so the list shows the whole path from None. The
        // signal also fires for changes other than the state, hence the comparison before
        // appending.
        QList<KelmarUpdate::State> states{update->state()};
        connect(update.get(), &KelmarUpdate::changed, this, [&] {
            if (states.last() != update->state())
                states.append(update->state());
        });
        QList<double> progress;
        connect(update.get(), &KelmarUpdate::progressChanged, this, [&] { progress.append(update->progress()); });

        // The task ends only after the download it started, so the results can be read straight
        // away without polling.
        waitForTask(update->check());
        QCOMPARE(states, (QList<KelmarUpdate::State>{KelmarUpdate::None, KelmarUpdate::Downloading, KelmarUpdate::Ready}));
        // Read through the meta-object by name, which is how QML bindings reach it. The name and
        // type of the property are part of what the screens depend on.
        QCOMPARE(update->property("state").value<KelmarUpdate::State>(), KelmarUpdate::Ready);
        QCOMPARE(update->property("releaseVersion").toString(), QStringLiteral("0.1.1"));
        QVERIFY(update->kept());
        QVERIFY(!update->kept()->tried);
        QCOMPARE(update->kept()->version.sha256(), sha256Of(bytes));
        QVERIFY(starts.isEmpty());
        // Progress went up to the whole and was reset once done.
        QVERIFY(progress.size() >= 2);
        QVERIFY(progress.contains(1.0));
        QCOMPARE(update->property("progress").toDouble(), 0.0);

        // Exactly these two: the installer and its record. A partial file left beside them would
        // fail the comparison.
        QCOMPARE(filesUnder(kdsFolder()), (QStringList{QStringLiteral("kds-setup-0.1.1.exe"), QStringLiteral("update.json")}));
        QFile kept(kdsFolder() + QStringLiteral("/kds-setup-0.1.1.exe"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
        const std::optional<KeptUpdate> onDisk = installer()->kept(KelmarUpdate::appKey);
        QVERIFY(onDisk);
        QVERIFY(!onDisk->tried);

        // The next check finds it already here.
        waitForTask(update->check());
        // Hits add up over both checks: the manifest is asked again, while the installer is not
        // fetched a second time because the kept one is already that release.
        QCOMPARE(server->hits(kManifestPath), 2);
        QCOMPARE(server->hits(kInstallerPath), 1);
        QCOMPARE(update->state(), KelmarUpdate::Ready);
    }

    // Only a sound release newer than 0.1.0 build 17 is fetched.
    void whatIsFetched_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<bool>("fetched");
        const auto with = [](const QString &key, const QJsonValue &value) { return QJsonObject{{key, value}}; };
        QTest::newRow("newer version") << QJsonObject() << true;
        QTest::newRow("same version, newer build")
            << QJsonObject{{QStringLiteral("version"), QStringLiteral("0.1.0")}, {QStringLiteral("build"), 18}} << true;
        QTest::newRow("same version, same build")
            << QJsonObject{{QStringLiteral("version"), QStringLiteral("0.1.0")}, {QStringLiteral("build"), 17}} << false;
        QTest::newRow("same version written short, same build")
            << QJsonObject{{QStringLiteral("version"), QStringLiteral("0.1")}, {QStringLiteral("build"), 17}} << false;
        QTest::newRow("older version, newer build")
            << QJsonObject{{QStringLiteral("version"), QStringLiteral("0.0.9")}, {QStringLiteral("build"), 99}} << false;
        QTest::newRow("63-digit sha256")
            << with(QStringLiteral("sha256"), QString(63, QLatin1Char('a'))) << false;
        QTest::newRow("relative url") << with(QStringLiteral("url"), kInstallerPath) << false;
        QTest::newRow("size 0") << with(QStringLiteral("size"), 0) << false;
        QTest::newRow("one-number version") << with(QStringLiteral("version"), QStringLiteral("1")) << false;
    }

    void whatIsFetched()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(bool, fetched);
        const QByteArray bytes = installerBytes();
        serveRelease(bytes);
        QJsonObject latest = releaseJson(bytes);
        for (auto it = changes.begin(); it != changes.end(); ++it)
            latest.insert(it.key(), it.value());
        // Replaces only the manifest. The installer is still on offer, so zero hits on it means
        // that the release was turned down, not that the file was absent.
        serveManifest(latest);
        const auto update = makeUpdate();
        waitForTask(update->check());
        QCOMPARE(server->hits(kInstallerPath), fetched ? 1 : 0);
        QCOMPARE(update->state(), fetched ? KelmarUpdate::Ready : KelmarUpdate::None);
        QCOMPARE(update->available().has_value(), fetched);
    }

    // A manifest that cannot be read changes nothing, and says so only when the user asked.
    void unreadableManifest_data()
    {
        QTest::addColumn<TestReply>("reply");
        QTest::newRow("not found") << TestReply::error(404, "NOT_FOUND", "no");
        QTest::newRow("syntax error") << TestReply::raw(200, "{\"apps\":", "application/json");
        QTest::newRow("no kds") << TestReply::json(200, QJsonObject{{QStringLiteral("apps"), QJsonObject()}});
        QTest::newRow("connection closed") << TestReply::close();
        QTest::newRow("no answer in time") << TestReply::hang();
        QTest::newRow("longer than a manifest")
            << TestReply::raw(200, QByteArray(2 * 1024 * 1024, ' ') + "{}", "application/json");
    }

    void unreadableManifest()
    {
        QFETCH(TestReply, reply);
        server->on("GET", kManifestPath, reply);
        KelmarUpdateTimings times = timings();
        // The row whose request is left hanging waits for this limit twice, in check() and in
        // installTask(), so it is kept well below the usual 2 seconds.
        times.requestLimit = 300ms;
        const auto update = makeUpdate(times);
        QSignalSpy changed(update.get(), &KelmarUpdate::changed);
        waitForTask(update->check());
        QCOMPARE(update->state(), KelmarUpdate::None);
        // Not even a signal: a background check that fails must not disturb the screens. The
        // user's own request below goes through the same failure but ends in Failed.
        QCOMPARE(changed.size(), 0);

        waitForTask(update->installTask());
        QCOMPARE(update->state(), KelmarUpdate::Failed);
        QVERIFY(starts.isEmpty());
        // Clears the failure. With no release known it falls back to None; in wrongDigest() the
        // same call gives Available, and with a kept installer it gives Ready.
        update->again();
        QCOMPARE(update->state(), KelmarUpdate::None);
    }

    // An installer whose SHA-256 is not the manifest's is discarded and never run.
    void wrongDigest()
    {
        const QByteArray bytes = installerBytes();
        serveRelease(bytes);
        // The same length as announced but every byte different, so the size agrees and only the
        // digest can tell.
        server->on("GET", kInstallerPath, TestReply::raw(200, installerBytes(bytes.size(), 'b'), "application/octet-stream"));
        const auto update = makeUpdate();
        waitForTask(update->check());
        QCOMPARE(update->state(), KelmarUpdate::None);
        QVERIFY(!update->kept());
        QVERIFY(filesUnder(base->path()).isEmpty() || filesUnder(kdsFolder()).isEmpty());
        QVERIFY(!installer()->kept(KelmarUpdate::appKey));

        // Asked by the user: failed, and still nothing run.
        waitForTask(update->installTask());
        QCOMPARE(update->state(), KelmarUpdate::Failed);
        // The refused bytes were not remembered: the user's request fetched the installer afresh
        // and refused it again.
        QCOMPARE(server->hits(kInstallerPath), 2);
        QVERIFY(starts.isEmpty());
        QVERIFY(filesUnder(kdsFolder()).isEmpty());
        QVERIFY(filesUnder(temporary->path()).isEmpty());
        // A release is known but none is kept.
        update->again();
        QCOMPARE(update->state(), KelmarUpdate::Available);
    }

    // Downloads that do not complete leave the state and the kept update as they were and no
    // ".part" behind.
    void downloadsThatFail_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("server error") << "error";
        QTest::newRow("connection closed") << "close";
        QTest::newRow("broken off midway") << "cut";
        QTest::newRow("slower than the time limit") << "slow";
        QTest::newRow("stalls") << "stall";
        QTest::newRow("redirected to another server") << "redirect";
    }

    void downloadsThatFail()
    {
        QFETCH(QString, fault);
        const QByteArray bytes = installerBytes();
        serveRelease(bytes);
        const QByteArray data = bytes;
        // Holds its own copy of the bytes, so the server can go on calling it for as long as the
        // reply lives.
        const auto piece = [data](qint64 offset, qint64 length) { return data.mid(offset, length); };
        // Each fault replaces only the installer's answer; the manifest stays good. The slow one
        // sends 307200 bytes in pieces of 4096, 50 ms apart. That makes 75 pieces, about 3.7
        // seconds, against the 700 ms limit set below.
        TestReply reply;
        if (fault == QLatin1String("error"))
            reply = TestReply::error(500, "INTERNAL_ERROR", "down");
        else if (fault == QLatin1String("close"))
            reply = TestReply::close();
        else if (fault == QLatin1String("cut"))
            reply = TestReply::generated(200, bytes.size(), piece).cutAfter(bytes.size() / 2);
        else if (fault == QLatin1String("slow"))
            reply = TestReply::generated(200, bytes.size(), piece).paced(4096, 50ms);
        else if (fault == QLatin1String("stall"))
            reply = TestReply::stallBody(200, bytes, 1000);
        else
            reply = TestReply::empty(302).withHeader("Location", TestServer::closedUrl(kInstallerPath).toUtf8());
        server->on("GET", kInstallerPath, reply);

        // An earlier release (a later build of this version) is kept, tried already, and offered.
        const QByteArray earlier = installerBytes(1000, 'c');
        // Build 18 of 0.1.0 is newer than the running build 17 but older than the 0.1.1 on offer.
        // So it is worth keeping, and the check still tries to download the other one.
        keepEarlier(earlier, QJsonObject{{QStringLiteral("version"), QStringLiteral("0.1.0")}, {QStringLiteral("build"), 18},
                                         {QStringLiteral("url"), server->url(QStringLiteral("/updates/kds-0.1.0-18.exe"))}});
        // Without this mark prepare() would start installing the kept release, as
        // keptNewerRunsOnce() shows, instead of just offering it as Ready.
        installer()->tried(KelmarUpdate::appKey);
        KelmarUpdateTimings times = timings();
        times.downloadLimit = 700ms;
        const auto update = makeUpdate(times);
        update->prepare();
        QCOMPARE(update->state(), KelmarUpdate::Ready);

        QList<KelmarUpdate::State> states;
        connect(update.get(), &KelmarUpdate::changed, this, [&] { states.append(update->state()); });
        waitForTask(update->check());
        // Proves that a download was really attempted; otherwise the unchanged state at the end
        // would also fit a check that did nothing.
        QVERIFY(states.contains(KelmarUpdate::Downloading));
        QCOMPARE(states.last(), KelmarUpdate::Ready);
        QCOMPARE(update->state(), KelmarUpdate::Ready);
        QCOMPARE(update->kept()->version.version(), QStringLiteral("0.1.0"));
        QCOMPARE(filesUnder(kdsFolder()), (QStringList{QStringLiteral("kds-0.1.0-18.exe"), QStringLiteral("update.json")}));
        QCOMPARE(installer()->kept(KelmarUpdate::appKey)->version.version(), QStringLiteral("0.1.0"));
        QVERIFY(starts.isEmpty());
    }

    // A body far larger than the manifest's size is cut off, announced or not.
    void bodyFarLargerThanSize_data()
    {
        QTest::addColumn<bool>("announced");
        QTest::newRow("announced") << true;
        QTest::newRow("not announced") << false;
    }

    void bodyFarLargerThanSize()
    {
        QFETCH(bool, announced);
        const QByteArray bytes = installerBytes(100 * 1024);
        serveRelease(bytes);
        // 400 MB of the same pattern: never sent whole.
        TestReply huge = TestReply::generated(200, 400LL * 1024 * 1024, [](qint64, qint64 length) {
            // Made piece by piece on request, so the 400 MB never exist in memory at once.
            return QByteArray(int(length), 'z');
        });
        // Without a length in the header the size can be noticed only by counting what arrives, so
        // both ways of refusing are covered.
        if (!announced)
            huge = huge.withoutLength();
        server->on("GET", kInstallerPath, huge);
        const auto update = makeUpdate();
        // The highest count seen during the download. The limit checked at the end is 2 * 102400 +
        // 2097152 = 2301952 bytes, which leaves room for buffered data yet is under one percent of
        // the body.
        qint64 most = 0;
        connect(update.get(), &KelmarUpdate::progressChanged, this,
                [&] { most = std::max(most, update->downloadedBytes()); });
        // The user's install and not check(), because a failed background check would leave the
        // state as it was and the refusal would not show.
        waitForTask(update->installTask());
        QCOMPARE(update->state(), KelmarUpdate::Failed);
        QVERIFY(!update->kept());
        QVERIFY(filesUnder(kdsFolder()).isEmpty());
        QVERIFY(starts.isEmpty());
        // Refused within a few megabytes of the size, not at the end.
        QVERIFY2(most <= 2 * bytes.size() + 2 * 1024 * 1024, qPrintable(QString::number(most)));
    }

    // The user's install: the kept installer is run with the switches and the state stays
    // installing; with nothing kept it is downloaded first.
    void install_data()
    {
        QTest::addColumn<bool>("downloadedBefore");
        QTest::newRow("kept already") << true;
        QTest::newRow("downloaded first") << false;
    }

    void install()
    {
        QFETCH(bool, downloadedBefore);
        const QByteArray bytes = installerBytes();
        serveRelease(bytes);
        const auto update = makeUpdate();
        if (downloadedBefore) {
            waitForTask(update->check());
            QCOMPARE(update->state(), KelmarUpdate::Ready);
        }
        waitForTask(update->installTask());
        QCOMPARE(update->state(), KelmarUpdate::Installing);
        QCOMPARE(starts.size(), 1);
        const QStringList start = starts.first();
        QCOMPARE(QFileInfo(start.first()).fileName(), QStringLiteral("kds-setup-0.1.1.exe"));
        // Checks the file that was actually started by its content, wherever it lies; the test
        // does not ask that its path be the kept one.
        QFile copy(start.first());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), bytes);
        QCOMPARE(start.mid(1, 4), (QStringList{QStringLiteral("/SILENT"), QStringLiteral("/SUPPRESSMSGBOXES"),
                                               QStringLiteral("/NORESTART"), QStringLiteral("/CLOSEAPPLICATIONS")}));
        // value(5) gives an empty text if the list is too short, so a missing log argument fails
        // the comparison instead of stopping the program.
        QCOMPARE(start.value(5), QStringLiteral("/LOG=")
                     + QDir::toNativeSeparators(base->path() + QStringLiteral("/Vemba/logs/kds-setup-0.1.1.log")));
        // The program, four switches and the log path, with nothing further.
        QCOMPARE(start.size(), 6);

        // Pressed again while installing, or a check meanwhile: nothing more.
        waitForTask(update->installTask());
        waitForTask(update->check());
        QCOMPARE(starts.size(), 1);
        QCOMPARE(update->state(), KelmarUpdate::Installing);
        // One fetch in both rows: installing from a kept file does not download it again, nor do
        // the repeated calls.
        QCOMPARE(server->hits(kInstallerPath), 1);
    }

    void installFailures_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("damaged since it was kept") << true;
        QTest::newRow("cannot be started") << false;
    }

    void installFailures()
    {
        QFETCH(bool, damaged);
        serveRelease(installerBytes());
        const auto update = makeUpdate();
        waitForTask(update->check());
        QCOMPARE(update->state(), KelmarUpdate::Ready);
        if (damaged) {
            // Overwrites six bytes in the middle and leaves the length alone, so only a new digest
            // check before the start can notice. The file object closes at the end of this block,
            // which puts the bytes on disk before the installation begins.
            QFile file(update->kept()->path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.seek(100);
            file.write("damage");
        } else {
            startWorks = false;
        }
        waitForTask(update->installTask());
        QCOMPARE(update->state(), KelmarUpdate::Failed);
        // A damaged file is refused before any start is attempted; in the other row the attempt is
        // made and reported as failed.
        QCOMPARE(starts.size(), damaged ? 0 : 1);
        // A damaged one is gone; one that did not start is still offered.
        QCOMPARE(update->kept().has_value(), !damaged);
        QCOMPARE(installer()->kept(KelmarUpdate::appKey).has_value(), !damaged);
        update->again();
        // The release stays known from the manifest after its damaged file is deleted, so it can
        // be fetched again and shows as Available.
        QCOMPARE(update->state(), damaged ? KelmarUpdate::Available : KelmarUpdate::Ready);
    }

    void laterAndAgain()
    {
        serveRelease(installerBytes());
        const auto update = makeUpdate();
        waitForTask(update->check());
        QSignalSpy changed(update.get(), &KelmarUpdate::changed);
        // Called by name, as a button in QML would, so the test also fails if the method is no
        // longer invokable. It sets the dismissed flag and sends one signal; the state remains
        // Ready.
        QVERIFY(QMetaObject::invokeMethod(update.get(), "later"));
        QVERIFY(update->dismissed());
        QVERIFY(update->property("dismissed").toBool());
        QCOMPARE(update->state(), KelmarUpdate::Ready);
        QCOMPARE(changed.size(), 1);
        QVERIFY(QMetaObject::invokeMethod(update.get(), "again"));
        QCOMPARE(update->state(), KelmarUpdate::Ready);
        QCOMPARE(changed.size(), 2);
        // The buttons of the screens reach install and checkAgain as well.
        QVERIFY(QMetaObject::invokeMethod(update.get(), "install"));
        // The call returns before the installation task is through, so the state has to be
        // awaited.
        QTRY_COMPARE(update->state(), KelmarUpdate::Installing);
        bool checking = false;
        connect(update.get(), &KelmarUpdate::changed, this, [&] { checking = checking || update->checkingAgain(); });
        QVERIFY(QMetaObject::invokeMethod(update.get(), "checkAgain"));
        // A plain check with no waiting: the flag must go up, and the signal must be sent, before
        // checkAgain returns, so that the screen reacts to the press at once.
        QVERIFY(checking);
        // The flag has to come down again even though an installation is under way and the state
        // stays Installing.
        QTRY_VERIFY(!update->checkingAgain());
    }

    // At start: a kept installer that is not newer, or damaged, is deleted; a sound newer one is
    // installed once (launching), and offered from then on.
    void keptAtStart_data()
    {
        QTest::addColumn<QString>("kept");
        QTest::newRow("damaged") << "damaged";
        QTest::newRow("same version and build") << "same";
        QTest::newRow("older") << "older";
    }

    void keptAtStart()
    {
        QFETCH(QString, kept);
        const QByteArray bytes = installerBytes();
        QJsonObject changes;
        if (kept == QLatin1String("same"))
            changes = {{QStringLiteral("version"), QStringLiteral("0.1.0")}, {QStringLiteral("build"), 17}};
        else if (kept == QLatin1String("older"))
            changes = {{QStringLiteral("version"), QStringLiteral("0.0.9")}, {QStringLiteral("build"), 30}};
        // The "same" and "older" rows keep intact bytes with a matching digest, so only the
        // version rule can remove them. The "damaged" row keeps the newer 0.1.1 and spoils it
        // afterwards.
        const KeptUpdate earlier = keepEarlier(bytes, changes);
        if (kept == QLatin1String("damaged")) {
            QFile file(earlier.path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Replaces the last byte with '!', which the pattern cannot produce, and keeps the
            // length; the digest has to cover the file to its very end.
            file.seek(bytes.size() - 1);
            file.write("!");
        }
        const auto update = makeUpdate();
        update->prepare();
        QCOMPARE(update->state(), KelmarUpdate::None);
        QVERIFY(!update->launching());
        QVERIFY(!update->kept());
        // The folder itself goes, not just the two files in it.
        QVERIFY(!QDir(kdsFolder()).exists());
        update->start();
        QVERIFY(starts.isEmpty());
    }

    void keptNewerRunsOnce()
    {
        const QByteArray bytes = installerBytes();
        serveRelease(bytes);
        keepEarlier(bytes);

        // The first start runs it, marked tried, and waits for the installer to close the program.
        {
            // The block plays the first run of the program. Its object is destroyed before the
            // second one is made, so the tried mark has to survive on disk.
            const auto update = makeUpdate();
            update->prepare();
            QVERIFY(update->launching());
            QVERIFY(update->property("launching").toBool());
            QCOMPARE(update->state(), KelmarUpdate::Installing);
            update->start();
            QCOMPARE(starts.size(), 1);
            QCOMPARE(QFileInfo(starts.first().first()).fileName(), QStringLiteral("kds-setup-0.1.1.exe"));
            // The mark is already stored when start() returns. If the program is closed by the
            // installer or ends in some other way, the next run still finds it and does not begin
            // the same installation over again.
            QVERIFY(installer()->kept(KelmarUpdate::appKey)->tried);
            // Nothing else meanwhile: no check.
            QCOMPARE(server->hits(kManifestPath), 0);
            // No check is scheduled while the launch is pending; a period appears only after the
            // wait has run out and the manifest has been asked.
            QCOMPARE(update->nextCheckPeriod(), std::nullopt);

            // Not closed within the wait: the program carries on with the update offered.
            QTRY_VERIFY(!update->launching());
            QCOMPARE(update->state(), KelmarUpdate::Ready);
            QTRY_COMPARE(server->hits(kManifestPath), 1);
            QTRY_VERIFY(update->nextCheckPeriod().has_value());
            // The manifest names the release already kept, so the check that follows downloads
            // nothing.
            QCOMPARE(server->hits(kInstallerPath), 0);
            QCOMPARE(starts.size(), 1);
        }

        // The next start does not run it again.
        const auto update = makeUpdate();
        update->prepare();
        QVERIFY(!update->launching());
        QCOMPARE(update->state(), KelmarUpdate::Ready);
        QCOMPARE(update->releaseVersion(), QStringLiteral("0.1.1"));
        update->start();
        // Counted over both runs, since the server is shared: one check after the first run's wait
        // and one now.
        QTRY_COMPARE(server->hits(kManifestPath), 2);
        QCOMPARE(starts.size(), 1);
    }

    // A start-up installation that cannot be started is given up at once.
    void launchThatFails()
    {
        const QByteArray bytes = installerBytes();
        serveRelease(bytes);
        keepEarlier(bytes);
        startWorks = false;
        const auto update = makeUpdate();
        update->prepare();
        QVERIFY(update->launching());
        update->start();
        QCOMPARE(starts.size(), 1);
        // Checked without polling: a refused start must end the launch before start() returns, not
        // after the 200 ms meant for a running installer.
        QVERIFY(!update->launching());
        QCOMPARE(update->state(), KelmarUpdate::Ready);
        QTRY_COMPARE(server->hits(kManifestPath), 1);
        // Tried: the next start does not try it by itself.
        QVERIFY(installer()->kept(KelmarUpdate::appKey)->tried);
    }

    void disabled()
    {
        serveRelease(installerBytes());
        keepEarlier(installerBytes());
        KelmarAppInfo info = KelmarAppInfo::load();
        // Build 0 turns the updater off. A newer release is both kept and served here, so
        // everything else would speak for installing it.
        info.build = 0;
        KelmarUpdateServices services;
        services.send = [this](PinnedRequest request) { return client->send(std::move(request)); };
        services.read = [this](const QString &key) -> std::optional<QString> { return settings.value(key); };
        services.installer = installer();
        KelmarUpdate update(info, std::move(services), timings());
        update.prepare();
        QVERIFY(!update.launching());
        waitForTask(update.check());
        waitForTask(update.installTask());
        QCOMPARE(server->hits(kManifestPath), 0);
        QVERIFY(starts.isEmpty());
    }

    // Where the system cannot run the release's installer (a Windows program: Linux here), it is
    // never fetched nor offered, and one kept before (by another copy) is not offered either;
    // the server's minimum version is still asked.
    void installerOfAnotherSystem()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows runs the release's installer");
#endif
        serveRelease(installerBytes());
        keepEarlier(installerBytes());
        // Made without a start function, as the program does it, so off Windows it reports that it
        // cannot run installers. The one from installer() has its own start function and says it
        // can, which is how the other tests work on Linux.
        const WindowsUpdateInstaller platform(base->path(), temporary->path());
        QVERIFY(!platform.runsHere());
        QVERIFY(installer()->runsHere());
        KelmarUpdateServices services;
        services.send = [this](PinnedRequest request) { return client->send(std::move(request)); };
        services.read = [this](const QString &key) -> std::optional<QString> { return settings.value(key); };
        // Declared before the update object, so it outlives the coroutine lambda that counts into
        // it by reference.
        int versionAsks = 0;
        services.fetchVersion = [&versionAsks](std::chrono::milliseconds) -> QCoro::Task<std::optional<QJsonValue>> {
            ++versionAsks;
            co_return std::nullopt;
        };
        services.installer = std::make_shared<const WindowsUpdateInstaller>(platform);
        KelmarUpdate update(KelmarAppInfo::load(), std::move(services), timings());
        update.prepare();
        QVERIFY(!update.launching());
        QVERIFY(!update.kept());
        QCOMPARE(update.state(), KelmarUpdate::None);
        waitForTask(update.check());
        waitForTask(update.installTask());
        // The user's request does not end in Failed either: with nothing that could be installed
        // here, it leaves the state alone.
        QCOMPARE(update.state(), KelmarUpdate::None);
        QVERIFY(!update.kept());
        QCOMPARE(server->hits(kInstallerPath), 0);
        // One question over both calls: check() still asks the server for its version record
        // although the release itself is of no use here.
        QCOMPARE(versionAsks, 1);
        QVERIFY(starts.isEmpty());
    }
};

// Supplies main() and runs the private slots above. The .moc include after it is needed because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestUpdateDownload)
#include "update_download_test.moc"
