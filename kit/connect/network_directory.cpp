/*
 * Finds networks and servers over HTTP and turns each failure into a NetworkConnectProblem.
 * Joining by code takes two steps: lookup() asks the directory for the server's address, then
 * confirm() asks that server itself and fetches the logo. serversOf() is the path by phone number
 * instead. Those three throw NetworkConnectError, while recheck(), currentCode() and logo() give
 * none when there is nothing to report or a request fails. Requests are sent through send(), and
 * the directory's silence is explained by silent().
 */
#include "kit/connect/network_directory.h"

#include "kit/connect/kelmar_argument_error.h"
#include "kit/connect/network_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// The maker's endpoints.
const char defaultDirectory[] = "https://directory.vemba.kz/api/v1";
const char defaultProbe[] = "https://connectivitycheck.gstatic.com/generate_204";

bool isDirectoryAddress(const QString &url)
{
    if (url.isEmpty())
        return true;
    const QUrl parsed(url);
    if (parsed.scheme() == QLatin1String("https"))
        return true;
    return parsed.scheme() == QLatin1String("http")
        && (parsed.host() == QLatin1String("localhost")
            || parsed.host() == QLatin1String("127.0.0.1"));
}

// The reply's error member, when it is an object.
QJsonObject errorOf(const PinnedResponse &reply)
{
    const auto object = kelmarJsonObject(reply);
    if (!object)
        return {};
    return object->value(QStringLiteral("error")).toObject();
}

// A blank message counts as none, so that networkConnectText() falls back to its own wording
// instead of showing an empty one.
std::optional<QString> messageOf(const PinnedResponse &reply)
{
    const QJsonValue message = errorOf(reply).value(QStringLiteral("message"));
    if (!message.isString() || message.toString().trimmed().isEmpty())
        return std::nullopt;
    return message.toString().trimmed();
}

// The wait named in the reply's body goes before the retry-after header, which is read only when
// the body has no usable number.
std::optional<std::chrono::seconds> retryAfterOf(const PinnedResponse &reply)
{
    const QJsonValue seconds = errorOf(reply)
                                   .value(QStringLiteral("details"))
                                   .toObject()
                                   .value(QStringLiteral("retryAfterSeconds"));
    // A wait below zero means none; an absurdly long one is cut to a day.
    constexpr double longest = 24 * 60 * 60;
    // Rounding up keeps the wait from ending early: 2.1 gives 3 seconds, -5 gives 0. The limits
    // are applied while the value is still a double, because converting one that does not fit the
    // integer type is undefined.
    if (seconds.isDouble() && std::isfinite(seconds.toDouble()))
        return std::chrono::seconds(
            static_cast<qint64>(std::clamp(std::ceil(seconds.toDouble()), 0.0, longest)));
    if (const auto header = reply.header(QByteArrayLiteral("retry-after"))) {
        bool ok = false;
        // Only a whole number of seconds is understood. A header holding a date fails to parse and
        // leaves the wait unknown.
        const qint64 value = header->trimmed().toLongLong(&ok);
        if (ok)
            return std::chrono::seconds(std::clamp<qint64>(value, 0, qint64(longest)));
    }
    return std::nullopt;
}

bool isRedirect(int status)
{
    return status >= 300 && status <= 399;
}

std::optional<QString> trimmedText(const QJsonValue &value)
{
    if (!value.isString() || value.toString().trimmed().isEmpty())
        return std::nullopt;
    return value.toString().trimmed();
}

} // namespace

QString NetworkDirectory::defaultBaseUrl()
{
    return QString::fromLatin1(defaultDirectory);
}

QString NetworkDirectory::defaultProbeUrl()
{
    return QString::fromLatin1(defaultProbe);
}

NetworkDirectory::NetworkDirectory(const QString &baseUrl, const QString &probeUrl)
    : m_probeUrl(probeUrl)
{
    // Goes through the setter so that the address rule holds from the start; the constructor can
    // therefore throw KelmarArgumentError too.
    setBaseUrl(baseUrl);
}

