// The voice watcher's cost per refresh: prints medians of repeated looks (nothing is asserted).
#include "app/voice/voice_watch.h"

#include "app/kitchen/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Everything follows from n, so a different n gives a task with another id, order and mix of
// states: 9 is an overdue delivery, 11 a late order, 99 all of these.
KitchenTask task(int n, const QDateTime &now)
{
    KitchenTask t;
    // Zero-padding to 12 digits completes the id's last group: 7 becomes 000000000007.
    t.id = u"0190f3a2-7c41-7d2e-9a11-%1"_s.arg(n, 12, 10, QLatin1Char('0'));
    t.orderId = u"order-%1"_s.arg(n);
    t.orderNumber = 1000 + n;
    t.orderType = n % 3 == 0 ? u"DELIVERY"_s : u"DINE_IN"_s;
    t.source = u"POS"_s;
    t.status = u"COOKING"_s;
    t.plannedStartAt = now.addSecs(-n * 10);
    t.promisedAt = now.addSecs(1800 + n);
    t.visualState = n % 9 == 0 ? u"OVERDUE"_s : u"NORMAL"_s;
    t.orderLate = n % 11 == 0;
    // Spread around now: below n = 60 the moment has passed, at 60 it is now, above it lies ahead.
    t.orderStartLateAt = now.addSecs(n * 5 - 300);
    return t;
}

// Every seventh order is late and every fifth has a courier who came a minute ago; n = 35 is both.
AssemblyOrder order(int n, const QDateTime &now)
{
    AssemblyOrder o;
    o.orderId = u"order-%1"_s.arg(n);
    o.number = 1000 + n;
    o.orderType = u"PICKUP"_s;
    o.status = u"NEW"_s;
    o.promisedAt = now.addSecs(1200 + n);
    o.late = n % 7 == 0;
    if (n % 5 == 0)
        o.courierArrivedAt = now.addSecs(-60);
    return o;
}

// Median time of `runs` runs of `work`, in nanoseconds.
template <typename Work>
double medianNs(int runs, Work &&work)
{
    std::vector<qint64> times;
    times.reserve(size_t(runs));
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed());
    }
    std::sort(times.begin(), times.end());
    // For 2001 runs this is index 1000, with 1000 times on either side. `runs` must be at least 1,
    // or there is no element to read.
    return double(times[times.size() / 2]);
}

// Volatile, so the compiler must keep each write and with it the result of the look being timed.
volatile qint64 sink = 0;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // One fixed time serves all looks, so no task crosses a time limit between runs.
    const QDateTime now = kdsNow();
    const int runs = 2001;

    StationQueue queue;
    for (int n = 0; n < 200; ++n)
        queue.active.append(task(n, now));
    for (int n = 200; n < 220; ++n)
        queue.upcoming.append(task(n, now));

    VoiceWatch steady;
    // Untimed: the watcher takes in the queue here, so the first look's cost stays out of the
    // median.
    steady.station(queue, now);
    const double same = medianNs(runs, [&] { sink = sink + steady.station(queue, now).size(); });
    std::printf("station look, 200 active + 20 upcoming, nothing new: %8.2f us   (goal well under 1000)\n",
                same / 1e3);

    // One new task per look (the queue grows by one each time).
    VoiceWatch growing;
    growing.station(queue, now);
    StationQueue more = queue;
    // Far above the 0 to 219 in the queue, so each id is fresh. 10000 % 200 is 0, so replacement
    // starts at slot 0 and the active list stays at 200. Building the task is part of the measured
    // time.
    int next = 10'000;
    const double oneNew = medianNs(runs, [&] {
        more.active.replace(next % 200, task(next, now));
        ++next;
        sink = sink + growing.station(more, now).size();
    });
    std::printf("station look, 200 active, one new task each:         %8.2f us\n", oneNew / 1e3);

    // The first look after start: everything goes into the sets.
    const double first = medianNs(201, [&] {
        // Built inside the timed work, so each run starts with an empty watcher.
        VoiceWatch fresh;
        sink = sink + fresh.station(queue, now).size();
    });
    std::printf("first station look of a new watcher, 200 active:    %8.2f us\n", first / 1e3);

    QList<AssemblyOrder> orders;
    for (int n = 0; n < 200; ++n)
        orders.append(order(n, now));
    VoiceWatch assembly;
    assembly.assembly(orders, now);
    const double assemblyLook = medianNs(runs, [&] { sink = sink + assembly.assembly(orders, now).size(); });
    std::printf("assembly look, 200 orders, nothing new:              %8.2f us\n", assemblyLook / 1e3);

    Board board;
    // Odd n goes to ready, even n to preparing: 100 each.
    for (int n = 0; n < 200; ++n)
        (n % 2 ? board.ready : board.preparing).append(1000 + n);
    VoiceWatch boardWatch;
    boardWatch.board(board);
    const double boardLook = medianNs(runs, [&] { sink = sink + boardWatch.board(board).size(); });
    std::printf("board look, 100 ready + 100 preparing, nothing new:  %8.2f us\n", boardLook / 1e3);
    // The sum of sizes is not negative, so the exit code is 0.
    return sink == -1;
}
