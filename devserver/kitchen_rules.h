#pragma once

#include "devserver/actor.h"
#include "devserver/change.h"
#include "devserver/kitchen_records.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace devserver {

class KitchenModel;

// The rules every part of the kitchen shares: the words of the state machine, when a task counts as upcoming or
// late, how far each station of an order has come, and who may touch which task or order.
namespace status {
inline const QString queued = QStringLiteral("QUEUED");
inline const QString cooking = QStringLiteral("COOKING");
inline const QString paused = QStringLiteral("PAUSED");
inline const QString problem = QStringLiteral("PROBLEM");
inline const QString stationReady = QStringLiteral("STATION_READY");
inline const QString cancelled = QStringLiteral("CANCELLED");
inline const QString waiting = QStringLiteral("WAITING");
inline const QString ready = QStringLiteral("READY");
} // namespace status

// What the clock makes of a task: its colour, whether its order is late, and the times the screens show.
struct TaskTiming {
    QString visualState;
    bool orderLate = false;
    int orderLateMinutes = 0;
    QDateTime orderStartLateAt;
    QDateTime promisedReadyAt;
    QDateTime ertAt;
};

QJsonValue textOrNull(const QString &text);
qint64 minutesBetween(const QDateTime &from, const QDateTime &to);

bool isOpen(const Order &order);
// A queued task whose planned start is still ahead.
bool upcoming(const Task &task, const QDateTime &now);
// When the order should be ready: promised-ready, else promised, else 20 minutes after it came in.
QDateTime promisedReadyAt(const Order &order);
TaskTiming timingOf(const KitchenModel &kitchen, const Task &task, const Order &order, const QDateTime &now);

// How far a station has come with its tasks of the order, as the assembly point shows it.
QString stationStatusOf(const KitchenModel &kitchen, const Order &order, const QString &stationId);
QStringList stationIdsOf(const KitchenModel &kitchen, const Order &order);
bool allStationsReady(const KitchenModel &kitchen, const Order &order);

// Marks the task and all its dishes ready, open to "undo" for the kitchen's undo window.
void finishTask(const KitchenModel &kitchen, Task &task, const QDateTime &now);
// Every screen that shows the order.
Change changeOf(const KitchenModel &kitchen, const Order &order);

// Refusals (ApiError) when the state does not allow a step.
[[noreturn]] void refuseState(const Task &task, const QString &step);
void requireOpen(const Order &order);
void requireStartable(const Task &task, const QDateTime &now);
// The task or order the actor may touch (404 or 403 otherwise).
Task &taskFor(KitchenModel &kitchen, const Actor &actor, const QString &taskId);
Order &orderFor(KitchenModel &kitchen, const Actor &actor, const QString &orderId);

} // namespace devserver
