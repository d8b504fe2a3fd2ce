/*
 * Puts the parts together around one shared state, restores that state at start-up, and winds
 * everything down in a fixed order at the end. Between those two points most calls go straight to
 * the part that does the work, while plain state is read from m_state, which the parts change
 * through their context. Parts report a change through the callback given to them here, which
 * emits `changed`. start() has to run before a stored binding takes effect, because it is what
 * reads the token and creates the API client.
 */
#include "app/state/kds_controller.h"

#include "app/i18n/strings.h"
#include "app/state/controller_parts.h"
#include "app/state/prefs_store.h"
#include "app/state/secure_store.h"
#include "app/state/shared_run.h"
#include "app/state/stored_keys.h"
#include "app/voice/kds_voice.h"
#include "kit/connect/network_join.h"
#include "kit/i18n/kelmar_language.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

namespace {

// what() is read as UTF-8, so text outside ASCII reaches the log intact.
QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

// The order of the members matters: the parts take references to the secure store, the voice and
// the state, so these are declared, and therefore built, before m_parts and destroyed after it.
// The secure store is moved out of the options first; the parts get it by reference and not from
// the options they receive.
KdsController::KdsController(KelmarLanguage &language, NetworkJoin &join, PrefsStore &prefs,
                             KelmarThemeChoice &themeChoice, Options options, QObject *parent)
    : QObject(parent)
    , m_language(language)
    , m_join(join)
    , m_prefs(prefs)
    , m_secure(options.secure ? std::move(options.secure) : SecureStore::platform())
    , m_voice(std::make_unique<KdsVoice>(
          [&prefs] { return prefs.read(VoiceSettings::storeKey()); },
          [&prefs](const QString &text) { prefs.write(VoiceSettings::storeKey(), text); },
          options.speaker ? options.speaker() : std::unique_ptr<Speaker>()))
    , m_defaultServer(options.defaultServer)
    , m_parts(std::make_unique<KdsControllerParts>(language, join, prefs, themeChoice, *m_secure, *m_voice, m_state,
                                                   options, [this] { emit changed(); }))
{
    connect(&m_parts->taps, &KdsTapQueue::actionAccepted, this, &KdsController::actionAccepted);
    connect(&m_language, &KelmarLanguage::changed, this, [this] { _languageChanged(); });
}

KdsController::~KdsController()
{
    // Operations under way end before the members go: without a client for the device no new
    // request starts, and the ones already sent finish (or fail) here while everything is alive.
    // The program destroys its controller only after the event loop ended; tests do it sooner.
    m_parts->loop._close();
    // With the API client gone, `api` is empty for code that resumes during the rounds below.
    m_state.api.reset();
    QElapsedTimer waited;
    waited.start();
    // One idle round can fall between two steps of an operation, so three in a row are required.
    // Idle, idle, busy puts the count back to 0, and three more idle rounds are then needed. The
    // limit of 3000 ms ends the wait even if something stays busy.
    int quietRounds = 0;
    while (quietRounds < 3 && waited.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        quietRounds = _busy() ? 0 : quietRounds + 1;
    }
    m_parts->loop._stopLoops();
    // Comes last because _busy() asks the context about this client on each round of the wait.
    m_parts->context.dropClient();
}

bool KdsController::_busy() const
{
    // The taps are asked separately because their work can be under way while no request is.
    return m_parts->context.requesting() || m_parts->taps._busy();
}

const Strings &KdsController::strings() const
{
    return stringsFor(m_language.code());
}

std::optional<QString> KdsController::message() const
{
    if (!m_state.message)
        return std::nullopt;
    // The state holds a message key, so the same message can be read in another language later.
    return kdsMessageText(*m_state.message, strings());
}

std::optional<QString> KdsController::lastError() const
{
    if (!m_state.lastError)
        return std::nullopt;
    return kdsMessageText(*m_state.lastError, strings());
}

QString KdsController::secureStoreMessage() const
{
    return strings().secureStore();
}

PinnedClient &KdsController::client() const
{
    return m_parts->context.client();
}

// ---------------------------------------------------------------- start-up

QCoro::Task<void> KdsController::start()
{
    co_await m_voice->start();

    const std::optional<QString> coreUrl = m_prefs.read(storedKey::coreUrl);
    // A stored address wins over the default one from the options.
    m_state.serverUrl = coreUrl.value_or(m_defaultServer);
    // An address counts as typed by hand only when one is stored and no network link exists. With
    // a stored address and a link this is false, and so it is when only the default address is in
    // use.
    m_state.manualServer = coreUrl.has_value() && !m_join.hasLink();
    m_parts->edge._restore();
    m_parts->context.setScreenTheme(m_prefs.read(storedKey::screenTheme).value_or(QStringLiteral("DARK")));
    m_parts->taps._restoreSeen();

    std::optional<QString> token;
    // A token found under the old prefs key is moved to the secure store once; later starts go
    // directly to the other branch.
    if (const std::optional<QString> oldToken = m_prefs.read(storedKey::oldDeviceToken)) {
        bool moved = true;
        try {
            co_await m_secure->write(storedKey::deviceToken, *oldToken);
        } catch (const SecureStoreError &e) {
            moved = false;
            qDebug().noquote() << "KDS: secure store unwritable, the old token is dropped:" << errorText(e);
            m_state.message = KdsMessage(KdsMessage::Key::secureStore);
        }
        // Removed even when the move failed, so the token does not stay in the prefs. In that case
        // `token` stays empty and the screen starts without a binding.
        m_prefs.write(storedKey::oldDeviceToken, std::nullopt);
        // The token is read back and not taken from oldToken, so the device resumes only with a
        // token the store can return.
        if (moved)
            token = co_await _readToken();
    } else {
        token = co_await _readToken();
    }

    // Runs with or without a token, and before _resume(), so the queued taps are in place when the
    // loop starts working.
    co_await m_parts->taps._restorePending();

    if (token) {
        m_state.api = m_parts->edge._api(m_state.serverUrl, *token);
        co_await m_parts->loop._resume();
    }
    // Cleared only after the resume has finished, so `starting` covers the whole restore.
    m_state.starting = false;
    emit changed();
}

// Gives the stored token, or none when nothing is stored or the store fails. Only SecureStoreError
// is handled here; other exceptions reach start().
QCoro::Task<std::optional<QString>> KdsController::_readToken()
{
    try {
        co_return co_await m_secure->read(storedKey::deviceToken);
    } catch (const SecureStoreError &e) {
        qDebug().noquote() << "KDS: device token unreadable, pairing again:" << errorText(e);
        m_state.message = KdsMessage(KdsMessage::Key::secureStore);
    }
    // The entry is cleared outside the handler above because C++ does not allow co_await inside a
    // catch block. A successful read has already returned, so this point is reached only after a
    // failure.
    try {
        co_await m_secure->write(storedKey::deviceToken, std::nullopt);
    } catch (const SecureStoreError &) {
        // The token is given up either way.
    }
    co_return std::nullopt;
}

void KdsController::_languageChanged()
{
    // The messages are put into words when they are read: the screens only need to read again.
    // Texts from the server come again in the new language with the next refresh.
    emit changed();
    // Needs a device token and known device details, so an unbound screen sends nothing. The
    // refresh is detached because this handler is a plain function and cannot await it.
    if (m_state.api && m_state.api->deviceToken() && m_state.device)
        detach(m_parts->loop.refresh(), "refresh");
}

// ---------------------------------------------------------------- the parts' state and operations

bool KdsController::edgeAway() const
{
    return m_parts->edge.edgeAway();
}

bool KdsController::live() const
{
    return m_parts->loop.live();
}

bool KdsController::revoked() const
{
    return m_parts->binding.revoked();
}

// Refers to the queue's own list, which can change while a caller is suspended; copy it to keep it
// across a co_await.
const QList<QueuedAction> &KdsController::pending() const
{
    return m_parts->taps.pending();
}

// Hands back the loop's own task without awaiting it, so errors reach whoever awaits the result.
// The other forwarding functions that return a task work the same way.
QCoro::Task<void> KdsController::refresh()
{
    return m_parts->loop.refresh();
}

QCoro::Task<void> KdsController::retryNow()
{
    return m_parts->loop.retryNow();
}

QCoro::Task<void> KdsController::markDish(KitchenTask task, TaskItem item)
{
    return m_parts->taps.markDish(std::move(task), std::move(item));
}

QCoro::Task<void> KdsController::act(QString taskId, QString step, QJsonObject body)
{
    return m_parts->taps.act(std::move(taskId), std::move(step), std::move(body));
}

QCoro::Task<void> KdsController::undoLastTap()
{
    return m_parts->taps.undoLastTap();
}

std::optional<DishTap> KdsController::lastTap() const
{
    return m_parts->taps.lastTap();
}

std::optional<QDateTime> KdsController::undoUntil() const
{
    return m_parts->taps.undoUntil();
}

QCoro::Task<void> KdsController::dismissCancelled(QString taskId)
{
    return m_parts->taps.dismissCancelled(std::move(taskId));
}

QList<KitchenTask> KdsController::cancelledToSee() const
{
    return m_parts->taps.cancelledToSee();
}

bool KdsController::onBranchEdge() const
{
    return m_parts->edge.onBranchEdge();
}

QString KdsController::edgeNotice() const
{
    return m_parts->edge.edgeNotice();
}

QCoro::Task<bool> KdsController::followNetworkMove()
{
    return m_parts->edge.followNetworkMove();
}

// A reference into the binding, emptied or replaced as the sign-in proceeds; the same holds for
// the three getters that follow.
const std::optional<BindingAdmin> &KdsController::admin() const
{
    return m_parts->binding.admin();
}

const std::optional<KelmarPhoneCode> &KdsController::phoneCode() const
{
    return m_parts->binding.phoneCode();
}

const std::optional<QJsonObject> &KdsController::backupPending() const
{
    return m_parts->binding.backupPending();
}

const std::optional<KelmarPhoneSigned> &KdsController::passwordPending() const
{
    return m_parts->binding.passwordPending();
}

std::optional<QString> KdsController::signInServer() const
{
    return m_parts->binding.signInServer();
}

// Returns its first reply directly and not as a task; `failed` is handed on for errors that come
// in later steps.
KelmarSignInNext KdsController::signInAdmin(QString phone, QString password,
                                            std::function<KelmarSignInFailed(std::exception_ptr)> failed)
{
    return m_parts->binding.signInAdmin(std::move(phone), std::move(password), std::move(failed));
}

QCoro::Task<QList<KelmarBindOption>> KdsController::bindOptions(std::optional<QString> restaurantId)
{
    return m_parts->binding.bindOptions(std::move(restaurantId));
}

// The binding takes these arguments by value. That matters because this function returns while the
// task may still be running, and its own parameters are gone by then.
QCoro::Task<void> KdsController::bind(QString restaurantId, KelmarBindOption option, QString name)
{
    return m_parts->binding.bind(std::move(restaurantId), std::move(option), std::move(name));
}

QCoro::Task<void> KdsController::otherAdmin()
{
    return m_parts->binding.otherAdmin();
}

void KdsController::bindAgain()
{
    m_parts->binding.bindAgain();
}

QCoro::Task<void> KdsController::unpair()
{
    return m_parts->binding.unpair();
}

QCoro::Task<void> KdsController::leaveNetwork()
{
    return m_parts->binding.leaveNetwork();
}

QCoro::Task<void> KdsController::connectByAddress(QString address)
{
    return m_parts->binding.connectByAddress(std::move(address));
}
