#include "app/state/kds_controller.h"
#include "app/state/stored_keys.h"

#include "app/state/controller_errors.h"

#include "kit/connect/network_join.h"
#include "kit/i18n/kelmar_language.h"
#include "app/i18n/strings.h"
#include "app/kitchen/clock.h"
#include "kit/net/edge_pin.h"
#include "kit/net/pinned_client.h"
#include "app/net/server_address.h"
#include "app/net/uuid_v7.h"
#include "app/state/prefs_store.h"
#include "kit/theme/theme_choice.h"
#include "app/voice/kds_voice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

KdsController::KdsController(KelmarLanguage &language, NetworkJoin &join, PrefsStore &prefs,
                             KelmarThemeChoice &themeChoice, Options options, QObject *parent)
    : QObject(parent)
    , m_language(language)
    , m_join(join)
    , m_prefs(prefs)
    , m_themeChoice(themeChoice)
    , m_secure(options.secure ? std::move(options.secure) : SecureStore::platform())
    , m_voice(std::make_unique<KdsVoice>())
    , m_defaultServer(options.defaultServer)
    , m_realtime(options.realtime)
    , m_pollEvery(options.pollEvery)
    , m_reconnectAfter(options.reconnectAfter)
    , m_eventDebounce(options.eventDebounce)
    , m_requestTimeout(options.requestTimeout)
    , m_deviceRecheck(options.deviceRecheck)
    , m_said(&stringsFor(language.code()))
{
    m_pollTimer.setSingleShot(false);
    m_reconnectTimer.setSingleShot(true);
    m_eventTimer.setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        if (!m_device)
            detach(_resume(), "resume");
        else
            detach(refresh(), "refresh");
    });
    connect(&m_reconnectTimer, &QTimer::timeout, this, [this] { _connectRealtime(); });
    connect(&m_eventTimer, &QTimer::timeout, this, [this] { detach(refresh(), "refresh"); });
    connect(&m_language, &KelmarLanguage::changed, this, [this] { _languageChanged(); });
    _screenThemeChanged();
}

KdsController::~KdsController()
{
    // Operations under way end before the members go: without a client for the device no new
    // request starts, and the ones already sent finish (or fail) here while everything is alive.
    // The program destroys its controller only after the event loop ended; tests do it sooner.
    m_closing = true;
    _stopLoops();
    m_api.reset();
    QElapsedTimer waited;
    waited.start();
    int quietRounds = 0;
    while (quietRounds < 3 && waited.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        quietRounds = busy() ? 0 : quietRounds + 1;
    }
    _stopLoops();
    m_client.reset();
}

bool KdsController::busy() const
{
    return (m_client && m_client->requestsUnderWay() > 0) || m_flushing || !m_tapRuns.isEmpty()
        || !m_actsInFlight.isEmpty();
}

const Strings &KdsController::strings() const
{
    return stringsFor(m_language.code());
}

QString KdsController::secureStoreMessage() const
{
    return strings().secureStore();
}

void KdsController::setMessage(std::optional<QString> text)
{
    m_message = std::move(text);
}

PinnedClient &KdsController::client() const
{
    if (!m_client)
        const_cast<KdsController *>(this)->m_client = std::make_unique<PinnedClient>();
    return *m_client;
}

KdsApi KdsController::_api(const QString &url, const QString &token) const
{
    return KdsApi(url, &client())
        .withDeviceToken(token)
        .withTimeout(m_requestTimeout)
        .withRoute(_routeOf(url))
        .withLanguage(&m_language);
}

KdsApi KdsController::personClient(const QString &server) const
{
    return KdsApi(server, &client()).withTimeout(m_requestTimeout).withLanguage(&m_language);
}

// ---------------------------------------------------------------- start-up

