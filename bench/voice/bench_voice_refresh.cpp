// From a refresh to the engine: a controller with the real announcer and SystemSpeaker, bound to the
// local server in-process; each run adds an order on the server, refreshes, and times until the
// speaker's thread hands that order's phrase to QTextToSpeech::say, and how long the watcher's look
// took inside that refresh; with a short queue and with about 200 tasks. Then the program's own
// watcher on the 200-task queue, looked at again and again. Prints medians; asserts nothing.
//
// Needs a speech engine: run it under tests/voice/with-speech.sh plain build/bench/voice/bench_voice_refresh
#include "server_fixture.h"

#include "app/kitchen/clock.h"
#include "app/voice/kds_voice.h"
#include "app/voice/system_speaker.h"

#include <QElapsedTimer>
#include <QTextToSpeech>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What reached the engine, when (the speaker's thread writes, the UI thread reads).
std::mutex saidLock;
std::vector<std::pair<qint64, QString>> said;
std::atomic<int> phrasesEnded{0};
// The time of the last look of the program's watcher at a station queue, in nanoseconds.
std::atomic<qint64> lookNs{0};

int saysSeen()
{
    const std::lock_guard lock(saidLock);
    return int(said.size());
}

// When a phrase holding `text` reached the engine after `since`; none yet.
std::optional<qint64> saidAt(const QString &text, qint64 since)
{
    const std::lock_guard lock(saidLock);
    for (const auto &[at, phrase] : said)
        if (at >= since && phrase.contains(text))
            return at;
    return std::nullopt;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Runs the event loop until `done` or `ms` have passed.
template <typename Done>
bool runUntil(Done &&done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(200);
    }
    return true;
}

} // namespace

// The moment the phrase reaches the engine, seen from outside the speaker: this program's own
// QTextToSpeech::say comes first in symbol lookup, notes the time and calls Qt's.
void QTextToSpeech::say(const QString &text)
{
    {
        const std::lock_guard lock(saidLock);
        said.emplace_back(steadyNs(), text);
    }
    static std::once_flag connected;
    std::call_once(connected, [this] {
        // Setting the language passes through states too: a phrase has ended once the engine is
        // ready again after speaking.
        QObject::connect(this, &QTextToSpeech::stateChanged, [](QTextToSpeech::State state) {
            static bool speaking = false;
            if (state == QTextToSpeech::Speaking) {
                speaking = true;
            } else if (speaking) {
                speaking = false;
                ++phrasesEnded;
            }
        });
    });
    using Say = void (*)(QTextToSpeech *, const QString &);
    static const auto qtSay = reinterpret_cast<Say>(dlsym(RTLD_NEXT, "_ZN13QTextToSpeech3sayERK7QString"));
    if (!qtSay)
        qFatal("QTextToSpeech::say not found");
    qtSay(this, text);
}

