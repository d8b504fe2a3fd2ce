// The controller's binding: the administrator's sign-in, binding the device, and the ways a
// binding ends (unpaired here, unbound by an administrator, leaving the network), with the server
// address typed by hand.
#include "app/state/kds_binding.h"

#include "app/i18n/strings.h"
#include "app/net/server_address.h"
#include "app/state/controller_errors.h"
#include "app/state/kds_context.h"
#include "app/state/kds_edge_route.h"
#include "app/state/kds_refresh_loop.h"
#include "app/state/kds_state.h"
#include "app/state/kds_status.h"
#include "app/state/kds_tap_queue.h"
#include "app/state/prefs_store.h"
#include "app/state/secure_store.h"
#include "app/state/stored_keys.h"
#include "kit/connect/network_join.h"
#include "kit/connect/network_rules.h"
#include "kit/connect/phone_sign_in.h"
#include "kit/connect/sign_in_flow.h"
#include "kit/i18n/kelmar_language.h"
#include "kit/net/format_error.h"
#include "kit/version/version.h"

#include <QDebug>
#include <QJsonArray>
#include <QUrl>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// A station option carries its id behind this prefix: bindOptions() joins the two and bind() cuts
// them apart again, so both must use the same text. Station "s7" travels as "KDS_STATION:s7".
const QString stationPrefix = QStringLiteral("KDS_STATION:");

} // namespace

KdsBinding::KdsBinding(KdsContext &context, KdsEdgeRoute &edge, KdsRefreshLoop &loop, KdsTapQueue &taps)
    : m_context(context)
    , m_edge(edge)
    , m_loop(loop)
    , m_taps(taps)
{
}

KdsBinding::~KdsBinding() = default;

// ---------------------------------------------------------------- administrator sign-in

KelmarPhoneSignIn &KdsBinding::_phone()
{
    if (!m_phone) {
        const KelmarLanguage *language = &m_context.language;
        // The headers are worked out each time the lambda is called, so a later change of language
        // reaches them without building the engine anew. It holds a plain pointer, so the language
        // must outlive the engine.
        auto headers = [language] {
            return KelmarPhoneSignIn::Headers{
                {QByteArrayLiteral("X-Client"), kdsVersion::clientName()},
                {QByteArrayLiteral("Accept-Language"), language->acceptLanguage().toUtf8()}};
        };
        m_phone = std::make_shared<KelmarPhoneSignIn>(m_context.join.directory(), headers, 15s);
    }
    return *m_phone;
}

std::optional<QString> KdsBinding::signInServer() const
{
    // The server of a joined network goes before an address typed by hand. A state address that
    // was not typed, such as the default server, is not returned: with neither a link nor a typed
    // address the sign-in flow gets no server.
    if (const auto &link = m_context.join.link())
        return link->serverUrl();
    if (m_context.state.manualServer && !m_context.state.serverUrl.isEmpty())
        return m_context.state.serverUrl;
    return std::nullopt;
}

// Hands the flow one callback for each step it may come to. A plain sign-in goes straight to
// signedIn; a second factor first leaves its step in m_phoneCode, on which setup, confirmEnrol,
// finish and sendCode all depend. The callbacks hold this object, so it must outlive the flow
// returned.
KelmarSignInNext KdsBinding::signInAdmin(QString phone, QString password,
                                            std::function<KelmarSignInFailed(std::exception_ptr)> failed)
{
    // A new sign-in starts from nothing: what an earlier one left is dropped.
    m_phoneCode.reset();
    m_backupPending.reset();
    m_passwordPending.reset();

    KelmarPhoneOperations operations;
    operations.failed = std::move(failed);
    operations.signedIn = [this](KelmarPhoneSigned signedIn) { return _adminSignedIn(std::move(signedIn)); };
    operations.codeStep = [this](KelmarPhoneCode step) { m_phoneCode = std::move(step); };
    operations.setup = [this](QString challenge) { return _setup(std::move(challenge)); };
    operations.confirmEnrol = [this](QString challenge, QString code) {
        return _confirmEnrol(std::move(challenge), std::move(code));
    };
    operations.finish = [this] { return _finish(); };
    operations.sendCode = [this](QString challenge, QString code) {
        return _sendCode(std::move(challenge), std::move(code));
    };
    // The password just typed is kept in this callback because changing it needs the current one,
    // while the flow passes only the fresh one and a code.
    operations.setNewPassword = [this, password](QString fresh, std::optional<QString> code) {
        return _setNewPassword(password, std::move(fresh), std::move(code));
    };

    const auto &link = m_context.join.link();
    const std::optional<QString> networkId = link ? link->networkId() : std::nullopt;
    return kelmarPhoneSignIn(std::move(phone), std::move(password), networkId, signInServer(),
                             &_phone(), &m_context.language.kelmarStrings(), std::move(operations));
}

