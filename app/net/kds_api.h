#pragma once

#include "app/net/kds_routes.h"
#include "kit/i18n/kelmar_language.h"
#include "kit/net/offline_exception.h"
#include "kit/net/pinned_client.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QCoroTask>

#include <chrono>
#include <exception>
#include <optional>
#include <type_traits>

// The client of the server's JSON API, as the bound device (device token) or as a person (bearer
// token). An immutable value: the with...() methods give a changed copy; the controller builds a new
// one whenever the address or the token changes. Several calls may be under way at once.
//
// Every call gives the decoded JSON reply (QJsonValue::Undefined for an empty body) and throws:
// - OfflineException: time-out, connection failure, 502/503/504 without an error envelope, or a
//   redirect that is not followed (3xx);
// - ApiException: status 400 or above (server's code, message and details, or "INTERNAL_ERROR"
//   with the serverError text in the client's language);
// - FormatError: a success reply that is not JSON;
// - TransportError: any other transport failure (refused certificate, cancelled request, a reply
//   body over 16 MB).
class KdsApi
{
public:
    // Query parameters, in the order they are sent.
    using Query = KdsRoute::Query;

    // baseUrl includes the API path ("http://localhost:3000/api/v1"); client is not owned and
    // must outlive the calls (calls made after it is gone fail with a cancelled TransportError).
    KdsApi(QString baseUrl, PinnedClient *client);

    QString baseUrl() const { return m_baseUrl; }
    std::chrono::milliseconds timeout() const { return m_timeout; }
    std::optional<QString> route() const { return m_route; }
    PinnedClient *client() const { return m_client; }
    std::optional<QString> deviceToken() const { return m_deviceToken; }
    // "ru" or "kk": from the language object when one is set, else the fixed code.
    QString languageCode() const;

    KdsApi withDeviceToken(std::optional<QString> token) const;
    // "CLOUD" or "EDGE" for the "X-Kelmar-Route" header; none sends no such header.
    KdsApi withRoute(std::optional<QString> route) const;
    // Follows the language as it changes; should the object be destroyed, the code it had when
    // given here is used.
    KdsApi withLanguage(const KelmarLanguage *language) const;
    KdsApi withLanguageCode(QString code) const;
    // 10 seconds unless a test sets it shorter.
    KdsApi withTimeout(std::chrono::milliseconds timeout) const;

    // Sends a route of kdsRoute with the device token.
    QCoro::Task<QJsonValue> send(KdsRoute route) const;
    // Sends a route of kdsRoute with "Authorization: Bearer " token.
    QCoro::Task<QJsonValue> sendAsPerson(QString token, KdsRoute route) const;
    // Sends a route of kdsRoute without any authorisation.
    QCoro::Task<QJsonValue> sendUnsigned(KdsRoute route) const;

    // The generic calls the routes are made of (tests speak to the server through them directly).
    // GET with the device token.
    QCoro::Task<QJsonValue> get(QString path) const;
    // GET with the device token; query replaces the address's query parameters.
    QCoro::Task<QJsonValue> get(QString path, Query query) const;
    // POST with the device token; without a body an empty JSON object is sent.
    QCoro::Task<QJsonValue> post(QString path, std::optional<QJsonObject> body = std::nullopt) const;
    // PUT with the device token.
    QCoro::Task<QJsonValue> put(QString path, QJsonObject body) const;
    // GET with "Authorization: Bearer " token.
    QCoro::Task<QJsonValue> getAsPerson(QString token, QString path) const;
    // POST with "Authorization: Bearer " token; without a body an empty JSON object is sent.
    QCoro::Task<QJsonValue> postAsPerson(QString token, QString path,
                                         std::optional<QJsonObject> body = std::nullopt) const;

    // Signs a person in (kdsRoute::login, login trimmed, no Authorization header), runs
    // action(accessToken) and waits for it, then signs out (kdsRoute::logout) whether the action
    // succeeded or failed; a failing sign-out is ignored. Gives the action's result or rethrows its
    // failure. action is any callable taking the token (QString) and giving a QCoro::Task<T>.
    template <typename Action>
    auto asPerson(QString login, QString password, Action action) const
        -> std::invoke_result_t<Action &, QString>;

    // The live channel's address: ws/wss, the same host and port, the path followed by "/realtime".
    QUrl realtimeUri() const;

private:
    // Every call goes through here. auth false sends no device token; bearer, when given, is
    // sent instead of it; body is sent as JSON; query replaces the address's query.
    QCoro::Task<QJsonValue> _send(QByteArray method, QString path, bool auth = true,
                                  std::optional<QString> bearer = std::nullopt,
                                  std::optional<QJsonObject> body = std::nullopt,
                                  std::optional<Query> query = std::nullopt) const;
    static QCoro::Task<QJsonValue> _sendWith(KdsApi self, QByteArray method, QString path,
                                             bool auth, std::optional<QString> bearer,
                                             std::optional<QJsonObject> body,
                                             std::optional<Query> query);
    static QCoro::Task<QString> _signIn(KdsApi self, QString login, QString password);
    static QCoro::Task<> _signOut(KdsApi self, QString token);
    template <typename Action>
    static std::invoke_result_t<Action &, QString> _asPerson(KdsApi self, QString login,
                                                             QString password, Action action);

    QString m_baseUrl;
    QPointer<PinnedClient> m_client;
    std::chrono::milliseconds m_timeout{std::chrono::seconds(10)};
    std::optional<QString> m_route;
    std::optional<QString> m_deviceToken;
    QPointer<const KelmarLanguage> m_language;
    QString m_languageCode = QStringLiteral("ru");
};

// True when a 502, 503 or 504 reply did not come from the server itself: its body is not a JSON
// object with an object under "error" (HTML of a proxy, no body, invalid UTF-8, any other JSON).
bool gatewayDown(int status, const QByteArray &body);

// Decodes a reply body as JSON (UTF-8, any JSON value at the top); Undefined for an empty body.
// Throws FormatError when it is not JSON.
QJsonValue decodeJsonBody(const QByteArray &body);

template <typename Action>
auto KdsApi::asPerson(QString login, QString password, Action action) const
    -> std::invoke_result_t<Action &, QString>
{
    return _asPerson(*this, std::move(login), std::move(password), std::move(action));
}

template <typename Action>
std::invoke_result_t<Action &, QString> KdsApi::_asPerson(KdsApi self, QString login,
                                                          QString password, Action action)
{
    using Result = typename std::invoke_result_t<Action &, QString>::value_type;
    const QString token = co_await _signIn(self, login, password);
    std::exception_ptr failure;
    if constexpr (std::is_void_v<Result>) {
        try {
            co_await action(token);
        } catch (...) {
            failure = std::current_exception();
        }
        co_await _signOut(self, token);
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<Result> result;
        try {
            result.emplace(co_await action(token));
        } catch (...) {
            failure = std::current_exception();
        }
        co_await _signOut(self, token);
        if (failure)
            std::rethrow_exception(failure);
        co_return std::move(*result);
    }
}
