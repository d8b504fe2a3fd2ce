/*
 * Answers the HTTP API: a table of method, path pattern and kind of sign-in leads each request to
 * a handler working on the shared Network. A request passes handle(), which replays stored replies
 * and turns exceptions into error replies, then dispatch(), which finds the route, parses the body
 * and has the caller authorised before the handler runs. Handlers refuse by throwing ApiError;
 * those that change the kitchen apply the change first and publish it afterwards, so a refusal
 * publishes nothing. Kitchen steps share one path that also recognises events sent twice.
 */
#include "devserver/api_routes.h"

#include "devserver/brand_palette.h"
#include "devserver/network.h"
#include "devserver/network_logo.h"
#include "devserver/texts.h"
#include "devserver/time_text.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace devserver {

// What a handler gets for one request. It lives on the stack of dispatch() and refers to the
// request, so no reference to it may be kept after the handler returns. authorise() sets one of
// device and session, or neither on an Auth::none route.
struct ApiRoutes::Context {
    const ApiRequest &request;
    QRegularExpressionMatch match;
    QJsonObject body;
    // Read once per request, so that the times used while handling it agree.
    QDateTime now;
    Lang lang = Lang::ru;
    Device *device = nullptr;
    const Session *session = nullptr;
    QString token;
    Actor actor;

    // Captures count from 1; 0 would be the whole path.
    QString arg(int n) const { return match.captured(n); }
};

namespace {

const QStringList deviceKinds{QStringLiteral("KDS_STATION"), QStringLiteral("ASSEMBLY"), QStringLiteral("STATUS_BOARD")};

// Splits the header at its first space: "Bearer pt_x" gives {"bearer", "pt_x"}, the scheme
// lower-cased for comparison and the token's case kept. Without a space both parts are empty,
// which matches no scheme in authorise() and ends as 401.
std::pair<QByteArray, QString> authorization(const ApiRequest &request)
{
    const QByteArray value = request.header("authorization").trimmed();
    const qsizetype space = value.indexOf(' ');
    if (space <= 0)
        return {};
    return {value.left(space).toLower(), QString::fromLatin1(value.mid(space + 1).trimmed())};
}

} // namespace