// Likewise the watcher's station look, timed inside the program's own refresh. (Both are called
// through plain function pointers, as the x86-64 Linux C++ ABI passes member functions: this first.)
QList<Announcement> VoiceWatch::station(const StationQueue &queue, const QDateTime &now)
{
    using Look = QList<Announcement> (*)(VoiceWatch *, const StationQueue &, const QDateTime &);
    static const auto look =
        reinterpret_cast<Look>(dlsym(RTLD_NEXT, "_ZN10VoiceWatch7stationERK12StationQueueRK9QDateTime"));
    if (!look)
        qFatal("VoiceWatch::station not found");
    const qint64 start = steadyNs();
    QList<Announcement> found = look(this, queue, now);
    lookNs = steadyNs() - start;
    return found;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("KDS_SPEECH_CAPTURE"))
        std::fprintf(stderr, "bench_voice_refresh: run it under tests/voice/with-speech.sh for a private engine\n");

    ServerFixture f;
    const QString station = f.server->demo().hotStationId;
    f.server->addOrder(station, {u"Плов"_s});
    f.pair(f.server->bindStation(station));
    KdsControllerOptions options = ServerFixture::quick();
    // No poll or live event gets between the timed refreshes.
    options.pollEvery = std::chrono::hours(1);
    options.speaker = [] { return std::make_unique<SystemSpeaker>(); };
    KdsController &c = f.build(std::move(options));
    f.start();
    if (!c.device() || !runUntil([&] { return c.voice().languages().has_value(); }, 30'000)) {
        std::fprintf(stderr, "bench_voice_refresh: not bound or no speech engine\n");
        return 1;
    }
    if (!c.voice().languages()->contains(u"ru"_s)) {
        std::fprintf(stderr, "bench_voice_refresh: the engine has no Russian voice\n");
        return 1;
    }

    // Until every phrase handed over has ended and none followed for 300 ms (the engine takes the
    // phrases of one list one after another).
    const auto engineIdle = [] {
        for (int tries = 0; tries < 200; ++tries) {
            runUntil([] { return phrasesEnded >= saysSeen(); }, 30'000);
            const int seen = saysSeen();
            runUntil([] { return false; }, 300);
            if (seen == saysSeen() && phrasesEnded >= seen)
                return;
        }
    };

    // One run: with the engine idle, a fresh order, a refresh, until its phrase reaches the engine.
    // (Other phrases, such as orders turning late, may be said too; only the fresh order's counts.)
    const auto run = [&](std::vector<double> &refreshToSay, std::vector<double> &refreshOnly,
                         std::vector<double> &looks) {
        engineIdle();
        const devserver::SeededOrder order = f.server->addOrder(station, {u"Лагман"_s});
        const QString number = QString::number(order.number);
        const qint64 start = steadyNs();
        waitForTask(c.refresh());
        refreshOnly.push_back(double(steadyNs() - start) / 1e6);
        looks.push_back(double(lookNs) / 1e3);
        std::optional<qint64> at;
        if (!runUntil([&] { return (at = saidAt(number, start)).has_value(); }, 10'000)) {
            std::fprintf(stderr, "bench_voice_refresh: order %s never reached the engine\n", qPrintable(number));
            return false;
        }
        refreshToSay.push_back(double(*at - start) / 1e6);
        return true;
    };
    const auto report = [](const char *what, qsizetype tasks, const std::vector<double> &toSay,
                           const std::vector<double> &refresh, const std::vector<double> &looks) {
        std::printf("%s, %lld tasks: refresh -> phrase handed to the engine median %6.2f ms, max %6.2f ms "
                    "(goal < 50); the refresh alone %6.2f ms; in VoiceWatch %7.2f us (goal < 1000)\n",
                    what, static_cast<long long>(tasks), median(toSay), *std::max_element(toSay.begin(), toSay.end()),
                    median(refresh), median(looks));
    };

    std::vector<double> few, fewRefresh, fewLooks;
    for (int i = 0; i < 15; ++i)
        if (!run(few, fewRefresh, fewLooks))
            return 1;
    report("a short queue", c.queue().active.size(), few, fewRefresh, fewLooks);

    // A queue of about 200 tasks: the runs take it from 192 to 200.
    for (qsizetype n = c.queue().active.size(); n < 191; ++n)
        f.server->addOrder(station, {u"Манты"_s});
    waitForTask(c.refresh());
    std::vector<double> many, manyRefresh, manyLooks;
    for (int i = 0; i < 9; ++i)
        if (!run(many, manyRefresh, manyLooks))
            return 1;
    const StationQueue queue = c.queue();
    report("a long queue", queue.active.size(), many, manyRefresh, manyLooks);
    // The 176 orders added at once were fresh too: the speaker took as many as it queues at most.
    std::printf("phrases handed to the engine in all: %d\n", saysSeen());

    // The watcher's share of such a refresh: the program's own watcher (everything seen) on the queue
    // the server sent, and a fresh watcher's first look.
    VoiceWatch &watch = c.voice().watch();
    std::vector<double> steady;
    std::vector<double> first;
    QElapsedTimer timer;
    qsizetype announced = 0;
    for (int i = 0; i < 501; ++i) {
        const QDateTime now = kdsNow();
        timer.start();
        announced += watch.station(queue, now).size();
        steady.push_back(double(timer.nsecsElapsed()) / 1e3);
        VoiceWatch fresh;
        timer.start();
        announced += fresh.station(queue, now).size();
        first.push_back(double(timer.nsecsElapsed()) / 1e3);
    }
    std::printf("VoiceWatch on that queue (%lld active, %lld upcoming): %7.2f us; first look %7.2f us (goal < 1000)\n",
                static_cast<long long>(queue.active.size()), static_cast<long long>(queue.upcoming.size()),
                median(steady), median(first));
    return announced == 0 ? 0 : 2;
}
