// Decoding a large station answer and computing card states: prints medians of repeated runs.
#include "app/kitchen/clock.h"
#include "app/kitchen/kitchen_task.h"
#include "app/kitchen/local_time.h"
#include "app/kitchen/rules.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Going through UTC makes each time end in "Z", with milliseconds, whatever time form `t` has.
QString iso(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODateWithMs);
}

// A station answer with `tasks` active tasks of `dishes` dish lines, every key filled in.
QByteArray stationAnswer(int tasks, int dishes, const QDateTime &now)
{
    // Task t takes entry t % 5, so two fifths are QUEUED. The last entry, PROBLEM, lines up with
    // the problemReason below, which is set when t % 5 is 4.
    const char *const statuses[] = {"QUEUED", "COOKING", "PAUSED", "QUEUED", "PROBLEM"};
    const char *const dishStatuses[] = {"WAITING", "COOKING", "READY"};
    QJsonArray active;
    for (int t = 0; t < tasks; ++t) {
        QJsonArray items;
        for (int d = 0; d < dishes; ++d) {
            // All values follow from the indexes, so each run decodes the same mix. Task 1, dish 2
            // has quantity 3, status WAITING (3 % 3 is 0), a mark 60 seconds old and a null
            // comment, since 2 % 4 is not 0.
            items.append(QJsonObject{
                {u"orderItemId"_s, u"item-%1-%2"_s.arg(t).arg(d)},
                {u"partNo"_s, d % 2},
                {u"name"_s, u"Лагман по-уйгурски %1"_s.arg(d)},
                {u"quantity"_s, 1 + d % 3},
                {u"modifiers"_s, QJsonArray{u"без лука"_s, u"острый"_s}},
                {u"modifierKinds"_s, QJsonArray{u"EXCLUDE"_s, u"ADD"_s}},
                {u"comment"_s, d % 4 == 0 ? QJsonValue(u"побыстрее"_s) : QJsonValue()},
                {u"status"_s, QString::fromLatin1(dishStatuses[(t + d) % 3])},
                {u"markedAt"_s, iso(now.addSecs(-d * 30))},
            });
        }
        // QJsonValue() writes a JSON null, so the key stays in the answer and the decoder has to
        // handle it. The different divisors (3, 5, 7, 9, 10, 11) keep the special cases from all
        // falling on the same tasks.
        active.append(QJsonObject{
            {u"id"_s, u"task-%1"_s.arg(t)},
            {u"orderId"_s, u"order-%1"_s.arg(t)},
            {u"orderNumber"_s, 1000 + t},
            {u"orderType"_s, t % 3 == 0 ? u"DELIVERY"_s : u"DINE_IN"_s},
            {u"source"_s, u"POS"_s},
            {u"timing"_s, t % 10 == 0 ? u"PREORDER"_s : u"ASAP"_s},
            {u"promisedAt"_s, iso(now.addSecs(1800 + t))},
            {u"orderComment"_s, u"Комментарий к заказу"_s},
            {u"status"_s, QString::fromLatin1(statuses[t % 5])},
            {u"plannedStartAt"_s, iso(now.addSecs(-t * 10))},
            {u"holdUntil"_s, QJsonValue()},
            {u"createdAt"_s, iso(now.addSecs(-t * 7))},
            {u"readyAt"_s, QJsonValue()},
            {u"readyUndoUntil"_s, QJsonValue()},
            {u"priority"_s, t % 7 == 0 ? 1 : 0},
            {u"elapsedMinutes"_s, t % 30},
            {u"visualState"_s, t % 9 == 0 ? u"WARNING"_s : u"NORMAL"_s},
            {u"remakeOf"_s, QJsonValue()},
            {u"remakeReason"_s, QJsonValue()},
            {u"cancelReason"_s, QJsonValue()},
            {u"cancelledAt"_s, QJsonValue()},
            {u"problemReason"_s, t % 5 == 4 ? QJsonValue(u"EQUIPMENT"_s) : QJsonValue()},
            {u"problemComment"_s, QJsonValue()},
            {u"items"_s, items},
            {u"orderErtAt"_s, iso(now.addSecs(900))},
            {u"orderLate"_s, t % 11 == 0},
            {u"orderLateMinutes"_s, t % 11 == 0 ? 3 : 0},
            {u"orderStartLateAt"_s, iso(now.addSecs(t * 5 - 300))},
            {u"orderPromisedReadyAt"_s, iso(now.addSecs(1500))},
            {u"marks"_s, u"DISHES"_s},
        });
    }
    // Only `active` has content; the other lists are present but empty, so the measured decoding
    // is almost wholly that of active tasks.
    const QJsonObject answer{{u"orderReadyBy"_s, u"ASSEMBLY"_s},
                             {u"serverTime"_s, iso(now)},
                             {u"active"_s, active},
                             {u"upcoming"_s, QJsonArray()},
                             {u"recentlyReady"_s, QJsonArray()},
                             {u"cancelled"_s, QJsonArray()}};
    // Compact output has no indentation, so parsing time is not spent on blanks.
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

// Median time of `runs` runs of `work`, in nanoseconds.
template <typename Work>
double medianNs(int runs, Work &&work)
{
    // `runs` must be at least 1, because the middle element is read without a check for an empty
    // list.
    std::vector<qint64> times;
    times.reserve(size_t(runs));
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        work();
        // The elapsed time is read before push_back runs, so storing it is not part of the sample.
        times.push_back(timer.nsecsElapsed());
    }
    std::sort(times.begin(), times.end());
    // With 41 runs this is index 20, with 20 samples on either side; an even count would give the
    // upper of the two middle ones. Unlike a mean, it is hardly moved by a few runs that were
    // interrupted.
    return double(times[times.size() / 2]);
}