// Fills the route table. Handlers hold this object and the kitchen by reference, so the network
// must outlive the routes and the object must stay where it was made. The Auth given to add()
// decides what a handler may use without a check: Auth::device guarantees c.device, Auth::person
// and Auth::personChangingPassword guarantee c.session, Auth::deviceOrPerson one of the two.
ApiRoutes::ApiRoutes(Network &network, Switches switches) : network_(network), switches_(std::move(switches))
{
    KitchenModel &kitchen = network_.kitchen();

    // ---- Devices
    add("GET", "^/devices/me$", Auth::device, [this](Context &c) {
        return ApiReply::json(network_.deviceJson(*c.device));
    });
    add("POST", "^/devices/bind$", Auth::person, [this, &kitchen](Context &c) {
        if (!c.actor.permissions.contains(QStringLiteral("device.manage")))
            throw ApiError::rule(403, QStringLiteral("DEVICE_MANAGE_REQUIRED"), texts::noDeviceRight);
        // Problems are gathered rather than thrown one at a time, so the client learns of the bad
        // fields in a single 422.
        QList<FieldProblem> problems;
        const QString restaurantId = c.body.value(QStringLiteral("restaurantId")).toString();
        const Restaurant *restaurant = kitchen.restaurant(restaurantId);
        // A restaurant of a network the person does not act in is answered like one that does not
        // exist.
        if (restaurantId.isEmpty())
            problems.append({QStringLiteral("restaurantId"), QStringLiteral("REQUIRED"), texts::fieldRequired});
        else if (!restaurant || !c.actor.companyIds.contains(restaurant->companyId))
            problems.append({QStringLiteral("restaurantId"), QStringLiteral("UNKNOWN"), texts::fieldInvalid});
        const QString kind = c.body.value(QStringLiteral("kind")).toString();
        if (kind.isEmpty())
            problems.append({QStringLiteral("kind"), QStringLiteral("REQUIRED"), texts::fieldRequired});
        else if (!deviceKinds.contains(kind))
            problems.append({QStringLiteral("kind"), QStringLiteral("INVALID"), texts::fieldInvalid});
        const QString stationId = c.body.value(QStringLiteral("stationId")).toString();
        // Only this kind must name a station, and it has to be an active one of the same
        // restaurant.
        if (kind == QLatin1String("KDS_STATION")) {
            const Station *station = kitchen.station(stationId);
            if (stationId.isEmpty())
                problems.append({QStringLiteral("stationId"), QStringLiteral("REQUIRED"), texts::fieldRequired});
            else if (!station || station->restaurantId != restaurantId)
                problems.append({QStringLiteral("stationId"), QStringLiteral("UNKNOWN"), texts::fieldInvalid});
            else if (!station->active)
                problems.append({QStringLiteral("stationId"), QStringLiteral("INACTIVE"), texts::stationInactive});
        }
        const QString name = c.body.value(QStringLiteral("name")).toString().trimmed();
        if (name.isEmpty())
            problems.append({QStringLiteral("name"), QStringLiteral("REQUIRED"), texts::fieldRequired});
        else if (name.size() > 100)
            problems.append({QStringLiteral("name"), QStringLiteral("TOO_LONG"), texts::fieldTooLong});
        if (!problems.isEmpty())
            throw ApiError::validation(problems);
        const Devices::Issued issued = network_.devices().bind({kind, restaurantId, stationId, name}, c.now);
        return ApiReply::json(QJsonObject{{QStringLiteral("deviceToken"), issued.token},
                                          {QStringLiteral("device"), network_.deviceJson(*network_.devices().device(issued.deviceId))}},
                              201);
    });

    // ---- Kitchen views
    add("GET", "^/kds/stations/([^/]+)/tasks$", Auth::device, [this, &kitchen](Context &c) {
        const QString restaurantId = requireRestaurant(c);
        const Station *station = kitchen.station(c.arg(1));
        // A station of another restaurant gives the same 404 as an unknown one.
        if (!station || station->restaurantId != restaurantId)
            throw ApiError::notFound();
        return ApiReply::json(kitchen.stationQueueJson(station->id, c.now));
    });
    add("GET", "^/kds/assembly$", Auth::device, [this, &kitchen](Context &c) {
        const QString restaurantId = requireRestaurant(c);
        return ApiReply::json(QJsonObject{
            {QStringLiteral("items"), kitchen.assemblyJson(restaurantId, c.now, c.device->kind == QLatin1String("ASSEMBLY"))},
            {QStringLiteral("serverTime"), isoText(c.now)}});
    });
    add("GET", "^/status-board$", Auth::device, [this, &kitchen](Context &c) {
        return ApiReply::json(kitchen.boardJson(requireRestaurant(c), c.now));
    });
    add("GET", "^/station-assignments$", Auth::device, [this, &kitchen](Context &c) {
        const QString restaurantId = requireRestaurant(c);
        // A missing parameter passes a null pointer, while "?stationId=" passes an empty string;
        // hasQueryItem() is what tells them apart.
        const bool byStation = c.request.query.hasQueryItem(QStringLiteral("stationId"));
        const QString stationId = c.request.query.queryItemValue(QStringLiteral("stationId"), QUrl::FullyDecoded);
        return ApiReply::json(QJsonObject{{QStringLiteral("items"),
                                           kitchen.assignmentsJson(restaurantId, byStation ? &stationId : nullptr)}});
    });
    add("POST", "^/station-assignments/([^/]+)/end$", Auth::device, [this, &kitchen](Context &c) {
        network_.publish(kitchen.endAssignment(c.actor, c.arg(1)));
        return ApiReply::json(QJsonObject{{QStringLiteral("id"), c.arg(1)}, {QStringLiteral("ended"), true}});
    });

    // ---- Kitchen steps
    add("POST", "^/kitchen-tasks/([^/]+)/items/([^/]+)/(start|ready|undo)$", Auth::device,
        [this](Context &c) { return kitchenStep(c, true); });
    // "[^/]+" cannot cross a slash, so "/kitchen-tasks/t1/items/i1/start" does not match here and
    // the two patterns never compete for a path.
    add("POST", "^/kitchen-tasks/([^/]+)/(start|ready|undo-ready|pause|resume|problem|resolve|remake)$", Auth::device,
        [this](Context &c) { return kitchenStep(c, false); });

    // ---- Assembly and hand-out
    add("POST", "^/orders/([^/]+)/assembly-items/([^/]+)/check$", Auth::device, [this, &kitchen](Context &c) {
        const QJsonValue checked = c.body.value(QStringLiteral("checked"));
        // Strictly a JSON boolean: 1 or "true" is refused like a missing value.
        if (!checked.isBool())
            throw ApiError::validation({{QStringLiteral("checked"), QStringLiteral("REQUIRED"), texts::fieldRequired}});
        network_.publish(kitchen.checkItem(c.actor, c.arg(1), c.arg(2), checked.toBool(), c.now));
        return ApiReply::json(QJsonObject{{QStringLiteral("orderId"), c.arg(1)},
                                          {QStringLiteral("itemId"), c.arg(2)},
                                          {QStringLiteral("checked"), checked.toBool()}});
    });
    add("POST", "^/orders/([^/]+)/ready-for-pickup$", Auth::deviceOrPerson, [this, &kitchen](Context &c) {
        const QJsonValue reason = c.body.value(QStringLiteral("overrideReason"));
        // Only a person is refused for a reason of the wrong type; for a device toString() below
        // turns it into an empty reason, the same as when it is left out or null.
        if (c.actor.isPerson() && !reason.isString() && !reason.isUndefined() && !reason.isNull())
            throw ApiError::validation({{QStringLiteral("overrideReason"), QStringLiteral("INVALID"), texts::fieldInvalid}});
        network_.publish(kitchen.readyForPickup(c.actor, c.arg(1), reason.toString(), c.now));
        return ApiReply::json(QJsonObject{{QStringLiteral("orderId"), c.arg(1)}, {QStringLiteral("status"), QStringLiteral("READY")}});
    });
    add("POST", "^/orders/([^/]+)/assembly/start$", Auth::device, [this, &kitchen](Context &c) {
        network_.publish(kitchen.startAssembly(c.actor, c.arg(1), c.now));
        return ApiReply::json(QJsonObject{{QStringLiteral("orderId"), c.arg(1)}, {QStringLiteral("status"), QStringLiteral("ASSEMBLING")}});
    });
    add("POST", "^/kds/orders/([^/]+)/start-now$", Auth::device, [this, &kitchen](Context &c) {
        network_.publish(kitchen.startNow(c.actor, c.arg(1), c.now));
        return ApiReply::json(QJsonObject{{QStringLiteral("orderId"), c.arg(1)}, {QStringLiteral("started"), true}});
    });

    // ---- Stop list
    add("GET", "^/kds/stop-list$", Auth::device, [this, &kitchen](Context &c) {
        return ApiReply::json(kitchen.stopListJson(requireRestaurant(c)));
    });
    add("PUT", "^/kds/product-variants/([^/]+)/availability$", Auth::device, [this, &kitchen](Context &c) {
        QList<FieldProblem> problems;
        const QString restaurantId = c.body.value(QStringLiteral("restaurantId")).toString();
        if (restaurantId.isEmpty())
            problems.append({QStringLiteral("restaurantId"), QStringLiteral("REQUIRED"), texts::fieldRequired});
        const QString status = c.body.value(QStringLiteral("status")).toString();
        if (status != QLatin1String("STOP_LIST") && status != QLatin1String("ACTIVE"))
            problems.append({QStringLiteral("status"), QStringLiteral("INVALID"), texts::fieldInvalid});
        const QJsonValue reason = c.body.value(QStringLiteral("reason"));
        // Missing or null means no reason. The length counts the text as sent, outer spaces
        // included, although it is passed on trimmed.
        if (!reason.isUndefined() && !reason.isNull() && !reason.isString())
            problems.append({QStringLiteral("reason"), QStringLiteral("INVALID"), texts::fieldInvalid});
        else if (reason.toString().size() > 200)
            problems.append({QStringLiteral("reason"), QStringLiteral("TOO_LONG"), texts::fieldTooLong});
        if (!problems.isEmpty())
            throw ApiError::validation(problems);
        // Comes after the field checks, so a missing restaurantId is reported as 422 and only a
        // given one that is not the device's as 403.
        if (restaurantId != c.device->restaurantId)
            throw ApiError::forbidden(texts::otherRestaurant);
        Change change;
        const QJsonObject item = kitchen.setAvailability(c.actor, c.arg(1), status == QLatin1String("STOP_LIST"),
                                                         reason.toString().trimmed(), &change);
        network_.publish(change);
        return ApiReply::json(item);
    });

    // ---- Network values
    add("GET", "^/version$", Auth::none, [this](Context &) {
        const ServerSettings &settings = network_.settings();
        QJsonObject minimum;
        if (!settings.minKdsVersion.isEmpty())
            minimum.insert(QStringLiteral("kds"), settings.minKdsVersion);
        return ApiReply::json(QJsonObject{{QStringLiteral("serverVersion"), settings.serverVersion},
                                          {QStringLiteral("minAppVersions"), minimum}});
    });
    add("GET", "^/network-theme$", Auth::deviceOrPerson, [this, &kitchen](Context &c) {
        QString companyId;
        // A device belongs to a restaurant, so its network is found through that; a person's
        // network is fixed by the session. An unknown restaurant leaves companyId empty.
        if (c.device) {
            if (const Restaurant *restaurant = kitchen.restaurant(c.device->restaurantId))
                companyId = restaurant->companyId;
        } else {
            companyId = c.session->companyId;
        }
        const Company *company = kitchen.company(companyId);
        const ServerSettings &settings = network_.settings();
        // The network's own logo comes first, then the one from the settings; the drawn one is
        // used only when both are empty.
        QString logo = company && !company->logoUrl.isEmpty() ? company->logoUrl : settings.logoUrl;
        if (logo.isEmpty() && !c.request.base.isEmpty()) {
            // The logo this server draws, under an address that changes with the colour.
            const auto palette = BrandPalette::compute(settings.brandColor);
            const QString color = palette ? palette->value(QStringLiteral("color")).toString().mid(1) : QStringLiteral("15803D");
            logo = c.request.base + NetworkLogo::path() + QStringLiteral("?v=") + color;
        }
        return ApiReply::json(BrandPalette::themeJson(companyId, settings.brandColor, logo));
    });
    add("GET", "^/network-logo\\.png$", Auth::none, [this](Context &) {
        ApiReply reply;
        reply.contentType = "image/png";
        reply.body = NetworkLogo::png(network_.settings().brandColor);
        // Clients may keep the picture for 86400 seconds, a day. The "v" in the address given by
        // /network-theme changes with the colour, so a new colour is fetched without waiting for
        // that day to end; this route itself does not read it.
        reply.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("public, max-age=86400")));
        return reply;
    });
    add("GET", "^/network-connect/([^/]+)$", Auth::none, [this, &kitchen](Context &c) {
        const QString code = c.arg(1);
        const Company *company = kitchen.companyByCode(code);
        if (!company)
            throw ApiError::notFound();
        const QString logo = company->logoUrl.isEmpty() ? network_.settings().logoUrl : company->logoUrl;
        // "code" repeats what was asked and "currentCode" is the one on the company's record, so a
        // client can notice when they differ. A missing logo is sent as null, not as an empty
        // text.
        return ApiReply::json(QJsonObject{{QStringLiteral("code"), code},
                                          {QStringLiteral("name"), company->name},
                                          {QStringLiteral("networkId"), company->id},
                                          {QStringLiteral("logoUrl"), logo.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(logo)},
                                          {QStringLiteral("currentCode"), company->code}});
    });

    // ---- Persons
    add("POST", "^/auth/login$", Auth::none, [this](Context &c) {
        // The sign-in steps ask for no token because a token is what they lead to; they work from
        // the body alone.
        return ApiReply::json(network_.accounts().login(c.body));
    });
    add("POST", "^/auth/login/second-factor$", Auth::none, [this](Context &c) {
        return ApiReply::json(network_.accounts().secondFactor(c.body));
    });
    add("POST", "^/auth/login/second-factor/setup$", Auth::none, [this](Context &c) {
        return ApiReply::json(network_.accounts().setupSecondFactor(c.body));
    });
    add("POST", "^/auth/login/second-factor/confirm$", Auth::none, [this](Context &c) {
        return ApiReply::json(network_.accounts().confirmSecondFactor(c.body));
    });
    // Auth::personChangingPassword lets in a person whose temporary password is still unchanged,
    // whom Auth::person refuses with 403. Without it such a person could neither sign out nor set
    // a new password.
    add("POST", "^/auth/logout$", Auth::personChangingPassword, [this](Context &c) {
        network_.accounts().logout(c.token);
        return ApiReply::json(QJsonObject{});
    });
    add("POST", "^/auth/password$", Auth::personChangingPassword, [this](Context &c) {
        network_.accounts().changePassword(c.token, c.body);
        return ApiReply::json(QJsonObject{{QStringLiteral("changed"), true}});
    });
    add("GET", "^/me$", Auth::person, [this](Context &c) {
        return ApiReply::json(network_.accounts().meJson(*c.session));
    });
    add("GET", "^/restaurants$", Auth::person, [&kitchen](Context &c) {
        QJsonArray items;
        // Limited to the network the session is bound to, even if the person belongs to several.
        for (const Restaurant *restaurant : kitchen.restaurantsOf(c.session->companyId))
            items.append(QJsonObject{{QStringLiteral("id"), restaurant->id},
                                     {QStringLiteral("name"), restaurant->name},
                                     {QStringLiteral("companyId"), restaurant->companyId}});
        return ApiReply::json(QJsonObject{{QStringLiteral("items"), items}});
    });
    add("GET", "^/production-stations$", Auth::person, [&kitchen](Context &c) {
        // An empty or missing restaurantId sets no filter. The filter works inside the stations of
        // the session's network, so an id that fits none of them gives an empty list rather than
        // an error.
        const QString only = c.request.query.queryItemValue(QStringLiteral("restaurantId"), QUrl::FullyDecoded);
        QJsonArray items;
        for (const Station *station : kitchen.stationsOfCompany(c.session->companyId)) {
            if (!only.isEmpty() && station->restaurantId != only)
                continue;
            items.append(QJsonObject{{QStringLiteral("id"), station->id},
                                     {QStringLiteral("name"), station->name},
                                     {QStringLiteral("restaurantId"), station->restaurantId},
                                     {QStringLiteral("marks"), station->marks},
                                     {QStringLiteral("active"), station->active}});
        }
        return ApiReply::json(QJsonObject{{QStringLiteral("items"), items}});
    });
}

