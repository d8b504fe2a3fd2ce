// The controller against the local server on loopback:
//   latency  time from markDish to the notification that shows the new status (goal < 0.2 ms), and
//            from a live event sent by the server after a quiet spell to refreshed data (goal: well
//            under 100 ms);
//   events   live event to data: a single event after a quiet spell, bursts of 10 events 20 ms apart,
//            and a flood of events every 10 ms for 5 s (refreshes per second and the longest wait)
//            (goal: a single event in well under 100 ms, at most one refresh per 300 ms);
//   soak     a device runs while faults are switched on and off every few seconds; afterwards the
//            shown data must equal the server's and sockets, timers and memory must be back.
// Usage: bench_controller [latency] [events] [soak SECONDS]   (all, with a 60 s soak, when no mode is named)
#include "bench_support.h"

#include "kit/connect/network_directory.h"
#include "kit/connect/network_join.h"
#include "devserver/dev_server.h"
#include "kit/i18n/kelmar_language.h"
#include "memory_secure_store.h"
#include "silent_speaker.h"
#include "app/state/controller_test_seam.h"
#include "app/state/kds_controller.h"
#include "app/state/prefs_store.h"
#include "task_wait.h"
#include "test_certificate.h"
#include "kit/theme/theme_choice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

namespace {

// Shared by the modes; each report ends with Qt::endl, which flushes, so its figures are out
// before the next mode starts.
QTextStream out(stdout);

// One screen: stores, collaborators and the controller, bound to a device of the local server.
struct Screen
{
    // Members are destroyed in reverse order: the controller goes first, while the stores and
    // collaborators handed to it still exist, and the directory with the settings file goes last.
    QTemporaryDir dir;
    PrefsStore prefs{dir.filePath(QStringLiteral("kds.ini"))};
    // Kept here as well as in the store made from it, so the constructor can put the device token
    // in before that store is moved into the options.
    std::shared_ptr<MemorySecureStore::Data> secure = std::make_shared<MemorySecureStore::Data>();
    NetworkDirectory directory{QString(), QString()};
    std::unique_ptr<NetworkJoin> join;
    KelmarLanguage language{QStringLiteral("ru")};
    KelmarThemeChoice theme;
    std::unique_ptr<KdsController> controller;

