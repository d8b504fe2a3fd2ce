/*
 * Adapts the screen controller to the update checker: each closure holds just a reference and
 * looks up the client when called, so a change of server applies from the next call.
 */
#include "app/entry/update_services.h"

#include "app/net/kds_api.h"
#include "app/state/kds_controller.h"

namespace {

QCoro::Task<std::optional<QJsonValue>> fetchVersion(std::optional<KdsApi> api, std::chrono::milliseconds limit)
{
    // No client gives nullopt, which the caller can tell from a reply, even from a JSON null.
    if (!api)
        co_return std::nullopt;
    const KdsApi limited = api->withTimeout(limit);
    const QJsonValue reply = co_await limited.send(kdsRoute::version());
    co_return reply;
}

} // namespace

KelmarUpdateServices kdsUpdateServices(KdsController &controller)
{
    KelmarUpdateServices services;
    services.serverAddress = [&controller]() -> std::optional<QString> {
        if (!controller.api())
            return std::nullopt;
        return controller.api()->baseUrl();
    };
    services.fetchVersion = [&controller](std::chrono::milliseconds limit) {
        return fetchVersion(controller.api(), limit);
    };
    services.send = [&controller](PinnedRequest request) { return controller.client().send(std::move(request)); };
    return services;
}
