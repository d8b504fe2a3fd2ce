// Figures of the station, assembly and board screens, printed:
//  - process start to the first frame (of the launch view, or of the bind screen when the start is
//    over before it), and to the frame that draws a station's 100 cards from the local server, the
//    first start in a fresh home and a start again in the same home (medians of several starts of
//    the real program; on the
//    platform QT_QPA_PLATFORM names, offscreen unless set: under xvfb-run with "xcb" it is a real
//    X display);
//  - memory (VmHWM, VmRSS, Pss) of the program showing 100 cards;
//  - the assembly point with 40 orders and the board with 60 numbers a column: process start to
//    their first frame (whatever data it shows), and, in the benchmark's own process, from making
//    the controller and the window to the first frame that shows all of the orders or numbers;
//  - peak memory (VmHWM) of the program at the assembly point with 100 orders;
//  - CPU time of one step of the one-second timer with 100 cards (the redraw and the frame it
//    causes), and how many redraws and frames the timer causes with no active tasks.
// The program's protected store needs a Secret Service: without a session bus the benchmark runs
// itself again inside a private one with an unlocked keyring.

#include "bench_screen.h"
#include "devserver/dev_server.h"
#include "kit/i18n/kelmar_language.h"
#include "app/kitchen/clock.h"
#include "memory_secure_store.h"
#include "silent_speaker.h"
#include "app/state/controller_test_seam.h"
#include "app/state/kds_controller.h"
#include "app/state/prefs_store.h"
#include "app/state/secure_store.h"
#include "task_wait.h"
#include "kit/theme/kelmar_look.h"
#include "kit/theme/network_theme_controller.h"
#include "kit/theme/theme_choice.h"
#include "kit/connect/network_directory.h"
#include "kit/connect/network_join.h"
#include "app/ui/shell/kds_ui.h"
#include "app/ui/assembly/assembly_model.h"
#include "app/ui/board/board_model.h"
#include "app/ui/station/station_model.h"
#include "app/ui/sheets/top_bar_model.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

QString program()
{
    return qEnvironmentVariable("KDS_PROGRAM",
                                QCoreApplication::applicationDirPath() + QStringLiteral("/../../host/vemba_kds"));
}