    // The order of the steps matters: the link has to be in the settings before
    // NetworkJoin::restore reads them back, and the address and the token have to be stored before
    // the controller starts. The constructor waits for start(), so the caller gets a screen that
    // has already been through it.
    Screen(const QString &server, const QString &token, const std::optional<QString> &link, KdsControllerOptions options)
    {
        prefs.write(QStringLiteral("coreUrl"), server);
        if (link)
            prefs.write(QStringLiteral("kelmar.networkLink"), *link);
        secure->values.insert(QStringLiteral("deviceToken"), token);
        // The callback that writes the settings captures this Screen, so the object must stay at
        // the address where it was built.
        join = std::make_unique<NetworkJoin>(
            directory, [this](const QString &k, const std::optional<QString> &v) { prefs.write(k, v); },
            NetworkJoin::restore([this](const QString &k) { return prefs.read(k); }));
        options.secure = std::make_unique<MemorySecureStore>(secure);
        options.speaker = &SilentSpeaker::make;
        controller = std::make_unique<KdsController>(language, *join, prefs, theme, std::move(options));
        waitForTask(controller->start());
    }
};

// Waits in an event loop rather than sleeping, so the sockets, timers and queued calls of this
// thread go on working meanwhile.
void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Polls the condition between short rounds of event handling and tells whether it came true in
// time. A condition that holds already gives true with no event handled. The rounds do not sleep
// when nothing is pending, so a change is noticed quickly at the cost of a busy processor.
bool waitUntil(const std::function<bool()> &condition, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A station of the local server with 60 orders of four dishes, its screen's live channel up and
// no poll of its own.
struct LiveStation
{
    // Declared before the screen, so the screen is destroyed first, while the server it talks to
    // still exists.
    devserver::DevServer server{devserver::Config::forTests()};
    devserver::DeviceHandle device;
    std::unique_ptr<Screen> screen;

    LiveStation()
    {
        server.start();
        const QString station = server.demo().hotStationId;
        // 60 orders of four dishes make 240 dishes, more than the 200 taps latency() makes.
        for (int i = 0; i < 60; ++i)
            server.addOrder(station, {QStringLiteral("Плов"), QStringLiteral("Лагман"), QStringLiteral("Манты"), QStringLiteral("Самса")});
        device = server.bindStation(station);
        KdsControllerOptions options;
        // The planned waits of latency() and of events() add up to less than a minute each, so
        // with ten minutes between polls the data that moves after a pushed event is not the work
        // of a poll.
        options.pollEvery = 600s;
        screen = std::make_unique<Screen>(server.base(), device.token, std::nullopt, std::move(options));
        waitUntil([this] { return screen->controller->live(); }, 5000);
    }
};

void latency()
{
    LiveStation live;
    devserver::DevServer &server = live.server;
    const devserver::DeviceHandle &device = live.device;
    KdsController &c = *live.screen->controller;

    // markDish to the notification that shows the new status.
    QList<double> tapToShown;
    QElapsedTimer clock;
    // Cleared just before each tap and set by the first notification after it, so later
    // notifications of the same tap add no second sample.
    bool shown = false;
    const auto connection = QObject::connect(&c, &KdsController::changed, [&] {
        if (!shown) {
            shown = true;
            tapToShown.append(double(clock.nsecsElapsed()) / 1e6);
        }
    });
    for (int i = 0; i < 200; ++i) {
        // The first dish not yet ready is looked up afresh for each tap, because the previous tap
        // may have changed the queue these pointers lead into.
        const KitchenTask *task = nullptr;
        const TaskItem *item = nullptr;
        for (const KitchenTask &t : c.queue().active) {
            for (const TaskItem &d : t.items)
                if (!d.ready()) {
                    task = &t;
                    item = &d;
                    break;
                }
            if (task)
                break;
        }
        // With no open dish left the series ends early; the report gives the number of taps really
        // measured.
        if (!task)
            break;
        shown = false;
        clock.start();
        // Waiting for the task keeps taps from overlapping, so a notification of one tap is not
        // timed as the answer to the next.
        waitForTask(c.markDish(*task, *item));
    }
    // The live events below reuse the same clock, and their notifications must not reach the tap
    // samples.
    QObject::disconnect(connection);

    // A live event after a quiet spell (no event for more than the debounce) to refreshed data.
    QList<double> eventToData;
    for (int i = 0; i < 40; ++i) {
        // A refresh is recognised by the time of the last good one moving away from this value,
        // not by the contents of the data, which a bare event need not change.
        const auto before = c.updatedAt();
        clock.start();
        server.pushLiveEvent(device.id);
        if (!waitUntil([&] { return c.updatedAt() != before; }, 5000))
            break;
        eventToData.append(double(clock.nsecsElapsed()) / 1e6);
        // Longer than the 300 ms between refreshes, so the next event again comes after a quiet
        // spell and is not held back by this one.
        wait(350);
    }
    // The samples are in milliseconds, so they are multiplied by 1000 for the report: 0.15 is
    // printed as 150 us.
    out << "markDish to the notification showing the new status: median " << median(tapToShown) * 1000.0
        << " us, p95 " << percentile(tapToShown, 0.95) * 1000.0 << " us over " << tapToShown.size()
        << " taps (goal: under 200 us)" << Qt::endl;
    out << "live event to refreshed data, channel up: median " << median(eventToData) << " ms, p95 "
        << percentile(eventToData, 0.95) << " ms over " << eventToData.size() << " events (goal: well under 100 ms)"
        << Qt::endl;
}

void events()
{
    LiveStation live;
    devserver::DevServer &server = live.server;
    const devserver::DeviceHandle &device = live.device;
    KdsController &c = *live.screen->controller;
    QElapsedTimer clock;

    // Data reached the screen when a refresh ended: the time of the last good refresh moves.
    QList<qint64> updates;
    std::optional<QDateTime> last = c.updatedAt();
    // Called from the notification and from the polling in `until`; comparing with `last` counts a
    // refresh once, whichever sees it first. Times are microseconds since the clock was last
    // started.
    const auto note = [&] {
        if (c.updatedAt() != last) {
            last = c.updatedAt();
            updates.append(clock.nsecsElapsed() / 1000);
        }
    };
    const QMetaObject::Connection connection = QObject::connect(&c, &KdsController::changed, note);
    // Takes a moment on the clock, not a duration: until(60) returns at once when 60 ms have
    // already passed. Senders that count from the start therefore do not drift by the time each
    // push takes.
    const auto until = [&](qint64 ms) {
        while (clock.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            note();
        }
    };

    QList<double> single;
    for (int i = 0; i < 20; ++i) {
        wait(500);
        // Data noted during the quiet spell is dropped, and the clock starts right before the
        // push, so the first entry is the delay of this event.
        updates.clear();
        clock.start();
        server.pushLiveEvent(device.id);
        until(400);
        // An event with no data inside its 400 ms window adds no sample; the printed count shows
        // how many had one.
        if (!updates.isEmpty())
            single.append(double(updates.first()) / 1000.0);
    }

    QList<double> burstFirst;
    QList<double> burstLast;
    QList<double> burstRefreshes;
    for (int i = 0; i < 10; ++i) {
        wait(500);
        updates.clear();
        clock.start();
        for (int e = 0; e < 10; ++e) {
            // The pushes are due at 0, 20, 40 and so on up to 180 ms after the start of the burst.
            until(e * 20);
            server.pushLiveEvent(device.id);
        }
        const qint64 lastEvent = clock.nsecsElapsed() / 1000;
        // Counted from the start of the burst, this leaves about a second after the last push at
        // 180 ms, enough for a closing refresh 300 ms later.
        until(1200);
        if (updates.isEmpty())
            continue;
        burstFirst.append(double(updates.first()) / 1000.0);
        // Both times are in microseconds: a last push at 180000 and last data at 480000 give 300
        // ms. The result is negative when no data came after the last push.
        burstLast.append(double(updates.last() - lastEvent) / 1000.0);
        burstRefreshes.append(double(updates.size()));
    }

    wait(500);
    updates.clear();
    clock.start();
    QList<qint64> sent;
    for (int e = 0; e < 500; ++e) {
        until(e * 10);
        sent.append(clock.nsecsElapsed() / 1000);
        server.pushLiveEvent(device.id);
    }
    // The last push is due at 4990 ms; the extra 1.2 s lets the final events still get their data.
    until(5000 + 1200);
    QObject::disconnect(connection);
    // How long each event waited for the next data.
    QList<double> flood;
    // An event is paired with the first data noted after it was sent, so several events can share
    // one refresh: events at 10 and 20 ms with data at 300 ms waited 290 and 280 ms. An event with
    // no later data is left out.
    for (const qint64 at : sent) {
        const auto next = std::find_if(updates.cbegin(), updates.cend(), [at](qint64 u) { return u > at; });
        if (next != updates.cend())
            flood.append(double(*next - at) / 1000.0);
    }
    // Stays 0 with fewer than two refreshes, as there is no gap to measure.
    double longestGap = 0;
    for (qsizetype i = 1; i < updates.size(); ++i)
        longestGap = std::max(longestGap, double(updates.at(i) - updates.at(i - 1)) / 1000.0);

    out << "live event to data, single event after a quiet spell: median " << median(single) << " ms, p95 "
        << percentile(single, 0.95) << " ms over " << single.size()
        << " events (goal: well under 100 ms; the refresh used to wait 300 ms after the last event)" << Qt::endl;
    out << "burst of 10 events 20 ms apart: first data after " << median(burstFirst) << " ms (median), last data "
        << median(burstLast) << " ms after the last event, " << median(burstRefreshes) << " refreshes per burst over "
        << burstFirst.size() << " bursts (goal: 2 refreshes, the last one 300 ms after the burst)" << Qt::endl;
    out << "flood of events every 10 ms for 5 s: " << updates.size() << " refreshes (" << double(updates.size()) / 5.0
        << " per second), event to data median " << median(flood) << " ms, p95 " << percentile(flood, 0.95)
        << " ms, longest time between data " << longestGap << " ms (goal: at least 1 and at most 3.3 refreshes per second)"
        << Qt::endl;
}

void soak(int seconds)
{
    devserver::DevServer server(devserver::Config::forTests());
    server.start();
    const TestCertificate certificate = TestCertificate::generate();
    devserver::HttpFront *edge = server.startEdge(certificate.certificate, certificate.key);
    const QString station = server.demo().hotStationId;
    for (int i = 0; i < 30; ++i)
        server.addOrder(station, {QStringLiteral("Плов"), QStringLiteral("Лагман")});
    const auto device = server.bindStation(station);
    const QString link = QStringLiteral("{\"code\":\"K7M4PX\",\"networkId\":\"n-demo\",\"name\":\"Demo\",\"serverUrl\":\"%1\","
                                        "\"logoUrl\":null,\"logo\":null}")
                             .arg(server.base());

    // Taken with both server fronts already listening and no screen yet, so the difference at the
    // end is what the screen's life has added. The inner block below exists to destroy the screen
    // before the second count.
    const int descriptorsBefore = openDescriptors();
    double rssStart = 0;
    {
        KdsControllerOptions options;
        // A fault lasts two to four seconds; these short intervals let polls, a 1.5 s request
        // timeout and reconnect attempts happen within it.
        options.pollEvery = 2s;
        options.reconnectAfter = 1s;
        options.requestTimeout = 1500ms;
        options.deviceRecheck = 3s;
        Screen screen(server.base(), device.token, link, std::move(options));
        KdsController &c = *screen.controller;
        waitUntil([&] { return c.live(); }, 5000);
        wait(1000);
        rssStart = residentMb();

        // The fixed seed gives the same sequence of numbers in each run, but which choice gets
        // which number still depends on timing, because the work loop below draws too.
        QRandomGenerator random(7);
        QElapsedTimer clock;
        clock.start();
        int switches = 0;
        double rssWarm = 0;
        int taps = 0;
        const QStringList faults{QStringLiteral("server down"), QStringLiteral("hanging replies"), QStringLiteral("gateway errors"),
                                 QStringLiteral("channel garbage"), QStringLiteral("edge cut off"), QStringLiteral("edge down")};
        // Looked at between faults only, so the soak runs over by up to about one fault phase and
        // its pause.
        while (clock.elapsed() < seconds * 1000) {
            const QString fault = faults.at(int(random.bounded(faults.size())));
            devserver::HttpFront &cloud = server.front();
            // Stopping a front or cutting it off hits one of the two and leaves the other
            // listening; hanging replies, gateway errors and garbage hit both together.
            if (fault == u"server down")
                cloud.stopListening();
            else if (fault == u"hanging replies")
                cloud.faults().setHang(true), edge->faults().setHang(true);
            else if (fault == u"gateway errors")
                cloud.faults().setGateway(502), edge->faults().setGateway(504);
            else if (fault == u"channel garbage")
                cloud.realtime().sendGarbage(), edge->realtime().sendGarbage();
            else if (fault == u"edge cut off")
                edge->faults().setEdgeCutOff(true);
            else
                edge->stopListening();
            ++switches;
            // Work through the fault for a few seconds: taps, events, and new orders.
            QElapsedTimer phase;
            phase.start();
            // Gives 2000 to 3999 ms.
            const int length = 2000 + int(random.bounded(2000));
            while (phase.elapsed() < length) {
                // Marks at most one dish in each pass, the first open one, and only when the staff
                // list is not empty. The loop is left right after the tap, since markDish may
                // change the list being walked.
                for (const KitchenTask &t : c.queue().active) {
                    const auto open = std::find_if(t.items.cbegin(), t.items.cend(), [](const TaskItem &d) { return !d.ready(); });
                    if (open != t.items.cend() && !c.staff().isEmpty()) {
                        try {
                            c.markDish(t, *open); // not awaited: the screen goes on while it is sent
                            ++taps;
                        } catch (...) {
                        }
                        break;
                    }
                }
                // New work comes only when fewer than eight tasks are shown, and then in about one
                // pass out of four, so the taps do not run out of dishes for long.
                if (c.queue().active.size() < 8 && random.bounded(4) == 0)
                    server.addOrder(station, {QStringLiteral("Плов")});
                wait(300);
            }
            server.resetFaults();
            if (!edge->isListening())
                edge->resumeListening();
            // Longer than the one-second reconnectAfter, so a lost channel can be tried again
            // before the next fault.
            wait(1500);
            // The in-process server keeps every request it saw; drop that so only the screen's
            // memory is measured. The first quarter warms caches up.
            server.front().log().clear();
            edge->log().clear();
            // A quarter of the run in milliseconds: 60 s gives 15000. Zero marks the figure as not
            // taken yet, so it is read once, right after the logs have been dropped.
            if (rssWarm == 0 && clock.elapsed() > seconds * 250)
                rssWarm = residentMb();
        }
        // Calm: everything must settle and equal the server's view.
        server.resetFaults();
        // The three conditions must hold at the same moment. The explicit refresh afterwards
        // brings in the server's latest state, and a second wait covers changes still pending
        // after it; it is skipped when the first wait has already failed.
        bool settled = waitUntil([&] { return c.pending().isEmpty() && c.online() && c.live(); }, 30000);
        waitForTask(c.refresh());
        settled = settled && waitUntil([&] { return c.pending().isEmpty(); }, 10000);
        const QJsonArray serverActive = server.stationQueue(station).value(QStringLiteral("active")).toArray();
        QStringList serverIds;
        for (const QJsonValue &t : serverActive)
            serverIds.append(t.toObject().value(QStringLiteral("id")).toString());
        // The lists are compared as they stand, so the same tasks in another order count as a
        // difference.
        QStringList shownIds;
        for (const KitchenTask &t : c.queue().active)
            shownIds.append(t.id);
        const double rssEnd = residentMb();
        out << "soak " << seconds << " s: " << switches << " fault switches, " << taps << " taps; settled "
            << (settled ? "yes" : "NO") << "; shown data equals the server's: " << (serverIds == shownIds ? "yes" : "NO")
            << " (" << shownIds.size() << " active tasks); pending " << c.pending().size() << "; timers poll "
            << (KdsControllerTestSeam::pollTimer(c).isActive() ? 1 : 0) << " reconnect " << (KdsControllerTestSeam::reconnectTimer(c).isActive() ? 1 : 0)
            << "; live channel " << (KdsControllerTestSeam::socketOpen(c) ? "open" : "closed") << "; RSS at start " << rssStart << " MB, after warm-up " << rssWarm
            << " MB, at the end " << rssEnd << " MB" << Qt::endl;
    }
    // The screen has just been destroyed; the event loop gets half a second to finish closing
    // connections on the server's side too, before descriptors are counted.
    wait(500);
    out << "after the screen is gone: open descriptors " << descriptorsBefore << " -> " << openDescriptors() << Qt::endl;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool all = args.isEmpty();
    if (all || args.contains(QStringLiteral("latency")))
        latency();
    if (all || args.contains(QStringLiteral("events")))
        events();
    // The seconds are the argument right after "soak": "soak 120" runs 120 s, and a "soak" at the
    // end of the line runs 60 s. The modes run in a fixed order, whatever order they are named in.
    const qsizetype soakAt = args.indexOf(QStringLiteral("soak"));
    if (all || soakAt >= 0)
        soak(soakAt >= 0 && soakAt + 1 < args.size() ? args.at(soakAt + 1).toInt() : 60);
    return 0;
}
