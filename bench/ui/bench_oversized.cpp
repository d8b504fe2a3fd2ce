// Figures for inputs far beyond what a kitchen sends, printed:
//  - the station window showing a dish whose name, modifier and comment are each one word of
//    200,000 letters (and the order comment too): from the refresh that brings the order to the
//    first frame that shows its card, and the longest stall of the UI thread meanwhile; the same
//    for an order of plain names beside it;
//  - a station refresh answered with a body just under the 16 MB reply cap and one just over it:
//    the growth of peak memory (VmHWM, reset before each) and the longest UI-thread stall;
//  - a live message just over the 1 MB cap and one of 64 MB: the same figures.
// The server and the live channel's peer run in a child process (this program with --peer), so
// their work is not counted here.
//
//   bench_oversized [--runs N]

#include "bench_screen.h"
#include "devserver/dev_server.h"
#include "kit/connect/network_directory.h"
#include "kit/connect/network_join.h"
#include "kit/i18n/kelmar_language.h"
#include "kit/theme/kelmar_look.h"
#include "kit/theme/network_theme_controller.h"
#include "kit/theme/theme_choice.h"
#include "app/state/controller_test_seam.h"
#include "app/state/kds_controller.h"
#include "app/state/prefs_store.h"
#include "app/state/realtime.h"
#include "app/ui/shell/kds_ui.h"
#include "memory_secure_store.h"
#include "silent_speaker.h"
#include "task_wait.h"
#include "test_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

// Drives one station screen in this process against a peer that takes commands on its standard
// input and answers each known one with a single line. The parent waits for that line, and for the
// screen, by running the event loop, so the stall meter's timer goes on ticking and a long gap
// means that something held the UI thread. The three measurements share one screen, one peer and
// one meter and run in turn, so orders added by the first are still there during the others.
// Times, stalls and memory are gathered per run and printed as medians.
constexpr qint64 replyCap = 16 * 1024 * 1024;
// Both caps only choose the sizes sent and the text printed; changing them here does not move what
// the program accepts.
constexpr qint64 liveCap = 1024 * 1024;

// ---------------------------------------------------------------- the peer (child process)

QByteArray padded(qint64 bytes)
{
    // A JSON object of the given size that is not a station queue.
    const QByteArray head = "{\"active\":\"";
    const QByteArray tail = "\"}";
    // The frame takes 11 + 2 = 13 bytes, so a size of 16,711,680 gives 16,711,667 letters. A size
    // below 13 still gives the 13 bytes of the frame.
    return head + QByteArray(bytes - head.size() - tail.size(), 'x') + tail;
}

