/*
 * Answers one API request from start to finish. handle() looks for a stored reply to a repeated
 * write, otherwise lets dispatch() find the route, parse the body, authorise the caller and run
 * the handler, and then stores a successful write's reply under its idempotency key. Refusals
 * travel as ApiError exceptions up to handle(), which writes them in the client's language.
 */
#include "devserver/api_routes.h"

#include "devserver/network.h"
#include "devserver/texts.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace devserver {

namespace {

// Splits "Bearer abc" into "bearer" and "abc", so the scheme matches in whatever case it was sent.
// A missing header or a scheme without a token gives an empty pair, which authorise() refuses with
// 401.
std::pair<QByteArray, QString> authorization(const ApiRequest &request)
{
    const QByteArray value = request.header("authorization").trimmed();
    const qsizetype space = value.indexOf(' ');
    if (space <= 0)
        return {};
    return {value.left(space).toLower(), QString::fromLatin1(value.mid(space + 1).trimmed())};
}

} // namespace

ApiRoutes::ApiRoutes(Network &network, Switches switches) : network_(network)
{
    addDeviceRoutes(routes_, network_);
    addTaskRoutes(routes_, network_, switches);
    addAssemblyRoutes(routes_, network_);
    addStopListRoutes(routes_, network_);
    addStaffRoutes(routes_, network_);
    addNetworkRoutes(routes_, network_);
    addAccountRoutes(routes_, network_);
}

ApiRoutes::~ApiRoutes() = default;

ApiReply ApiRoutes::handle(const ApiRequest &request)
{
    const Lang lang = request.lang();
    try {
        // GET changes nothing that needs replaying, so its key is ignored.
        const QByteArray key = request.method == "GET" ? QByteArray() : request.header("idempotency-key");
        QByteArray fingerprint;
        if (!key.isEmpty()) {
            // Covers the authorization header too, so a key sent again by another caller, or with
            // another body or query, is answered 409 instead of being given the first caller's
            // reply.
            fingerprint = QCryptographicHash::hash(request.method + ' ' + request.path.toUtf8() + '?' +
                                                       request.query.toString(QUrl::FullyEncoded).toUtf8() + '\n' +
                                                       request.header("authorization") + '\n' + request.body,
                                                   QCryptographicHash::Sha256);
            if (const auto stored = network_.storedReply(key)) {
                if (stored->fingerprint != fingerprint)
                    throw ApiError::rule(409, QStringLiteral("IDEMPOTENCY_KEY_REUSED"), texts::idempotencyKeyReused);
                ApiReply reply;
                reply.status = stored->status;
                reply.body = stored->body;
                reply.headers.append(qMakePair(QByteArray("Idempotent-Replayed"), QByteArray("true")));
                return reply;
            }
        }
        ApiReply reply = dispatch(request);
        // Refusals are not stored, so a client can correct the cause and send the write again
        // under the same key.
        if (!key.isEmpty() && reply.status < 400)
            network_.storeReply(key, {fingerprint, reply.status, reply.body});
        return reply;
    } catch (const ApiError &error) {
        // ApiError is itself a std::exception, so this handler must stay first or refusals would
        // be answered as 500.
        return ApiReply::error(error, lang);
    } catch (const std::exception &error) {
        qWarning("devserver: %s %s failed: %s", request.method.constData(), qPrintable(request.path), error.what());
        return ApiReply::error(ApiError(500, QStringLiteral("INTERNAL_ERROR"), texts::internalError), lang);
    }
}

ApiReply ApiRoutes::dispatch(const ApiRequest &request)
{
    bool pathKnown = false;
    for (const Route &route : routes_.routes()) {
        QRegularExpressionMatch match = route.pattern.match(request.path);
        if (!match.hasMatch())
            continue;
        // Remembered so that a known path asked with the wrong method gives 405, and an unknown
        // path 404.
        pathKnown = true;
        if (route.method != request.method)
            continue;
        RouteContext context{request, match, {}, network_.now(), request.lang(), nullptr, nullptr, {}, {}};
        // Parsing comes before authorisation, so a malformed body is reported even without a valid
        // token. A blank body leaves context.body an empty object; a JSON array is refused.
        if (request.method != "GET" && !request.body.trimmed().isEmpty()) {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
            if (error.error != QJsonParseError::NoError || !document.isObject())
                throw ApiError::badBody();
            context.body = document.object();
        }
        authorise(context, route.auth);
        return route.handler(context);
    }
    if (pathKnown)
        throw ApiError(405, QStringLiteral("METHOD_NOT_ALLOWED"), texts::methodNotAllowed);
    throw ApiError::notFound();
}

void ApiRoutes::authorise(RouteContext &c, RouteAuth auth)
{
    if (auth == RouteAuth::none)
        return;
    const auto [scheme, token] = authorization(c.request);
    const bool deviceAllowed = auth == RouteAuth::device || auth == RouteAuth::deviceOrPerson;
    const bool personAllowed = auth != RouteAuth::device;
    if (scheme == "device" && deviceAllowed) {
        c.device = network_.devices().byToken(token);
        if (!c.device)
            throw ApiError::unauthorized(texts::deviceUnauthorized);
        // c.device points at the record in the network, so this marks the device as seen there,
        // for reads as well as writes.
        c.device->lastSeenAt = c.now;
        c.actor = network_.actorOf(*c.device);
        return;
    }
    if (scheme == "bearer" && personAllowed) {
        // The flag lets a session with an unchanged temporary password through for sign-out and
        // the password change.
        c.session = &network_.accounts().session(token, auth == RouteAuth::personChangingPassword);
        c.token = token;
        c.actor = network_.accounts().actorOf(*c.session);
        return;
    }
    // Also reached when the scheme is known but the route does not accept it, such as a bearer
    // token on a device route.
    throw ApiError::unauthorized(deviceAllowed ? texts::deviceUnauthorized : texts::personUnauthorized);
}

// Reads c.device, so it may be called only from routes with RouteAuth::device; for a signed-in
// person the pointer is null.
QString RouteContext::requireRestaurant() const
{
    const QString restaurantId = request.query.queryItemValue(QStringLiteral("restaurantId"), QUrl::FullyDecoded);
    if (restaurantId.isEmpty())
        throw ApiError::validation({{QStringLiteral("restaurantId"), QStringLiteral("REQUIRED"), texts::fieldRequired}});
    if (restaurantId != device->restaurantId)
        throw ApiError::forbidden(texts::otherRestaurant);
    return restaurantId;
}
} // namespace devserver