// A fresh home for one run of the program: settings and caches of its own.
struct Home
{
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    Home()
    {
        for (const char *sub : {"home", "config", "cache", "data", "runtime"})
            QDir(dir.path()).mkpath(QLatin1String(sub));
        QFile::setPermissions(dir.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    QString settingsFile() const { return dir.filePath(QStringLiteral("config/Vemba/kds.conf")); }
};

// Starts the program and waits for a line of its diagnostics that `wanted` accepts; gives the wall
// time from the start to that line, or -1. The process is left running when `keep` is set.
double runUntil(QProcess &process, const Home &home, const QStringList &args,
                const std::function<bool(const QString &)> &wanted, int limitMs = 30000)
{
    process.setProcessEnvironment(home.env);
    process.setProgram(program());
    process.setArguments(args);
    QElapsedTimer timer;
    double found = -1;
    QString buffer;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, [&] {
        buffer += QString::fromUtf8(process.readAllStandardError());
        qsizetype end;
        while ((end = buffer.indexOf(u'\n')) >= 0) {
            const QString line = buffer.left(end);
            buffer.remove(0, end + 1);
            if (found < 0 && wanted(line)) {
                found = double(timer.nsecsElapsed()) / 1e6;
                loop.quit();
            }
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    timer.start();
    process.start();
    loop.exec();
    return found;
}

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// A paired program home: the server address in its settings, the device token in the keyring.
void pairHome(const Home &home, devserver::DevServer &server, const QString &token)
{
    PrefsStore prefs(home.settingsFile());
    prefs.write(QStringLiteral("coreUrl"), server.base());
    // The keyring of this session is shared by every home: the token is written once per run.
    KeychainSecureStore store;
    waitForTask(store.write(QStringLiteral("deviceToken"), token));
}

void seedOrders(devserver::DevServer &server, int count)
{
    const QString hot = server.demo().hotStationId;
    const QStringList dishes{QStringLiteral("Плов"), QStringLiteral("Лагман"), QStringLiteral("Манты"),
                             QStringLiteral("Бургер классический"), QStringLiteral("Стейк рибай")};
    for (int i = 0; i < count; ++i)
        server.addOrder(hot, {dishes.at(i % dishes.size()), dishes.at((i + 2) % dishes.size())});
}

QString peakOf(qint64 pid, const char *key)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return QString::fromLatin1(line.mid(int(qstrlen(key))).trimmed());
    return {};
}

// The proportional set size of a process (its share of the pages it maps with others).
QString pssOf(qint64 pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : rollup.readAll().split('\n'))
        if (line.startsWith("Pss:"))
            return QString::fromLatin1(line.mid(4).trimmed());
    return {};
}

void startFigures(int runs)
{
    QTextStream out(stdout);
    // An unpaired program in a fresh home: its first frame.
    QList<double> launch;
    QString firstScreen;
    for (int i = 0; i < runs; ++i) {
        Home home;
        QProcess process;
        const double ms = runUntil(process, home, {QStringLiteral("--report-frames"), QStringLiteral("--exit-on-frame=launch")},
                                   [&](const QString &line) {
                                       if (!line.startsWith(QStringLiteral("KDS: first frame ")))
                                           return false;
                                       firstScreen = line.section(u' ', 3, 3);
                                       return true;
                                   });
        stop(process);
        if (ms >= 0)
            launch.append(ms);
    }
    out << QStringLiteral("start to the first frame (%1 view), median of %2: %3 ms (goal < 300 ms)\n")
               .arg(firstScreen)
               .arg(launch.size())
               .arg(median(launch), 0, 'f', 1);
    out.flush();

    // A station with 100 cards from the local server: the time of the frame that draws them (the
    // program writes the line from the swap of that very frame).
    devserver::DevServer server(devserver::Config::forTests());
    if (!server.start())
        qFatal("the local server does not start");
    seedOrders(server, 100);
    const auto device = server.bindStation(server.demo().hotStationId);
    // Each run starts the program twice in one home: first with nothing kept (the first start on a
    // device: no compiled shaders, no caches), then again, as every later start is.
    QList<double> cold;
    QList<double> warm;
    const auto startStation = [](const Home &home) {
        QProcess process;
        const double ms = runUntil(process, home, {QStringLiteral("--report-frames")}, [](const QString &line) {
            return line.startsWith(QStringLiteral("KDS: station frame with 100 tasks"));
        });
        stop(process);
        return ms;
    };
    for (int i = 0; i < runs; ++i) {
        Home home;
        pairHome(home, server, device.token);
        if (const double ms = startStation(home); ms >= 0)
            cold.append(ms);
        if (const double ms = startStation(home); ms >= 0)
            warm.append(ms);
    }
    out << QStringLiteral("start to the frame that draws a station's 100 cards (%1, scene graph %2), medians of %3: "
                          "%4 ms again (goal < 350 ms), %5 ms the first time\n")
               .arg(qEnvironmentVariable("QT_QPA_PLATFORM"),
                    qEnvironmentVariable("QT_QUICK_BACKEND", QStringLiteral("default")))
               .arg(warm.size())
               .arg(median(warm), 0, 'f', 1)
               .arg(median(cold), 0, 'f', 1);
    out.flush();

    // Memory showing 100 cards, after a few timer steps.
    Home home;
    pairHome(home, server, device.token);
    QProcess process;
    const double ms = runUntil(process, home, {QStringLiteral("--report-frames")}, [](const QString &line) {
        return line.startsWith(QStringLiteral("KDS: station frame with 100 tasks"));
    });
    if (ms >= 0) {
        QEventLoop wait;
        QTimer::singleShot(3500, &wait, &QEventLoop::quit);
        wait.exec();
        out << QStringLiteral("memory showing 100 cards: VmHWM %1, VmRSS %2, Pss %3 (goal < 120 MB)\n")
                   .arg(peakOf(process.processId(), "VmHWM:"), peakOf(process.processId(), "VmRSS:"),
                        pssOf(process.processId()));
    } else {
        out << "memory: the station with 100 cards was not shown\n";
    }
    stop(process);
}

// One station screen over the server's hot station, offscreen; the figures of 40 timer steps.
void measureTicks(devserver::DevServer &server, int orders, const char *what)
{
    QTextStream out(stdout);
    const auto device = server.bindStation(server.demo().hotStationId);
    KdsControllerOptions options;
    options.pollEvery = std::chrono::minutes(10);
    BenchScreen screen(server.base(), device.token, std::move(options));
    KdsUi &ui = screen.ui;
    screen.showStation({1280, 720}, orders, 10000);
    auto *station = ui.window()->findChild<StationModel *>();
    if (!station)
        qFatal("no station screen");
    // The steps are driven here, one per simulated second.
    const_cast<QTimer &>(station->timer()).stop();
    int frames = 0;
    QObject::connect(ui.window(), &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    // The bar's clock draws on its own 15-second timer; its frames are told apart.
    int clockDraws = 0;
    if (auto *bar = ui.window()->findChild<TopBarModel *>())
        QObject::connect(bar, &TopBarModel::clockChanged, [&clockDraws] { ++clockDraws; });
    // Let the start-up frames (the launch view giving way, the first station frames) pass.
    {
        QEventLoop settleLoop;
        QTimer::singleShot(1500, &settleLoop, &QEventLoop::quit);
        settleLoop.exec();
    }

    QDateTime clock = kdsSystemNow();
    kdsNow = [&clock] { return clock; };
    QList<double> cpu;
    const int redrawsBefore = station->redraws();
    const int framesBefore = frames;
    const int clockBefore = clockDraws;
    for (int i = 0; i < 40; ++i) {
        clock = clock.addSecs(1);
        const int framesAtStart = frames;
        const double start = cpuMs();
        station->tick();
        // Until the frame the step caused is drawn (or a short while, idle, when it causes none).
        if (frames == framesAtStart) {
            QEventLoop wait;
            const auto drawn = QObject::connect(ui.window(), &QQuickWindow::frameSwapped, &wait, &QEventLoop::quit);
            QTimer::singleShot(200, &wait, &QEventLoop::quit);
            wait.exec();
            QObject::disconnect(drawn);
        }
        cpu.append(cpuMs() - start);
    }
    kdsNow = kdsSystemNow;
    out << QStringLiteral("timer step with %1: median CPU %2 ms per step (goal < 10 ms); in 40 steps %3 redraws, "
                          "%4 frames (%5 of them the bar's clock)\n")
               .arg(QLatin1String(what))
               .arg(median(cpu), 0, 'f', 2)
               .arg(station->redraws() - redrawsBefore)
               .arg(frames - framesBefore)
               .arg(clockDraws - clockBefore);
    out.flush();
}

void tickFigures()
{
    KdsUi::prepareApplication();
    devserver::DevServer busy(devserver::Config::forTests());
    if (!busy.start())
        qFatal("the local server does not start");
    seedOrders(busy, 100);
    measureTicks(busy, 100, "100 cards");

    devserver::DevServer idle(devserver::Config::forTests());
    if (!idle.start())
        qFatal("the local server does not start");
    measureTicks(idle, 0, "no active tasks");
}

// Orders whose parts are cooked at two stations, as the assembly point and the board see them.
void seedAssembly(devserver::DevServer &server, int count)
{
    const QStringList hot{QStringLiteral("Плов"), QStringLiteral("Лагман"), QStringLiteral("Манты")};
    const QStringList cold{QStringLiteral("Цезарь с курицей"), QStringLiteral("Салат оливье")};
    for (int i = 0; i < count; ++i) {
        devserver::NewOrder o;
        for (const QString &name : {hot.at(i % hot.size()), cold.at(i % cold.size()), QStringLiteral("Лепёшка")}) {
            devserver::NewDish d;
            d.productId = server.demo().productByName.value(name);
            o.dishes.append(d);
        }
        const auto made = server.addOrder(o);
        if (i % 3 == 0)
            server.setTaskStatus(made.taskIds.first(), QStringLiteral("STATION_READY"));
    }
}

// In this process: a controller bound with `token` and the program's window, from their making to
// the first frame drawn once `shown` holds; -1 when it never does.
double inProcessFirstFrame(devserver::DevServer &server, const QString &token, QSize size,
                           const std::function<bool(QQuickWindow &)> &shown)
{
    QElapsedTimer timer;
    timer.start();
    KdsControllerOptions options;
    options.pollEvery = std::chrono::minutes(10);
    BenchScreen screen(server.base(), token, std::move(options));
    KdsController &controller = screen.controller;
    KdsUi &ui = screen.ui;
    ui.window()->resize(size);
    double found = -1;
    QEventLoop loop;
    QObject::connect(ui.window(), &QQuickWindow::frameSwapped, &loop, [&] {
        if (found < 0 && shown(*ui.window())) {
            found = double(timer.nsecsElapsed()) / 1e6;
            loop.quit();
        }
    });
    ui.show();
    controller.start();
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    loop.exec();
    KdsControllerTestSeam::stopLoops(controller);
    return found;
}

void roleFigures(int runs)
{
    QTextStream out(stdout);
    KdsUi::prepareApplication();
    devserver::DevServer server(devserver::Config::forTests());
    if (!server.start())
        qFatal("the local server does not start");
    seedAssembly(server, 40);
    const auto assembly = server.bindAssembly();
    const auto processFirst = [&](const QString &token, const char *screen) {
        QList<double> times;
        for (int i = 0; i < runs; ++i) {
            Home home;
            pairHome(home, server, token);
            QProcess process;
            const QString wanted = QStringLiteral("KDS: first frame %1 ").arg(QLatin1String(screen));
            const double ms = runUntil(process, home, {QStringLiteral("--report-frames")},
                                       [&](const QString &line) { return line.startsWith(wanted); });
            stop(process);
            if (ms >= 0)
                times.append(ms);
        }
        return times;
    };
    QList<double> times = processFirst(assembly.token, "assembly");
    out << QStringLiteral("process start to the first frame of the assembly screen (40 orders on the server), median of "
                          "%1: %2 ms (goal < 300 ms)\n")
               .arg(times.size())
               .arg(median(times), 0, 'f', 1);
    times.clear();
    for (int i = 0; i < runs; ++i)
        times.append(inProcessFirstFrame(server, assembly.token, {1920, 1080}, [](QQuickWindow &w) {
            auto *model = w.findChild<AssemblyModel *>();
            return model && model->ordersCount() == 40;
        }));
    out << QStringLiteral("controller and window made to the first frame with all 40 assembly cards, 1920x1080, "
                          "first (cold) %1 ms, median of %2: %3 ms (goal < 300 ms)\n")
               .arg(times.first(), 0, 'f', 1)
               .arg(times.size())
               .arg(median(times), 0, 'f', 1);
    out.flush();

    // The board: 60 numbers being prepared and 60 ready.
    devserver::DevServer boardServer(devserver::Config::forTests());
    if (!boardServer.start())
        qFatal("the local server does not start");
    for (int i = 0; i < 120; ++i) {
        const auto made = boardServer.addOrder(boardServer.demo().hotStationId, {QStringLiteral("Плов")});
        if (i >= 60)
            boardServer.markOrderReady(made.orderId);
    }
    const auto board = boardServer.bindBoard();
    {
        QList<double> boardTimes;
        for (int i = 0; i < runs; ++i) {
            Home home;
            pairHome(home, boardServer, board.token);
            QProcess process;
            const double ms = runUntil(process, home, {QStringLiteral("--report-frames")}, [](const QString &line) {
                return line.startsWith(QStringLiteral("KDS: first frame board "));
            });
            stop(process);
            if (ms >= 0)
                boardTimes.append(ms);
        }
        out << QStringLiteral("process start to the first frame of the board (60 + 60 numbers on the server), median "
                              "of %1: %2 ms (goal < 300 ms)\n")
                   .arg(boardTimes.size())
                   .arg(median(boardTimes), 0, 'f', 1);
        boardTimes.clear();
        for (int i = 0; i < runs; ++i)
            boardTimes.append(inProcessFirstFrame(boardServer, board.token, {1920, 1080}, [](QQuickWindow &w) {
                auto *model = w.findChild<BoardModel *>();
                return model && model->preparing().size() == 60;
            }));
        out << QStringLiteral("controller and window made to the first frame of the board with 60 numbers a column, "
                              "1920x1080, first (cold) %1 ms, median of %2: %3 ms (goal < 300 ms)\n")
                   .arg(boardTimes.first(), 0, 'f', 1)
                   .arg(boardTimes.size())
                   .arg(median(boardTimes), 0, 'f', 1);
        out.flush();
    }

    // Peak memory at the assembly point with 100 orders.
    seedAssembly(server, 60);
    Home home;
    pairHome(home, server, assembly.token);
    QProcess process;
    const double ms = runUntil(process, home, {QStringLiteral("--report-frames")}, [](const QString &line) {
        return line.startsWith(QStringLiteral("KDS: first frame assembly "));
    });
    if (ms >= 0) {
        // The orders arrive with the first refresh; a scroll's worth of frames after it.
        QEventLoop wait;
        QTimer::singleShot(4000, &wait, &QEventLoop::quit);
        wait.exec();
        out << QStringLiteral("peak memory at the assembly point with 100 orders: VmHWM %1, VmRSS %2 (goal < 120 MB)\n")
                   .arg(peakOf(process.processId(), "VmHWM:"), peakOf(process.processId(), "VmRSS:"));
    } else {
        out << "peak memory: the assembly screen was not shown\n";
    }
    stop(process);
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    // The program's store needs a session bus with a Secret Service.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") && !qEnvironmentVariableIsSet("KDS_BENCH_INNER")) {
        qputenv("KDS_BENCH_INNER", "1");
        QStringList args{QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                         QStringLiteral("printf bench | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; exec \"$0\" \"$@\"")};
        for (int i = 0; i < argc; ++i)
            args.append(QString::fromLocal8Bit(argv[i]));
        std::vector<QByteArray> bytes;
        for (const QString &a : args)
            bytes.push_back(a.toLocal8Bit());
        std::vector<char *> raw{const_cast<char *>("dbus-run-session")};
        for (QByteArray &b : bytes)
            raw.push_back(b.data());
        raw.push_back(nullptr);
        execvp("dbus-run-session", raw.data());
        std::perror("dbus-run-session");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const bool onlyTick = app.arguments().contains(QStringLiteral("--tick"));
    const bool onlyStart = app.arguments().contains(QStringLiteral("--start"));
    const bool onlyRoles = app.arguments().contains(QStringLiteral("--roles"));
    if (onlyRoles) {
        roleFigures(5);
        return 0;
    }
    if (!onlyTick)
        startFigures(7);
    if (!onlyStart)
        tickFigures();
    if (!onlyTick && !onlyStart)
        roleFigures(5);
    return 0;
}
