#pragma once

#include "app/kitchen/kitchen_task.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

class KdsController;

// The controller's operations as started tasks that hold their own copies of the arguments, so a
// caller may let go of the records it passed while the operation still runs.
namespace stationActions {

QCoro::Task<void> markDish(KdsController &controller, KitchenTask task, TaskItem item);
QCoro::Task<void> act(KdsController &controller, QString taskId, QString step, QJsonObject body = {});
QCoro::Task<void> orderReady(KdsController &controller, KitchenTask task);
QCoro::Task<void> dismissCancelled(KdsController &controller, QString taskId);
QCoro::Task<void> undoLastTap(KdsController &controller);
QCoro::Task<void> startNow(KdsController &controller, QString orderId);
QCoro::Task<void> signOut(KdsController &controller, Staff staff);
QCoro::Task<void> refresh(KdsController &controller);
QCoro::Task<void> retryNow(KdsController &controller);
QCoro::Task<void> unpair(KdsController &controller);
QCoro::Task<void> leaveNetwork(KdsController &controller);

} // namespace stationActions

// The task of that id among the active ones and the cancelled ones not yet dismissed; null when
// the station shows no such card.
const KitchenTask *shownTask(const KdsController &controller, const QString &taskId,
                             QList<KitchenTask> &cancelledToSee);
