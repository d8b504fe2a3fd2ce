// Crash safety with real processes: a driver program works a station while the local server goes
// down and up, and is killed with SIGKILL at random moments, some of them the instant a tap shows on
// its screen (before it is sent). Whatever the driver reported as accepted must reach the server
// exactly once, in the order it was made; every tap the screen showed must reach it exactly once
// unless the cook was told it was refused; the protected store must hold a readable queue after
// every kill.
#include "server_fixture.h"

using devserver::FaultRule;

#include "app/state/secure_store.h"

#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>

#include <csignal>

namespace {

struct DriverRun
{
    QProcess process;
    QStringList accepted;
    QStringList shown;
    QStringList told;
    bool ready = false;
    bool done = false;
    int refused = 0;
    // Killed the moment the screen shows its first tap.
    bool killOnShown = false;
    bool killedOnShown = false;
    QByteArray partial;

    void collect()
    {
        partial += process.readAllStandardOutput();
        for (qsizetype end = partial.indexOf('\n'); end >= 0; end = partial.indexOf('\n')) {
            const QString line = QString::fromUtf8(partial.left(end));
            partial.remove(0, end + 1);
            if (line.startsWith(u"ACCEPTED ")) {
                accepted.append(line.mid(9));
            } else if (line.startsWith(u"SHOWN ")) {
                shown.append(line.mid(6));
                if (killOnShown && !killedOnShown && process.state() == QProcess::Running) {
                    ::kill(pid_t(process.processId()), SIGKILL);
                    killedOnShown = true;
                }
            } else if (line.startsWith(u"TOLD ")) {
                told.append(line.mid(5));
            }
            else if (line == u"READY")
                ready = true;
            else if (line == u"DONE")
                done = true;
            else if (line.startsWith(u"REFUSED "))
                ++refused;
        }
    }
};

} // namespace

class TestCrashSafety : public QObject
{
    Q_OBJECT

private slots:
    void killedDriverLosesNothing();
};

