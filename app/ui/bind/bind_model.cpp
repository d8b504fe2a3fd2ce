/*
 * Derives the entry page from the controller's state and builds the form that page needs. A change
 * of the screen runs update, which rebuilds the forms when the page differs and then emits
 * changed, and the forms pass that on to refresh their texts. The forms reach the controller
 * through callbacks that hold guarded pointers, because an operation may end after the model is
 * gone. Network details and confirmations are read from the controller at the time of the call.
 */
#include "app/ui/bind/bind_model.h"

#include "kit/connect/network_initial.h"
#include "kit/connect/network_join.h"
#include "app/ui/bind/bind_failure.h"
#include "kit/connect/ui/connection_form.h"
#include "kit/connect/ui/place_form.h"
#include "kit/connect/ui/sign_in_form.h"
#include "kit/i18n/kelmar_strings.h"
#include "app/i18n/strings.h"
#include "app/state/kds_controller.h"
#include "app/ui/core/error_text.h"
#include "app/ui/core/kds_screen.h"

#include <QQmlEngine>

KelmarBindModel::KelmarBindModel(QObject *parent)
    : KelmarEntryModel(parent)
{
}

KelmarBindModel::~KelmarBindModel() = default;

void KelmarBindModel::setScreen(KdsScreen *screen)
{
    if (screen == m_screen)
        return;
    if (m_screen)
        disconnect(m_screen, nullptr, this, nullptr);
    // The join object is a sender of its own, so dropping the screen's connections doesn't cover
    // it; the stored handle does.
    disconnect(m_joinConnection);
    m_screen = screen;
    if (m_screen) {
        connect(m_screen, &KdsScreen::changed, this, &KelmarBindModel::update);
        connect(m_screen, &KdsScreen::languageChanged, this, &KelmarBindModel::changed);
        connect(m_screen, &KdsScreen::networkThemeChanged, this, &KelmarBindModel::changed);
        // The joined network's name and logo show on the sign-in page.
        m_joinConnection = connect(&m_screen->controller().join(), &NetworkJoin::changed, this, &KelmarBindModel::changed);
    }
    emit screenChanged();
    // Forces a rebuild even if the new screen calls for the same page, because the existing forms
    // hold the previous screen's controller.
    m_built = false;
    update();
}

const Strings &KelmarBindModel::strings() const
{
    // The fallback keeps texts available before a screen is set and after it is destroyed.
    return m_screen ? m_screen->strings() : Strings::instance();
}

KelmarLanguage *KelmarBindModel::language() const
{
    return m_screen ? &m_screen->controller().language() : nullptr;
}

KelmarBindModel::Page KelmarBindModel::pageOf(bool revoked, bool adminSignedIn)
{
    // Revocation wins over a signed-in administrator: pageOf(true, true) gives Unbound.
    if (revoked)
        return Unbound;
    return adminSignedIn ? Place : SignIn;
}

void KelmarBindModel::update()
{
    if (!m_screen)
        return;
    const KdsController &c = m_screen->controller();
    const Page page = pageOf(c.revoked(), c.admin().has_value());
    // Forms are replaced on a change of page alone, so other changes of the screen leave what was
    // typed in place. The built flag covers the first run, when m_page already reads SignIn but no
    // form exists.
    if (!m_built || page != m_page) {
        m_page = page;
        m_built = true;
        rebuild();
        emit pageChanged();
    }
    emit changed();
}

void KelmarBindModel::rebuild()
{
    // A page's state is lost when it closes.
    if (m_signIn)
        m_signIn->deleteLater();
    // Deletion waits for the event loop, so a form whose own signal or callback led here is not
    // destroyed while it is still running.
    if (m_place)
        m_place->deleteLater();
    // Cleared at once, because the guarded pointers would go on giving out the old forms until the
    // deferred deletion.
    m_signIn = nullptr;
    m_place = nullptr;
    KdsController &c = m_screen->controller();
    const QPointer<KdsController> controller(&c);
    const QPointer<KelmarBindModel> self(this);
    if (m_page == SignIn) {
        auto failed = [self](std::exception_ptr error) {
            // The handler can run after the model is gone, hence the choice of strings at each
            // use.
            KelmarSignInFailed failure = kelmarBindFailure(error, self ? self->strings() : Strings::instance());
            // Told again in the language of the moment after a switch.
            failure.retell = [self, error](const KelmarStrings &) {
                // Works from the captured exception rather than from the finished message, which
                // could not be translated again.
                return kelmarBindFailure(error, self ? self->strings() : Strings::instance()).message;
            };
            return failure;
        };
        m_signIn = new KelmarSignInForm(
            [controller, failed](QString phone, QString password) -> KelmarSignInNext {
                return controller->signInAdmin(std::move(phone), std::move(password), failed);
            },
            [self]() -> const KelmarStrings & { return (self ? self->strings() : Strings::instance()).common(); },
            this);
        // Keeps the QML engine from collecting the form; its life ends with rebuild or with the
        // model, its parent.
        QQmlEngine::setObjectOwnership(m_signIn, QQmlEngine::CppOwnership);
        connect(m_signIn, &KelmarSignInForm::serviceTaps, this, &KelmarBindModel::serviceTaps);
        // Passes the model's changes on, including a switch of language, so that the form's
        // bindings read their texts again.
        connect(this, &KelmarBindModel::changed, m_signIn, &KelmarSignInForm::changed);
    } else if (m_page == Place && c.admin()) {
        // Read at every use, so the page follows a switch of the language at once.
        auto texts = [self, name = c.admin()->displayName]() -> KelmarPlaceForm::Texts {
            const KelmarStrings &s = (self ? self->strings() : Strings::instance()).common();
            return {s.bindSignedInAs(name), s.bindAction(), s.binding()};
        };
        // The branches are handed over as they stand when the page is built; a later change of the
        // administrator's data doesn't rebuild the form while the page stays Place.
        m_place = new KelmarPlaceForm(
            c.admin()->branches,
            [controller](QString branchId) { return controller->bindOptions(std::move(branchId)); },
            [controller, self](QString branchId, KelmarBindOption option,
                               QString name) -> QCoro::Task<std::optional<QString>> {
                // The form expects the outcome as a value: no text means bound, a text is the
                // failure to show. Nothing thrown by the bind call leaves this coroutine as an
                // exception.
                try {
                    co_await controller->bind(std::move(branchId), std::move(option), std::move(name));
                } catch (...) {
                    co_return errorText(std::current_exception(), self ? self->strings() : Strings::instance());
                }
                co_return std::nullopt;
            },
            [self](std::exception_ptr error) {
                return errorText(error, self ? self->strings() : Strings::instance());
            },
            texts, this);
        QQmlEngine::setObjectOwnership(m_place, QQmlEngine::CppOwnership);
        connect(this, &KelmarBindModel::changed, m_place, &KelmarPlaceForm::changed);
    }
}

