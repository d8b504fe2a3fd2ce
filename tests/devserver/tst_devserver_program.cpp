// The vemba_devserver program as scripts run it (a real process), its command line, and the scenario.
#include "devserver/command_line.h"
#include "devserver/dev_server.h"
#include "peer.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace devserver;

namespace {

// Runs the server program as a child process and checks what it prints, its exit codes and what
// survives a restart, then tests argument parsing and the demo scenario inside the test process.
// startProgram collects the start lines; the first ends with the base address a Peer then talks
// to, and the second describes the administrator. Long-running children get port 0, so a test has
// to take the address from the output rather than assume it. A child is ended with stopProgram, or
// with SIGTERM where an orderly end matters.
struct Running {
    // A QProcess can't be copied or moved, so the pointer is what lets this struct be returned by
    // value. Its destructor kills a child that still runs, which covers a test that leaves early
    // on a failed check.
    std::unique_ptr<QProcess> process;
    // Kept in printed order, without line ends. Tests index into it, so the order of the program's
    // start lines is part of what they check.
    QStringList lines;
};

// Starts the program and reads what it prints at start (up to the network line).
Running startProgram(const QStringList &arguments, const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    Running running;
    running.process = std::make_unique<QProcess>();
    // Reads take standard output only, so a warning on standard error can't shift the positions
    // the tests rely on.
    running.process->setProcessChannelMode(QProcess::SeparateChannels);
    running.process->setProcessEnvironment(environment);
    running.process->start(QStringLiteral(DEVSERVER_PROGRAM), arguments);
    // Without a start the list stays empty, which is why callers check the lines before they index
    // them.
    if (!running.process->waitForStarted(10000))
        return running;
    // The emptiness check has to come first, as constLast needs at least one element.
    while (running.lines.isEmpty() || !running.lines.constLast().startsWith(QStringLiteral("network "))) {
        // A complete line may already be buffered, and waiting for new data would then stall for
        // nothing. The ten seconds count for each wait, not for the whole start; a timeout or an
        // exit of the child ends the loop with the lines read so far.
        if (!running.process->canReadLine() && !running.process->waitForReadyRead(10000))
            break;
        // One arrival can hold several lines or half of one. An unfinished line stays in the
        // buffer until its end arrives.
        while (running.process->canReadLine())
            running.lines.append(QString::fromUtf8(running.process->readLine()).trimmed());
    }
    return running;
}

// Kills outright, so the program gets no chance to shut down in order. The wait collects the ended
// child before the QProcess is destroyed.
void stopProgram(Running &running)
{
    running.process->kill();
    running.process->waitForFinished(5000);
}

} // namespace

// Qt Test runs the private slots as tests and feeds those with a matching _data slot one row at a
// time. A failed check returns from its slot at once, skipping the stopProgram at the end.
class DevServerProgramTest : public QObject {
    Q_OBJECT

private slots:
    void printsWhereItListensAndTheAdministrator()
    {
        Running running = startProgram({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--quiet"),
                                        QStringLiteral("--in-memory")});
        QVERIFY2(running.lines.size() >= 3, qPrintable(running.lines.join(QLatin1Char('\n'))));
        // Capture 1 is the whole base address and capture 2 the port alone. The anchors make any
        // extra text on the line a failure.
        const QRegularExpression first(QStringLiteral("^vemba_devserver serving (http://127\\.0\\.0\\.1:(\\d+)/api/v1)$"));
        const QRegularExpressionMatch match = first.match(running.lines.first());
        QVERIFY2(match.hasMatch(), qPrintable(running.lines.first()));
        // Port 0 asks the system for a free port, so the line must show the port really bound and
        // not the 0 that was requested.
        QVERIFY(match.captured(2).toInt() > 0);
        const QRegularExpression admin(QStringLiteral("^administrator: phone (\\+7 \\d{3} \\d{3} \\d{2} \\d{2}), password (\\S+)$"));
        const QRegularExpressionMatch adminMatch = admin.match(running.lines.at(1));
        QVERIFY2(adminMatch.hasMatch(), qPrintable(running.lines.at(1)));

        Peer peer(QUrl(match.captured(1)));
        QCOMPARE(peer.get(QStringLiteral("/version")).status, 200);
        // The phone is sent just as printed, spaces included, so this also shows that sign-in
        // accepts the grouped form.
        const Answer login = peer.post(QStringLiteral("/auth/login"), {{QStringLiteral("login"), adminMatch.captured(1)},
                                                                       {QStringLiteral("password"), adminMatch.captured(2)}});
        QCOMPARE(login.status, 200);
        // Quiet: the demo network is there, but no orders.
        QCOMPARE(Peer(QUrl(match.captured(1).replace(QStringLiteral("/api/v1"), QString()))).get(QStringLiteral("/_control/state"))
                     .json.value(QStringLiteral("orders")).toArray().size(),
                 0);
        stopProgram(running);
    }

