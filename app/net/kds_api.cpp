/*
 * Sends the kitchen's HTTP requests and turns each reply into a JSON value or an exception. The
 * public senders differ in method, body and whose token signs the request, and they meet in _send,
 * which passes a copy of the object to the coroutine _sendWith. That one builds the request,
 * awaits the client and sorts the reply by status. The with... methods return changed copies, so a
 * request under way keeps the settings it began with, while the copies go on using the same
 * client.
 */
#include "app/net/kds_api.h"

#include "kit/i18n/kelmar_strings.h"
#include "kit/net/api_exception.h"
#include "kit/net/format_error.h"
#include "app/net/server_clock.h"
#include "kit/net/transport_error.h"
#include "app/net/uuid_v7.h"
#include "kit/version/version.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>
#include <QUrlQuery>

namespace {

// The longest reply body read; a longer one fails the request.
constexpr qint64 kMaxReplyBytes = 16 * 1024 * 1024;

// The body as a JSON value, or none when it is not valid UTF-8 JSON. An empty body is Undefined.
std::optional<QJsonValue> tryDecodeJson(const QByteArray &body, QString *problem = nullptr)
{
    // Must come before the wrapping below: an empty body would become an empty array and be
    // refused as not JSON.
    if (body.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    // Stateless, so a character cut off at the end of the body counts as an error and is not held
    // back for a next piece.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(body);
    // Has to follow the conversion above, since it reports on what that conversion met.
    if (utf8.hasError()) {
        if (problem)
            *problem = QStringLiteral("the reply is not UTF-8 text");
        return std::nullopt;
    }
    // Wrapped in an array so that any JSON value, not only objects and arrays, can be read.
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson("[" + text.toUtf8() + "]", &error);
    // The size test refuses text that is valid only inside the brackets: "1,2" would give two
    // elements and blanks alone would give none.
    if (error.error != QJsonParseError::NoError || !document.isArray()
        || document.array().size() != 1) {
        if (problem)
            *problem = QStringLiteral("the reply is not JSON: ") + error.errorString();
        return std::nullopt;
    }
    return document.array().first();
}

bool hasErrorEnvelope(const std::optional<QJsonValue> &value)
{
    // The "error" member must itself be an object; {"error":"text"} does not count.
    return value && value->isObject() && value->toObject().value(QStringLiteral("error")).isObject();
}

QString encodedQuery(const KdsApi::Query &query)
{
    QString text;
    for (const auto &[key, value] : query) {
        if (!text.isEmpty())
            text += u'&';
        // Key and value are encoded separately, so a "&" or "=" inside them cannot split the
        // query: "a&b" becomes "a%26b". The encoded form is plain ASCII, so reading it as Latin-1
        // loses nothing.
        text += QString::fromLatin1(QUrl::toPercentEncoding(key)) + u'='
            + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    return text;
}

} // namespace

bool gatewayDown(int status, const QByteArray &body)
{
    if (status != 502 && status != 503 && status != 504)
        return false;
    // These statuses may come from a proxy or from the API itself, and the error object tells them
    // apart: a 503 with an HTML page means down, a 503 with {"error":{}} is an answer from the
    // API.
    return !hasErrorEnvelope(tryDecodeJson(body));
}

QJsonValue decodeJsonBody(const QByteArray &body)
{
    QString problem;
    const std::optional<QJsonValue> value = tryDecodeJson(body, &problem);
    // An empty body is not a failure here; it comes back as an Undefined value.
    if (!value)
        throw FormatError(problem);
    return *value;
}

KdsApi::KdsApi(QString baseUrl, PinnedClient *client)
    : m_baseUrl(std::move(baseUrl)), m_client(client)
{
}

QString KdsApi::languageCode() const
{
    // The language object is asked at each call, so a change in it reaches the next request; the
    // stored code serves when there is no object.
    return m_language ? m_language->code() : m_languageCode;
}

KdsApi KdsApi::withDeviceToken(std::optional<QString> token) const
{
    KdsApi copy = *this;
    copy.m_deviceToken = std::move(token);
    return copy;
}

KdsApi KdsApi::withRoute(std::optional<QString> route) const
{
    KdsApi copy = *this;
    copy.m_route = std::move(route);
    return copy;
}

KdsApi KdsApi::withLanguage(const KelmarLanguage *language) const
{
    KdsApi copy = *this;
    copy.m_language = language;
    // Keeps the current code for when m_language is null. Passing null leaves the earlier code in
    // place.
    if (language)
        copy.m_languageCode = language->code();
    return copy;
}

KdsApi KdsApi::withLanguageCode(QString code) const
{
    KdsApi copy = *this;
    // Has to be cleared, because languageCode() prefers the object over the code.
    copy.m_language = nullptr;
    copy.m_languageCode = KelmarLanguage::defaultFor(code);
    return copy;
}

KdsApi KdsApi::withTimeout(std::chrono::milliseconds timeout) const
{
    KdsApi copy = *this;
    copy.m_timeout = timeout;
    return copy;
}

QCoro::Task<QJsonValue> KdsApi::send(KdsRoute route) const
{
    return _send(std::move(route.method), std::move(route.path), true, std::nullopt, std::move(route.body),
                 std::move(route.query));
}

QCoro::Task<QJsonValue> KdsApi::sendAsPerson(QString token, KdsRoute route) const
{
    // The person's token takes precedence over the device token, which stays unused for this
    // request.
    return _send(std::move(route.method), std::move(route.path), true, std::move(token), std::move(route.body),
                 std::move(route.query));
}

QCoro::Task<QJsonValue> KdsApi::sendUnsigned(KdsRoute route) const
{
    // With signing off and no bearer token, no Authorization header is sent even when a device
    // token is set.
    return _send(std::move(route.method), std::move(route.path), false, std::nullopt, std::move(route.body),
                 std::move(route.query));
}

QCoro::Task<QJsonValue> KdsApi::get(QString path) const
{
    return _send("GET", std::move(path));
}

QCoro::Task<QJsonValue> KdsApi::get(QString path, Query query) const
{
    return _send("GET", std::move(path), true, std::nullopt, std::nullopt, std::move(query));
}

QCoro::Task<QJsonValue> KdsApi::post(QString path, std::optional<QJsonObject> body) const
{
    // A call without a body still sends an empty JSON object, and with it the Content-Type header.
    return _send("POST", std::move(path), true, std::nullopt, std::move(body).value_or(QJsonObject()));
}

QCoro::Task<QJsonValue> KdsApi::put(QString path, QJsonObject body) const
{
    return _send("PUT", std::move(path), true, std::nullopt, std::move(body));
}

QCoro::Task<QJsonValue> KdsApi::getAsPerson(QString token, QString path) const
{
    return _send("GET", std::move(path), true, std::move(token));
}

QCoro::Task<QJsonValue> KdsApi::postAsPerson(QString token, QString path,
                                             std::optional<QJsonObject> body) const
{
    return _send("POST", std::move(path), true, std::move(token), std::move(body).value_or(QJsonObject()));
}

QUrl KdsApi::realtimeUri() const
{
    QUrl url(m_baseUrl);
    url.setScheme(url.scheme() == u"https" ? QStringLiteral("wss") : QStringLiteral("ws"));
    // The path is taken and set in encoded form, so existing escapes survive; the default decoded
    // mode would turn "%20" into "%2520". A base path of "/api" becomes "/api/realtime".
    url.setPath(url.path(QUrl::FullyEncoded) + QStringLiteral("/realtime"), QUrl::TolerantMode);
    return url;
}

QCoro::Task<QJsonValue> KdsApi::_send(QByteArray method, QString path, bool auth,
                                      std::optional<QString> bearer,
                                      std::optional<QJsonObject> body,
                                      std::optional<Query> query) const
{
    // The coroutine works on its own copy, so the caller's client object may go away meanwhile.
    return _sendWith(*this, std::move(method), std::move(path), auth, std::move(bearer),
                     std::move(body), std::move(query));
}

// All parameters are taken by value so that they live in the coroutine's frame; a reference could
// dangle once the caller goes on during the await.
QCoro::Task<QJsonValue> KdsApi::_sendWith(KdsApi self, QByteArray method, QString path, bool auth,
                                          std::optional<QString> bearer,
                                          std::optional<QJsonObject> body,
                                          std::optional<Query> query)
{
    PinnedRequest request;
    request.method = method;
    request.timeout = self.m_timeout;
    // Plain joining of text: the path has to bring its own leading slash.
    request.url = QUrl(self.m_baseUrl + path);
    // The host is tested as well because a relative address such as "/x" is a valid QUrl.
    if (!request.url.isValid() || request.url.host().isEmpty())
        throw FormatError(QStringLiteral("bad request address: ") + self.m_baseUrl + path);
    if (query)
        request.url.setQuery(encodedQuery(*query), QUrl::TolerantMode);

    // Read once before the await, so the request header and the error text further down use the
    // same language even if it is switched meanwhile.
    const QString language = self.languageCode();
    auto &headers = request.headers;
    headers.emplaceBack("Accept", "application/json");
    headers.emplaceBack("X-Client", kdsVersion::clientName());
    if (self.m_route)
        headers.emplaceBack("X-Kelmar-Route", self.m_route->toUtf8());
    headers.emplaceBack("Accept-Language", KelmarLanguage::acceptLanguageFor(language).toUtf8());
    if (body)
        headers.emplaceBack("Content-Type", "application/json; charset=utf-8");
    if (bearer)
        headers.emplaceBack("Authorization", "Bearer " + bearer->toUtf8());
    else if (auth && self.m_deviceToken)
        headers.emplaceBack("Authorization", "Device " + self.m_deviceToken->toUtf8());
    // Made once per call: sending the same request again would carry the same key, while a new
    // call gets a new one.
    if (method != "GET")
        headers.emplaceBack("Idempotency-Key", uuidV7().toLatin1());
    if (body)
        request.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    request.maxBodyBytes = kMaxReplyBytes;

    if (!self.m_client)
        throw TransportError(QNetworkReply::OperationCanceledError,
                             QStringLiteral("the HTTP client is closed"));
    const PinnedResponse response = co_await self.m_client->send(std::move(request));

    // Checked before the clock is told of the reply, so the date of a gateway's own error page is
    // not taken for the server's.
    if (gatewayDown(response.status, response.body))
        throw OfflineException(QStringLiteral("HTTP ") + QString::number(response.status));
    kdsHeardServer(response.header("date"));

    // A redirect left unfollowed (to another host or scheme) never reached the kitchen API.
    if (response.status >= 300 && response.status < 400)
        throw OfflineException(QStringLiteral("HTTP ") + QString::number(response.status)
                               + QStringLiteral(": a redirect that is not followed"));
    // Redirects have been thrown above, so this is a success. An empty reply, as with 204, returns
    // Undefined.
    if (response.status < 400)
        co_return decodeJsonBody(response.body);

    const QString serverError = kelmarStringsFor(language).serverError();
    const std::optional<QJsonValue> value = tryDecodeJson(response.body);
    // An error status without the API's error object still keeps its HTTP status, with a general
    // code and a text in the request's language.
    if (!hasErrorEnvelope(value))
        throw ApiException(response.status, QStringLiteral("INTERNAL_ERROR"), serverError);
    const QJsonObject error = value->toObject().value(QStringLiteral("error")).toObject();
    const QJsonValue code = error.value(QStringLiteral("code"));
    const QJsonValue message = error.value(QStringLiteral("message"));
    const QJsonValue details = error.value(QStringLiteral("details"));
    // Each part falls back separately: {"error":{"code":"X"}} gives code X, the general text and
    // empty details, while a numeric code is replaced by INTERNAL_ERROR.
    throw ApiException(response.status,
                       code.isString() ? code.toString() : QStringLiteral("INTERNAL_ERROR"),
                       message.isString() ? message.toString() : serverError,
                       details.isObject() ? details.toObject() : QJsonObject());
}

QCoro::Task<QString> KdsApi::_signIn(KdsApi self, QString login, QString password)
{
    // Sent unsigned, since the person has no token yet. Failures of the request itself pass
    // through to the caller unchanged.
    const QJsonValue reply = co_await self.sendUnsigned(kdsRoute::login(login, password));
    const QJsonValue token = reply.toObject().value(QStringLiteral("accessToken"));
    // An empty or non-object reply reads as an empty object and so ends here too.
    if (!token.isString())
        throw FormatError(QStringLiteral("the sign-in reply carries no access token"));
    co_return token.toString();
}

QCoro::Task<> KdsApi::_signOut(KdsApi self, QString token)
{
    try {
        // Awaited inside the try because a failed request throws at the await; being offline is
        // therefore swallowed as well.
        co_await self.sendAsPerson(token, kdsRoute::logout());
    } catch (...) {
        // Signing out is best effort; the token expires on the server anyway.
    }
}
