/*
 * Follows the controller, language, theme, update checker and network theme, and passes their
 * changes on as the signals the QML properties notify with. Most getters read the source afresh at
 * each call; the current screen, the snack bar and the key map are held here. Actions started from
 * the views go through one coroutine, which awaits them and turns an exception into a snack bar
 * message. The update checker and the network theme are attached after construction and may be
 * absent, so their getters have fallbacks.
 */
#include "app/ui/core/kds_screen.h"

#include "kit/i18n/kelmar_language.h"
#include "kit/i18n/kelmar_strings.h"
#include "app/i18n/strings.h"
#include "app/kitchen/codes.h"
#include "app/state/kds_controller.h"
#include "app/state/prefs_store.h"
#include "kit/theme/network_theme_controller.h"
#include "kit/theme/theme_choice.h"
#include "app/ui/core/error_text.h"
#include "kit/update/kelmar_update.h"

#include <QDebug>

namespace {

// Awaits the action and returns whether it succeeded, even when nobody is left to be told. The
// screen and the context may be destroyed while it is suspended, so both are held as QPointer and
// looked at only after the await. watchContext tells a caller that gave no context from one whose
// context has since gone, as both leave a null pointer.
QCoro::Task<bool> guarded(QPointer<KdsScreen> screen, QPointer<QObject> context, bool watchContext,
                          QCoro::Task<void> action, std::function<void()> succeeded)
{
    std::exception_ptr failure;
    try {
        co_await std::move(action);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        if (succeeded && screen && (!watchContext || context))
            succeeded();
        co_return true;
    }
    if (screen && (!watchContext || context))
        screen->showError(failure);
    co_return false;
}

} // namespace

