#pragma once

#include "kit/connect/sign_in_checks.h"
#include "kit/connect/sign_in_replies.h"
#include "kit/connect/five_taps.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class KelmarStrings;

// The administrator's sign-in screen without its drawing: the step shown, what was typed, the
// failure and the field errors, the busy flag. Every action that talks to a server runs through
// attempt(); the reply it gives decides the next step.
class KelmarSignInForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the bind screen")

public:
    enum Step { Password, Choose, Code, Enrol, Codes, Forgot, NewPassword };
    Q_ENUM(Step)

private:
    Q_PROPERTY(Step step READ step NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY changed)
    Q_PROPERTY(QString repeat READ repeat WRITE setRepeat NOTIFY changed)
    Q_PROPERTY(QString code READ code NOTIFY changed)
    Q_PROPERTY(bool showPassword READ showPassword WRITE setShowPassword NOTIFY changed)
    Q_PROPERTY(QString passwordToggleText READ passwordToggleText NOTIFY changed)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY changed)
    Q_PROPERTY(QString codeError READ codeError NOTIFY changed)
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY changed)
    Q_PROPERTY(QVariantMap fieldErrors READ fieldErrors NOTIFY changed)
    Q_PROPERTY(bool needsCode READ needsCode NOTIFY changed)
    Q_PROPERTY(QString mainButtonText READ mainButtonText NOTIFY changed)
    Q_PROPERTY(QString networkLine READ networkLine NOTIFY changed)
    Q_PROPERTY(QVariantList networks READ networks NOTIFY changed)
    Q_PROPERTY(QString setupUri READ setupUri NOTIFY changed)
    Q_PROPERTY(QString setupKey READ setupKey NOTIFY changed)
    Q_PROPERTY(QString setupKeyToCopy READ setupKeyToCopy NOTIFY changed)
    Q_PROPERTY(QString setupAccount READ setupAccount NOTIFY changed)
    Q_PROPERTY(QString enrolText READ enrolText NOTIFY changed)
    Q_PROPERTY(QStringList backupCodes READ backupCodes NOTIFY changed)
    Q_PROPERTY(QString backupCodesToCopy READ backupCodesToCopy NOTIFY changed)
    Q_PROPERTY(bool backupCodeMode READ backupCodeMode NOTIFY changed)
    Q_PROPERTY(QString codeFieldLabel READ codeFieldLabel NOTIFY changed)
    Q_PROPERTY(QString codeFieldHint READ codeFieldHint NOTIFY changed)
    Q_PROPERTY(QString codeSwitchText READ codeSwitchText NOTIFY changed)
    Q_PROPERTY(QString codeFieldKey READ codeFieldKey NOTIFY changed)
    Q_PROPERTY(bool copiedShown READ copiedShown NOTIFY copiedChanged)