void TestCrashSafety::killedDriverLosesNothing()
{
    const int kills = qEnvironmentVariableIntValue("KDS_CRASH_KILLS") > 0 ? qEnvironmentVariableIntValue("KDS_CRASH_KILLS") : 60;
    const quint32 seed = qEnvironmentVariableIsSet("KDS_CRASH_SEED") ? quint32(qEnvironmentVariableIntValue("KDS_CRASH_SEED"))
                                                                    : QRandomGenerator::system()->generate();
    qInfo("seed %u, %d kills", seed, kills);
    QRandomGenerator random(seed);

    ServerFixture f;
    const QString station = f.server->demo().hotStationId;
    for (int i = 0; i < 6; ++i)
        f.server->addOrder(station, {QStringLiteral("Плов"), QStringLiteral("Лагман"), QStringLiteral("Манты")});
    const devserver::DeviceHandle device = f.server->bindStation(station);
    const QString driver = QCoreApplication::applicationDirPath() + QStringLiteral("/crash_driver");
    const QString settings = f.dir.filePath(QStringLiteral("driver.ini"));
    const QStringList arguments{QStringLiteral("--server"), f.server->base(), QStringLiteral("--token"), device.token,
                                QStringLiteral("--settings"), settings};

    KeychainSecureStore store;
    QStringList accepted;
    QStringList shown;
    QStringList told;
    int killed = 0;
    int killedOnShown = 0;
    int unreadable = 0;
    int refused = 0;
    int killedWhileHanging = 0;
    bool finished = false;
    for (int round = 0; !finished && round < kills * 3; ++round) {
        const bool last = killed >= kills;
        // Keep the station busy until the kills are done.
        if (!last && f.server->stationQueue(station).value(QStringLiteral("active")).toArray().size() < 8)
            for (int i = 0; i < 8; ++i)
                f.server->addOrder(station, {QStringLiteral("Плов"), QStringLiteral("Лагман"), QStringLiteral("Манты")});
        if (!f.server->front().isListening() && (last || random.bounded(3) != 0))
            QVERIFY(f.server->front().resumeListening());
        DriverRun run;
        run.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        connect(&run.process, &QProcess::readyReadStandardOutput, &run.process, [&run] { run.collect(); });
        run.process.start(driver, arguments);
        QVERIFY(run.process.waitForStarted());
        if (last) {
            QTRY_VERIFY_WITH_TIMEOUT(run.done || run.process.state() == QProcess::NotRunning, 60000);
            run.collect();
            QVERIFY2(run.done, "the last run did not finish its work");
            finished = true;
        } else {
            // Work for a while; sometimes the server goes away meanwhile, or takes every send and
            // replay and never answers; then a kill without warning, in every third run the moment a
            // tap shows.
            run.killOnShown = random.bounded(3) == 0;
            int hanging = -1;
            if (random.bounded(4) == 0) {
                FaultRule hang;
                hang.action = FaultRule::Action::hang;
                hang.method = "POST";
                hanging = f.server->faults().addRule(hang);
            }
            const int lifetime = 150 + int(random.bounded(650));
            const int outageAt = random.bounded(2) ? int(random.bounded(lifetime)) : -1;
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < lifetime && run.process.state() == QProcess::Running) {
                if (outageAt >= 0 && clock.elapsed() >= outageAt && f.server->front().isListening())
                    f.server->front().stopListening();
                QTest::qWait(10);
            }
            if (run.process.state() == QProcess::Running) {
                ::kill(pid_t(run.process.processId()), SIGKILL);
                ++killed;
                killedWhileHanging += hanging >= 0 ? 1 : 0;
            } else if (run.killedOnShown) {
                ++killed;
                ++killedOnShown;
                killedWhileHanging += hanging >= 0 ? 1 : 0;
            }
            run.process.waitForFinished(5000);
            if (hanging >= 0)
                f.server->faults().removeRule(hanging);
            run.collect();
        }
        accepted += run.accepted;
        shown += run.shown;
        told += run.told;
        refused += run.refused;
        // The stored queue is readable after every kill.
        const auto stored = waitForTask(store.read(QStringLiteral("pendingTaps")));
        if (stored) {
            try {
                decodePending(*stored);
            } catch (const PendingFormatError &) {
                ++unreadable;
            }
        }
    }

    const auto applied = f.server->appliedEvents(device.id);
    QStringList appliedIds;
    for (const auto &event : applied)
        appliedIds.append(event.clientEventId);
    int lost = 0;
    int duplicated = 0;
    qsizetype lastIndex = -1;
    int outOfOrder = 0;
    for (const QString &id : accepted) {
        const qsizetype at = appliedIds.indexOf(id);
        if (at < 0) {
            ++lost;
            // What the server was told about it, for the report.
            QString taskPath;
            for (const auto &request : f.server->front().log().recorded())
                if (request.body.contains(id.toUtf8()))
                    taskPath = request.path.section(QLatin1Char('/'), 0, 4);
            for (const auto &request : f.server->front().log().recorded())
                if (!taskPath.isEmpty() && request.path.startsWith(taskPath))
                    qInfo("%s %s %s -> %d %s", request.body.contains(id.toUtf8()) ? "LOST" : "    ",
                          request.method.constData(), qPrintable(request.path), request.status, request.body.constData());
            continue;
        }
        if (appliedIds.lastIndexOf(id) != at)
            ++duplicated;
        if (at < lastIndex)
            ++outOfOrder;
        lastIndex = at;
    }
    // Every tap the screen showed, whether or not it was reported safe before the kill.
    int shownLost = 0;
    int shownDuplicated = 0;
    for (const QString &id : std::as_const(shown)) {
        const qsizetype at = appliedIds.indexOf(id);
        if (at < 0) {
            if (!told.contains(id)) {
                ++shownLost;
                qInfo("shown and lost: %s", qPrintable(id));
            }
        } else if (appliedIds.lastIndexOf(id) != at) {
            ++shownDuplicated;
        }
    }
    QSet<QString> distinct(appliedIds.begin(), appliedIds.end());
    duplicated += int(appliedIds.size() - distinct.size());
    // Refused: taps the controller turned down before sending (nobody on the line yet after a restart
    // while the server was away), which the driver simply tries again.
    qInfo("kills while every send hung: %d", killedWhileHanging);
    qInfo("kills %d (%d as a tap showed), accepted actions %lld, applied %lld, lost %d, duplicated %d, out of order %d, "
          "unreadable queues %d, refused %d; shown taps %lld, of them lost %d, duplicated %d, refused and told %lld",
          killed, killedOnShown, qlonglong(accepted.size()), qlonglong(appliedIds.size()), lost, duplicated, outOfOrder,
          unreadable, refused, qlonglong(shown.size()), shownLost, shownDuplicated, qlonglong(told.size()));
    QVERIFY(killed >= kills);
    QVERIFY(killedWhileHanging > 0);
    QVERIFY(killedOnShown > 0);
    QVERIFY(shown.size() > 0);
    QCOMPARE(shownLost, 0);
    QCOMPARE(shownDuplicated, 0);
    QCOMPARE(lost, 0);
    QCOMPARE(duplicated, 0);
    QCOMPARE(outOfOrder, 0);
    QCOMPARE(unreadable, 0);
    QVERIFY(accepted.size() > 0);
}

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crash_safety.moc"
