/*
 * Turns the list of waiting actions into JSON text and back, and lays those actions over a server
 * queue to give the queue a screen shows. Two readers take the same array form: one throws on the
 * first thing it cannot accept, the other saves what entries it can and counts the rest. The
 * overlay works in two passes: task steps change the lists as they are met, while dish steps are
 * gathered per task and applied together at the end. Nothing here keeps state between calls, and
 * the server queue passed in is copied, not changed.
 */
#include "app/state/pending.h"

#include "app/kitchen/rules.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

// The array keeps the order of the list, which is the order of sending. Entries carry no version
// field, which entryOf accepts; an empty list becomes "[]".
QString encodePending(const QList<QueuedAction> &pending)
{
    QJsonArray array;
    for (const QueuedAction &action : pending)
        array.append(QJsonObject{{QStringLiteral("taskId"), action.taskId},
                                 {QStringLiteral("step"), action.step},
                                 {QStringLiteral("body"), action.body}});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// All or nothing: one bad element throws PendingFormatError with its index, and no partial list is
// returned. Use readPending where the good entries must survive a bad one.
QList<QueuedAction> decodePending(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw PendingFormatError("not JSON: " + error.errorString().toStdString());
    if (!doc.isArray())
        throw PendingFormatError("not a JSON array");
    QList<QueuedAction> result;
    const QJsonArray array = doc.array();
    result.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        // For an element that is not an object this gives an empty object, so the lookups below
        // are harmless and the isObject test further down rejects it.
        const QJsonObject object = element.toObject();
        const QJsonValue taskId = object.value(QStringLiteral("taskId"));
        const QJsonValue step = object.value(QStringLiteral("step"));
        const QJsonValue body = object.value(QStringLiteral("body"));
        if (!element.isObject() || !taskId.isString() || !step.isString() || !body.isObject())
            throw PendingFormatError("element " + std::to_string(i) + " is not {taskId, step, body}");
        result.append(QueuedAction{taskId.toString(), step.toString(), body.toObject()});
    }
    return result;
}

namespace {

constexpr qint64 storedVersion = 1;

// The end of the JSON value starting at `from` (just past it), or -1 when the text ends first.
qsizetype valueEnd(const QString &text, qsizetype from)
{
    // Only the nesting depth is counted, so a brace closed by a bracket passes here and is left
    // for the JSON parser in entryOf to reject. In [{"a":"}"},5] a start at 1 gives 10, as the
    // brace inside the string is skipped, and a start at 11 gives 12.
    int depth = 0;
    bool inString = false;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inString) {
            // The character after a backslash is stepped over, so an escaped quote does not end
            // the string.
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                inString = false;
            continue;
        }
        if (c == u'"') {
            inString = true;
        } else if (c == u'{' || c == u'[') {
            ++depth;
        } else if (c == u'}' || c == u']') {
            // A closing mark at depth 0 belongs to the enclosing array, so it ends a bare value
            // such as 5 without being part of it.
            if (depth == 0)
                return i;
            if (--depth == 0)
                return i + 1;
        } else if (c == u',' && depth == 0) {
            return i;
        }
    }
    return -1;
}

std::optional<QueuedAction> entryOf(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();
    const QJsonValue version = object.value(QStringLiteral("version"));
    // An entry without a version is read as the current form. A version that is not a whole number
    // falls back to storedVersion + 1 and is refused just like a newer one.
    if (!version.isUndefined() && version.toInteger(storedVersion + 1) > storedVersion)
        return std::nullopt;
    const QJsonValue taskId = object.value(QStringLiteral("taskId"));
    const QJsonValue step = object.value(QStringLiteral("step"));
    const QJsonValue body = object.value(QStringLiteral("body"));
    if (!taskId.isString() || !step.isString() || !body.isObject())
        return std::nullopt;
    return QueuedAction(taskId.toString(), step.toString(), body.toObject());
}

} // namespace

// Walks the array by hand instead of parsing it whole, so that one damaged entry costs only
// itself. Never throws: what cannot be read shows up in the unread count, and blank text gives an
// empty result.
StoredPending readPending(const QString &text)
{
    StoredPending result;
    qsizetype i = 0;
    const auto skipSpace = [&] {
        while (i < text.size() && text.at(i).isSpace())
            ++i;
    };
    skipSpace();
    if (i == text.size())
        return result;
    if (text.at(i) != u'[') {
        result.unread = 1;
        return result;
    }
    ++i;
    for (;;) {
        skipSpace();
        if (i >= text.size())
            return result;
        if (text.at(i) == u']')
            break;
        const qsizetype end = valueEnd(text, i);
        // When valueEnd returns its own start at a closing mark, the loop would not move on, so it
        // must stop here. A comma there is fine: it counts as one unread empty entry and is then
        // stepped over.
        if (end < 0 || (end == i && text.at(i) != u',')) {
            // Cut short inside this entry, or a stray closing mark: the rest is not read.
            ++result.unread;
            return result;
        }
        if (const std::optional<QueuedAction> action = entryOf(text.mid(i, end - i).trimmed()))
            result.actions.append(*action);
        else
            ++result.unread;
        i = end;
        skipSpace();
        if (i < text.size() && text.at(i) == u',')
            ++i;
    }
    // Anything after the array's end is not this program's.
    ++i;
    skipSpace();
    if (i < text.size())
        ++result.unread;
    return result;
}