public:
    using Submit = std::function<KelmarSignInNext(QString phone, QString password)>;
    using StringsOf = std::function<const KelmarStrings &()>;

    KelmarSignInForm(Submit submit, StringsOf strings, QObject *parent = nullptr);

    Step step() const { return m_step; }
    bool busy() const { return m_busy; }
    QString phone() const { return m_phone; }
    QString password() const { return m_password; }
    QString newPassword() const { return m_newPassword; }
    QString repeat() const { return m_repeat; }
    QString code() const { return m_code; }
    bool showPassword() const { return m_showPassword; }
    void setPhone(const QString &text);
    void setPassword(const QString &text);
    // Typing in the new-password, repeat or code field removes that field's error.
    void setNewPassword(const QString &text);
    void setRepeat(const QString &text);
    void setShowPassword(bool shown);
    QString passwordToggleText() const;

    // The failure under the step's main field: the password on the first step, the code on the
    // code and set-up steps; empty otherwise.
    QString passwordError() const;
    QString codeError() const;
    // The problem box's text: the new-password step's own problem, else a failure not shown at a
    // field; empty when there is none.
    QString problem() const;
    // The problem box offers "retry" (first step only, while idle).
    bool canRetry() const;
    QVariantMap fieldErrors() const;
    bool needsCode() const { return m_needsCode; }
    // "Войти" or, on the new-password step, "Сохранить и войти"; "Входим" while busy.
    QString mainButtonText() const;
    // "Сеть «…»" for the network the reply of the step names; empty when none.
    QString networkLine() const;
    // The choose step's networks: {name, initial, hasLogo, logo}.
    QVariantList networks() const;
    QString setupUri() const;
    QString setupKey() const;
    QString setupKeyToCopy() const;
    QString setupAccount() const;
    // The set-up step's text: why the app is needed, then how to add it.
    QString enrolText() const;
    QStringList backupCodes() const;
    QString backupCodesToCopy() const;
    bool backupCodeMode() const { return m_codeKind == KelmarCodeKind::backup; }
    QString codeFieldLabel() const;
    QString codeFieldHint() const;
    QString codeSwitchText() const;
    QString codeFieldKey() const;

    // Actions of the steps.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void back();
    Q_INVOKABLE void forgot();
    Q_INVOKABLE void forgotBack();
    Q_INVOKABLE void choose(int index);
    // What the phone field shows after an edit: {text, cursor} (cursor -1: keep it).
    Q_INVOKABLE QVariantMap phoneEdited(const QString &typed);
    // What the code field keeps of an edit; an app code of six digits is sent at once.
    Q_INVOKABLE QString codeEdited(const QString &typed);
    // Sends the code field (its confirmation).
    Q_INVOKABLE void sendCode();
    Q_INVOKABLE void switchCodeKind();
    Q_INVOKABLE void proceed();
    Q_INVOKABLE void saveNewPassword();
    // Put the set-up key (blanks removed) or the backup codes (one a line) on the clipboard and
    // show the "copied" notice for 2 seconds, starting again when it is already shown.
    Q_INVOKABLE void copySetupKey();
    Q_INVOKABLE void copyBackupCodes();
    bool copiedShown() const { return m_copiedTimer.isActive(); }

    // A tap on the brand mark; the fifth quick one on the first step asks for the service page.
    Q_INVOKABLE void brandTapped();

    // Applies a reply as the screen does after an attempt (also for tests).
    void apply(const std::optional<KelmarSignInReply> &reply);
    void apply(const std::optional<KelmarNewPasswordProblem> &problem);
    // The action running now, for tests that wait for it.
    bool hasFailure() const { return m_failure.has_value(); }
    std::optional<KelmarSignInFailed> failure() const { return m_failure; }

signals:
    void changed();
    // The step asks the views to move the focus to the code field (a server error on "code").
    void focusCode();
    // Five quick taps on the brand mark on the first step.
    void serviceTaps();
    void copiedChanged();

private:
    // Runs one request of the flow while busy and applies what it gives; a failure that escapes
    // the flow is applied as `Failure` with the general server-error text.
    template <typename Reply, typename Failure>
    QCoro::Task<void> attempt(std::function<QCoro::Task<std::optional<Reply>>()> action);
    QCoro::Task<void> attempt(std::function<KelmarSignInNext()> action);
    void setCodeText(const QString &text);
    void sendCodeText(const QString &code);
    void copyText(const QString &text);
    const KelmarStrings &strings() const { return m_strings(); }

    Submit m_submit;
    StringsOf m_strings;
    Step m_step = Password;
    bool m_busy = false;
    std::optional<KelmarSignInFailed> m_failure;
    std::optional<KelmarSignInCode> m_codeReply;
    std::optional<KelmarSignInEnrol> m_enrol;
    std::optional<KelmarSignInBackupCodes> m_backup;
    std::optional<KelmarSignInChoose> m_choose;
    std::optional<KelmarSignInNewPassword> m_newPasswordReply;
    QMap<QString, QString> m_fieldErrors;
    std::optional<QString> m_problem;
    bool m_needsCode = false;
    bool m_showPassword = false;
    KelmarCodeKind m_codeKind = KelmarCodeKind::app;
    QString m_phone;
    QString m_password;
    QString m_newPassword;
    QString m_repeat;
    QString m_code;
    KelmarFiveTaps m_taps;
    QTimer m_copiedTimer;
};
