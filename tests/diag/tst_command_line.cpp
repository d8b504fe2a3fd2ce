// The program's command line, run for real: --help and --version need no display and say the
// version with its build; a bad --server is refused with exit code 2 and why; a --server given wins
// over the directory's answer at sign-in.
#include "program_run.h"

#include "devserver/dev_server.h"
#include "kit/update/app_info.h"

#include <QFile>
#include <QTest>

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void withoutDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out"); // in standard output
        QTest::addColumn<QString>("err"); // in standard error
        const KelmarAppInfo info = KelmarAppInfo::load();
        const QString version = QStringLiteral("vemba_kds %1+%2\n").arg(info.version).arg(info.build);
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << QStringLiteral("Usage: vemba_kds [options]") << QString();
        QTest::newRow("help lists the bundle") << QStringList{QStringLiteral("-h")} << 0 << QStringLiteral("--support-bundle <file>") << QString();
        QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0 << version << QString();
        QTest::newRow("version wins over the rest") << QStringList{QStringLiteral("--self-test"), QStringLiteral("-v")} << 0 << version << QString();
        QTest::newRow("not an address") << QStringList{QStringLiteral("--server"), QStringLiteral("htp:/bad url")} << 2 << QString()
                                        << QStringLiteral("--server 'htp:/bad url' is not a server address: it is not an http or https address");
        QTest::newRow("other scheme") << QStringList{QStringLiteral("--server=ftp://kitchen.example.com/api/v1")} << 2 << QString()
                                      << QStringLiteral("is not a server address");
        QTest::newRow("plain http far away") << QStringList{QStringLiteral("--server"), QStringLiteral("http://kitchen.example.com/api/v1")}
                                             << 2 << QString() << QStringLiteral("plain http is only for a server on the local network");
        QTest::newRow("empty") << QStringList{QStringLiteral("--server"), QString()} << 2 << QString() << QStringLiteral("it is empty");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--sever"), QStringLiteral("x")} << 2 << QString()
                                        << QStringLiteral("Unknown option 'sever'");
        QTest::newRow("stray argument") << QStringList{QStringLiteral("station")} << 2 << QString()
                                        << QStringLiteral("Unexpected argument 'station'");
        QTest::newRow("option without its value") << QStringList{QStringLiteral("--support-bundle")} << 2 << QString()
                                                  << QStringLiteral("Missing value after '--support-bundle'");
    }

    void withoutDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        ProgramRun program;
        const ProgramRun::Result result = program.run(arguments, 30000);
        QVERIFY2(!result.crashed, result.err.constData());
        QCOMPARE(result.code, code);
        QVERIFY2(QString::fromUtf8(result.out).contains(out), result.out.constData());
        QVERIFY2(QString::fromUtf8(result.err).contains(err), result.err.constData());
        // A refusal or an answer starts nothing: no log is opened.
        QVERIFY(!QFile::exists(program.logFolder() + QStringLiteral("/kds.log")));
    }

    // The directory names server A for the administrator's phone; the command line names server B
    // (the same phone, B's password). The sign-in and the binding go to B.
    void serverWinsOverTheDirectory()
    {
        devserver::DevServer directory(devserver::Config::forTests());
        devserver::DevServer chosen(devserver::Config::forTests());
        QString error;
        QVERIFY2(directory.start(&error), qPrintable(error));
        QVERIFY2(chosen.start(&error), qPrintable(error));
        QCOMPARE(directory.adminPhone(), chosen.adminPhone());
        QVERIFY(directory.adminPassword() != chosen.adminPassword());

        QString phone = chosen.adminPhone();
        phone.remove(QStringLiteral("+7"));
        const QString bindOption = QStringLiteral("bindOption-KDS_STATION:") + chosen.demo().hotStationId;
        ProgramRun program;
        program.withScreen();
        QFile script(program.root.filePath(QStringLiteral("drive.txt")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringList{QStringLiteral("wait phoneField 60"), QStringLiteral("type phoneField ") + phone,
                                 QStringLiteral("type passwordField ") + chosen.adminPassword(), QStringLiteral("tap signInButton"),
                                 QStringLiteral("wait ") + bindOption + QStringLiteral(" 60"),
                                 QStringLiteral("tap ") + bindOption + QStringLiteral(" chosen"), QStringLiteral("tap bindButton"),
                                 QStringLiteral("wait stationScreen 60"), QStringLiteral("quit")}
                         .join(u'\n')
                         .toUtf8());
        script.close();

        const ProgramRun::Driven run = program.drive({QStringLiteral("--directory"), directory.base(), QStringLiteral("--probe"),
                                           directory.origin().toString() + QStringLiteral("/generate_204"),
                                           QStringLiteral("--server"), chosen.base(), QStringLiteral("--drive"),
                                           script.fileName()}, 150000);
        const QByteArray &output = run.output;
        QVERIFY2(run.clean, output.constData());
        const auto signIns = [](devserver::DevServer &server) {
            int count = 0;
            for (const auto &request : server.front().log().recorded())
                count += request.path.contains(QStringLiteral("/auth/")) ? 1 : 0;
            return count;
        };
        QVERIFY2(signIns(chosen) > 0, output.constData());
        QCOMPARE(signIns(directory), 0);
        // What was typed at the sign-in is nowhere in the log of the run.
        QFile log(program.logFolder() + QStringLiteral("/kds.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray logged = log.readAll();
        QVERIFY(logged.contains("KDS: drive type passwordField"));
        QVERIFY(!logged.contains(chosen.adminPassword().toUtf8()));
        QVERIFY(!logged.contains(phone.toUtf8()));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