const KelmarStrings &KelmarBindModel::texts() const
{
    return strings().common();
}

bool KelmarBindModel::hasNetwork() const
{
    // The link is read by the functions below just after this test holds, as there is none to read
    // without a joined network.
    return m_screen && m_screen->controller().join().hasLink();
}

QString KelmarBindModel::networkLine() const
{
    return hasNetwork() ? strings().common().network(m_screen->controller().join().link()->name()) : QString();
}

QString KelmarBindModel::networkInitial() const
{
    return hasNetwork() ? kelmarNetworkInitial(m_screen->controller().join().link()->name()) : QString();
}

QString KelmarBindModel::networkName() const
{
    return hasNetwork() ? m_screen->controller().join().link()->name() : QString();
}

QByteArray KelmarBindModel::networkLogo() const
{
    // A network may have no logo; that case and the lack of a network both give empty bytes.
    return hasNetwork() ? m_screen->controller().join().link()->logo().value_or(QByteArray()) : QByteArray();
}

QByteArray KelmarBindModel::themeLogo() const
{
    return m_screen ? m_screen->networkLogo() : QByteArray();
}

QString KelmarBindModel::notice() const
{
    return m_screen ? m_screen->controller().message().value_or(QString()) : QString();
}

void KelmarBindModel::bindAgain()
{
    if (m_screen)
        m_screen->controller().bindAgain();
}

void KelmarBindModel::otherAdmin()
{
    // The screen runs the task with this model as its context, so the call returns without waiting
    // for the sign-out to end.
    if (m_screen)
        m_screen->run(this, m_screen->controller().otherAdmin());
}

QVariantMap KelmarBindModel::notMineConfirmation() const
{
    const KelmarStrings &s = strings().common();
    const QString name = hasNetwork() ? m_screen->controller().join().link()->name() : QString();
    // The keys are what the view looks up, so renaming one here means renaming it there too.
    return {{QStringLiteral("key"), QStringLiteral("confirmNotMine")},
            {QStringLiteral("title"), s.changeNetworkTitle()},
            {QStringLiteral("text"), s.changeNetworkText(name.isEmpty() ? std::nullopt : std::optional<QString>(name))},
            {QStringLiteral("action"), s.changeNetworkAction()},
            {QStringLiteral("danger"), true}};
}

void KelmarBindModel::leaveNetwork()
{
    if (m_screen)
        m_screen->run(this, m_screen->controller().leaveNetwork());
}

KelmarConnectionForm *KelmarBindModel::openConnectionSettings()
{
    if (!m_screen)
        return nullptr;
    // One settings form exists at a time: opening again discards the earlier one with its input.
    if (m_connection)
        m_connection->deleteLater();
    KdsController &c = m_screen->controller();
    const QPointer<KdsController> controller(&c);
    const QPointer<KelmarBindModel> self(this);
    // With a joined network the field starts empty instead of showing the server address in use.
    const QString current = c.join().hasLink() ? QString() : c.serverUrl();
    m_connection = new KelmarConnectionForm(
        current,
        [controller, self](QString address) -> QCoro::Task<std::optional<QString>> {
            // Every failure stays on the page as its text: an address the rules refuse gets the
            // address texts, anything else the general text.
            std::optional<QString> problem;
            try {
                co_await controller->connectByAddress(address);
            } catch (...) {
                problem = errorText(std::current_exception(), self ? self->strings() : Strings::instance());
            }
            // Empty after a successful connection, which tells the form that there is nothing to
            // show.
            co_return problem;
        },
        this);
    QQmlEngine::setObjectOwnership(m_connection, QQmlEngine::CppOwnership);
    // The form removes itself when finished, and the guarded m_connection then turns null, so the
    // next opening finds nothing to discard.
    connect(m_connection, &KelmarConnectionForm::finished, m_connection, &QObject::deleteLater);
    return m_connection;
}