ApiRoutes::~ApiRoutes() = default;

// Routes are tried in the order they are added, and the first whose pattern and method both fit is
// taken. Patterns carry their own ^ and $; without them a longer path would match too.
void ApiRoutes::add(const char *method, const char *pattern, Auth auth, std::function<ApiReply(Context &)> handler)
{
    routes_.append({QByteArray(method), QRegularExpression(QLatin1String(pattern)), auth, std::move(handler)});
}

// With an Idempotency-Key, a repeated request gets the stored reply and its handler is not run
// again, so a client that lost the answer can send a change once more without doubling it. The key
// is ignored for GET.
ApiReply ApiRoutes::handle(const ApiRequest &request)
{
    // Read before the try, since both catch blocks need it.
    const Lang lang = request.lang();
    try {
        const QByteArray key = request.method == "GET" ? QByteArray() : request.header("idempotency-key");
        QByteArray fingerprint;
        if (!key.isEmpty()) {
            // Ties the key to the whole request: the same key with another path, query, body or
            // Authorization header gives a different fingerprint and so a 409 instead of the reply
            // to another request.
            fingerprint = QCryptographicHash::hash(request.method + ' ' + request.path.toUtf8() + '?' +
                                                       request.query.toString(QUrl::FullyEncoded).toUtf8() + '\n' +
                                                       request.header("authorization") + '\n' + request.body,
                                                   QCryptographicHash::Sha256);
            if (const auto stored = network_.storedReply(key)) {
                if (stored->fingerprint != fingerprint)
                    throw ApiError::rule(409, QStringLiteral("IDEMPOTENCY_KEY_REUSED"), texts::idempotencyKeyReused);
                // Only status and body are stored, so the reply is rebuilt with the default JSON
                // content type. That suits the present non-GET handlers, which all answer JSON; a
                // new one that sets headers would lose them on replay.
                ApiReply reply;
                reply.status = stored->status;
                reply.body = stored->body;
                reply.headers.append(qMakePair(QByteArray("Idempotent-Replayed"), QByteArray("true")));
                return reply;
            }
        }
        ApiReply reply = dispatch(request);
        // Refusals throw and do not get here, and a status of 400 or more is not kept, so a failed
        // request can be repeated under the same key and is then really run.
        if (!key.isEmpty() && reply.status < 400)
            network_.storeReply(key, {fingerprint, reply.status, reply.body});
        return reply;
    } catch (const ApiError &error) {
        // Must stand before the std::exception handler: ApiError derives from it, and refusals
        // would otherwise become a 500.
        return ApiReply::error(error, lang);
    } catch (const std::exception &error) {
        qWarning("devserver: %s %s failed: %s", request.method.constData(), qPrintable(request.path), error.what());
        return ApiReply::error(ApiError(500, QStringLiteral("INTERNAL_ERROR"), texts::internalError), lang);
    }
}

