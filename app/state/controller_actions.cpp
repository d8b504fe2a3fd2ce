// Assembly, stop-list and staff actions of the screen controller.
#include "app/state/kds_controller.h"

#include "app/i18n/strings.h"
#include "kit/net/api_exception.h"
#include "app/net/uuid_v7.h"

void KdsController::_requireLine() const
{
    if (m_staff.isEmpty())
        throw ApiException(422, QStringLiteral("BUSINESS_RULE_VIOLATED"), strings().nobodyOnStation());
}

QCoro::Task<void> KdsController::_assembly(QString path, QJsonObject body)
{
    _requireLine();
    if (!m_api)
        co_return;
    co_await m_api->post(path, body);
    co_await refresh();
}

QCoro::Task<void> KdsController::check(const QString &orderId, const QString &itemId, bool checked)
{
    const QJsonObject body{{QStringLiteral("checked"), checked}};
    co_await _assembly(QStringLiteral("/orders/") + orderId + QStringLiteral("/assembly-items/") + itemId +
                           QStringLiteral("/check"),
                       body);
}

QCoro::Task<void> KdsController::readyForPickup(const QString &orderId)
{
    co_await _assembly(QStringLiteral("/orders/") + orderId + QStringLiteral("/ready-for-pickup"), QJsonObject());
}

QCoro::Task<void> KdsController::orderReady(const KitchenTask &task)
{
    co_await readyForPickup(task.orderId);
}

QCoro::Task<void> KdsController::startAssembly(const QString &orderId)
{
    co_await _assembly(QStringLiteral("/orders/") + orderId + QStringLiteral("/assembly/start"), QJsonObject());
}

QCoro::Task<void> KdsController::startNow(const QString &orderId)
{
    co_await _assembly(QStringLiteral("/kds/orders/") + orderId + QStringLiteral("/start-now"), QJsonObject());
}

QCoro::Task<void> KdsController::remakeFromAssembly(const QString &taskId, const QString &reason)
{
    const QJsonObject body{{QStringLiteral("reason"), reason}, {QStringLiteral("clientEventId"), uuidV7()}};
    co_await _assembly(QStringLiteral("/kitchen-tasks/") + taskId + QStringLiteral("/remake"), body);
}

QCoro::Task<void> KdsController::overrideReady(const QString &orderId, const QString &login,
                                               const QString &password, const QString &reason)
{
    if (!m_api)
        co_return;
    const KdsApi api = *m_api;
    const QString path = QStringLiteral("/orders/") + orderId + QStringLiteral("/ready-for-pickup");
    const QJsonObject body{{QStringLiteral("overrideReason"), reason.trimmed()}};
    const auto post = [api, path, body](QString token) -> QCoro::Task<QJsonValue> {
        const QJsonValue reply = co_await api.postAsPerson(token, path, body);
        co_return reply;
    };
    co_await api.asPerson(login, password, post);
    co_await refresh();
}

QCoro::Task<StopList> KdsController::stopList()
{
    if (!m_api || !m_device)
        co_return StopList{};
    const KdsApi::Query query{{QStringLiteral("restaurantId"), m_device->restaurantId}};
    const QJsonValue reply = co_await m_api->get(QStringLiteral("/kds/stop-list"), query);
    co_return StopList::fromJson(reply.toObject());
}

QCoro::Task<void> KdsController::setStop(const QString &variantId, const std::optional<QString> &reason, bool stopped)
{
    if (!m_api || !m_device)
        co_return;
    QJsonObject body{{QStringLiteral("restaurantId"), m_device->restaurantId},
                     {QStringLiteral("status"), stopped ? QStringLiteral("STOP_LIST") : QStringLiteral("ACTIVE")}};
    if (stopped)
        body.insert(QStringLiteral("reason"), reason ? QJsonValue(*reason) : QJsonValue(QJsonValue::Null));
    co_await m_api->put(QStringLiteral("/kds/product-variants/") + variantId + QStringLiteral("/availability"), body);
}

QCoro::Task<void> KdsController::signOut(const Staff &staff)
{
    if (!m_api)
        co_return;
    const QJsonObject empty;
    co_await m_api->post(QStringLiteral("/station-assignments/") + staff.id + QStringLiteral("/end"), empty);
    co_await refresh();
}

QCoro::Task<void> KdsController::_loadStaff()
{
    if (!m_device || !m_api)
        co_return;
    const DeviceInfo d = *m_device;
    KdsApi::Query query{{QStringLiteral("restaurantId"), d.restaurantId}};
    if (d.stationId)
        query.append({QStringLiteral("stationId"), *d.stationId});
    try {
        const QJsonValue reply = co_await m_api->get(QStringLiteral("/station-assignments"), query);
        m_staff = staffFromJson(reply.toObject(), d.stationId);
        m_staffUnknown = false;
    } catch (const ApiException &e) {
        if (e.status() == 401)
            throw;
        m_staffUnknown = true;
    }
}
