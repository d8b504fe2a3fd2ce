#pragma once

#include "app/kitchen/kitchen_task.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <stdexcept>

// A kitchen action waiting to be sent: the task step (kdsRoute::taskStep) of taskId with body.
struct QueuedAction
{
    // A constructor rather than aggregate initialisation: g++ 12 mishandles braced aggregates
    // written inside a co_await expression.
    QueuedAction() = default;
    QueuedAction(QString taskId, QString step, QJsonObject body)
        : taskId(std::move(taskId))
        , step(std::move(step))
        , body(std::move(body))
    {
    }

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

// The stored form: a JSON array, oldest first, of {"taskId", "step", "body"}. An entry may name the
// version of the form it was written in ("version"); this program writes the first one and leaves it
// unnamed, so every version so far reads what it writes.
QString encodePending(const QList<QueuedAction> &pending);
// All or nothing; throws PendingFormatError.
QList<QueuedAction> decodePending(const QString &text);

// The stored queue read entry by entry.
struct StoredPending
{
    // Every complete entry understood, in order.
    QList<QueuedAction> actions;
    // Entries not understood, written by a newer version, or cut short (the rest of a text that
    // ends inside an entry counts as one); a whole store that is not an array counts as one.
    qsizetype unread = 0;
};
// Never throws: what it cannot read it counts.
StoredPending readPending(const QString &text);

// The task status a task step shows before the server confirms it; empty for steps that show nothing.
QString shownTaskStatus(const QString &step);

// The station queue as shown: the server's queue with the queued actions and the taps being sent laid
// over it. Taps being sent win over queued actions for the same dish; tasks whose dishes all became
// ready move to the front of the recently-ready list, and back again when that changes.
// `accepted` are actions the server took after the shown server queue was read: they are laid first,
// without the pending mark, so a tap the server accepted never shows its old status again while the
// fresh queue cannot be fetched.
StationQueue applyPending(const StationQueue &server, const QList<QueuedAction> &pending,
                          const QList<DishTap> &tapsInFlight, const QList<QueuedAction> &accepted = {});

// "occurredAt": the time in UTC as ISO 8601 text with milliseconds.
QString isoUtc(const QDateTime &time);
