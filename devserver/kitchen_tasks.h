#pragma once

#include "devserver/actor.h"
#include "devserver/change.h"
#include "devserver/kitchen_records.h"

#include <QDateTime>
#include <QJsonObject>

#include <optional>

namespace devserver {

class KitchenModel;

// The outcome of a kitchen step: what changed and the task as it is now.
struct StepResult {
    Change change;
    QJsonObject task;
};

// A station's tasks: the state machine of task and dish steps, the states a test forces, and the station's queue
// as its screen reads it.
class KitchenTasks {
public:
    explicit KitchenTasks(KitchenModel &kitchen) : kitchen_(kitchen) {}

    // Steps of a station (throw ApiError when the state does not allow them).
    StepResult taskStep(const Actor &actor, const QString &taskId, const QString &step, const QJsonObject &body,
                        const QDateTime &now);
    StepResult dishStep(const Actor &actor, const QString &taskId, const QString &orderItemId, int partNo,
                        const QString &action, const QJsonObject &body, const QDateTime &now);

    // Forces a status on a task (its dishes follow: READY for STATION_READY, WAITING for QUEUED).
    Change forceTaskStatus(const QString &taskId, const QString &status, const QDateTime &now);
    Change forceDishStatus(const QString &taskId, const QString &orderItemId, int partNo, const QString &status,
                           const QDateTime &now);
    Change setTaskTimes(const QString &taskId, std::optional<QDateTime> holdUntil,
                        std::optional<QDateTime> plannedStartAt);
    Change setTaskLateness(const QString &taskId, const Lateness &lateness);

    QJsonObject taskJson(const Task &task, const QDateTime &now) const;
    QJsonObject stationQueueJson(const QString &stationId, const QDateTime &now) const;

private:
    // The task steps, one rule each (the task's own state checks; who may ask is checked before).
    struct StepInput;
    Task *startTask(const StepInput &in);
    Task *readyTask(const StepInput &in);
    Task *undoReady(const StepInput &in);
    Task *pauseTask(const StepInput &in);
    Task *resumeTask(const StepInput &in);
    Task *reportProblem(const StepInput &in);
    Task *resolveProblem(const StepInput &in);
    Task *remakeTask(const StepInput &in);

    KitchenModel &kitchen_;
};

// A task as every screen and reply shows it.
QJsonObject taskJson(const KitchenModel &kitchen, const Task &task, const QDateTime &now);

} // namespace devserver