QCoro::Task<QJsonObject> KdsBinding::_public(KdsRoute route)
{
    if (!m_phoneCode)
        throw std::logic_error("no second-factor step is under way");
    // The client is a local of the coroutine, so it lives until the reply is in. It goes to the
    // code step's server, which need not be the address in the state.
    const KdsApi person = m_context.personClient(m_phoneCode->serverUrl);
    const QJsonValue reply = co_await person.send(std::move(route));
    co_return reply.toObject();
}

KelmarPhoneSigned KdsBinding::_signed(const QJsonObject &reply) const
{
    // Checked here as well as in _public(), because _finish() comes here without sending a request
    // first.
    if (!m_phoneCode)
        throw std::logic_error("no second-factor step is under way");
    return KelmarPhoneSigned{m_phoneCode->serverUrl, reply, m_phoneCode->network};
}

QCoro::Task<KelmarTotpSetup> KdsBinding::_setup(QString challenge)
{
    const QJsonObject reply = co_await _public(kdsRoute::secondFactorSetup(challenge));
    co_return KelmarTotpSetup::fromJson(reply);
}

QCoro::Task<QStringList> KdsBinding::_confirmEnrol(QString challenge, QString code)
{
    const QJsonObject reply = co_await _public(kdsRoute::secondFactorConfirm(challenge, code));
    // The whole reply is kept, not just the codes: _finish() makes the sign-in out of it once the
    // person has seen them. An entry that is not text is left out, so ["a1", 5, "b2"] gives a1 and
    // b2, and a missing list gives none.
    m_backupPending = reply;
    QStringList codes;
    for (const QJsonValue &entry : reply.value(QStringLiteral("backupCodes")).toArray()) {
        if (entry.isString())
            codes.append(entry.toString());
    }
    co_return codes;
}

QCoro::Task<void> KdsBinding::_finish()
{
    if (!m_backupPending)
        throw std::logic_error("no confirmed authenticator waits");
    // Copied out before the reset below destroys the stored reply. The reply is gone even if the
    // next step fails, so a second call ends in the logic error above.
    const KelmarPhoneSigned signedIn = _signed(*m_backupPending);
    // The reply holds an access token: it is not kept longer than needed.
    m_backupPending.reset();
    co_await _adminSignedIn(signedIn);
}

QCoro::Task<void> KdsBinding::_sendCode(QString challenge, QString code)
{
    // A refused code throws here and leaves m_phoneCode as it was, so another code can be sent for
    // the same step.
    const QJsonObject reply = co_await _public(kdsRoute::secondFactor(challenge, code));
    co_await _adminSignedIn(_signed(reply));
}

