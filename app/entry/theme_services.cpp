/*
 * Ties the network theme to the screen controller through three closures that read the controller
 * afresh at each call, so a changed client or device record is picked up without building the
 * binding again.
 */
#include "app/entry/theme_services.h"

#include "app/net/kds_api.h"
#include "app/state/kds_controller.h"

namespace {

// The client comes by value, so the coroutine keeps its own copy across co_await.
QCoro::Task<QJsonValue> fetchTheme(std::optional<KdsApi> api)
{
    if (!api)
        co_return QJsonValue();
    const QJsonValue reply = co_await api->send(kdsRoute::networkTheme());
    co_return reply;
}

} // namespace

NetworkThemeController::Binding kdsNetworkThemeBinding(KdsController &controller)
{
    NetworkThemeController::Binding binding;
    binding.enabled = [&controller] {
        return controller.api() && controller.api()->deviceToken() && controller.device().has_value();
    };
    binding.fetch = [&controller] { return fetchTheme(controller.api()); };
    binding.companyId = [&controller]() -> std::optional<QString> {
        if (!controller.device())
            return std::nullopt;
        return controller.device()->companyId;
    };
    return binding;
}
