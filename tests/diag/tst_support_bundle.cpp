// The support bundle of the real program: made without a display, and again while a bound copy
// runs; unpacked with Python's zipfile, it holds the summary (version, renderer, server, edge,
// last refresh, the offline queue in figures), the plain settings, the program's note, the logs and
// the crash reports, and no secret: not the device token, not a payload of the queue.
#include "program_run.h"

#include "app/state/pending.h"
#include "app/state/secure_store.h"
#include "devserver/dev_server.h"
#include "kit/update/app_info.h"
#include "task_wait.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QSettings>
#include <QTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Unpacks with Python's zipfile (after its integrity check); the entries' names, or why not.
QStringList unpack(const QString &zip, const QString &folder, QString *error)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QStringLiteral("import sys, zipfile\n"
                                                       "z = zipfile.ZipFile(sys.argv[1])\n"
                                                       "bad = z.testzip()\n"
                                                       "assert bad is None, bad\n"
                                                       "z.extractall(sys.argv[2])\n"
                                                       "print('\\n'.join(z.namelist()))\n"),
                  zip, folder});
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        *error = QString::fromUtf8(python.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Every file's text under the folder, one after the other.
QString everything(const QString &folder)
{
    QString all;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        all += QString::fromUtf8(readAll(it.next())) + u'\n';
    return all;
}

} // namespace

class TestSupportBundle : public QObject
{
    Q_OBJECT

private slots:
    void bundle()
    {
        devserver::DevServer server(devserver::Config::forTests());
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        const devserver::DeviceHandle device = server.bindStation(server.demo().hotStationId);

        ProgramRun program;
        // The plain settings: bound to the local server, software drawing chosen.
        {
            QSettings settings(program.settingsFile(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("coreUrl"), server.base());
            settings.setValue(QStringLiteral("kds.renderer"), QStringLiteral("software"));
            settings.setValue(QStringLiteral("kelmar.directoryUrl"), server.base());
            settings.setValue(QStringLiteral("kelmar.probeUrl"), server.origin().toString() + QStringLiteral("/generate_204"));
        }
        // The protected store (this session's Secret Service): the token and two waiting actions
        // whose payloads must stay out of the bundle.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QList<QueuedAction> queue{
            QueuedAction(QStringLiteral("task-payload-1"), QStringLiteral("items/item-payload-1/ready"),
                         QJsonObject{{QStringLiteral("clientEventId"), QStringLiteral("event-payload-1")},
                                     {QStringLiteral("occurredAt"), now.addSecs(-300).toString(Qt::ISODateWithMs)}}),
            QueuedAction(QStringLiteral("task-payload-2"), QStringLiteral("problem"),
                         QJsonObject{{QStringLiteral("clientEventId"), QStringLiteral("event-payload-2")},
                                     {QStringLiteral("comment"), QStringLiteral("Без лука, срочно")},
                                     {QStringLiteral("occurredAt"), now.addSecs(-60).toString(Qt::ISODateWithMs)}})};
        KeychainSecureStore keychain;
        waitForTask(keychain.write(QStringLiteral("deviceToken"), device.token));
        waitForTask(keychain.write(QStringLiteral("pendingTaps"), encodePending(queue)));
        // A log of an older run with the token in the clear (as an older version might have left
        // it), a turned-over one and a crash report.
        writeFile(program.logFolder() + QStringLiteral("/kds.log"), "2027-01-03 08:00:00.000 +00:00 INFO KDS: old line with " + device.token.toUtf8() + "\n");
        writeFile(program.logFolder() + QStringLiteral("/kds.1.log"), "2027-01-03 07:00:00.000 +00:00 INFO KDS: older line\n");
        writeFile(program.logFolder() + QStringLiteral("/crash-20270103-075959-4242.txt"), "Crash report\nSignal: 11 SIGSEGV\n");

        const QStringList secrets{device.token, QStringLiteral("task-payload"), QStringLiteral("item-payload"),
                                  QStringLiteral("event-payload"), QStringLiteral("Без лука")};
        const KelmarAppInfo info = KelmarAppInfo::load();
        const QString version = QStringLiteral("vemba_kds %1+%2").arg(info.version).arg(info.build);

        // 1. No display, no copy running: from the files and the protected store.
        const QString first = program.root.filePath(QStringLiteral("first.zip"));
        const ProgramRun::Result made = program.run({QStringLiteral("--support-bundle"), first});
        QCOMPARE(made.code, 0);
        QVERIFY2(made.out.contains("Support bundle written: " + first.toUtf8()), made.out.constData());
        const QString one = program.root.filePath(QStringLiteral("one"));
        const QStringList names = unpack(first, one, &error);
        QVERIFY2(!names.isEmpty(), qPrintable(error));
        QCOMPARE(names, (QStringList{QStringLiteral("summary.txt"), QStringLiteral("settings.txt"), QStringLiteral("logs/kds.log"),
                                     QStringLiteral("logs/kds.1.log"), QStringLiteral("crash/crash-20270103-075959-4242.txt")}));
        const QString summary = QString::fromUtf8(readAll(one + QStringLiteral("/summary.txt")));
        for (const QString &part :
             {QStringLiteral("Program: ") + version, QStringLiteral("Renderer setting (kds.renderer): software"),
              QStringLiteral("Server in use: ") + server.base(), QStringLiteral("Branch edge server"),
              QStringLiteral("Network: none joined (address given by hand)"),
              QStringLiteral("Offline queue (stored): 2 waiting (1 dish taps, 1 card actions), oldest 5 min ago"),
              QStringLiteral("newest 60 s ago"), QStringLiteral("Crash reports: crash-20270103-075959-4242.txt"),
              QStringLiteral("last refresh unknown")})
            QVERIFY2(summary.contains(part), qPrintable(part + QStringLiteral(" not in:\n") + summary));
        const QString settings = QString::fromUtf8(readAll(one + QStringLiteral("/settings.txt")));
        QVERIFY2(settings.contains(QStringLiteral("coreUrl = ") + server.base()), qPrintable(settings));
        QVERIFY2(settings.contains(QStringLiteral("kds.renderer = software")), qPrintable(settings));
        QVERIFY(readAll(one + QStringLiteral("/logs/kds.1.log")).contains("KDS: older line"));
        QVERIFY(readAll(one + QStringLiteral("/logs/kds.log")).contains("KDS: old line with ***"));
        const QString all = everything(one);
        for (const QString &secret : secrets)
            QVERIFY2(!all.contains(secret), qPrintable(secret));

        // 2. While a bound copy runs (it refreshes and notes it), again without a display.
        QProcess running;
        QProcessEnvironment screen = program.env;
        screen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        running.setProcessEnvironment(screen);
        running.start(ProgramRun::program(), QStringList());
        QVERIFY(running.waitForStarted());
        const QString status = program.logFolder() + QStringLiteral("/status.txt");
        QElapsedTimer clock;
        clock.start();
        while (!readAll(status).contains("last refresh: 2") && clock.elapsed() < 30000)
            QTest::qWait(100);
        QVERIFY2(readAll(status).contains("last refresh: 2"), readAll(status).constData());
        const QString second = program.root.filePath(QStringLiteral("second.zip"));
        const ProgramRun::Result again = program.run({QStringLiteral("--support-bundle"), second});
        const bool stillRunning = running.state() == QProcess::Running;
        running.kill();
        running.waitForFinished();
        QCOMPARE(again.code, 0);
        QVERIFY(stillRunning);
        const QString two = program.root.filePath(QStringLiteral("two"));
        QVERIFY2(unpack(second, two, &error).contains(QStringLiteral("status.txt")), qPrintable(error));
        const QString noted = QString::fromUtf8(readAll(two + QStringLiteral("/summary.txt")));
        for (const QString &part : {QStringLiteral("program: ") + version, QStringLiteral("renderer in use: software renderer"),
                                    QStringLiteral("server in use: ") + server.base(), QStringLiteral("online: yes"),
                                    QStringLiteral("last refresh: 2")})
            QVERIFY2(noted.contains(part), qPrintable(part + QStringLiteral(" not in:\n") + noted));
        QVERIFY(readAll(two + QStringLiteral("/logs/kds.log")).contains("vemba_kds " + info.version.toUtf8()));
        const QString allAgain = everything(two);
        for (const QString &secret : secrets)
            QVERIFY2(!allAgain.contains(secret), qPrintable(secret));
    }