void NetworkDirectory::setBaseUrl(const QString &url)
{
    if (!isDirectoryAddress(url))
        throw KelmarArgumentError(QStringLiteral("url"),
                                  QStringLiteral("the directory of networks is https only"));
    // The paths added later begin with a slash of their own.
    m_baseUrl = withoutTrailingSlashes(url);
}

// The arguments are taken by value because a coroutine may resume after the caller's own variables
// are gone. An empty result stands for no reply at all; an HTTP error status arrives as a reply
// and is judged by the caller.
QCoro::Task<std::optional<PinnedResponse>> NetworkDirectory::send(QByteArray method, QString url,
                                                                std::optional<QJsonObject> body,
                                                                std::optional<qint64> maxBodyBytes) const
{
    PinnedRequest request;
    request.method = method;
    request.url = QUrl(url);
    request.headers = {{QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")}};
    if (body) {
        request.headers.append(
            {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
        request.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    request.timeout = m_timeout;
    request.maxBodyBytes = maxBodyBytes;
    std::optional<PinnedResponse> reply = co_await kelmarSendHttp(std::move(request));
    co_return reply;
}

QCoro::Task<std::optional<PinnedResponse>> NetworkDirectory::get(QString url) const
{
    return send(QByteArrayLiteral("GET"), std::move(url));
}

// Tells a dead directory from a missing connection by asking the probe address. Any reply counts
// as working internet, whatever its status, since only its presence is tested.
QCoro::Task<NetworkConnectProblem> NetworkDirectory::silent() const
{
    const std::optional<PinnedResponse> reply = co_await get(m_probeUrl);
    co_return reply ? NetworkConnectProblem::directoryDown
                    : NetworkConnectProblem::directoryUnavailable;
}

QCoro::Task<QStringList> NetworkDirectory::serversOf(QString phone) const
{
    // Copied before the first wait, so a setBaseUrl() call in the meantime cannot change the
    // address or the http rule below halfway through.
    const QString base = m_baseUrl;
    if (base.isEmpty()) {
        const NetworkConnectProblem problem = co_await silent();
        throw NetworkConnectError(problem);
    }

    const QString url = base + QStringLiteral("/directory/sign-in");
    QJsonObject body;
    body.insert(QStringLiteral("phone"), phone);
    const std::optional<PinnedResponse> reply = co_await send(QByteArrayLiteral("POST"), url, body);
    if (!reply) {
        const NetworkConnectProblem problem = co_await silent();
        throw NetworkConnectError(problem);
    }
    // Unlike lookup(), this passes on the directory's own words and the wait, for the caller to
    // show or count down.
    if (reply->status == 429)
        throw NetworkConnectError(NetworkConnectProblem::tooManyTries, std::nullopt,
                                  messageOf(*reply), retryAfterOf(*reply));
    if (isRedirect(reply->status))
        throw NetworkConnectError(NetworkConnectProblem::badAnswer);
    if (reply->status != 200 && reply->status != 201)
        throw NetworkConnectError(NetworkConnectProblem::directoryDown);

    // An empty array is a proper answer and gives an empty list; a missing or different "servers"
    // value is a bad answer.
    const auto object = kelmarJsonObject(*reply);
    const QJsonValue servers = object ? object->value(QStringLiteral("servers")) : QJsonValue();
    if (!servers.isArray())
        throw NetworkConnectError(NetworkConnectProblem::badAnswer);

    // An https directory may name only https servers. One on plain http, which setBaseUrl() limits
    // to this machine, may also name the addresses isKelmarServerUrl() accepts.
    const bool plainDirectory = base.startsWith(QLatin1String("http://"));
    QStringList result;
    for (const QJsonValue &entry : servers.toArray()) {
        const QJsonValue serverUrl = entry.toObject().value(QStringLiteral("serverUrl"));
        // An unfit entry is skipped, so one bad address does not cost the user the others.
        if (!entry.isObject() || !serverUrl.isString())
            continue;
        const QString address = serverUrl.toString();
        if (!isHttpsUrl(address) && !(plainDirectory && isKelmarServerUrl(address)))
            continue;
        // Slashes are cut before comparing, so the same address with and without a final slash
        // gives one entry. The directory's order is kept.
        const QString clean = withoutTrailingSlashes(address);
        if (!result.contains(clean))
            result.append(clean);
    }
    co_return result;
}

QCoro::Task<NetworkLink> NetworkDirectory::lookup(QString code) const
{
    const QString base = m_baseUrl;
    // Only a well-formed code goes into the address.
    const auto normalised = normalizeNetworkCode(code);
    // A malformed code is reported like an unknown one, without any request and even when no
    // directory is set.
    if (!normalised)
        throw NetworkConnectError(NetworkConnectProblem::notFound);
    if (base.isEmpty()) {
        const NetworkConnectProblem problem = co_await silent();
        throw NetworkConnectError(problem);
    }

    const std::optional<PinnedResponse> reply = co_await get(base + QStringLiteral("/directory/networks/") + *normalised);
    if (!reply) {
        const NetworkConnectProblem problem = co_await silent();
        throw NetworkConnectError(problem);
    }
    // Tested before the general status check, so that a 302 is reported as a bad answer and not as
    // a directory failure.
    if (isRedirect(reply->status))
        throw NetworkConnectError(NetworkConnectProblem::badAnswer);
    if (reply->status == 404)
        throw NetworkConnectError(NetworkConnectProblem::notFound);
    if (reply->status == 429)
        throw NetworkConnectError(NetworkConnectProblem::tooManyTries);
    if (reply->status != 200)
        throw NetworkConnectError(NetworkConnectProblem::directoryUnavailable);

    const auto object = kelmarJsonObject(*reply);
    if (!object)
        throw NetworkConnectError(NetworkConnectProblem::badAnswer);
    const QJsonValue answeredCode = object->value(QStringLiteral("code"));
    const auto name = trimmedText(object->value(QStringLiteral("name")));
    const QJsonValue serverUrl = object->value(QStringLiteral("serverUrl"));
    const QJsonValue logoUrl = object->value(QStringLiteral("logoUrl"));
    // The logo may be absent or null, but a number or an http address makes the whole answer bad.
    const bool logoUrlFits = logoUrl.isUndefined() || logoUrl.isNull()
        || (logoUrl.isString() && isHttpsUrl(logoUrl.toString()));
    // The answer must repeat the normalised code, so a reply about another network is never turned
    // into a link.
    if (!answeredCode.isString() || answeredCode.toString() != *normalised || !name
        || !serverUrl.isString() || !isHttpsUrl(serverUrl.toString()) || !logoUrlFits)
        throw NetworkConnectError(NetworkConnectProblem::badAnswer);

    // confirm() and currentCode() append their path to this address, and recheck() compares it as
    // text, hence no trailing slashes.
    co_return NetworkLink(*normalised, std::nullopt, *name,
                          withoutTrailingSlashes(serverUrl.toString()),
                          logoUrl.isString() ? std::optional<QString>(logoUrl.toString())
                                             : std::nullopt);
}

// Asks the network's own server whether it knows the code, and builds a fresh link from its
// answer. The address stays the one given.
QCoro::Task<NetworkLink> NetworkDirectory::confirm(NetworkLink link) const
{
    // A link made at sign-in by linkAt() has an id but no code, and there is nothing to ask about.
    if (!link.code())
        throw NetworkConnectError(NetworkConnectProblem::badAnswer);
    const QString code = *link.code();

    const std::optional<PinnedResponse> reply =
        co_await get(link.serverUrl() + QStringLiteral("/network-connect/") + code);
    // Silence and a status such as 503 are treated alike. The name goes along because the text of
    // this problem contains it.
    if (!reply || reply->status >= 500)
        throw NetworkConnectError(NetworkConnectProblem::networkUnavailable, link.name());
    if (reply->status == 429)
        throw NetworkConnectError(NetworkConnectProblem::tooManyTries);
    const auto object = kelmarJsonObject(*reply);
    // The comparison includes the JSON type: the number 123 does not match the code "123".
    if (reply->status != 200 || !object
        || object->value(QStringLiteral("code")) != QJsonValue(code))
        throw NetworkConnectError(NetworkConnectProblem::badAnswer);

    // The server's name replaces the directory's, unless it is missing or blank.
    const QString name = trimmedText(object->value(QStringLiteral("name"))).value_or(link.name());
    const QJsonValue logoValue = object->value(QStringLiteral("logoUrl"));
    std::optional<QString> logoUrl;
    // Softer than in lookup(): an unfit logo address is dropped and the link is still confirmed.
    if (logoValue.isString() && isHttpsUrl(logoValue.toString()))
        logoUrl = logoValue.toString();
    std::optional<QByteArray> logoBytes;
    // A failed download is no error. The link then keeps the logo's address without its bytes.
    if (logoUrl)
        logoBytes = co_await download(*logoUrl);

    co_return NetworkLink(code, std::nullopt, name, link.serverUrl(), logoUrl, logoBytes);
}

// Returns a new link only when the directory gives another server address and that server confirms
// the code. None covers both "nothing changed" and "could not find out", so the caller keeps the
// link it has.
QCoro::Task<std::optional<NetworkLink>> NetworkDirectory::recheck(NetworkLink link) const
{
    if (!link.code())
        co_return std::nullopt;
    try {
        const NetworkLink found = co_await lookup(*link.code());
        // An unchanged address ends the check before the server is asked, so a new name or logo
        // alone is not picked up.
        if (found.serverUrl() == link.serverUrl())
            co_return std::nullopt;
        NetworkLink confirmed = co_await confirm(found);
        // The old picture is carried over when the new one has no bytes, but only if the logo's
        // address is the same; otherwise it could show an outdated logo.
        if (!confirmed.logo() && confirmed.logoUrl() == link.logoUrl())
            confirmed.setLogo(link.logo());
        co_return confirmed;
    } catch (const NetworkConnectError &) {
        co_return std::nullopt;
    }
}

// Asks the link's server whether its code has been replaced. If the server still answers to the
// old code and names another as current, that one is returned. Failures give none instead of a
// NetworkConnectError.
QCoro::Task<std::optional<QString>> NetworkDirectory::currentCode(NetworkLink link) const
{
    if (!link.code())
        co_return std::nullopt;
    const QString code = *link.code();
    const std::optional<PinnedResponse> reply =
        co_await get(link.serverUrl() + QStringLiteral("/network-connect/") + code);
    if (!reply || reply->status != 200)
        co_return std::nullopt;
    const auto object = kelmarJsonObject(*reply);
    if (!object || object->value(QStringLiteral("code")) != QJsonValue(code))
        co_return std::nullopt;
    const QJsonValue current = object->value(QStringLiteral("currentCode"));
    if (!current.isString())
        co_return std::nullopt;
    // Normalised before comparing, so the same code written differently is not taken for a new
    // one.
    const auto normalised = normalizeNetworkCode(current.toString());
    if (!normalised || *normalised == code)
        co_return std::nullopt;
    co_return normalised;
}

// A missing or non-https address gives none without a request.
QCoro::Task<std::optional<QByteArray>> NetworkDirectory::logo(std::optional<QString> url) const
{
    if (!url || !isHttpsUrl(*url))
        co_return std::nullopt;
    co_return co_await download(*url);
}

QCoro::Task<std::optional<QByteArray>> NetworkDirectory::download(QString url) const
{
    const std::optional<PinnedResponse> reply = co_await send(QByteArrayLiteral("GET"), url, std::nullopt, maxLogoBytes);
    // The size is tested here as well as being passed to send(), so the limit holds for the
    // returned bytes in any case. A logo of exactly maxLogoBytes is accepted, an empty body is
    // not.
    if (!reply || reply->status != 200 || reply->body.isEmpty()
        || reply->body.size() > maxLogoBytes)
        co_return std::nullopt;
    co_return reply->body;
}
