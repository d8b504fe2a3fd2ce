// Assembly, stop-list and staff actions of the screen controller.
#include "app/state/kds_controller.h"

#include "app/net/uuid_v7.h"
#include "app/state/controller_parts.h"

// The shared path of the assembly actions: sends the route as the device, then refreshes so that
// the screen shows the server's new state. If the send throws, the refresh is skipped and the
// error reaches whoever awaits the action.
QCoro::Task<void> KdsController::_assembly(KdsRoute route)
{
    m_parts->context.requireLine();
    if (!m_state.api)
        co_return;
    co_await m_state.api->send(std::move(route));
    co_await _refresh();
}

QCoro::Task<void> KdsController::check(QString orderId, QString itemId, bool checked)
{
    co_await _assembly(kdsRoute::assemblyCheck(orderId, itemId, checked));
}

QCoro::Task<void> KdsController::readyForPickup(QString orderId)
{
    co_await _assembly(kdsRoute::readyForPickup(orderId));
}

QCoro::Task<void> KdsController::orderReady(KitchenTask task)
{
    co_await readyForPickup(task.orderId);
}

QCoro::Task<void> KdsController::startAssembly(QString orderId)
{
    co_await _assembly(kdsRoute::assemblyStart(orderId));
}

QCoro::Task<void> KdsController::startNow(QString orderId)
{
    co_await _assembly(kdsRoute::startNow(orderId));
}

QCoro::Task<void> KdsController::remakeFromAssembly(QString taskId, QString reason)
{
    // Each call makes a new event id, so two calls for the same task are two separate events.
    co_await _assembly(kdsRoute::remake(taskId, reason, uuidV7()));
}

QCoro::Task<void> KdsController::overrideReady(QString orderId, QString login, QString password,
                                               QString reason)
{
    if (!m_state.api)
        co_return;
    // A copy, because m_state.api may be replaced while this coroutine is suspended; sign-in,
    // request and sign-out then all use the same address.
    const KdsApi api = *m_state.api;
    const KdsRoute route = kdsRoute::readyForPickup(orderId, reason.trimmed());
    // The lambda is itself a coroutine and reads api and route from its closure after suspending,
    // so the closure must outlive the task; asPerson holds its own copy until the action has
    // ended.
    const auto post = [api, route](QString token) -> QCoro::Task<QJsonValue> {
        const QJsonValue reply = co_await api.sendAsPerson(token, route);
        co_return reply;
    };
    co_await api.asPerson(login, password, post);
    co_await _refresh();
}

QCoro::Task<StopList> KdsController::stopList()
{
    if (!m_state.api || !m_state.device)
        co_return StopList{};
    const QJsonValue reply = co_await m_state.api->send(kdsRoute::stopList(m_state.device->restaurantId));
    // A reply that is not a JSON object is read as an empty one.
    co_return StopList::fromJson(reply.toObject());
}

QCoro::Task<void> KdsController::setStop(QString variantId, std::optional<QString> reason, bool stopped)
{
    if (!m_state.api || !m_state.device)
        co_return;
    // Unlike the assembly actions, this one does not refresh afterwards.
    co_await m_state.api->send(kdsRoute::variantAvailability(variantId, m_state.device->restaurantId, stopped, reason));
}

QCoro::Task<void> KdsController::signOut(Staff staff)
{
    if (!m_state.api)
        co_return;
    // staff.id is used as the assignment's id: this ends the assignment at the station and touches
    // no login session.
    co_await m_state.api->send(kdsRoute::endAssignment(staff.id));
    co_await _refresh();
}
