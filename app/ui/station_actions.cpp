/*
 * Wraps the controller's operations in coroutines and finds the task behind a card. Each wrapper
 * takes its records by value, so they live in the coroutine frame until the awaited operation
 * ends, and an exception from it passes on to whoever awaits the wrapper. The controller is held
 * by reference and must outlive the running task.
 */
#include "app/ui/station_actions.h"

#include "app/state/kds_controller.h"

namespace stationActions {

QCoro::Task<void> markDish(KdsController &controller, KitchenTask task, TaskItem item)
{
    co_await controller.markDish(task, item);
}

QCoro::Task<void> act(KdsController &controller, QString taskId, QString step, QJsonObject body)
{
    co_await controller.act(taskId, step, body);
}

QCoro::Task<void> orderReady(KdsController &controller, KitchenTask task)
{
    co_await controller.orderReady(task);
}

QCoro::Task<void> dismissCancelled(KdsController &controller, QString taskId)
{
    co_await controller.dismissCancelled(taskId);
}

QCoro::Task<void> undoLastTap(KdsController &controller)
{
    co_await controller.undoLastTap();
}

QCoro::Task<void> startNow(KdsController &controller, QString orderId)
{
    co_await controller.startNow(orderId);
}

QCoro::Task<void> signOut(KdsController &controller, Staff staff)
{
    co_await controller.signOut(staff);
}

QCoro::Task<void> refresh(KdsController &controller)
{
    co_await controller.refresh();
}

QCoro::Task<void> retryNow(KdsController &controller)
{
    co_await controller.retryNow();
}

QCoro::Task<void> unpair(KdsController &controller)
{
    co_await controller.unpair();
}

QCoro::Task<void> leaveNetwork(KdsController &controller)
{
    co_await controller.leaveNetwork();
}

} // namespace stationActions

// Active tasks are searched first, and a match there leaves cancelledToSee untouched. Otherwise
// the list is filled and the result points into it, so the caller must keep that list alive and
// unchanged while using the pointer.
const KitchenTask *shownTask(const KdsController &controller, const QString &taskId,
                             QList<KitchenTask> &cancelledToSee)
{
    for (const KitchenTask &task : controller.queue().active)
        if (task.id == taskId)
            return &task;
    cancelledToSee = controller.cancelledToSee();
    for (const KitchenTask &task : cancelledToSee)
        if (task.id == taskId)
            return &task;
    return nullptr;
}