// The port and token exist only once both servers are up and the station is bound, so the PEER
// line goes out last; the parent takes it as the sign that it may connect. A command not known
// here gets no answer.
int runPeer()
{
    devserver::DevServer server(devserver::Config::forTests());
    QString error;
    if (!server.start(&error))
        qFatal("the local server does not start: %s", qPrintable(error));
    const QString hot = server.demo().hotStationId;
    const devserver::DeviceHandle device = server.bindStation(hot);
    TestServer live;
    if (!live.listen())
        qFatal("the live peer does not listen");
    live.acceptWebSockets(QStringLiteral("/realtime"));
    // Whatever text a client sends is answered with "ready"; the content is not looked at.
    QObject::connect(&live, &TestServer::webSocketConnected, &live, [](QWebSocket *socket) {
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                         [socket](const QString &) { socket->sendTextMessage(QStringLiteral("{\"type\":\"ready\"}")); });
    });
    const auto say = [](const QByteArray &line) {
        std::fputs((line + '\n').constData(), stdout);
        // Standard output is a pipe here and would be buffered in full; without the flush the
        // parent would wait for a line still held in this process.
        std::fflush(stdout);
    };
    say("PEER " + server.base().toUtf8() + ' ' + device.token.toUtf8() + ' ' + QByteArray::number(live.port()));

    // Input is read from the event loop, not in a blocking loop, because the HTTP server and the
    // sockets need the same loop to answer.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &input, [&] {
        char chunk[4096];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        // End of input is how the parent asks for the end: its destructor closes the pipe, read
        // gives 0 and the loop stops. A read error ends it too.
        if (got <= 0) {
            QCoreApplication::exit(0);
            return;
        }
        // A read can end in the middle of a command or bring several. With "reply 0\nli" the first
        // is carried out and "li" stays here for the next read.
        pending.append(chunk, got);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QList<QByteArray> words = pending.left(end).split(' ');
            pending.remove(0, end + 1);
            const QByteArray &command = words.value(0);
            if (command == "order") {
                const bool endless = words.value(1) == "endless";
                // The letter takes two bytes in UTF-8, so each field filled with it is 400,000
                // bytes long, with no place to break the line.
                const QString word(200000, QChar(u'ж'));
                devserver::NewOrder order;
                for (const char *name : {"Плов", "Манты"}) {
                    devserver::NewDish dish;
                    dish.productId = server.demo().productByName.value(QString::fromUtf8(name));
                    dish.stationId = hot;
                    // The list is still empty only for the first dish, so the second one keeps its
                    // plain name in both kinds of order.
                    if (endless && order.dishes.isEmpty()) {
                        dish.name = word;
                        dish.modifiers = {word};
                        dish.modifierKinds = {QStringLiteral("ADD")};
                        dish.comment = word;
                    }
                    order.dishes.append(dish);
                }
                if (endless)
                    order.comment = word;
                const auto made = server.addOrder(order);
                // The parent cuts off "OK " and finds the card by the task id that follows, so
                // this form must stay in step with runBench.
                say("OK " + made.taskOfStation.value(hot).toUtf8());
            } else if (command == "reply") {
                // Rules do not pile up: each "reply" replaces the one before, and "reply 0" adds
                // none, which brings back the server's own answers.
                server.faults().clearRules();
                const qint64 bytes = words.value(1).toLongLong();
                if (bytes > 0) {
                    devserver::FaultRule rule;
                    rule.action = devserver::FaultRule::Action::status;
                    rule.method = "GET";
                    rule.path = QStringLiteral("/tasks$");
                    // A success status makes the client deal with the body itself, not with an
                    // HTTP error.
                    rule.status = 200;
                    rule.body = padded(bytes);
                    server.faults().addRule(rule);
                }
                say("OK");
            } else if (command == "live") {
                const qint64 bytes = words.value(1).toLongLong();
                // The text is plain ASCII, so it has as many bytes on the wire as were asked for,
                // not counting the framing.
                const QString message = QString::fromLatin1(padded(bytes));
                // Sockets whose channel ended in an earlier run may still be listed; they are
                // passed over. The "OK" below says the message was handed to the sockets, not that
                // it has arrived.
                for (QWebSocket *socket : live.webSockets())
                    if (socket->state() == QAbstractSocket::ConnectedState)
                        socket->sendTextMessage(message);
                say("OK");
            }
        }
    });
    return QCoreApplication::exec();
}

// ---------------------------------------------------------------- the measuring side

// The longest gap between the ticks of a 2 ms timer on the UI thread: how long it stood still.
class StallMeter
{
public:
    StallMeter()
    {
        // A coarse timer may shift its ticks, which would be counted as stalls. Even an idle
        // thread reads about 2 ms, the interval itself.
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            // With ticks at 2, 4 and 54 ms the longest gap is 50 ms.
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }

    void start()
    {
        m_longest = 0;
        // The clock restarts at zero, so the last tick is set to zero with it; this lets one meter
        // serve run after run.
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }

