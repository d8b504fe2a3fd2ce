#pragma once

#include "kitchen/kitchen_task.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <stdexcept>

// A kitchen action waiting to be sent: POST "/kitchen-tasks/" + taskId + "/" + step with body.
struct QueuedAction
{
    QString taskId;
    // A task step ("pause", "problem", ...) or a dish step "items/" + order item id + "/start|ready|undo".
    QString step;
    // Complete with "clientEventId" and "occurredAt" of the first attempt.
    QJsonObject body;

    QString clientEventId() const { return body.value(QStringLiteral("clientEventId")).toString(); }
    bool dishStep() const { return step.startsWith(QStringLiteral("items/")); }

    bool operator==(const QueuedAction &) const = default;
};

// One tap on a dish, kept for showing it at once and for undo.
struct DishTap
{
    QString clientEventId;
    QString taskId;
    // The dish as it was shown when tapped.
    TaskItem item;
    QString from;
    QString to;
    QDateTime occurredAt;
};

// The stored queue could not be read back.
class PendingFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The stored form: a JSON array, oldest first, of {"taskId", "step", "body"}.
QString encodePending(const QList<QueuedAction> &pending);
// All or nothing; throws PendingFormatError.
QList<QueuedAction> decodePending(const QString &text);

// The task status a task step shows before the server confirms it; empty for steps that show nothing.
QString shownTaskStatus(const QString &step);

// The station queue as shown: the server's queue with the queued actions and the taps being sent laid
// over it. Taps being sent win over queued actions for the same dish; tasks whose dishes all became
// ready move to the front of the recently-ready list, and back again when that changes.
StationQueue applyPending(const StationQueue &server, const QList<QueuedAction> &pending,
                          const QList<DishTap> &tapsInFlight);

// "occurredAt": the time in UTC as ISO 8601 text with milliseconds.
QString isoUtc(const QDateTime &time);