// Every measured run adds its result here; as writes to a volatile must happen, the compiler
// cannot drop the work as unused.
volatile qint64 sink = 0;

} // namespace

// Times parsing alone, parsing with decoding, and decoding alone on the same bytes, then the card
// states of the decoded queue.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // One moment serves both the generated records and the card states, so the ages of the tasks
    // do not drift with how long the earlier measurements take.
    const QDateTime now = kdsNow();
    const QByteArray bytes = stationAnswer(200, 8, now);
    std::printf("station answer: 200 tasks x 8 dishes, %lld bytes\n", qlonglong(bytes.size()));

    // An odd number, so that the median is a true middle sample.
    const int runs = 41;
    // Warm up caches and the allocator.
    for (int i = 0; i < 3; ++i)
        sink = sink + StationQueue::fromJson(QJsonDocument::fromJson(bytes).object()).active.size();

    const double parseOnly = medianNs(runs, [&] { sink = sink + QJsonDocument::fromJson(bytes).object().size(); });
    const double parseAndDecode = medianNs(runs, [&] {
        sink = sink + StationQueue::fromJson(QJsonDocument::fromJson(bytes).object()).active.size();
    });
    // Parsed once outside the timing, so the next measurement holds the decoding alone.
    const QJsonObject parsed = QJsonDocument::fromJson(bytes).object();
    const double decodeOnly = medianNs(runs, [&] { sink = sink + StationQueue::fromJson(parsed).active.size(); });

    std::printf("QJsonDocument::fromJson alone:           %8.3f ms\n", parseOnly / 1e6);
    std::printf("fromJson + StationQueue::fromJson:       %8.3f ms\n", parseAndDecode / 1e6);
    std::printf("StationQueue::fromJson of parsed object: %8.3f ms\n", decodeOnly / 1e6);
    // A ratio of 1 would mean decoding costs nothing; at the goal of 3, decoding takes twice as
    // long as parsing.
    std::printf("ratio (fromJson + decode) / fromJson:    %8.2f   (goal <= 3)\n", parseAndDecode / parseOnly);

    const StationQueue queue = StationQueue::fromJson(parsed);
    // `at` is captured by value because the returned lambda outlives this parameter; `queue` is
    // captured by reference and lives until main ends.
    auto allStates = [&](const QDateTime &at) {
        return [&queue, at] {
            // The states are summed in a local and written to the volatile once, so the loop does
            // not pay for a volatile access per card.
            qint64 sum = 0;
            for (const KitchenTask &t : queue.active)
                sum += int(cardState(t, at));
            sink = sink + sum;
        };
    };
    // A run here is expected to take microseconds rather than milliseconds, so far more of them
    // are affordable and steady the median.
    const int stateRuns = 2001;
    // The same cards are computed with `now` as given and then converted by kdsLocal, so the two
    // results show what the form of the time costs.
    const double statesLocal = medianNs(stateRuns, allStates(now));
    const double statesFixed = medianNs(stateRuns, allStates(kdsLocal(now)));
    const char *const nowKind = now.timeSpec() == Qt::LocalTime ? "Qt::LocalTime" : "fixed offset or zone";
    std::printf("cardState x 200, now as kdsNow() gives it (%s): %8.2f us   (goal < 20)\n", nowKind, statesLocal / 1e3);
    std::printf("cardState x 200, now in the records' local form (kdsLocal): %8.2f us   (goal < 20)\n", statesFixed / 1e3);
    // Reading `sink` for the exit code is one more use of the results; the code is 0 unless the
    // sum happens to be -1.
    return sink == -1;
}
