// A station screen without a screen, for the crash-safety test: it pairs itself with the given token,
// works through the station's dishes (taps and the odd pause and resume) and writes one line per
// action the controller accepted. The test kills it at random moments and starts it again.
//
//   crash_driver --server URL --token TOKEN --settings FILE
//
// Output lines: "READY" once the device record loaded, "SHOWN <clientEventId>" when the screen
// first shows a dish tap's new status, "ACCEPTED <clientEventId>" per accepted action, "DONE" when no
// dish is left to tap and nothing waits to be sent.
#include "kit/connect/network_directory.h"
#include "kit/connect/network_join.h"
#include "kit/i18n/kelmar_language.h"
#include "kit/net/api_exception.h"
#include "app/kitchen/rules.h"
#include "app/state/controller_test_seam.h"
#include "app/state/kds_controller.h"
#include "app/state/shared_run.h"
#include "app/state/prefs_store.h"
#include "kit/theme/theme_choice.h"
#include "silent_speaker.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroTimer>
#include <QSet>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// The next thing a cook would do on the first card that still has work, or false when none has.
QCoro::Task<bool> workOnce(KdsController &c, int &counter)
{
    for (const KitchenTask &task : c.queue().active) {
        if (task.status == u"PAUSED") {
            co_await c.act(task.id, QStringLiteral("resume"));
            co_return true;
        }
        if (!dishesTappable(task))
            continue;
        for (const TaskItem &item : task.items) {
            if (item.ready())
                continue;
            if (++counter % 7 == 0 && task.status == u"COOKING") {
                co_await c.act(task.id, QStringLiteral("pause"));
                co_return true;
            }
            const QList<DishTap> &taps = KdsControllerTestSeam::taps(c);
            const QString before = taps.isEmpty() ? QString() : taps.last().clientEventId;
            auto tap = c.markDish(task, item);
            const QString made = taps.isEmpty() || taps.last().clientEventId == before ? QString() : taps.last().clientEventId;
            try {
                co_await std::move(tap);
            } catch (const ApiException &) {
                // The server refused it and the cook is told: not lost.
                if (!made.isEmpty())
                    say(QStringLiteral("TOLD ") + made);
                throw;
            }
            co_return true;
        }
    }
    co_return false;
}

QCoro::Task<void> drive(KdsController &c, SecureStore &secure, QString token)
{
    const std::optional<QString> stored = co_await secure.read(QStringLiteral("deviceToken"));
    if (!stored)
        co_await secure.write(QStringLiteral("deviceToken"), token);
    co_await c.start();
    while (!c.device()) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        co_await c.retryNow();
    }
    say(QStringLiteral("READY"));
    int counter = 0;
    for (;;) {
        bool worked = false;
        try {
            worked = co_await workOnce(c, counter);
        } catch (const std::exception &e) {
            // A refused step (the server's state moved on): look again after the next refresh.
            say(QStringLiteral("REFUSED ") + QString::fromUtf8(e.what()));
        }
        if (!worked) {
            if (c.pending().isEmpty() && c.online()) {
                say(QStringLiteral("DONE"));
                QCoreApplication::exit(0);
                co_return;
            }
            co_await c.refresh();
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(15));
    }
}

// Reports each dish tap once the shown queue has its dish at the tap's new status: from then on
// the cook has seen it.
class ShownTaps : public QObject
{
public:
    explicit ShownTaps(KdsController &controller)
        : m_controller(controller)
    {
        connect(&controller, &KdsController::changed, this, &ShownTaps::look);
    }

private:
    void look()
    {
        const QList<DishTap> &taps = KdsControllerTestSeam::taps(m_controller);
        for (const DishTap &tap : taps) {
            if (m_reported.contains(tap.clientEventId) || !shows(tap))
                continue;
            m_reported.insert(tap.clientEventId);
            say(QStringLiteral("SHOWN ") + tap.clientEventId);
        }
    }

    bool shows(const DishTap &tap) const
    {
        const StationQueue &queue = m_controller.queue();
        for (const QList<KitchenTask> *list : {&queue.active, &queue.recentlyReady})
            for (const KitchenTask &task : *list)
                if (task.id == tap.taskId)
                    for (const TaskItem &item : task.items)
                        if (item.key() == tap.item.key())
                            return item.status == tap.to;
        return false;
    }

    KdsController &m_controller;
    QSet<QString> m_reported;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("API address"), QStringLiteral("url"));
    const QCommandLineOption token(QStringLiteral("token"), QStringLiteral("device token"), QStringLiteral("token"));
    const QCommandLineOption settings(QStringLiteral("settings"), QStringLiteral("settings file"), QStringLiteral("file"));
    parser.addOptions({server, token, settings});
    parser.process(app);

    PrefsStore prefs(parser.value(settings));
    prefs.write(QStringLiteral("coreUrl"), parser.value(server));
    const auto write = [&prefs](const QString &key, const std::optional<QString> &value) { prefs.write(key, value); };
    NetworkDirectory directory{QString(), QString()};
    NetworkJoin join(directory, write, std::nullopt);
    KelmarLanguage language(QStringLiteral("ru"), write);
    KelmarThemeChoice theme;
    KdsControllerOptions options;
    options.pollEvery = std::chrono::milliseconds(1000);
    options.reconnectAfter = std::chrono::milliseconds(500);
    options.requestTimeout = std::chrono::milliseconds(1500);
    options.speaker = &SilentSpeaker::make;
    auto store = SecureStore::platform();
    SecureStore &secure = *store;
    KdsController controller(language, join, prefs, theme, std::move(options));
    ShownTaps shown(controller);
    QObject::connect(&controller, &KdsController::actionAccepted, &app,
                     [](const QString &id) { say(QStringLiteral("ACCEPTED ") + id); });
    detach(drive(controller, secure, parser.value(token)), "drive");
    return app.exec();
}
