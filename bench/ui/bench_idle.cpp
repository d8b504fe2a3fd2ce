// What a station screen costs while it waits: CPU seconds per minute of the whole process (and of
// its main thread alone), frames swapped per minute and proportional memory (PSS), with 10, 100 and
// 1000 cards, on Qt's software renderer, on OpenGL and as the program chooses ("auto"), each the
// median of a few runs.
//
// Each run is a process of its own (the scene graph's back end is chosen once per process): this
// program runs itself again with --child, and the child makes the controller and the program's
// window, waits until every card is shown and the start-up frames have passed, then measures for
// a while with the real one-second timer and the real clock. The local server runs in the parent,
// so its work is not counted. The orders are 6 to 75 minutes old, so no card changes its look
// during the measurement: only the timers run.
//
// OpenGL needs a display. Without one the program runs itself again under xvfb-run when it is
// installed; otherwise only the software renderer is measured (offscreen).
//
//   bench_idle [--seconds N] [--runs N] [--cards 10,100,1000] [--backends software,opengl,auto]

#include "bench_screen.h"
#include "devserver/dev_server.h"
#include "kit/i18n/kelmar_language.h"
#include "app/kitchen/clock.h"
#include "memory_secure_store.h"
#include "silent_speaker.h"
#include "app/state/kds_controller.h"
#include "app/state/prefs_store.h"
#include "task_wait.h"
#include "kit/theme/kelmar_look.h"
#include "kit/theme/network_theme_controller.h"
#include "kit/theme/theme_choice.h"
#include "kit/connect/network_directory.h"
#include "kit/connect/network_join.h"
#include "app/ui/shell/kds_ui.h"
#include "app/ui/station/station_model.h"
#include "app/entry/scene_backend.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