// Finds the route and runs its handler. A path that fits a pattern under another method is
// remembered, so DELETE on "/me" ends as 405, while a path that fits no pattern ends as 404.
ApiReply ApiRoutes::dispatch(const ApiRequest &request)
{
    bool pathKnown = false;
    for (const Route &route : routes_) {
        QRegularExpressionMatch match = route.pattern.match(request.path);
        if (!match.hasMatch())
            continue;
        pathKnown = true;
        if (route.method != request.method)
            continue;
        // The values follow the order of the fields in Context, so a field added in the middle
        // must be added here as well.
        Context context{request, match, {}, network_.now(), request.lang(), nullptr, nullptr, {}, {}};
        // An empty body is allowed and leaves an empty object, so the handler's own checks name
        // the missing fields. A body that is not a JSON object, such as [1], gives 400, and this
        // happens before the caller is authorised.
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

// Identifies the caller and fills in the context, or throws. The scheme chooses the way: "device"
// looks the token up among the devices, "bearer" among the sessions. A token of a kind the route
// does not admit is refused with 401, like no token at all.
void ApiRoutes::authorise(Context &c, Auth auth)
{
    if (auth == Auth::none)
        return;
    const auto [scheme, token] = authorization(c.request);
    const bool deviceAllowed = auth == Auth::device || auth == Auth::deviceOrPerson;
    const bool personAllowed = auth != Auth::device;
    if (scheme == "device" && deviceAllowed) {
        c.device = network_.devices().byToken(token);
        if (!c.device)
            throw ApiError::unauthorized(texts::deviceUnauthorized);
        // Marks the device as seen even when the handler later refuses the request.
        c.device->lastSeenAt = c.now;
        c.actor = network_.actorOf(*c.device);
        return;
    }
    if (scheme == "bearer" && personAllowed) {
        // session() throws for a bad token instead of giving null, so its address can be taken
        // directly. The flag lifts the refusal for an unchanged temporary password.
        c.session = &network_.accounts().session(token, auth == Auth::personChangingPassword);
        // Kept because logout() and changePassword() work by token, not by session.
        c.token = token;
        c.actor = network_.accounts().actorOf(*c.session);
        return;
    }
    // Reached with no header, an unknown scheme or one the route does not admit.
    // Auth::deviceOrPerson routes answer with the device text.
    throw ApiError::unauthorized(deviceAllowed ? texts::deviceUnauthorized : texts::personUnauthorized);
}

// Gives the restaurantId of the query once it proves to be the device's own: a missing one gives
// 422, another restaurant 403. It reads c.device without a check, so it fits only Auth::device
// routes.
QString ApiRoutes::requireRestaurant(Context &c)
{
    const QString restaurantId = c.request.query.queryItemValue(QStringLiteral("restaurantId"), QUrl::FullyDecoded);
    if (restaurantId.isEmpty())
        throw ApiError::validation({{QStringLiteral("restaurantId"), QStringLiteral("REQUIRED"), texts::fieldRequired}});
    if (restaurantId != c.device->restaurantId)
        throw ApiError::forbidden(texts::otherRestaurant);
    return restaurantId;
}

// Applies one kitchen step from a device, to a dish of a task or to the task itself. The order
// matters: offline switch, field checks, lookup of the event id, the step, its record, then
// publishing. The clientEventId catches a repeat even when no Idempotency-Key is sent.
ApiReply ApiRoutes::kitchenStep(Context &c, bool dish)
{
    const QString taskId = c.arg(1);
    // A dish step carries its item id: "i7" and "ready" give "items/i7/ready", while a task step
    // is just "ready". An event id reused for another dish of the same task is thus told apart.
    const QString step = dish ? QStringLiteral("items/%1/%2").arg(c.arg(2), c.arg(3)) : c.arg(2);
    const bool remake = !dish && step == QLatin1String("remake");
    // On an edge server that is cut off, dish steps are always refused, task steps only when
    // cutOffTaskSteps says so too. An unset function counts as no. Nothing has been recorded yet,
    // so the same clientEventId can be sent again later.
    if (switches_.edge && switches_.cutOff && switches_.cutOff() &&
        (dish || (switches_.cutOffTaskSteps && switches_.cutOffTaskSteps())))
        throw ApiError(503, QStringLiteral("OFFLINE_UNAVAILABLE"), texts::offlineUnavailable);

    QList<FieldProblem> problems;
    const QJsonValue eventId = c.body.value(QStringLiteral("clientEventId"));
    // A missing, blank or non-text id counts as REQUIRED, since without it a repeat could not be
    // recognised.
    if (!eventId.isString() || eventId.toString().trimmed().isEmpty())
        problems.append({QStringLiteral("clientEventId"), QStringLiteral("REQUIRED"), texts::fieldRequired});
    else if (eventId.toString().size() > 100)
        problems.append({QStringLiteral("clientEventId"), QStringLiteral("TOO_LONG"), texts::fieldTooLong});
    const QJsonValue occurredAt = c.body.value(QStringLiteral("occurredAt"));
    // A remake may leave the time out; other steps must send the field, though an explicit null
    // passes and is recorded as an empty text.
    if (!occurredAt.isUndefined() && !occurredAt.isNull() && (!occurredAt.isString() || !parseIso(occurredAt.toString())))
        problems.append({QStringLiteral("occurredAt"), QStringLiteral("INVALID"), texts::fieldInvalid});
    else if (occurredAt.isUndefined() && !remake)
        problems.append({QStringLiteral("occurredAt"), QStringLiteral("REQUIRED"), texts::fieldRequired});
    const QJsonValue offline = c.body.value(QStringLiteral("offline"));
    if (!offline.isUndefined() && !offline.isNull() && !offline.isBool())
        problems.append({QStringLiteral("offline"), QStringLiteral("INVALID"), texts::fieldInvalid});
    int partNo = 0;
    if (dish) {
        const QJsonValue part = c.body.value(QStringLiteral("partNo"));
        if (!part.isUndefined() && !part.isNull()) {
            // toInt() gives 0 for a number that is not a whole int, so the comparison catches
            // fractions and overflow: 2.5 becomes 0 and is refused, 2 stays 2. A missing or null
            // part leaves partNo at 0.
            if (!part.isDouble() || part.toDouble() < 0 || part.toDouble() != double(part.toInt()))
                problems.append({QStringLiteral("partNo"), QStringLiteral("INVALID"), texts::fieldInvalid});
            else
                partNo = part.toInt();
        }
    }
    if (!problems.isEmpty())
        throw ApiError::validation(problems);

    const QString clientEventId = eventId.toString();
    Devices &devices = network_.devices();
    KitchenModel &kitchen = network_.kitchen();
    // The event was applied before. The same device, task and step make it a repeat, which is
    // answered without running the step, publishing or signalling again. Any difference means the
    // id was used for something else and gives 409.
    if (const AppliedEvent *applied = devices.applied(clientEventId)) {
        if (applied->taskId != taskId || applied->step != step || applied->deviceId != c.device->id)
            throw ApiError::rule(409, QStringLiteral("CLIENT_EVENT_ID_REUSED"), texts::eventIdReused);
        kitchen.taskFor(c.actor, taskId);
        // The task is shown as it stands now, which may be further on than when the event was
        // first applied.
        return ApiReply::json(QJsonObject{{QStringLiteral("clientEventId"), clientEventId},
                                          {QStringLiteral("duplicate"), true},
                                          {QStringLiteral("task"), kitchen.taskJson(*kitchen.task(taskId), c.now)}});
    }
    // If the step is refused by an exception, nothing below runs: the event stays unrecorded and
    // its id can be used again.
    const StepResult result = dish ? kitchen.dishStep(c.actor, taskId, c.arg(2), partNo, c.arg(3), c.body, c.now)
                                   : kitchen.taskStep(c.actor, taskId, step, c.body, c.now);
    AppliedEvent event;
    event.clientEventId = clientEventId;
    event.deviceId = c.device->id;
    event.taskId = taskId;
    event.step = step;
    event.offline = offline.toBool(false);
    event.occurredAt = occurredAt.toString();
    event.appliedAt = c.now;
    event.body = c.body;
    // Recorded before publishing, so whoever reacts to the change or to eventApplied comes after
    // the event is on record.
    devices.recordApplied(event);
    network_.publish(result.change);
    emit network_.eventApplied(c.device->id, clientEventId);
    return ApiReply::json(QJsonObject{{QStringLiteral("clientEventId"), clientEventId},
                                      {QStringLiteral("duplicate"), false},
                                      {QStringLiteral("task"), result.task}});
}

} // namespace devserver