    // The about sheet's button, tapped in the real window of a bound program: a bundle lands in the
    // documents folder and the sheet says where.
    void aboutSheetButton()
    {
        devserver::DevServer server(devserver::Config::forTests());
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        const devserver::DeviceHandle device = server.bindStation(server.demo().hotStationId);
        ProgramRun program;
        program.withScreen();
        {
            QSettings settings(program.settingsFile(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("coreUrl"), server.base());
        }
        KeychainSecureStore keychain;
        waitForTask(keychain.write(QStringLiteral("deviceToken"), device.token));
        waitForTask(keychain.write(QStringLiteral("pendingTaps"), std::nullopt));
        const QString script = program.root.filePath(QStringLiteral("drive.txt"));
        writeFile(script, QStringList{QStringLiteral("wait stationScreen 60"), QStringLiteral("tap deviceMenu"),
                                      QStringLiteral("wait menuAbout"), QStringLiteral("tap menuAbout"),
                                      QStringLiteral("wait aboutSupportBundle"), QStringLiteral("tap aboutSupportBundle"),
                                      QStringLiteral("wait aboutSupportNote"), QStringLiteral("pause 3"),
                                      QStringLiteral("shot ") + program.root.filePath(QStringLiteral("about.png")),
                                      QStringLiteral("quit")}
                              .join(u'\n')
                              .toUtf8());
        const ProgramRun::Driven run = program.drive({QStringLiteral("--drive"), script}, 120000);
        const QByteArray &output = run.output;
        QVERIFY2(run.clean, output.constData());
        const QString documents = program.env.value(QStringLiteral("HOME")) + QStringLiteral("/Documents");
        const QStringList made = QDir(documents).entryList({QStringLiteral("vemba-kds-support-*.zip")}, QDir::Files);
        QCOMPARE(made.size(), 1);
        QVERIFY2(output.contains("KDS: support bundle written: " + QDir(documents).filePath(made.first()).toUtf8()), output.constData());
        const QString folder = program.root.filePath(QStringLiteral("unpacked"));
        const QStringList names = unpack(QDir(documents).filePath(made.first()), folder, &error);
        QVERIFY2(names.contains(QStringLiteral("summary.txt")) && names.contains(QStringLiteral("logs/kds.log")), qPrintable(error));
        QVERIFY(!everything(folder).contains(device.token));
        QVERIFY(QFile::exists(program.root.filePath(QStringLiteral("about.png"))));
    }

    void unwritablePlace()
    {
        ProgramRun program;
        const ProgramRun::Result result = program.run({QStringLiteral("--support-bundle"), QStringLiteral("/proc/nowhere/bundle.zip")});
        QCOMPARE(result.code, 1);
        QVERIFY2(result.err.contains("the support bundle was not written: /proc/nowhere/bundle.zip cannot be written"),
                 result.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestSupportBundle)
#include "tst_support_bundle.moc"