// Sorts its own copy of the values. With an even count it gives the upper of the two middle ones:
// of four values, the third smallest.
double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// Turns seconds and nanoseconds into milliseconds: 2 s and 500000000 ns give 2500. Callers use
// only the difference of two readings of the same clock.
double cpuMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Proportional set size of this process in KiB, or -1.
qint64 pssKiB()
{
    // The kernel's summed-up map, with a line such as "Pss: 12345 kB". The colon in the prefix
    // keeps out lines such as "Pss_Anon:", which count only part of the memory.
    QFile file(QStringLiteral("/proc/self/smaps_rollup"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Sleeps inside the event loop until something happens. A polling loop would use processor time
// itself and spoil the very figure being measured.
void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One measured station screen in this process; prints one line "IDLE key=value ...".
int child(const QString &server, const QString &token, int cards, int seconds, bool choose)
{
    // As the program chooses, or as the environment says.
    if (choose)
        applySceneBackend(std::nullopt);
    KdsUi::prepareApplication();
    KdsControllerOptions options;
    // Far longer than a run of the default 30 s, so no poll adds its work to the measured time.
    options.pollEvery = std::chrono::minutes(30);
    BenchScreen screen(server, token, std::move(options));
    KdsController &controller = screen.controller;
    KdsUi &ui = screen.ui;
    const bool allShown = screen.showStation({1920, 1080}, cards, 60000);
    // The failure line starts with "IDLE failed", while runChild looks for "IDLE api=", so such a
    // run counts as one without figures.
    if (!allShown || !ui.window()->findChild<StationModel *>()) {
        std::printf("IDLE failed: %lld of %d cards shown\n", static_cast<long long>(controller.queue().active.size()),
                    cards);
        return 1;
    }
    int frames = 0;
    QObject::connect(ui.window(), &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    // The start-up frames pass: the launch view giving way, the first station frames.
    wait(3000);

    // The baselines are read after the start-up wait; taking differences keeps the launch out of
    // the figures.
    const int framesBefore = frames;
    const double processBefore = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    // This clock belongs to the thread that asks, so both readings have to be made here on the
    // main thread.
    const double mainBefore = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    QElapsedTimer wall;
    wall.start();
    wait(seconds * 1000);
    const double process = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
    const double mainThread = cpuMs(CLOCK_THREAD_CPUTIME_ID) - mainBefore;
    // The time that really passed, not the time asked for, is what the parent divides by.
    const double elapsed = double(wall.elapsed());
    const char *api = "unknown";
    // Asks the window what it really draws with, which can differ from the back end that was
    // requested; the report shows both.
    switch (ui.window()->rendererInterface()->graphicsApi()) {
    case QSGRendererInterface::Software:
        api = "software";
        break;
    case QSGRendererInterface::OpenGL:
        api = "opengl";
        break;
    default:
        api = "other";
        break;
    }
    // runChild splits this line at blanks and "=", so the keys must match there and no value may
    // contain a blank. The memory is read here, after the processor times, so reading it is not
    // counted in them.
    std::printf("IDLE api=%s wall_ms=%.0f cpu_ms=%.1f main_ms=%.1f frames=%d pss_kib=%lld\n", api, elapsed, process,
                mainThread, frames - framesBefore, static_cast<long long>(pssKiB()));
    // Standard output is a pipe to the parent and therefore buffered; flushing sends the figures
    // before the screen is torn down.
    std::fflush(stdout);
    return 0;
}

void seedIdleOrders(devserver::DevServer &server, int count)
{
    const QString hot = server.demo().hotStationId;
    const QStringList dishes{QStringLiteral("Плов"), QStringLiteral("Лагман"), QStringLiteral("Манты"),
                             QStringLiteral("Бургер классический"), QStringLiteral("Стейк рибай")};
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < count; ++i) {
        devserver::NewOrder o;
        // Two different dishes from the list of five: order 4 gets entries 4 and 1.
        for (const QString &name : {dishes.at(i % dishes.size()), dishes.at((i + 2) % dishes.size())}) {
            devserver::NewDish d;
            d.productId = server.demo().productByName.value(name);
            o.dishes.append(d);
        }
        // The minutes go up in steps of seven and start over every ten orders, and i % 60 adds
        // seconds: order 0 is 6 min old, order 9 is 69 min 9 s, order 10 is 6 min 10 s.
        o.createdAt = now.addSecs(-60 * (6 + (i * 7) % 70) - i % 60);
        // The planned start lies in the past as well, so no order is still waiting for its time.
        o.plannedStartAt = o.createdAt;
        server.addOrder(o);
    }
}

// The figures of one child, scaled to a minute of real time so that runs of different length can
// be compared.
struct Run
{
    QString api;
    double cpuPerMinute = 0;
    double mainPerMinute = 0;
    double framesPerMinute = 0;
    double pssMiB = 0;
};

// Runs this program again as a child and reads its figures from standard output; none when it
// overruns or prints no usable line. It waits in an event loop because the local server lives in
// this process and has to go on answering the child.
std::optional<Run> runChild(const QString &backend, const QString &server, const QString &token, int cards,
                            int seconds)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Inherited renderer settings are removed first, so "auto" really leaves the choice to the
    // program and the other two back ends have just their own variable set.
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    env.remove(QStringLiteral("QSG_RHI_BACKEND"));
    if (backend == u"software")
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    else if (backend == u"opengl")
        env.insert(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl"));
    // A fresh home for each run, so no settings or caches carry over from the previous one. It has
    // to exist until the child has ended.
    QTemporaryDir home;
    for (const char *sub : {"home", "config", "cache", "runtime"})
        QDir(home.path()).mkpath(QLatin1String(sub));
    // The runtime directory must be accessible to its owner alone, as the XDG convention demands.
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("HOME"), home.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    process.setProcessEnvironment(env);
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setArguments({QStringLiteral("--child"), QStringLiteral("--server"), server, QStringLiteral("--token"), token,
                          QStringLiteral("--cards"), QString::number(cards), QStringLiteral("--seconds"),
                          QString::number(seconds)});
    if (backend == u"auto")
        process.setArguments(process.arguments() << QStringLiteral("--choose"));
    // Warnings go straight to this program's error output and do not mix with the figures on
    // standard output.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // The limit is the measuring time plus two minutes for start-up: 150 s for a run of 30 s.
    QTimer::singleShot((seconds + 120) * 1000, &loop, &QEventLoop::quit);
    process.start();
    loop.exec();
    // Still running here means that the timer ended the wait, not the child.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(3000);
        return std::nullopt;
    }
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    for (const QString &line : output.split(u'\n')) {
        if (!line.startsWith(QStringLiteral("IDLE api=")))
            continue;
        QHash<QString, QString> values;
        // The first five characters are "IDLE "; after them "cpu_ms=412.5" becomes the key cpu_ms
        // with the value 412.5.
        for (const QString &pair : line.mid(5).split(u' '))
            values.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        const double minutes = values.value(QStringLiteral("wall_ms")).toDouble() / 60000.0;
        if (minutes <= 0)
            return std::nullopt;
        Run r;
        r.api = values.value(QStringLiteral("api"));
        // With wall_ms=30000 the run is half a minute, so cpu_ms=412.5 gives 0.4125 s / 0.5 =
        // 0.825 s per minute.
        r.cpuPerMinute = values.value(QStringLiteral("cpu_ms")).toDouble() / 1000.0 / minutes;
        r.mainPerMinute = values.value(QStringLiteral("main_ms")).toDouble() / 1000.0 / minutes;
        r.framesPerMinute = values.value(QStringLiteral("frames")).toDouble() / minutes;
        r.pssMiB = values.value(QStringLiteral("pss_kib")).toDouble() / 1024.0;
        return r;
    }
    std::fprintf(stderr, "bench_idle: a run gave no figures: %s\n", qPrintable(output));
    return std::nullopt;
}

void idleFigures(const QList<int> &cardCounts, const QStringList &backends, int runs, int seconds)
{
    QTextStream out(stdout);
    out << QStringLiteral("idle station screen, 1920x1080, platform %1, %2 s a run, median of %3 runs\n")
               .arg(qEnvironmentVariable("QT_QPA_PLATFORM"))
               .arg(seconds)
               .arg(runs);
    out.flush();
    for (const int cards : cardCounts) {
        // A new server for each card count, so the orders of one count do not add to the next; the
        // back ends and runs of that count share it.
        devserver::DevServer server(devserver::Config::forTests());
        if (!server.start())
            qFatal("the local server does not start");
        seedIdleOrders(server, cards);
        const auto device = server.bindStation(server.demo().hotStationId);
        for (const QString &backend : backends) {
            // One entry per run that gave figures; a failed run is left out and the medians are
            // taken over the rest.
            QList<double> cpu, mainThread, frames, pss;
            QString api;
            for (int i = 0; i < runs; ++i) {
                const auto run = runChild(backend, server.base(), device.token, cards, seconds);
                if (!run)
                    continue;
                api = run->api;
                cpu.append(run->cpuPerMinute);
                mainThread.append(run->mainPerMinute);
                frames.append(run->framesPerMinute);
                pss.append(run->pssMiB);
            }
            if (cpu.isEmpty()) {
                out << QStringLiteral("%1 cards, %2: no run gave figures\n").arg(cards).arg(backend);
                continue;
            }
            const QString goal = cards == 100 ? QStringLiteral(" (goal < 0.9)")
                : cards == 10                 ? QStringLiteral(" (goal < 0.5)")
                                              : QString();
            // Each arg() fills the lowest marker still left, so the calls must follow the order of
            // the numbers; the one with two texts fills %2 and %3.
            out << QStringLiteral("%1 cards, %2 (drawn by %3): CPU %4 s/min%5, main thread %6 s/min, %7 frames/min, "
                                  "PSS %8 MiB\n")
                       .arg(cards, 4)
                       .arg(backend, api)
                       .arg(median(cpu), 0, 'f', 2)
                       .arg(goal)
                       .arg(median(mainThread), 0, 'f', 2)
                       .arg(median(frames), 0, 'f', 1)
                       .arg(median(pss), 0, 'f', 1);
            // A full set of runs takes minutes, so each line is shown as soon as it is known.
            out.flush();
        }
    }
}

// Leaves out entries that are not positive whole numbers: "10,x,-5,100" gives 10 and 100.
QList<int> numbers(const QString &list)
{
    QList<int> values;
    for (const QString &part : list.split(u',', Qt::SkipEmptyParts))
        if (const int n = part.toInt(); n > 0)
            values.append(n);
    return values;
}

} // namespace

int main(int argc, char **argv)
{
    // Looked for by hand because the parser needs the application object, and the display has to
    // be settled before that object is made.
    bool isChild = false;
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--child") == 0)
            isChild = true;
    // OpenGL needs a display: a virtual one when there is none.
    if (!isChild && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
        && !qEnvironmentVariableIsSet("KDS_BENCH_XVFB") && !QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty()) {
        // The mark is inherited by the program started under xvfb-run, so it does not start
        // xvfb-run a second time.
        qputenv("KDS_BENCH_XVFB", "1");
        std::vector<char *> raw{const_cast<char *>("xvfb-run"), const_cast<char *>("-a"), const_cast<char *>("-s"),
                                const_cast<char *>("-screen 0 1920x1080x24")};
        // The whole command line, program name included, follows the options of xvfb-run and
        // becomes the command it runs.
        for (int i = 0; i < argc; ++i)
            raw.push_back(argv[i]);
        raw.push_back(nullptr);
        // Replaces this process and returns only on failure, so the lines after it report an
        // error. The list must end with a null pointer.
        execvp("xvfb-run", raw.data());
        std::perror("xvfb-run");
        return 1;
    }
    // Set before QGuiApplication, which picks its platform when it is constructed. Children
    // inherit the variable and so use the same platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? QByteArray("offscreen") : QByteArray("xcb"));
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption childOption(QStringLiteral("child"));
    const QCommandLineOption chooseOption(QStringLiteral("choose"));
    const QCommandLineOption serverOption(QStringLiteral("server"), {}, QStringLiteral("url"));
    const QCommandLineOption tokenOption(QStringLiteral("token"), {}, QStringLiteral("token"));
    const QCommandLineOption cardsOption(QStringLiteral("cards"), {}, QStringLiteral("list"),
                                         QStringLiteral("10,100,1000"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), {}, QStringLiteral("n"), QStringLiteral("30"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), {}, QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption backendsOption(QStringLiteral("backends"), {}, QStringLiteral("list"),
                                            QStringLiteral("software,opengl,auto"));
    parser.addOptions({childOption, chooseOption, serverOption, tokenOption, cardsOption, secondsOption, runsOption, backendsOption});
    parser.process(app);
    // At least five seconds; a text that is not a number reads as 0 and becomes 5 as well.
    const int seconds = std::max(5, parser.value(secondsOption).toInt());
    // For a child, --cards holds a single number, the count the server was seeded with.
    if (parser.isSet(childOption))
        return child(parser.value(serverOption), parser.value(tokenOption), parser.value(cardsOption).toInt(), seconds,
                     parser.isSet(chooseOption));

    QStringList backends = parser.value(backendsOption).split(u',', Qt::SkipEmptyParts);
    // removeAll tells how many entries it took out, so the message appears only when OpenGL had
    // been asked for.
    if (QGuiApplication::platformName() == u"offscreen" && backends.removeAll(QStringLiteral("opengl")) > 0)
        std::fprintf(stderr, "bench_idle: no display and no xvfb-run: OpenGL is not measured\n");
    idleFigures(numbers(parser.value(cardsOption)), backends, std::max(1, parser.value(runsOption).toInt()), seconds);
    return 0;
}
