/*
 * Sends a request on a short-lived client, turns both transport exceptions into an empty result,
 * and reads a reply body as a JSON object.
 */
#include "kit/net/kelmar_http.h"

#include "kit/net/offline_exception.h"
#include "kit/net/transport_error.h"

#include <QJsonDocument>
#include <QJsonParseError>

QCoro::Task<std::optional<PinnedResponse>> kelmarSendHttp(PinnedRequest request)
{
    request.followRedirects = false;
    std::optional<PinnedResponse> reply;
    try {
        PinnedResponse response = co_await PinnedClient::sendOnOwnClient(std::move(request));
        reply = std::move(response);
    } catch (const OfflineException &) {
        reply.reset();
    } catch (const TransportError &) {
        reply.reset();
    }
    co_return reply;
}

std::optional<QJsonObject> kelmarJsonObject(const PinnedResponse &reply)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &error);
    // Valid JSON is not enough: [1] parses without error but is an array, so it gives none.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}