// Empty means the step does not change the status shown, and applyPending then leaves the task as
// it is.
QString shownTaskStatus(const QString &step)
{
    if (step == u"start" || step == u"undo-ready" || step == u"resume" || step == u"resolve")
        return QStringLiteral("COOKING");
    if (step == u"ready")
        return QStringLiteral("STATION_READY");
    if (step == u"pause")
        return QStringLiteral("PAUSED");
    return {};
}

// Converts before formatting, so the text ends in Z whatever zone the time was in: 12:30:00.250 at
// +02:00 gives 10:30:00.250Z after the date.
QString isoUtc(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

namespace {

struct Overlay
{
    bool pending = false;
    QString status;
};

using DishOverlay = QHash<QString, Overlay>;

// True for a task without items as well.
bool allReady(const KitchenTask &task)
{
    for (const TaskItem &item : task.items)
        if (!item.ready())
            return false;
    return true;
}

KitchenTask overlaid(const KitchenTask &task, const DishOverlay &dishes)
{
    QList<TaskItem> items;
    items.reserve(task.items.size());
    for (const TaskItem &item : task.items) {
        const auto it = dishes.constFind(item.key());
        items.append(it == dishes.constEnd() ? item : item.withStatus(it->status, it->pending));
    }
    return task.withItems(items);
}

} // namespace

// Later layers win where they touch the same dish or task: accepted actions first, then pending
// ones, then taps in flight. Only the pending layer marks what it changes as pending.
StationQueue applyPending(const StationQueue &server, const QList<QueuedAction> &pending,
                          const QList<DishTap> &tapsInFlight, const QList<QueuedAction> &accepted)
{
    if (pending.isEmpty() && tapsInFlight.isEmpty() && accepted.isEmpty())
        return server;

    QList<KitchenTask> active = server.active;
    QList<KitchenTask> ready = server.recentlyReady;
    QHash<QString, DishOverlay> overlay;

    static const QRegularExpression dishStep(QStringLiteral("^items/([^/]+)/(start|ready|undo)$"));
    const auto lay = [&](const QueuedAction &action, bool isPending) {
        // Step "items/42/ready" with partNo 2 in the body is laid on the key made from "42" and 2;
        // without a partNo, 0 is used.
        const QRegularExpressionMatch match = dishStep.match(action.step);
        if (match.hasMatch()) {
            const QString status =
                dishStatusAfter(match.captured(2), action.body.value(QStringLiteral("status")).toString())
                    .value_or(QString());
            const qint64 partNo = action.body.value(QStringLiteral("partNo")).toInteger(0);
            // Replaces an earlier entry for the same dish, so of several taps in the queue the
            // last one decides.
            overlay[action.taskId][TaskItem::keyOf(match.captured(1), partNo)] = Overlay{isPending, status};
            return;
        }
        const QString shown = shownTaskStatus(action.step);
        if (shown.isEmpty())
            return;
        for (qsizetype i = 0; i < active.size(); ++i) {
            if (active.at(i).id != action.taskId)
                continue;
            KitchenTask copy = KitchenTask::derived(active.at(i), isPending, shown);
            // Prepending puts the task made ready last at the front. Removing inside the loop is
            // sound only because the break below ends it.
            if (shown == u"STATION_READY") {
                active.removeAt(i);
                ready.prepend(std::move(copy));
            } else {
                active[i] = std::move(copy);
            }
            break;
        }
    };
    for (const QueuedAction &action : accepted)
        lay(action, false);
    for (const QueuedAction &action : pending)
        lay(action, true);

    for (const DishTap &tap : tapsInFlight)
        overlay[tap.taskId][tap.item.key()] = Overlay{false, tap.to};

    // Dish changes can move a task between the lists, so both are rebuilt. With active A, B and
    // ready C, finishing A's last dish and undoing one of C's gives active C, B and ready A.
    if (!overlay.isEmpty()) {
        QList<KitchenTask> newActive;
        QList<KitchenTask> newReady;
        QList<KitchenTask> activeDone;
        newActive.reserve(active.size() + ready.size());
        for (KitchenTask &task : ready) {
            const auto it = overlay.constFind(task.id);
            if (it == overlay.constEnd())
                continue;
            // Written back into the list, because the last loop below tests the same tasks again
            // and must see the overlaid dishes.
            task = overlaid(task, *it);
            if (!allReady(task))
                newActive.append(task);
        }
        for (KitchenTask &task : active) {
            const auto it = overlay.constFind(task.id);
            if (it != overlay.constEnd()) {
                task = overlaid(task, *it);
                if (allReady(task)) {
                    activeDone.append(task);
                    continue;
                }
            }
            newActive.append(task);
        }
        newReady = activeDone;
        for (const KitchenTask &task : ready) {
            // A task no dish step touched keeps its list, whatever its items say; a touched one
            // stays only while all its dishes are ready, since otherwise it is already in
            // newActive.
            if (!overlay.contains(task.id) || allReady(task))
                newReady.append(task);
        }
        active = std::move(newActive);
        ready = std::move(newReady);
    }

    // Starts from a copy so that everything in the queue besides the two lists is carried over.
    StationQueue shown = server;
    shown.active = std::move(active);
    shown.recentlyReady = std::move(ready);
    return shown;
}
