// What one tap on a dish costs the station screen, with 10, 100 and 1000 cards from the local
// server, offscreen: how many times the controller notifies, how many card views are built again,
// how many cards' rows are touched (a card's own roles or its dish rows), and the time from the tap
// to the first frame that shows it (medians over the taps, and the largest). Nothing is asserted.
#include "bench_screen.h"
#include "devserver/dev_server.h"
#include "app/kitchen/clock.h"
#include "app/state/kds_controller.h"
#include "app/ui/station/card_list_model.h"
#include "app/ui/station/station_model.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSet>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace {

double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

void seedOrders(devserver::DevServer &server, int count)
{
    const QString hot = server.demo().hotStationId;
    const QStringList dishes{QStringLiteral("Плов"), QStringLiteral("Лагман"), QStringLiteral("Манты"),
                             QStringLiteral("Бургер классический"), QStringLiteral("Стейк рибай")};
    for (int i = 0; i < count; ++i)
        server.addOrder(hot, {dishes.at(i % dishes.size()), dishes.at((i + 2) % dishes.size())});
}

// Runs the event loop until `done` holds or `limitMs` pass.
template <class Done>
bool runUntil(Done done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

void measure(int orders)
{
    QTextStream out(stdout);
    devserver::DevServer server(devserver::Config::forTests());
    if (!server.start())
        qFatal("the local server does not start");
    seedOrders(server, orders);
    const auto device = server.bindStation(server.demo().hotStationId);
    KdsControllerOptions options;
    options.pollEvery = std::chrono::minutes(10);
    BenchScreen screen(server.base(), device.token, std::move(options));
    if (!screen.showStation({1920, 1080}, orders, 60000))
        qFatal("the station does not show its %d cards", orders);
    auto *station = screen.ui.window()->findChild<StationModel *>();
    if (!station)
        qFatal("no station screen");
    CardListModel *cards = station->cards();
    runUntil([] { return false; }, 1500);
    // The clock stands still and the one-second step is off: every row touched is the tap's.
    const_cast<QTimer &>(station->timer()).stop();
    const QDateTime frozen = kdsNow();
    kdsNow = [frozen] { return frozen; };

    int notifications = 0;
    QObject::connect(&screen.controller, &KdsController::changed, [&notifications] { ++notifications; });
    QSet<int> touched;
    QObject::connect(cards, &QAbstractItemModel::dataChanged,
                     [&touched](const QModelIndex &from, const QModelIndex &to) {
                         for (int row = from.row(); row <= to.row(); ++row)
                             touched.insert(row);
                     });
    for (int row = 0; row < cards->rowCount(); ++row) {
        auto *dishes = cards->data(cards->index(row), CardListModel::DishesRole).value<QObject *>();
        const auto mark = [&touched, row] { touched.insert(row); };
        QObject::connect(qobject_cast<QAbstractItemModel *>(dishes), &QAbstractItemModel::dataChanged, mark);
        QObject::connect(qobject_cast<QAbstractItemModel *>(dishes), &QAbstractItemModel::rowsRemoved, mark);
        QObject::connect(qobject_cast<QAbstractItemModel *>(dishes), &QAbstractItemModel::rowsInserted, mark);
    }
    int frames = 0;
    QObject::connect(screen.ui.window(), &QQuickWindow::frameSwapped, [&frames] { ++frames; });

    // The first dish of each of the first five cards (all of them on screen), then the second one.
    QList<double> notified, built, rows, toFrame;
    for (int step = 0; step < 10; ++step) {
        const KitchenTask task = screen.controller.queue().active.at(step % 5);
        const TaskItem item = task.items.at(step / 5 % task.items.size());
        notifications = 0;
        touched.clear();
        const int buildsBefore = station->cardBuilds();
        const int framesBefore = frames;
        QElapsedTimer tap;
        tap.start();
        station->tapDish(task.id, item.key());
        // The tap is shown by the first frame drawn after the model took it.
        double shownMs = -1;
        const int framesAtTap = frames;
        runUntil([&] { return frames > framesAtTap && !touched.isEmpty(); }, 2000);
        if (frames > framesBefore)
            shownMs = double(tap.nsecsElapsed()) / 1e6;
        // Then until the server's answer and the refresh after it have come and gone.
        int seen = -1;
        QElapsedTimer quiet;
        quiet.start();
        runUntil([&] {
            if (notifications != seen) {
                seen = notifications;
                quiet.restart();
            }
            return quiet.elapsed() > 400;
        }, 5000);
        notified.append(notifications);
        built.append(station->cardBuilds() - buildsBefore);
        rows.append(touched.size());
        if (shownMs >= 0)
            toFrame.append(shownMs);
    }
    out << QStringLiteral("tap with %1 cards: per tap %2 notifications, %3 cards built, %4 cards' rows touched "
                          "(medians of 10 taps); tap to the frame that shows it: median %5 ms, largest %6 ms\n")
               .arg(orders)
               .arg(median(notified))
               .arg(median(built))
               .arg(median(rows))
               .arg(median(toFrame), 0, 'f', 2)
               .arg(toFrame.isEmpty() ? 0.0 : *std::max_element(toFrame.cbegin(), toFrame.cend()), 0, 'f', 2);
    out.flush();
    kdsNow = kdsSystemNow;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    KdsUi::prepareApplication();
    for (int orders : {10, 100, 1000})
        measure(orders);
    return 0;
}
