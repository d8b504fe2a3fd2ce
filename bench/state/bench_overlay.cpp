// The shown station queue: applyPending over 200 active tasks with 100 queued actions and 20 taps in
// flight. Goal: median under 1 ms.
#include "app/state/pending.h"
#include "bench_support.h"

#include <QElapsedTimer>
#include <QTextStream>

// Times applyPending on a made-up station: it builds the server's queue, then queued actions and
// dish taps that point into it, and calls the function 300 times on the same unchanged input. Each
// call is timed alone, and the median and 95th percentile of the samples are printed in
// microseconds.
int main()
{
    StationQueue server;
    for (int t = 0; t < 200; ++t) {
        KitchenTask task;
        task.id = QStringLiteral("t-%1").arg(t);
        task.orderId = QStringLiteral("o-%1").arg(t);
        task.orderNumber = t + 1;
        task.orderType = QStringLiteral("DINE_IN");
        task.source = QStringLiteral("POS");
        task.status = QStringLiteral("COOKING");
        task.plannedStartAt = QDateTime::currentDateTime();
        for (int d = 0; d < 8; ++d) {
            TaskItem item;
            item.orderItemId = QStringLiteral("oi-%1-%2").arg(t).arg(d);
            item.name = QStringLiteral("Блюдо %1").arg(d);
            item.quantity = 1;
            item.status = d % 2 ? QStringLiteral("COOKING") : QStringLiteral("WAITING");
            task.items.append(item);
        }
        server.active.append(task);
    }
    QList<QueuedAction> pending;
    for (int i = 0; i < 100; ++i) {
        // Steps through the even tasks: i = 0 gives task 0 and i = 99 gives task 198, so no task
        // gets two queued actions.
        const KitchenTask &task = server.active.at(i * 2 % 200);
        // One action in ten, at i = 9, 19 and so on, addresses the whole task instead of a dish,
        // which leaves 90 dish actions and 10 pauses.
        if (i % 10 == 9) {
            pending.append(QueuedAction(task.id, QStringLiteral("pause"), {{QStringLiteral("clientEventId"), QString::number(i)}}));
            continue;
        }
        const TaskItem &item = task.items.at(i % 8);
        // Multiples of three become "ready" and the rest "start": i = 4 gives items/oi-8-4/start
        // on task t-8.
        pending.append(QueuedAction(task.id, QStringLiteral("items/") + item.orderItemId + (i % 3 ? QStringLiteral("/start") : QStringLiteral("/ready")),
                                    {{QStringLiteral("partNo"), 0}, {QStringLiteral("clientEventId"), QString::number(i)}}));
    }
    QList<DishTap> taps;
    for (int i = 0; i < 20; ++i) {
        // Tasks 150 to 169: the even ones also carry a queued action, so both kinds of change meet
        // on one task.
        const KitchenTask &task = server.active.at(150 + i);
        taps.append(DishTap{QString::number(1000 + i), task.id, task.items.first(), QStringLiteral("WAITING"),
                            QStringLiteral("COOKING"), QDateTime::currentDateTime()});
    }

    QList<double> samples;
    qsizetype sink = 0;
    for (int run = 0; run < 300; ++run) {
        QElapsedTimer clock;
        clock.start();
        const StationQueue shown = applyPending(server, pending, taps);
        samples.append(double(clock.nsecsElapsed()) / 1000.0);
        // Using each result keeps the measured call from being dropped as work without effect.
        sink += shown.active.size();
    }
    QTextStream(stdout) << "applyPending, 200 active tasks x 8 dishes, 100 queued actions, 20 taps in flight: median "
                        << median(samples) << " us, p95 " << percentile(samples, 0.95) << " us (goal: under 1000 us)"
                        << (sink > 0 ? "" : " ") << Qt::endl;
    return 0;
}
