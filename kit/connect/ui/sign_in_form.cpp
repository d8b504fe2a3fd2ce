/*
 * Holds the state of a sign-in that moves from step to step, and derives from it the texts the
 * views show. An action first checks the busy flag and the current step, then passes a request to
 * attempt(), which waits for the reply and hands it to apply(). There the reply is stored and the
 * step set; the stored reply carries the callback that the next action will call. Views re-read
 * the properties on changed(), while the copied notice has its own signal and timer.
 */
#include "kit/connect/ui/sign_in_form.h"

#include <type_traits>

#include "kit/connect/network_initial.h"
#include "kit/connect/phone_rules.h"
#include "kit/i18n/kelmar_strings.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

KelmarSignInForm::KelmarSignInForm(Submit submit, StringsOf strings, QObject *parent)
    : QObject(parent)
    , m_submit(std::move(submit))
    , m_strings(std::move(strings))
{
    // copiedShown() reads whether this timer is running. A single-shot timer is already stopped
    // when it emits timeout, so views that re-read on copiedChanged get false.
    m_copiedTimer.setSingleShot(true);
    m_copiedTimer.setInterval(2000);
    connect(&m_copiedTimer, &QTimer::timeout, this, &KelmarSignInForm::copiedChanged);
}

void KelmarSignInForm::setPhone(const QString &text)
{
    if (text == m_phone)
        return;
    m_phone = text;
    emit changed();
}

void KelmarSignInForm::setPassword(const QString &text)
{
    if (text == m_password)
        return;
    m_password = text;
    emit changed();
}

void KelmarSignInForm::setNewPassword(const QString &text)
{
    if (text == m_newPassword)
        return;
    m_newPassword = text;
    m_fieldErrors.remove(QStringLiteral("newPassword"));
    emit changed();
}

void KelmarSignInForm::setRepeat(const QString &text)
{
    if (text == m_repeat)
        return;
    m_repeat = text;
    m_fieldErrors.remove(QStringLiteral("repeat"));
    emit changed();
}

void KelmarSignInForm::setShowPassword(bool shown)
{
    if (shown == m_showPassword)
        return;
    m_showPassword = shown;
    emit changed();
}

QString KelmarSignInForm::passwordToggleText() const
{
    return m_showPassword ? strings().hidePassword() : strings().showPassword();
}

QString KelmarSignInForm::passwordError() const
{
    // One stored failure serves the field texts and the problem box. Its atPassword flag picks the
    // place: true puts it at the password or code field, false in problem(), so it doesn't show in
    // both.
    return m_step == Password && m_failure && m_failure->atPassword ? m_failure->text(strings()) : QString();
}

QString KelmarSignInForm::codeError() const
{
    // The new-password step keeps its errors by field name in m_fieldErrors, so its code error
    // comes from there and not from m_failure.
    if (m_step == NewPassword)
        return m_fieldErrors.value(QStringLiteral("code"));
    return (m_step == Code || m_step == Enrol) && m_failure && m_failure->atPassword ? m_failure->text(strings()) : QString();
}

QString KelmarSignInForm::problem() const
{
    if (m_step == NewPassword && m_problem)
        return *m_problem;
    if (m_step == Forgot || !m_failure || m_failure->atPassword)
        return {};
    return m_failure->text(strings());
}

bool KelmarSignInForm::canRetry() const
{
    return m_step == Password && m_failure && !m_failure->atPassword && m_failure->canRetry && !m_busy;
}