    void givenPasswordAndTestAccounts()
    {
        Running running = startProgram({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--quiet"),
                                        QStringLiteral("--in-memory"),
                                        QStringLiteral("--admin-password"), QStringLiteral("Kitchen-Demo-7"),
                                        QStringLiteral("--admin-phone"), QStringLiteral("+77017654321"),
                                        QStringLiteral("--test-accounts"), QStringLiteral("--admin-totp")});
        QVERIFY(running.lines.size() >= 3);
        // Searches all the start lines, not just the administrator's.
        QVERIFY(!running.lines.join(QLatin1Char('\n')).contains(QStringLiteral("Kitchen-Demo-7")));  // given: not echoed
        // The number was given without spaces; +77017654321 is printed in groups of 3, 3, 2 and 2
        // digits after the +7.
        QVERIFY(running.lines.at(1).contains(QStringLiteral("+7 701 765 43 21")));
        QVERIFY(running.lines.join(QLatin1Char('\n')).contains(QStringLiteral("test account totp: phone +7 701 000 00 02")));
        // Takes the text after the last space, which on the first line is the address.
        const QString base = running.lines.first().section(QLatin1Char(' '), -1);
        Peer peer{QUrl(base)};
        const Answer login = peer.post(QStringLiteral("/auth/login"), {{QStringLiteral("login"), QStringLiteral("+77017654321")},
                                                                       {QStringLiteral("password"), QStringLiteral("Kitchen-Demo-7")}});
        QCOMPARE(login.status, 401);
        // The status alone doesn't tell why sign-in was refused. The rule shows that the password
        // is not enough once --admin-totp is on.
        QCOMPARE(login.errorRule(), QStringLiteral("SECOND_FACTOR_REQUIRED"));
        stopProgram(running);
    }