QCoro::Task<void> KdsController::start()
{
    co_await m_voice->start();

    const std::optional<QString> coreUrl = m_prefs.read(storedKey::coreUrl);
    m_serverUrl = coreUrl.value_or(m_defaultServer);
    m_manualServer = coreUrl.has_value() && !m_join.hasLink();
    currentEdgeFingerprint = m_prefs.read(storedKey::edgeFingerprint);
    m_edgeAway = m_prefs.read(storedKey::edgeAway) == QStringLiteral("1");
    setScreenTheme(m_prefs.read(storedKey::screenTheme).value_or(QStringLiteral("DARK")));

    // Dismissed cancellations: ids up to the first element that is not a text.
    const QJsonDocument seen = QJsonDocument::fromJson(m_prefs.read(storedKey::cancelSeen).value_or(QStringLiteral("[]")).toUtf8());
    if (seen.isArray()) {
        for (const QJsonValue &id : seen.array()) {
            if (!id.isString())
                break;
            m_cancelSeen.insert(id.toString());
        }
    }

    std::optional<QString> token;
    if (const std::optional<QString> oldToken = m_prefs.read(storedKey::oldDeviceToken)) {
        bool moved = true;
        try {
            co_await m_secure->write(storedKey::deviceToken, *oldToken);
        } catch (const SecureStoreError &e) {
            moved = false;
            qDebug().noquote() << "KDS: secure store unwritable, the old token is dropped:" << errorText(e);
            setMessage(strings().secureStore());
        }
        m_prefs.write(storedKey::oldDeviceToken, std::nullopt);
        if (moved)
            token = co_await _readToken();
    } else {
        token = co_await _readToken();
    }

    const QList<QueuedAction> stored = co_await _loadPending();
    m_pending.append(stored);

    if (token) {
        m_api = _api(m_serverUrl, *token);
        co_await _resume();
    }
    m_starting = false;
    notify();
}

QCoro::Task<std::optional<QString>> KdsController::_readToken()
{
    try {
        co_return co_await m_secure->read(storedKey::deviceToken);
    } catch (const SecureStoreError &e) {
        qDebug().noquote() << "KDS: device token unreadable, pairing again:" << errorText(e);
        setMessage(strings().secureStore());
    }
    try {
        co_await m_secure->write(storedKey::deviceToken, std::nullopt);
    } catch (const SecureStoreError &) {
        // The token is given up either way.
    }
    co_return std::nullopt;
}

void KdsController::setScreenTheme(const QString &theme)
{
    if (theme == m_screenTheme)
        return;
    m_screenTheme = theme;
    _screenThemeChanged();
}

void KdsController::_screenThemeChanged()
{
    m_themeChoice.setFallback(m_screenTheme == u"LIGHT" ? KelmarThemeMode::light : KelmarThemeMode::dark);
}

void KdsController::_languageChanged()
{
    const Strings &old = *m_said;
    const Strings &now = strings();
    m_said = &now;
    const auto retranslate = [&](std::optional<QString> &text) {
        if (!text)
            return;
        const std::pair<QString, QString> pairs[] = {
            {old.edgeNotice(), now.edgeNotice()},
            {old.noServerRetrying(), now.noServerRetrying()},
            {old.deviceRevoked(), now.deviceRevoked()},
            {old.secureStore(), now.secureStore()},
            {old.notApplied(QString()), now.notApplied(QString())},
        };
        for (const auto &[from, to] : pairs)
            text->replace(from, to);
    };
    retranslate(m_message);
    retranslate(m_lastError);
    notify();
    if (m_api && m_api->deviceToken() && m_device)
        detach(refresh(), "refresh");
}

// ---------------------------------------------------------------- branch edge server

bool KdsController::onBranchEdge() const
{
    if (const auto &link = m_join.link())
        return !m_serverUrl.isEmpty() && m_serverUrl != link->serverUrl();
    const QUrl url(m_serverUrl);
    return url.isValid() && !url.host().isEmpty() && isLocalHost(url.host());
}

QString KdsController::edgeNotice() const
{
    return strings().edgeNotice();
}

QString KdsController::_routeOf(const QString &url) const
{
    if (const auto &link = m_join.link())
        return url == link->serverUrl() ? QStringLiteral("CLOUD") : QStringLiteral("EDGE");
    const QUrl parsed(url);
    return isLocalHost(parsed.host()) ? QStringLiteral("EDGE") : QStringLiteral("CLOUD");
}

void KdsController::_setEdgeAway(bool away)
{
    m_edgeAway = away;
    m_prefs.write(storedKey::edgeAway, away ? std::optional<QString>(QStringLiteral("1")) : std::nullopt);
}