KdsScreen::KdsScreen(KdsController &controller, KelmarThemeChoice &themeChoice, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_themeChoice(themeChoice)
{
    // Set directly, so that update() later compares with the real starting state and signals only
    // a true change.
    m_screen = screenOf(controller);
    m_snackTimer.setSingleShot(true);
    m_snackTimer.setInterval(6000);
    connect(&m_snackTimer, &QTimer::timeout, this, &KdsScreen::hideSnack);
    connect(&controller, &KdsController::changed, this, &KdsScreen::update);
    connect(&controller.language(), &KelmarLanguage::changed, this, &KdsScreen::languageChanged);
    connect(&themeChoice, &KelmarThemeChoice::changed, this, &KdsScreen::themeChanged);
    m_placesTimer.setSingleShot(true);
    m_placesTimer.setInterval(20'000);
    // A single-shot timer is already inactive when it times out, so placesShown() reads false by
    // the time the views hear of it.
    connect(&m_placesTimer, &QTimer::timeout, this, &KdsScreen::placesShownChanged);
    QStringList keyErrors;
    m_keyMap = KdsKeyMap::parse(controller.prefs().read(QStringLiteral("kds.keyMap")).value_or(QString()), &keyErrors);
    // Faults in the setting are only logged; the map that parse returned stays in use.
    for (const QString &error : keyErrors)
        qWarning("KDS: the key map kds.keyMap: %s", qPrintable(error));
    // The table is fetched through a function rather than handed over once, so each call gets the
    // language current at that moment; the languageChanged connection below makes the view refresh
    // its texts.
    m_updateView = new UpdateView([this]() -> const KelmarStrings & { return strings().common(); }, this);
    connect(this, &KdsScreen::languageChanged, m_updateView, &UpdateView::refresh);
    m_support = new SupportBundleModel([this]() -> const Strings & { return strings(); }, this);
    connect(this, &KdsScreen::languageChanged, m_support, &SupportBundleModel::retranslate);
}

KdsScreen::~KdsScreen() = default;

KdsScreen::Screen KdsScreen::screenOf(const KdsController &c)
{
    // The order decides: starting comes before everything else, then a token with a known device
    // picks the screen by the device's kind, with Board for any other kind. Without a token it is
    // Bind; a token whose device is not known gives Offline.
    if (c.starting())
        return Launch;
    const bool token = c.api() && c.api()->deviceToken();
    if (token && c.device()) {
        if (c.device()->kind == kds::deviceKind::station)
            return Station;
        if (c.device()->kind == kds::deviceKind::assembly)
            return Assembly;
        return Board;
    }
    if (!token)
        return Bind;
    return Offline;
}

void KdsScreen::update()
{
    const Screen next = screenOf(m_controller);
    if (next != m_screen) {
        // Stored before the signal, so that a listener reading screen() gets the new value. The
        // general changed() follows on every notification, whether or not the screen is another
        // one.
        m_screen = next;
        emit screenChanged();
    }
    emit changed();
}

void KdsScreen::setUpdate(KelmarUpdate *update)
{
    if (update == m_update)
        return;
    // The old checker is let go first, or its signals would still reach this screen after the
    // switch. The pointer is null when none was set or when the checker has been destroyed.
    if (m_update)
        disconnect(m_update, nullptr, this, nullptr);
    m_update = update;
    if (m_update) {
        connect(m_update, &KelmarUpdate::changed, this, &KdsScreen::updateChanged);
        connect(m_update, &KelmarUpdate::progressChanged, this, &KdsScreen::updateChanged);
    }
    m_updateView->setUpdate(update);
    emit updateChanged();
}

KelmarUpdate *KdsScreen::updateChecker() const
{
    return m_update.data();
}

QString KdsScreen::appVersion() const
{
    return m_update ? m_update->version() : QString();
}

int KdsScreen::appBuild() const
{
    return m_update ? m_update->build() : 0;
}

void KdsScreen::setNetworkTheme(NetworkThemeController *networkTheme)
{
    if (networkTheme == m_networkTheme)
        return;
    if (m_networkTheme)
        disconnect(m_networkTheme, nullptr, this, nullptr);
    m_networkTheme = networkTheme;
    if (m_networkTheme)
        connect(m_networkTheme, &NetworkThemeController::changed, this, &KdsScreen::networkThemeChanged);
    emit networkThemeChanged();
}

NetworkThemeController *KdsScreen::networkTheme() const
{
    return m_networkTheme;
}

QByteArray KdsScreen::networkLogo() const
{
    return m_networkTheme ? m_networkTheme->logoBytes() : QByteArray();
}

bool KdsScreen::hasNetworkLogo() const
{
    return m_networkTheme && m_networkTheme->hasLogo();
}

bool KdsScreen::testServer() const
{
    return m_update && m_update->testServer();
}

QString KdsScreen::language() const
{
    return m_controller.language().code();
}

QString KdsScreen::message() const
{
    return m_controller.message().value_or(QString());
}

int KdsScreen::themeMode() const
{
    return int(m_themeChoice.mode());
}

const Strings &KdsScreen::strings() const
{
    return stringsFor(m_controller.language().code());
}

void KdsScreen::retryNow()
{
    run(this, m_controller.retryNow());
}

void KdsScreen::unpair()
{
    run(this, m_controller.unpair());
}

QVariantMap KdsScreen::unpairConfirmation() const
{
    const Strings &s = strings();
    return {{QStringLiteral("key"), QStringLiteral("confirmUnpair")},
            {QStringLiteral("title"), s.unpairTitle()},
            {QStringLiteral("text"), s.unpairText()},
            {QStringLiteral("action"), s.unpairAction()},
            {QStringLiteral("danger"), true}};
}

void KdsScreen::chooseLanguage(const QString &code)
{
    m_controller.language().choose(code);
}

void KdsScreen::chooseTheme(int mode)
{
    // The number comes from the views, so one outside the three modes is dropped before the cast
    // to the enum.
    if (mode < 0 || mode > 2)
        return;
    m_themeChoice.choose(KelmarThemeMode(mode));
}

void KdsScreen::hideSnack()
{
    m_snackTimer.stop();
    // With nothing shown there is no signal; a second call is harmless.
    if (m_snackText.isEmpty())
        return;
    m_snackText.clear();
    emit snackChanged();
}

void KdsScreen::showError(const std::exception_ptr &error)
{
    showText(errorText(error, strings()));
}

void KdsScreen::showNotice(const QString &text)
{
    show(text, false);
}

void KdsScreen::showText(const QString &text)
{
    show(text, true);
}

void KdsScreen::show(const QString &text, bool error)
{
    m_snackError = error;
    m_snackText = text;
    // Rises with each message, so the views can tell the same text shown twice from one that
    // simply stayed.
    ++m_snackSerial;
    // Starting a running timer restarts it, giving a replacing message its full time.
    m_snackTimer.start();
    emit snackChanged();
}

void KdsScreen::run(QObject *context, QCoro::Task<void> action, std::function<void()> succeeded)
{
    // Whether a context was given is settled here, while the raw pointer is still at hand. The
    // returned task is dropped, which does not stop the coroutine.
    guarded(this, context, context != nullptr, std::move(action), std::move(succeeded));
}

QCoro::Task<bool> KdsScreen::guard(QObject *context, QCoro::Task<void> action)
{
    return guarded(this, context, context != nullptr, std::move(action), {});
}

void KdsScreen::keyMapUsed()
{
    // Read before the start, which makes the timer active: a key pressed while the places show
    // only prolongs them, without another signal.
    const bool was = m_placesTimer.isActive();
    m_placesTimer.start();
    if (!was)
        emit placesShownChanged();
}