QVariantMap KelmarSignInForm::fieldErrors() const
{
    QVariantMap map;
    for (auto it = m_fieldErrors.cbegin(); it != m_fieldErrors.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

QString KelmarSignInForm::mainButtonText() const
{
    if (m_busy)
        return strings().signingIn();
    if (m_step == NewPassword)
        return strings().newPasswordSave();
    if (m_step == Codes)
        return strings().backupSaved();
    return strings().signIn();
}

QString KelmarSignInForm::networkLine() const
{
    std::optional<QString> name;
    // Replies of earlier steps stay stored after the form moves on, so the step is checked as well
    // as the reply. Otherwise the line could name the network of a step already left.
    if (m_step == Code && m_codeReply)
        name = m_codeReply->networkName;
    else if (m_step == Enrol && m_enrol)
        name = m_enrol->networkName;
    else if (m_step == NewPassword && m_newPasswordReply)
        name = m_newPasswordReply->networkName;
    // A name of blanks only counts as none, but a usable name is passed on untrimmed.
    return name && !name->trimmed().isEmpty() ? strings().network(*name) : QString();
}

QVariantList KelmarSignInForm::networks() const
{
    QVariantList list;
    if (!m_choose)
        return list;
    for (const KelmarLoginNetwork &network : m_choose->networks) {
        list.append(QVariantMap{{QStringLiteral("name"), network.name()},
                                {QStringLiteral("initial"), kelmarNetworkInitial(network.name())},
                                {QStringLiteral("hasLogo"), network.logo().has_value()},
                                {QStringLiteral("logo"), network.logo().value_or(QByteArray())}});
    }
    return list;
}

QString KelmarSignInForm::setupUri() const
{
    return m_enrol ? m_enrol->setup.otpauthUri : QString();
}

QString KelmarSignInForm::setupKey() const
{
    return m_enrol ? m_enrol->setup.key : QString();
}

QString KelmarSignInForm::setupKeyToCopy() const
{
    return m_enrol ? m_enrol->setup.keyToCopy() : QString();
}

void KelmarSignInForm::copySetupKey()
{
    if (m_enrol)
        copyText(setupKeyToCopy());
}

void KelmarSignInForm::copyBackupCodes()
{
    if (m_backup)
        copyText(backupCodesToCopy());
}

void KelmarSignInForm::copyText(const QString &text)
{
    // Without a GUI application (a headless tool) there is no clipboard; the notice still shows.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(text);
    m_copiedTimer.start();
    emit copiedChanged();
}

QString KelmarSignInForm::setupAccount() const
{
    return m_enrol ? strings().totpAccount(m_enrol->setup.account) : QString();
}

QString KelmarSignInForm::enrolText() const
{
    return strings().enrolRequiredText() + QStringLiteral(". ") + strings().enrolText();
}

QStringList KelmarSignInForm::backupCodes() const
{
    return m_backup ? m_backup->codes : QStringList();
}

QString KelmarSignInForm::backupCodesToCopy() const
{
    return m_backup ? m_backup->codesToCopy() : QString();
}

QString KelmarSignInForm::codeFieldLabel() const
{
    return KelmarCodeField::label(m_codeKind, strings());
}

QString KelmarSignInForm::codeFieldHint() const
{
    return KelmarCodeField::hint(m_codeKind, strings()).value_or(QString());
}

QString KelmarSignInForm::codeSwitchText() const
{
    return KelmarCodeField::switchText(m_codeKind, strings());
}

QString KelmarSignInForm::codeFieldKey() const
{
    return KelmarCodeField::identifier(m_codeKind);
}

void KelmarSignInForm::submit()
{
    if (m_busy || m_step != Password)
        return;
    // The phone is trimmed just for this test and is sent as typed. A password of blanks counts as
    // filled in.
    if (m_phone.trimmed().isEmpty() || m_password.isEmpty())
        return;
    // The lambda holds its own copies of the callback and both texts, so typing during the request
    // or the loss of the form doesn't change what it uses. The other actions capture their
    // callbacks by value for the same reason.
    attempt([submit = m_submit, phone = m_phone, password = m_password] { return submit(phone, password); });
}

void KelmarSignInForm::retry()
{
    if (canRetry())
        submit();
}

void KelmarSignInForm::back()
{
    // Going back during a request is refused, since the reply would still arrive and move the form
    // to another step.
    if (m_busy)
        return;
    // The phone stays for the next try, while passwords and code are wiped. The stored replies
    // stay too, but the actions that use them check m_step first.
    m_step = Password;
    m_failure.reset();
    m_password.clear();
    m_newPassword.clear();
    m_repeat.clear();
    m_code.clear();
    m_codeKind = KelmarCodeKind::app;
    emit changed();
}

void KelmarSignInForm::forgot()
{
    if (m_busy || m_step != Password)
        return;
    m_failure.reset();
    m_step = Forgot;
    emit changed();
}

void KelmarSignInForm::forgotBack()
{
    if (m_step != Forgot)
        return;
    m_step = Password;
    emit changed();
}

void KelmarSignInForm::choose(int index)
{
    // The index comes from the view, so it is checked against the stored list before the callback
    // gets it.
    if (m_busy || m_step != Choose || !m_choose || index < 0 || index >= m_choose->networks.size())
        return;
    attempt([choose = m_choose->choose, index] { return choose(index); });
}

QVariantMap KelmarSignInForm::phoneEdited(const QString &typed)
{
    const KelmarPhoneEdit edit = KelmarPhoneFormatter::format(typed);
    setPhone(edit.text);
    // If formatting drops the typed character, the result can equal the stored phone and
    // setPhone() stays silent. This signal makes the field re-read the text and lose the extra
    // character.
    if (edit.text != typed)
        emit changed();
    return {{QStringLiteral("text"), edit.text}, {QStringLiteral("cursor"), edit.cursor}};
}

void KelmarSignInForm::setCodeText(const QString &text)
{
    if (text == m_code)
        return;
    m_code = text;
    m_fieldErrors.remove(QStringLiteral("code"));
    emit changed();
}

QString KelmarSignInForm::codeEdited(const QString &typed)
{
    // The new-password step's code field takes the app's digits only, sent with the form.
    const KelmarCodeKind kind = m_step == NewPassword ? KelmarCodeKind::app : m_codeKind;
    const QString kept = KelmarCodeField::accepted(kind, typed);
    setCodeText(kept);
    if (kept != typed)
        emit changed(); // the field shows what was kept
    // The text is stored before it is sent, so the views already have it when attempt() signals
    // busy. The new-password step is left out because its code travels with the two passwords.
    if (m_step != NewPassword && KelmarCodeField::sendsAtOnce(kind, kept))
        sendCodeText(kept);
    return kept;
}

void KelmarSignInForm::sendCode()
{
    if (m_step == NewPassword) {
        saveNewPassword();
        return;
    }
    sendCodeText(m_code);
}

void KelmarSignInForm::sendCodeText(const QString &text)
{
    // toSend() is given the busy flag and returns nothing when the text is not to be sent; the
    // form then stays as it is.
    const std::optional<QString> code = KelmarCodeField::toSend(text, m_busy);
    if (!code)
        return;
    if (m_step == Code && m_codeReply)
        attempt([send = m_codeReply->send, c = *code] { return send(c); });
    else if (m_step == Enrol && m_enrol)
        attempt([confirm = m_enrol->confirm, c = *code] { return confirm(c); });
}

void KelmarSignInForm::switchCodeKind()
{
    if (m_step != Code)
        return;
    // The typed text was filtered by the rules of the old kind, so it is dropped rather than
    // carried over to the other.
    m_codeKind = KelmarCodeField::other(m_codeKind);
    m_code.clear();
    emit changed();
}

void KelmarSignInForm::proceed()
{
    if (m_busy || m_step != Codes || !m_backup)
        return;
    attempt([proceed = m_backup->proceed] { return proceed(); });
}

void KelmarSignInForm::saveNewPassword()
{
    if (m_busy || m_step != NewPassword || !m_newPasswordReply)
        return;
    // Local checks come first, and any error ends the action without a request. The problem of an
    // earlier answer is cleared as well, so the box doesn't keep it beside the new field errors.
    const QMap<QString, QString> errors = kelmarNewPasswordErrors(m_newPassword, m_repeat, m_password, strings());
    if (!errors.isEmpty()) {
        m_fieldErrors = errors;
        m_problem.reset();
        emit changed();
        return;
    }
    m_fieldErrors.clear();
    m_problem.reset();
    const QString trimmed = m_code.trimmed();
    std::optional<QString> code;
    // No code is passed when the step doesn't need one or the field is blank: a needed code typed
    // as two spaces becomes an empty optional, not an empty string.
    if (m_needsCode && !trimmed.isEmpty())
        code = trimmed;
    // Reply and failure are the same type here, because the save callback returns a problem or
    // nothing, and nothing means success.
    attempt<KelmarNewPasswordProblem, KelmarNewPasswordProblem>(
        [save = m_newPasswordReply->save, fresh = m_newPassword, code] { return save(fresh, code); });
}

void KelmarSignInForm::brandTapped()
{
    if (m_step != Password)
        return;
    if (m_taps.tap())
        emit serviceTaps();
}

// The first overload of attempt() serves the new-password save directly and the other steps
// through the second one. Callers drop the returned task: a QCoro task starts at once and keeps
// running without its handle.
template <typename Reply, typename Failure>
QCoro::Task<void> KelmarSignInForm::attempt(std::function<QCoro::Task<std::optional<Reply>>()> action)
{
    if (m_busy)
        co_return;
    // Busy is set before the first wait, so a second tap finds it set and returns. Clearing the
    // old failure here removes its text while the new request runs.
    m_busy = true;
    m_failure.reset();
    emit changed();
    const QPointer<KelmarSignInForm> self(this);
    std::optional<Reply> reply;
    bool failed = false;
    try {
        reply = co_await action();
    } catch (...) {
        // The flow turns its failures into replies; anything that still escapes is shown as the
        // general failure.
        failed = true;
    }
    // The form may be destroyed during the wait. The guard lives in the coroutine's own frame, so
    // it can be read then, and no member is touched before this check.
    if (!self)
        co_return;
    m_busy = false;
    if (failed) {
        Failure general;
        general.message = strings().serverError();
        // The new-password type is filled with a message alone; if constexpr leaves this
        // assignment out when the template is built for it.
        if constexpr (std::is_same_v<Failure, KelmarSignInFailed>)
            general.retell = [](const KelmarStrings &table) { return table.serverError(); };
        reply = general;
    }
    apply(reply);
}

QCoro::Task<void> KelmarSignInForm::attempt(std::function<KelmarSignInNext()> action)
{
    return attempt<KelmarSignInReply, KelmarSignInFailed>(std::move(action));
}

void KelmarSignInForm::apply(const std::optional<KelmarNewPasswordProblem> &problem)
{
    if (problem) {
        m_fieldErrors = problem->fields;
        m_problem = problem->message;
        const bool codeWanted = problem->fields.contains(QStringLiteral("code"));
        // The flag is only raised here, so a later problem without a code error doesn't hide a
        // code field already asked for.
        if (codeWanted)
            m_needsCode = true;
        m_step = NewPassword;
        // The views hear of the step and the needed code before focusCode(), so the field can be
        // on show when the focus moves to it.
        emit changed();
        if (codeWanted)
            emit focusCode();
        return;
    }
    emit changed();
}

void KelmarSignInForm::apply(const std::optional<KelmarSignInReply> &reply)
{
    // An empty reply leaves step and failure alone; the signal still matters because attempt() has
    // just cleared the busy flag.
    if (!reply) {
        emit changed();
        return;
    }
    if (const auto *next = std::get_if<KelmarSignInNewPassword>(&*reply)) {
        m_newPasswordReply = *next;
        // A fresh new-password step starts with empty fields and no old errors. m_password is
        // kept, as saveNewPassword() passes it to the local checks.
        m_needsCode = next->needsCode;
        m_fieldErrors.clear();
        m_problem.reset();
        m_newPassword.clear();
        m_repeat.clear();
        m_code.clear();
        m_step = NewPassword;
    } else if (const auto *codes = std::get_if<KelmarSignInBackupCodes>(&*reply)) {
        m_backup = *codes;
        m_step = Codes;
    } else if (const auto *choose = std::get_if<KelmarSignInChoose>(&*reply)) {
        m_choose = *choose;
        m_step = Choose;
    } else if (const auto *enrol = std::get_if<KelmarSignInEnrol>(&*reply)) {
        m_enrol = *enrol;
        m_code.clear();
        m_codeKind = KelmarCodeKind::app;
        m_step = Enrol;
    } else if (const auto *code = std::get_if<KelmarSignInCode>(&*reply)) {
        m_codeReply = *code;
        m_code.clear();
        m_step = Code;
    } else if (const auto *failed = std::get_if<KelmarSignInFailed>(&*reply)) {
        m_failure = *failed;
        // A restart returns to the first step with the password to be typed again. Any other
        // failure keeps the step, so a refused network choice, for example, leaves the list open
        // for another pick.
        if (failed->restart) {
            m_backup.reset();
            m_step = Password;
            m_password.clear();
        } else if (m_step == Code || m_step == Enrol) {
            // A refused code is typed again.
            m_code.clear();
        }
    }
    emit changed();
}
