// Assembly, stop-list and staff actions of the screen controller.
#include "app/state/kds_controller.h"

#include "app/net/uuid_v7.h"
#include "app/state/controller_parts.h"

// Shared path of the assembly actions: _requireLine runs before anything is sent, and the refresh
// follows only a post that did not throw, so a failed action goes to the caller without a refresh.
QCoro::Task<void> KdsController::_assembly(QString path, QJsonObject body)
{
    m_parts->context._requireLine();
    if (!m_state.api)
        co_return;
    co_await m_state.api->post(path, body);
    co_await m_parts->loop.refresh();
}

QCoro::Task<void> KdsController::check(QString orderId, QString itemId, bool checked)
{
    const QJsonObject body{{QStringLiteral("checked"), checked}};
    co_await _assembly(QStringLiteral("/orders/") + orderId + QStringLiteral("/assembly-items/") + itemId +
                           QStringLiteral("/check"),
                       body);
}

QCoro::Task<void> KdsController::readyForPickup(QString orderId)
{
    co_await _assembly(QStringLiteral("/orders/") + orderId + QStringLiteral("/ready-for-pickup"), QJsonObject());
}

QCoro::Task<void> KdsController::orderReady(KitchenTask task)
{
    co_await readyForPickup(task.orderId);
}

QCoro::Task<void> KdsController::startAssembly(QString orderId)
{
    co_await _assembly(QStringLiteral("/orders/") + orderId + QStringLiteral("/assembly/start"), QJsonObject());
}

QCoro::Task<void> KdsController::startNow(QString orderId)
{
    co_await _assembly(QStringLiteral("/kds/orders/") + orderId + QStringLiteral("/start-now"), QJsonObject());
}

QCoro::Task<void> KdsController::remakeFromAssembly(QString taskId, QString reason)
{
    // Each call makes a new clientEventId, so calling twice sends two separate events, not a
    // repeat of one.
    const QJsonObject body{{QStringLiteral("reason"), reason}, {QStringLiteral("clientEventId"), uuidV7()}};
    co_await _assembly(QStringLiteral("/kitchen-tasks/") + taskId + QStringLiteral("/remake"), body);
}

QCoro::Task<void> KdsController::overrideReady(QString orderId, QString login, QString password,
                                               QString reason)
{
    if (!m_state.api)
        co_return;
    // A copy, because m_state.api can be replaced or reset by a binding change while the sign-in
    // and the post are awaited.
    const KdsApi api = *m_state.api;
    const QString path = QStringLiteral("/orders/") + orderId + QStringLiteral("/ready-for-pickup");
    const QJsonObject body{{QStringLiteral("overrideReason"), reason.trimmed()}};
    // The post is handed over as a function because it needs the token that asPerson passes in. It
    // is a named local, so its captures stay alive in this coroutine until asPerson is done.
    const auto post = [api, path, body](QString token) -> QCoro::Task<QJsonValue> {
        const QJsonValue reply = co_await api.postAsPerson(token, path, body);
        co_return reply;
    };
    co_await api.asPerson(login, password, post);
    co_await m_parts->loop.refresh();
}

QCoro::Task<StopList> KdsController::stopList()
{
    // A screen that is not bound gets an empty list instead of an exception.
    if (!m_state.api || !m_state.device)
        co_return StopList{};
    const KdsApi::Query query{{QStringLiteral("restaurantId"), m_state.device->restaurantId}};
    const QJsonValue reply = co_await m_state.api->get(QStringLiteral("/kds/stop-list"), query);
    co_return StopList::fromJson(reply.toObject());
}

QCoro::Task<void> KdsController::setStop(QString variantId, std::optional<QString> reason, bool stopped)
{
    if (!m_state.api || !m_state.device)
        co_return;
    QJsonObject body{{QStringLiteral("restaurantId"), m_state.device->restaurantId},
                     {QStringLiteral("status"), stopped ? QStringLiteral("STOP_LIST") : QStringLiteral("ACTIVE")}};
    // A stop always carries the reason key, with null when none was given; when the variant
    // becomes active again, a given reason is not sent.
    if (stopped)
        body.insert(QStringLiteral("reason"), reason ? QJsonValue(*reason) : QJsonValue(QJsonValue::Null));
    // No refresh follows: a caller sees the change by calling stopList() again.
    co_await m_state.api->put(QStringLiteral("/kds/product-variants/") + variantId + QStringLiteral("/availability"), body);
}

QCoro::Task<void> KdsController::signOut(Staff staff)
{
    if (!m_state.api)
        co_return;
    const QJsonObject empty;
    co_await m_state.api->post(QStringLiteral("/station-assignments/") + staff.id + QStringLiteral("/end"), empty);
    co_await m_parts->loop.refresh();
}
