/*
 * Wraps controller calls in coroutines that take their text arguments by value. Each frame owns
 * its copies until the awaited call ends, so the caller's strings may go away meanwhile. The
 * controller is held by reference and must outlive the task. A failure in the controller passes
 * through to whoever awaits.
 */
#include "app/ui/assembly_actions.h"

#include "app/state/kds_controller.h"

namespace assemblyActions {

QCoro::Task<void> check(KdsController &controller, QString orderId, QString itemId, bool checked)
{
    co_await controller.check(orderId, itemId, checked);
}

QCoro::Task<void> readyForPickup(KdsController &controller, QString orderId)
{
    co_await controller.readyForPickup(orderId);
}

QCoro::Task<void> startAssembly(KdsController &controller, QString orderId)
{
    co_await controller.startAssembly(orderId);
}

QCoro::Task<void> remakeFromAssembly(KdsController &controller, QString taskId, QString reason)
{
    co_await controller.remakeFromAssembly(taskId, reason);
}

QCoro::Task<void> overrideReady(KdsController &controller, QString orderId, QString login, QString password,
                                QString reason)
{
    co_await controller.overrideReady(orderId, login, password, reason);
}

QCoro::Task<StopList> stopList(KdsController &controller)
{
    StopList list = co_await controller.stopList();
    co_return list;
}

// With no reason given, the empty optional goes on to the controller as it is.
QCoro::Task<void> setStop(KdsController &controller, QString variantId, std::optional<QString> reason, bool stopped)
{
    co_await controller.setStop(variantId, reason, stopped);
}

} // namespace assemblyActions
