// The crash report of the real program: a test build crashes itself on purpose after its first
// frame; the report beside the log names the program with its build, the signal, the renderer and
// the faulting thread's stack with function names, and holds nothing else; the last line logged
// before the crash is in the log; the next start says once that it found the report. A program
// killed outright keeps its last lines too.
#include "program_run.h"

#include "kit/update/app_info.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList reports(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("crash-*.txt")}, QDir::Files, QDir::Name);
}

} // namespace

class TestCrashReport : public QObject
{
    Q_OBJECT

private slots:
    void report_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("name");
        QTest::newRow("null pointer") << QStringLiteral("segv") << int(SIGSEGV) << QStringLiteral("SIGSEGV");
        QTest::newRow("abort") << QStringLiteral("abort") << int(SIGABRT) << QStringLiteral("SIGABRT");
        QTest::newRow("arithmetic") << QStringLiteral("fpe") << int(SIGFPE) << QStringLiteral("SIGFPE");
        QTest::newRow("uncaught exception") << QStringLiteral("exception") << int(SIGABRT) << QStringLiteral("SIGABRT");
    }

    void report()
    {
        QFETCH(QString, how);
        QFETCH(int, signal);
        QFETCH(QString, name);
        ProgramRun program;
        program.withScreen();
        const ProgramRun::Result crashed = program.run({QStringLiteral("--crash-for-test"), how});
        QVERIFY2(crashed.crashed, crashed.err.constData());
        QVERIFY2(crashed.err.contains("KDS: the program crashed (" + name.toLatin1()), crashed.err.constData());

        const QStringList found = reports(program.logFolder());
        QCOMPARE(found.size(), 1);
        const QString path = program.logFolder() + u'/' + found.first();
        const QString text = QString::fromUtf8(readAll(path));
        QVERIFY2(crashed.err.contains(path.toUtf8()), crashed.err.constData());
        const KelmarAppInfo info = KelmarAppInfo::load();
        QVERIFY2(text.startsWith(QStringLiteral("Crash report\nProgram: vemba_kds %1+%2\nTime: 2").arg(info.version).arg(info.build)),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\nSignal: %1 %2").arg(signal).arg(name)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\nRenderer: software renderer, Qt Quick software")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\nStack of the faulting thread:\n")), qPrintable(text));
        // Function names where the build has them: the faulting function itself, where the fault
        // is in it, and the program's entry below.
        if (how == u"segv")
            QVERIFY2(text.contains(QStringLiteral("crashForTest")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("(_Z7kdsMain")), qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral("End of report\n")));
        // Nothing but those lines and stack frames ("file(symbol+0x..)[0x..]"): no memory contents.
        static const QRegularExpression frame(QStringLiteral(R"(^\S*\((?:\S*\+0x[0-9a-f]+)?\) ?\[0x[0-9a-f]+\]$)"));
        static const QRegularExpression header(QStringLiteral("^(Crash report|Program: |Time: |Process: |Signal: |Renderer: |"
                                                              "Stack of the faulting thread:|End of report)"));
        for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts))
            QVERIFY2(header.match(line).hasMatch() || frame.match(line).hasMatch(), qPrintable(line));
        QVERIFY(text.size() < 16 * 1024);
        QCOMPARE(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

        // The last line logged before the crash is in the log.
        const QByteArray log = readAll(program.logFolder() + QStringLiteral("/kds.log"));
        QVERIFY2(log.contains(" INFO KDS: drawing with the software renderer"), log.constData());

        // The next start says it found the report, once.
        const ProgramRun::Result next = program.run({QStringLiteral("--self-test")});
        QCOMPARE(next.code, 0);
        const QByteArray notice = "KDS: found the report of an earlier crash: " + path.toUtf8();
        QVERIFY2(next.err.contains(notice), next.err.constData());
        QVERIFY(readAll(program.logFolder() + QStringLiteral("/kds.log")).contains(" WARNING " + notice));
        const ProgramRun::Result third = program.run({QStringLiteral("--self-test")});
        QCOMPARE(third.code, 0);
        QVERIFY2(!third.err.contains("earlier crash"), third.err.constData());
    }

    // A report that names a restart after the crash (Windows writes it): the next start logs it.
    void noticeNamesTheRestart()
    {
        ProgramRun program;
        program.withScreen();
        QVERIFY(QDir().mkpath(program.logFolder()));
        const QString path = program.logFolder() + QStringLiteral("/crash-20270103-081000-42.txt");
        QFile report(path);
        QVERIFY(report.open(QIODevice::WriteOnly));
        report.write("Crash report\nProgram: vemba_kds 0.1.0+17\nStack of the faulting thread:\n#00 0x1\n"
                     "Restart: none, the program crashed again within 60 s of its restart after a crash\n"
                     "End of report\n");
        report.close();
        const ProgramRun::Result next = program.run({QStringLiteral("--self-test")});
        QCOMPARE(next.code, 0);
        const QByteArray notice = "KDS: found the report of an earlier crash: " + path.toUtf8()
                                  + "; restart: none, the program crashed again within 60 s of its restart after a crash\n";
        QVERIFY2(next.err.contains(notice), next.err.constData());
    }

    // Killed outright right after a line: the line is in the file.
    void killedProgramKeepsItsLastLines()
    {
        ProgramRun program;
        program.withScreen();
        QProcess kds;
        kds.setProcessEnvironment(program.env);
        kds.start(ProgramRun::program(), {QStringLiteral("--report-frames")});
        QVERIFY(kds.waitForStarted());
        QByteArray err;
        QElapsedTimer clock;
        clock.start();
        while (!err.contains("KDS: first frame") && clock.elapsed() < 30000) {
            kds.waitForReadyRead(100);
            err += kds.readAllStandardError();
        }
        // As good as at once: nothing waits in a buffer of the program.
        QTest::qWait(20);
        kds.kill();
        kds.waitForFinished();
        QVERIFY2(err.contains("KDS: first frame"), err.constData());
        const QByteArray log = readAll(program.logFolder() + QStringLiteral("/kds.log"));
        QVERIFY2(log.contains(" INFO KDS: first frame "), log.constData());
    }
};

QTEST_GUILESS_MAIN(TestCrashReport)
#include "tst_crash_report.moc"