std::optional<QString> KdsController::_restingMessage() const
{
    if (m_edgeAway && !onBranchEdge())
        return edgeNotice();
    return std::nullopt;
}

QString KdsController::_withEdge(const QString &text) const
{
    const auto resting = _restingMessage();
    return resting ? *resting + QStringLiteral(". ") + text : text;
}

std::optional<QString> KdsController::_withoutEdge(const std::optional<QString> &text) const
{
    if (!text)
        return std::nullopt;
    const QString notice = edgeNotice();
    if (*text == notice)
        return std::nullopt;
    const QString prefix = notice + QStringLiteral(". ");
    if (text->startsWith(prefix))
        return text->mid(prefix.size());
    return text;
}

QCoro::Task<void> KdsController::_useBranchEdge()
{
    if (!m_join.hasLink() || !m_device || !m_api || onBranchEdge())
        co_return;
    const DeviceInfo device = *m_device;
    if (!device.branchEdgeUrl) {
        if (m_edgeAway) {
            _setEdgeAway(false);
            m_message = _withoutEdge(m_message);
            m_lastError = _withoutEdge(m_lastError);
        }
        co_return;
    }
    if (!device.branchEdgeFingerprint || !device.branchEdgeUrl->startsWith(QStringLiteral("https://")))
        co_return;
    QString edgeUrl;
    try {
        edgeUrl = normalizeServerUrl(*device.branchEdgeUrl);
    } catch (const ServerAddressError &) {
        co_return;
    }
    currentEdgeFingerprint = *device.branchEdgeFingerprint;
    m_prefs.write(storedKey::edgeFingerprint, *device.branchEdgeFingerprint);

    const std::optional<QString> token = m_api->deviceToken();
    if (!token)
        co_return;
    const KdsApi edge = _api(edgeUrl, *token);
    try {
        const QJsonValue reply = co_await edge.get(QStringLiteral("/devices/me"));
        if (DeviceInfo::fromJson(reply.toObject()).id != device.id)
            co_return;
    } catch (...) {
        co_return;
    }
    m_api = edge;
    m_serverUrl = edgeUrl;
    m_prefs.write(storedKey::coreUrl, edgeUrl);
    if (m_edgeAway) {
        _setEdgeAway(false);
        if (m_message && m_message->startsWith(edgeNotice()))
            m_message.reset();
        m_lastError = _withoutEdge(m_lastError);
    }
}

QCoro::Task<bool> KdsController::_leaveSilentEdge()
{
    const auto &link = m_join.link();
    if (!link || !m_api || !m_api->deviceToken() || !onBranchEdge())
        co_return false;
    const QString cloudUrl = link->serverUrl();
    const KdsApi cloud = _api(cloudUrl, *m_api->deviceToken());
    try {
        const QJsonValue reply = co_await cloud.get(QStringLiteral("/devices/me"));
        const DeviceInfo probe = DeviceInfo::fromJson(reply.toObject());
        if (m_device && probe.id != m_device->id)
            co_return false;
    } catch (...) {
        co_return false;
    }
    m_api = cloud;
    m_serverUrl = cloudUrl;
    m_prefs.write(storedKey::coreUrl, cloudUrl);
    _setEdgeAway(true);
    setMessage(edgeNotice());
    _connectRealtime();
    notify();
    co_return true;
}

QCoro::Task<void> KdsController::_followMove()
{
    if (onBranchEdge()) {
        const bool left = co_await _leaveSilentEdge();
        if (left) {
            if (!m_device)
                co_await _resume();
            else
                co_await refresh();
        }
        co_return;
    }
    if (!m_api)
        co_return;
    const bool moved = co_await followNetworkMove();
    if (moved) {
        if (!m_api || !m_api->deviceToken())
            co_return;
        m_api = _api(m_serverUrl, *m_api->deviceToken());
        if (!m_device) {
            co_await _resume();
        } else {
            _connectRealtime();
            co_await refresh();
        }
    }
}

QCoro::Task<bool> KdsController::followNetworkMove()
{
    const std::optional<QString> moved = co_await m_join.followMove();
    if (!moved)
        co_return false;
    m_serverUrl = *moved;
    m_prefs.write(storedKey::coreUrl, *moved);
    notify();
    co_return true;
}