    // Milliseconds.
    double stop()
    {
        const qint64 now = m_clock.nsecsElapsed();
        // Counts the time since the last tick, for work that blocked right up to this call. With
        // the last tick at 10 ms and the stop at 300 ms, this adds a gap of 290 ms that no tick
        // has seen.
        m_longest = std::max(m_longest, now - m_last);
        m_timer.stop();
        return double(m_longest) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// The key includes its colon. The kernel gives kilobytes: "VmRSS: 20480 kB" becomes 20.0. A file
// that does not open or a key not found gives 0.
double statusMb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Peak resident memory starts again from the current one.
void resetPeak()
{
    // Writing 5 sets VmHWM back to the present resident size. If the file cannot be opened,
    // nothing is reset and the peak still holds earlier runs.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The limit is looked at between passes, so one long event handler can overrun it. The condition
// is asked once more at the end, so a change made by the last pass counts.
bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

struct Peer
{
    QProcess process;
    QString base;
    QString token;
    quint16 livePort = 0;

    bool start()
    {
        // Only errors pass through to the terminal; standard output stays readable here, as it
        // carries the answers.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peer")});
        process.waitForStarted();
        const QList<QByteArray> words = line(15000).split(' ');
        // A timeout gives an empty line, which splits into one word and fails here like any other
        // malformed greeting.
        if (words.size() != 4 || words.first() != "PEER")
            return false;
        base = QString::fromUtf8(words.at(1));
        token = QString::fromUtf8(words.at(2));
        livePort = quint16(words.at(3).toUInt());
        return true;
    }

    // The peer's next line; the UI thread goes on meanwhile, so waiting for the peer is no stall.
    QByteArray line(int ms = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!process.canReadLine() && clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return process.readLine().trimmed();
    }

    // Answers carry no number and are matched to commands by order alone, so only one command may
    // be open at a time.
    QByteArray ask(const QByteArray &command)
    {
        process.write(command + '\n');
        process.waitForBytesWritten();
        return line();
    }

    ~Peer()
    {
        // Closing the pipe lets the peer leave by itself; it is killed only if it has not done so
        // after 3 seconds.
        process.closeWriteChannel();
        if (!process.waitForFinished(3000))
            process.kill();
        process.waitForFinished();
    }
};

// Searches the visual tree depth first. An item counts once it exists there, whether or not it is
// visible.
bool hasItem(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(), [&name](QQuickItem *c) { return hasItem(c, name); });
}

int runBench(int runs)
{
    // Declared before the screen and so destroyed after it: the servers outlive their client.
    Peer peer;
    if (!peer.start())
        qFatal("the peer does not start");

    KdsControllerOptions options;
    // Far longer than a measured step, so that a poll is unlikely to fall into one.
    options.pollEvery = std::chrono::minutes(10);
    options.reconnectAfter = std::chrono::milliseconds(200);
    options.requestTimeout = std::chrono::milliseconds(10000);
    const QUrl liveUri(QStringLiteral("ws://127.0.0.1:%1/realtime").arg(peer.livePort));
    // The address the controller offers is ignored, because the live peer listens on a port of its
    // own.
    options.realtime = [liveUri](const QUrl &, const QString &token) { return webSocketRealtime(liveUri, token); };
    BenchScreen screen(peer.base, peer.token, std::move(options));
    KdsController &controller = screen.controller;
    KdsUi &ui = screen.ui;
    ui.window()->resize(1280, 720);
    ui.show();
    waitForTask(controller.start());
    // The live channel may connect after start() has finished, so both conditions are awaited
    // before anything is measured.
    if (!waitUntil([&] { return controller.device().has_value() && controller.live(); }, 10000))
        qFatal("the station does not come up");
    StallMeter meter;

    std::printf("Station window, an order whose dish name, modifier, comment and order comment are each one word\n"
                "of 200,000 letters, against one of plain names (refresh to the first frame showing the card):\n");
    for (const char *kind : {"plain", "endless"}) {
        QList<double> shown;
        QList<double> stalls;
        for (int run = 0; run < runs; ++run) {
            const QString task = QString::fromUtf8(peer.ask(QByteArray("order ") + kind).mid(3));
            const QString key = QStringLiteral("task-") + task;
            bool drawn = false;
            // With the window as context, the handler runs on the UI thread, where the item tree
            // may be walked, even when a render thread swaps the frame.
            const auto frames = QObject::connect(ui.window(), &QQuickWindow::frameSwapped, ui.window(), [&] {
                drawn = drawn || hasItem(ui.window()->contentItem(), key);
            });
            QElapsedTimer clock;
            clock.start();
            meter.start();
            // The task is kept and awaited only after the measurement, so the time ends at the
            // frame and not at the end of the refresh.
            auto refresh = controller.refresh();
            waitUntil([&] { return drawn; }, 120000);
            // -1 marks a run in which no frame showed the card within 120 seconds.
            shown.append(drawn ? double(clock.nsecsElapsed()) / 1e6 : -1);
            stalls.append(meter.stop());
            // The handler holds references to `drawn` and `key`, which end with this run; a later
            // frame must not reach it.
            QObject::disconnect(frames);
            waitForTask(std::move(refresh));
        }
        std::sort(shown.begin(), shown.end());
        std::sort(stalls.begin(), stalls.end());
        // The two lists are sorted apart, so their medians may come from different runs. With an
        // even count the upper middle is taken: of 4 runs, the third smallest.
        std::printf("  %-8s shown after %8.1f ms (median of %d), longest UI-thread stall %8.1f ms (median)\n", kind,
                    shown.at(shown.size() / 2), runs, stalls.at(stalls.size() / 2));
    }

    std::printf("Station refresh answered with a body near the %lld MB reply cap:\n", replyCap / (1024 * 1024));
    // 64 KB to either side: 16,711,680 and 16,842,752 bytes.
    for (const qint64 bytes : {replyCap - 64 * 1024, replyCap + 64 * 1024}) {
        QList<double> growth;
        QList<double> stalls;
        QString said;
        for (int run = 0; run < runs; ++run) {
            peer.ask("reply " + QByteArray::number(bytes));
            // The base is taken before the peak is reset and the refresh begins, so the growth is
            // what the refresh adds at its highest point.
            const double before = statusMb("VmRSS:");
            resetPeak();
            meter.start();
            waitForTask(controller.refresh());
            stalls.append(meter.stop());
            growth.append(statusMb("VmHWM:") - before);
            // Read before the plain refresh below, which can change it. The text printed is that
            // of the last run.
            said = controller.message().value_or(controller.online() ? QStringLiteral("nothing") : QStringLiteral("nothing; offline"));
            peer.ask("reply 0");
            // Outside the measurement: the next run starts after an ordinary answer.
            waitForTask(controller.refresh());
        }
        std::sort(growth.begin(), growth.end());
        std::sort(stalls.begin(), stalls.end());
        std::printf("  %s the cap (%lld bytes): peak memory +%.1f MB, longest UI-thread stall %.1f ms (medians of %d); "
                    "the screen says: %s\n",
                    bytes < replyCap ? "under" : "over ", qlonglong(bytes), growth.at(growth.size() / 2),
                    stalls.at(stalls.size() / 2), runs, qPrintable(said));
    }

    std::printf("Live channel message over the %lld MB cap:\n", liveCap / (1024 * 1024));
    for (const qint64 bytes : {liveCap + 1024, qint64(64) * 1024 * 1024}) {
        QList<double> growth;
        QList<double> stalls;
        int ended = 0;
        for (int run = 0; run < runs; ++run) {
            // The run before may have ended the channel; it has to be back before another message
            // can reach it.
            if (!waitUntil([&] { return controller.live(); }, 10000))
                qFatal("the live channel does not come back");
            const double before = statusMb("VmRSS:");
            resetPeak();
            // Started before the command is sent, because the message can arrive ahead of the
            // peer's "OK".
            meter.start();
            peer.ask("live " + QByteArray::number(bytes));
            // A channel that stays up uses the full 10 seconds and counts as not ended.
            const bool lost = waitUntil([&] { return !controller.live(); }, 10000);
            stalls.append(meter.stop());
            growth.append(statusMb("VmHWM:") - before);
            ended += lost ? 1 : 0;
        }
        std::sort(growth.begin(), growth.end());
        std::sort(stalls.begin(), stalls.end());
        std::printf("  %lld bytes: channel ended %d of %d times, peak memory +%.1f MB, longest UI-thread stall %.1f ms "
                    "(medians)\n",
                    qlonglong(bytes), ended, runs, growth.at(growth.size() / 2), stalls.at(stalls.size() / 2));
    }
    std::printf("  polls and the screen go on: online %s, resident memory now %.1f MB\n",
                controller.online() ? "yes" : "no", statusMb("VmRSS:"));
    KdsControllerTestSeam::stopLoops(controller);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const bool peer = argc > 1 && qstrcmp(argv[1], "--peer") == 0;
    if (peer) {
        QCoreApplication app(argc, argv);
        return runPeer();
    }
    // The platform is chosen when the application object is made, so this must come first. A value
    // already set is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    KdsUi::prepareApplication();
    const qsizetype at = app.arguments().indexOf(QStringLiteral("--runs"));
    // Index 0 is the program's name. A missing or unreadable number becomes 0 and is raised to 1,
    // so the medians have at least one value to take.
    const int runs = at > 0 ? std::max(1, app.arguments().value(at + 1).toInt()) : 5;
    return runBench(runs);
}