    // The password is printed only when the server made it up; one the operator gave (option or environment)
    // never reaches the output, and signs in all the same.
    void passwordIsShownOnlyWhenMadeUp_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("environmentPassword");
        // The password that must work. Empty means none was given, so the test has to read it from
        // the output.
        QTest::addColumn<QString>("given");
        QTest::newRow("made up") << QStringList{} << QString() << QString();
        QTest::newRow("option") << QStringList{QStringLiteral("--admin-password"), QStringLiteral("Given-Pass-41")} << QString()
                                << QStringLiteral("Given-Pass-41");
        QTest::newRow("environment") << QStringList{} << QStringLiteral("Env-Pass-42") << QStringLiteral("Env-Pass-42");
        // Both sources are set to different values, so the sign-in shows which one won.
        QTest::newRow("option over environment")
            << QStringList{QStringLiteral("--admin-password"), QStringLiteral("Given-Pass-43")} << QStringLiteral("Env-Pass-44")
            << QStringLiteral("Given-Pass-43");
    }

    void passwordIsShownOnlyWhenMadeUp()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, environmentPassword);
        QFETCH(QString, given);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A value inherited from the shell that runs the tests would turn the made-up row into a
        // given one.
        environment.remove(QStringLiteral("VEMBA_ADMIN_PASSWORD"));
        if (!environmentPassword.isEmpty())
            environment.insert(QStringLiteral("VEMBA_ADMIN_PASSWORD"), environmentPassword);
        Running running = startProgram(QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--quiet"),
                                                   QStringLiteral("--in-memory")} + arguments,
                                       environment);
        QVERIFY2(running.lines.size() >= 3, qPrintable(running.lines.join(QLatin1Char('\n'))));
        const QString printed = running.lines.join(QLatin1Char('\n'));
        const QRegularExpression shown(QStringLiteral("^administrator: phone (\\+7 [\\d ]+), password (\\S+)$"));
        const QRegularExpressionMatch match = shown.match(running.lines.at(1));
        QString password = given;
        if (given.isEmpty()) {
            QVERIFY2(match.hasMatch(), qPrintable(running.lines.at(1)));
            password = match.captured(2);
        } else {
            // The pattern needs the password part, so a line that names only the phone doesn't
            // match. The next check makes sure the phone is still there.
            QVERIFY2(!match.hasMatch(), qPrintable(running.lines.at(1)));
            QVERIFY2(running.lines.at(1).startsWith(QStringLiteral("administrator: phone +7 ")), qPrintable(running.lines.at(1)));
            QVERIFY(!printed.contains(given));
            // In the row with both sources, the password that lost must stay out of the output
            // too.
            if (!environmentPassword.isEmpty())
                QVERIFY(!printed.contains(environmentPassword));
        }
        Peer peer{QUrl(running.lines.first().section(QLatin1Char(' '), -1))};
        // No phone is passed in these rows, so this is the administrator's default number.
        const Answer login = peer.post(QStringLiteral("/auth/login"), {{QStringLiteral("login"), QStringLiteral("+77010000001")},
                                                                       {QStringLiteral("password"), password}});
        QCOMPARE(login.status, 200);
        stopProgram(running);
    }

    // Asking for help counts as success and exits with 0; arguments the program can't accept exit
    // with 2.
    void refusesBadCommandLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0;
        // Ports are 16 bits wide, so 65535 is the highest.
        QTest::newRow("port out of range") << QStringList{QStringLiteral("--port"), QStringLiteral("70000")} << 2;
        QTest::newRow("certificate without key") << QStringList{QStringLiteral("--tls-cert"), QStringLiteral("x.pem")} << 2;
        QTest::newRow("host not an address") << QStringList{QStringLiteral("--host"), QStringLiteral("kitchen.example")} << 2;
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate")} << 2;
        QTest::newRow("negative rate") << QStringList{QStringLiteral("--orders-per-minute"), QStringLiteral("-1")} << 2;
        QTest::newRow("unknown download failure") << QStringList{QStringLiteral("--release-fail"), QStringLiteral("later")} << 2;
        QTest::newRow("empty installer") << QStringList{QStringLiteral("--release-size"), QStringLiteral("0")} << 2;
        // Each option is valid alone, but they contradict each other on where the data lives.
        QTest::newRow("folder and memory") << QStringList{QStringLiteral("--data-dir"), QStringLiteral("/tmp/x"),
                                                          QStringLiteral("--in-memory")} << 2;
    }

    void refusesBadCommandLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QProcess process;
        process.start(QStringLiteral(DEVSERVER_PROGRAM), arguments);
        // A program that wrongly accepted the arguments would go on serving, so the limit turns
        // that into a failure instead of a hang.
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), exitCode);
        // Joined so that the check holds whichever stream the usage goes to.
        const QByteArray printed = process.readAllStandardOutput() + process.readAllStandardError();
        QVERIFY(printed.contains("--orders-per-minute"));  // the usage is shown either way
    }

    // Three runs share one data folder: the first creates the network and binds a device, the
    // second must still know that device, and the third must be turned away while the second runs.
    void restartKeepsTheNetworkInTheUsersDataFolder()
    {
        // No folder given: the user's data location.
        QTemporaryDir data;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // On Linux this variable sets the base of the user's data location, so the test writes to
        // a temporary folder and leaves the real one alone.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        const QString expected = data.path() + QStringLiteral("/vemba_devserver/network.sqlite");
        // Unlike the other runs, these leave out --in-memory, so the network is written to disk.
        const QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--quiet")};
        Running first = startProgram(arguments, environment);
        QVERIFY2(first.lines.contains(QStringLiteral("data: %1 (a new demo network)").arg(expected)),
                 qPrintable(first.lines.join(QLatin1Char('\n'))));
        const QString base = first.lines.first().section(QLatin1Char(' '), -1);
        // remove changes the string it is called on, hence the copy. The control paths sit at the
        // origin, outside /api/v1.
        const QString origin = QString(base).remove(QStringLiteral("/api/v1"));
        Peer control{QUrl(origin)};
        const Answer bound = control.post(QStringLiteral("/_control/devices"), {{QStringLiteral("kind"), QStringLiteral("KDS_STATION")}});
        QCOMPARE(bound.status, 200);
        const QString token = bound.json.value(QStringLiteral("deviceToken")).toString();
        QVERIFY(!token.isEmpty());
        // Ended as a script ends it: SIGTERM.
        first.process->terminate();
        // The first server must be gone before the next one starts, or the folder would still be
        // in use. Exit code 0 shows that the signal led to a normal end.
        QVERIFY(first.process->waitForFinished(5000));
        QCOMPARE(first.process->exitCode(), 0);

        Running second = startProgram(arguments, environment);
        QVERIFY2(second.lines.contains(QStringLiteral("data: %1 (the network of the last run)").arg(expected)),
                 qPrintable(second.lines.join(QLatin1Char('\n'))));
        // The second run gets a port of its own, so the address is read again.
        Peer device{QUrl(second.lines.first().section(QLatin1Char(' '), -1))};
        device.authorization = QStringLiteral("Device ") + token;
        // The token was issued by the first process, so 200 here means the binding came back from
        // disk.
        QCOMPARE(device.get(QStringLiteral("/devices/me")).status, 200);
        // The same folder cannot be used by a second server at the same time.
        QProcess third;
        third.setProcessEnvironment(environment);
        third.start(QStringLiteral(DEVSERVER_PROGRAM), arguments);
        QVERIFY(third.waitForFinished(10000));
        // A failure at start exits with 1, unlike the 2 for a bad command line.
        QCOMPARE(third.exitCode(), 1);
        QVERIFY(third.readAllStandardError().contains("in use by another vemba_devserver"));
        stopProgram(second);
    }

    // Both servers live in this process. The first stays in scope and keeps its port, and the port
    // is read only after start, when it is known.
    void portAlreadyTaken()
    {
        DevServer first(Config::forTests());
        QVERIFY(first.start());
        Config config = Config::forTests();
        config.port = first.port();
        DevServer second(config);
        QString error;
        QVERIFY(!second.start(&error));
        // The message has to name the port, so that the operator can see which one is taken.
        QVERIFY(error.contains(QString::number(first.port())));
    }

    void commandLineReadsIntoTheConfig()
    {
        // The first element stands for the program's name, as in argv, and is not read as an
        // option.
        const CommandLine defaults = CommandLine::parse({QStringLiteral("vemba_devserver")});
        QVERIFY(defaults.error.isEmpty());
        QCOMPARE(defaults.config.host, QStringLiteral("127.0.0.1"));
        QCOMPARE(defaults.config.port, quint16(3000));
        QCOMPARE(defaults.config.basePath, QStringLiteral("/api/v1"));
        QVERIFY(defaults.config.ordersPerMinute > 0);
        QVERIFY(!defaults.config.log);

        const CommandLine given = CommandLine::parse({QStringLiteral("vemba_devserver"), QStringLiteral("--port"), QStringLiteral("0"),
                                                      QStringLiteral("--seed"), QStringLiteral("42"), QStringLiteral("--orders-per-minute"),
                                                      QStringLiteral("0"), QStringLiteral("--log"), QStringLiteral("--host"), QStringLiteral("0.0.0.0"),
                                                      QStringLiteral("--admin-totp-secret"), QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ")});
        QVERIFY2(given.error.isEmpty(), qPrintable(given.error));
        QCOMPARE(given.config.port, quint16(0));
        QCOMPARE(given.config.seed, quint32(42));
        // Zero is a valid rate, while the refused command lines above include -1.
        QCOMPARE(given.config.ordersPerMinute, 0.0);
        QVERIFY(given.config.log);
        QCOMPARE(given.config.host, QStringLiteral("0.0.0.0"));
        // The option takes Base32 text and the config holds the decoded bytes: 32 characters of 5
        // bits make 160 bits, the 20 bytes compared here.
        QCOMPARE(given.config.adminTotpSecret, QByteArray("12345678901234567890"));
    }

    void scenarioIsTheSameForASeed()
    {
        // Builds a new server for each call, so the sequence starts from the seed again. The
        // server is never started, as orders can be drawn without listening.
        auto ordersOf = [](quint32 seed) {
            Config config = Config::forTests();
            config.seed = seed;
            DevServer server(config);
            QStringList described;
            for (int i = 0; i < 30; ++i) {
                // From here to the end of the loop body, seed is the generated order and hides the
                // number of the same name.
                const NewOrder seed = server.scenario().nextOrder();
                QString text = seed.orderType + QLatin1Char('/') + seed.timing + QLatin1Char('/') + seed.source;
                for (const NewDish &dish : seed.dishes)
                    text += QLatin1Char(' ') + dish.productId + QLatin1Char('x') + QString::number(dish.quantity) +
                            dish.modifiers.join(QLatin1Char('+'));
                described.append(text);
            }
            return described;
        };
        const QStringList first = ordersOf(42);
        QCOMPARE(ordersOf(42), first);
        QVERIFY(ordersOf(43) != first);
        // With the seed fixed the thirty orders don't vary, so this can't pass on one run and fail
        // on the next.
        QVERIFY(first.join(QLatin1Char('\n')).contains(QStringLiteral("PREORDER")));
    }

    void scenarioSteps()
    {
        DevServer server(Config::forTests());
        QVERIFY(server.start());
        // Steps are made by hand, so forty of them take no waiting on the scenario's own pace.
        for (int i = 0; i < 40; ++i)
            server.scenario().step();
        const QJsonArray orders = server.network().kitchen().snapshot(server.network().now()).value(QStringLiteral("orders")).toArray();
        QVERIFY(orders.size() >= 30);  // cancelled and picked-up orders stay for an hour
        int cancelled = 0;
        for (const QJsonValue &order : orders)
            cancelled += order.toObject().value(QStringLiteral("status")).toString() == QLatin1String("CANCELLED") ? 1 : 0;
        QVERIFY(cancelled > 0);
        // Orders must also reach a station's queue, not just the kitchen's list.
        QVERIFY(!server.stationQueue(server.demo().hotStationId).value(QStringLiteral("active")).toArray().isEmpty());
    }
};

// Runs with an event loop but no display. The moc file is included below because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(DevServerProgramTest)
#include "tst_devserver_program.moc"