QCoro::Task<void> KdsBinding::_adminSignedIn(KelmarPhoneSigned signedIn)
{
    const QString server = signedIn.serverUrl;
    const std::optional<QString> token = signedIn.accessToken();
    // C++ allows no co_await inside a catch block, so the failure is carried out of it and the
    // sign-out happens below.
    std::exception_ptr failure;
    try {
        if (!token)
            throw FormatError(QStringLiteral("the sign-in reply has no access token"));
        const KdsApi person = m_context.personClient(server);
        const QJsonValue meReply = co_await person.sendAsPerson(*token, kdsRoute::me());
        const QJsonObject me = meReply.toObject();
        const QJsonArray permissions = me.value(QStringLiteral("permissions")).toArray();
        // A reply without a permissions list reads as an empty one and is refused as well.
        if (!permissions.contains(QJsonValue(QStringLiteral("device.manage"))))
            throw BindNotAllowed();
        const QJsonValue restaurantsReply = co_await person.sendAsPerson(*token, kdsRoute::restaurants());
        const QJsonObject restaurants = restaurantsReply.toObject();

        BindingAdmin admin;
        admin.server = server;
        admin.accessToken = *token;
        const QJsonValue name = me.value(QStringLiteral("user")).toObject().value(QStringLiteral("displayName"));
        admin.displayName = name.isString() ? name.toString() : QString();
        admin.network = signedIn.network;
        for (const QJsonValue &entry : restaurants.value(QStringLiteral("items")).toArray()) {
            const QJsonObject branch = entry.toObject();
            const QJsonValue id = branch.value(QStringLiteral("id"));
            // A branch without a text id cannot be named in the bind request, so it is not
            // offered. One without a name stays, with an empty name.
            if (!id.isString())
                continue;
            admin.branches.append({id.toString(), branch.value(QStringLiteral("name")).toString()});
        }
        // Set only when both replies are in and the permission is there; a failure on the way
        // leaves m_admin untouched.
        m_admin = std::move(admin);
        m_context.notify();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // This has to come before the sign-out: _setNewPassword() sends the change with this same
    // access token, which a logout would end.
    if (kelmarMustChangePassword(failure)) {
        // Kept signed in: the flow asks for a new password and then finishes with this sign-in.
        m_passwordPending = std::move(signedIn);
        std::rethrow_exception(failure);
    }
    // _logout() swallows its own failures, so the caller gets the failure that stopped the
    // sign-in. Without a token there is no session to end.
    if (token)
        co_await _logout(server, *token);
    std::rethrow_exception(failure);
}

QCoro::Task<void> KdsBinding::_setNewPassword(QString current, QString fresh,
                                                 std::optional<QString> code)
{
    if (!m_passwordPending)
        throw std::logic_error("no sign-in waits for a new password");
    // A copy, since the pending sign-in is dropped before its last use. It is dropped only after
    // the server took the new password: if the request throws, it still waits and the person can
    // try again.
    const KelmarPhoneSigned signedIn = *m_passwordPending;
    const std::optional<QString> token = signedIn.accessToken();
    if (!token)
        throw FormatError(QStringLiteral("the sign-in reply has no access token"));
    const KdsApi person = m_context.personClient(signedIn.serverUrl);
    co_await person.sendAsPerson(*token, kdsRoute::changePassword(current, fresh, code));
    m_passwordPending.reset();
    // Runs the sign-in from its start with the same token, reading the person, the permission and
    // the branches that the first attempt did not get.
    co_await _adminSignedIn(signedIn);
}

// The strings are taken by value so that they live in the coroutine while it waits, even when the
// caller's own copies are gone.
QCoro::Task<void> KdsBinding::_logout(QString server, QString token)
{
    try {
        const KdsApi person = m_context.personClient(server);
        co_await person.sendAsPerson(token, kdsRoute::logout());
    } catch (...) {
        // The session ends with its expiry at the latest.
    }
}

QCoro::Task<void> KdsBinding::otherAdmin()
{
    const std::optional<BindingAdmin> was = std::move(m_admin);
    // Moving from an optional leaves it holding an emptied value, so only the reset makes admin()
    // report nobody. The screens are told before the logout is sent and need not wait for the
    // server.
    m_admin.reset();
    m_context.notify();
    if (was)
        co_await _logout(was->server, was->accessToken);
}

// ---------------------------------------------------------------- binding

QCoro::Task<QList<KelmarBindOption>> KdsBinding::bindOptions(std::optional<QString> restaurantId)
{
    if (!m_admin)
        throw std::logic_error("nobody is signed in to bind");
    // A copy, because m_admin may be cleared by otherAdmin() while the request is under way.
    const BindingAdmin admin = *m_admin;
    const KdsApi person = m_context.personClient(admin.server);
    const QJsonValue stations = co_await person.sendAsPerson(admin.accessToken, kdsRoute::productionStations(restaurantId));
    const QJsonObject reply = stations.toObject();

    QList<KelmarBindOption> options;
    for (const QJsonValue &entry : reply.value(QStringLiteral("items")).toArray()) {
        const QJsonObject station = entry.toObject();
        const QJsonValue id = station.value(QStringLiteral("id"));
        // Only an explicit false hides a station; one without the "active" field is offered.
        if (station.value(QStringLiteral("active")) == QJsonValue(false) || !id.isString())
            continue;
        // A station of another branch cannot be bound here.
        const QJsonValue branch = station.value(QStringLiteral("restaurantId"));
        // A station that names no branch passes, and so does every branch when none was asked for.
        // For "b1", stations of "b1" and those without a branch are offered, those of "b2" are
        // not.
        if (restaurantId && branch.isString() && branch.toString() != *restaurantId)
            continue;
        options.append({stationPrefix + id.toString(), station.value(QStringLiteral("name")).toString()});
    }
    // These two roles need no station, so they are offered even when the list of stations is
    // empty. Their kind has no prefix and bind() sends it as it stands.
    options.append({QStringLiteral("ASSEMBLY"), m_context.strings().assemblyTitle()});
    options.append({QStringLiteral("STATUS_BOARD"), m_context.strings().boardTitle()});
    co_return options;
}

QCoro::Task<void> KdsBinding::bind(QString restaurantId, KelmarBindOption option, QString name)
{
    if (!m_admin)
        throw std::logic_error("nobody is signed in to bind");
    const BindingAdmin admin = *m_admin;
    std::optional<QString> stationId;
    // "KDS_STATION:s7" gives the station id "s7" and is sent as kind "KDS_STATION" with a separate
    // stationId; "ASSEMBLY" gives no id and is sent unchanged.
    if (option.kind.startsWith(stationPrefix))
        stationId = option.kind.mid(stationPrefix.size());

    QJsonObject body;
    body.insert(QStringLiteral("restaurantId"), restaurantId);
    body.insert(QStringLiteral("kind"), stationId ? QStringLiteral("KDS_STATION") : option.kind);
    if (stationId)
        body.insert(QStringLiteral("stationId"), *stationId);
    body.insert(QStringLiteral("name"), name);
    const KdsApi person = m_context.personClient(admin.server);
    const QJsonValue bound = co_await person.sendAsPerson(admin.accessToken, kdsRoute::bindDevice(body));
    const QJsonObject reply = bound.toObject();
    const QJsonValue tokenValue = reply.value(QStringLiteral("deviceToken"));
    if (!tokenValue.isString() || tokenValue.toString().isEmpty())
        throw FormatError(QStringLiteral("the bind reply has no device token"));
    const QString deviceToken = tokenValue.toString();

    std::optional<QString> unwritable;
    // The token is stored before anything on this device changes. If that fails, the old state and
    // the signed-in administrator both stay, and bind() can be called again. The log gets the
    // store's reason, the caller only the kind of failure.
    try {
        co_await m_context.secure.write(storedKey::deviceToken, deviceToken);
    } catch (const std::exception &e) {
        unwritable = QString::fromUtf8(e.what());
    }
    if (unwritable) {
        qDebug().noquote() << QStringLiteral("KDS: secure store unwritable on binding: ") + *unwritable;
        throw SecureStoreUnavailable();
    }

    // A network named by the sign-in is kept when its server is one a network may have.
    if (admin.network && !admin.network->id().isEmpty() && isKelmarServerUrl(admin.server))
        m_context.join.joined(admin.network->linkAt(admin.server));

    m_edge.bindTo(admin.server, deviceToken);
    // KdsController::start() reads this address at the next launch, so the stored token is used
    // with the server that issued it.
    m_context.prefs.write(storedKey::coreUrl, admin.server);
    m_edge.forgetAway();
    m_context.status.say(std::nullopt);
    m_revoked = false;
    // From here the local copy serves: the sign-out below still needs the server and the access
    // token.
    m_admin.reset();

    // The administrator is signed out as soon as the device is bound.
    co_await _logout(admin.server, admin.accessToken);

    // A failure leaves the binding; the device record is asked for again with the next poll, which
    // shows the screen of the binding.
    co_await m_loop.loadDevice();
    m_context.notify();
}

void KdsBinding::bindAgain()
{
    // The token and the device record went when forget() ran; only the mark of the refusal is left
    // to clear.
    m_revoked = false;
    m_context.notify();
}

// ---------------------------------------------------------------- binding ends

QCoro::Task<void> KdsBinding::forget(std::optional<KdsMessage> message, bool revoked)
{
    // The stored token goes first. If the store throws, nothing after this line has run and the
    // binding is still whole, rather than gone now and back after a restart.
    co_await m_context.secure.write(storedKey::deviceToken, std::nullopt);
    m_loop.stop();
    m_edge.unbind();
    m_loop.forgetDevice();
    m_revoked = revoked;
    m_edge.forgetAway();
    m_context.status.say(std::move(message));
    m_context.notify();
}

QCoro::Task<void> KdsBinding::unpair()
{
    // The stored server address, theme and network link stay, unlike in leaveNetwork().
    co_await forget(std::nullopt);
}

QCoro::Task<void> KdsBinding::leaveNetwork()
{
    // Checked before anything is dropped, since taps still waiting could not be sent without the
    // binding. The flag tells whether the device record is missing.
    if (!m_taps.pending().isEmpty())
        throw TapsNotSent(!m_context.state.device.has_value());
    // Goes before the stored settings are cleared: if the token cannot be removed, the address and
    // the network link are still there.
    co_await forget(std::nullopt);
    m_context.prefs.write(storedKey::coreUrl, std::nullopt);
    m_context.prefs.write(storedKey::screenTheme, std::nullopt);
    m_context.prefs.write(storedKey::networkLink, std::nullopt);
    m_edge.setAddress(QString(), false);
    // The same theme start() falls back to when none is stored, so the screen looks the same now
    // and after a restart.
    m_context.setScreenTheme(QStringLiteral("DARK"));
    m_context.join.left();
    // forget() has already told the screens once, but with the old address and theme still in
    // place.
    m_context.notify();
}

QCoro::Task<void> KdsBinding::connectByAddress(QString address)
{
    // Done before any change, so an address that makes this throw leaves the current one in use.
    const QString url = normalizeServerUrl(address);
    m_edge.setAddress(url, true);
    m_context.prefs.write(storedKey::coreUrl, url);
    m_context.join.manual();
    m_context.notify();
    // Nothing here waits. The co_return makes this a coroutine, so a failure above ends up in the
    // returned task instead of being thrown at the call.
    co_return;
}
