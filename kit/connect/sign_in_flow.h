#pragma once

#include "kit/connect/phone_steps.h"
#include "kit/connect/sign_in_replies.h"
#include "kit/connect/totp_setup.h"

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>

class KelmarPhoneSignIn;
class KelmarStrings;

// The caller's operations of a phone sign-in: everything that talks to the chosen server after
// the first step, and what finishes the sign-in. Any of them may fail; `failed` turns a failure
// into the reply to show.
struct KelmarPhoneOperations
{
    std::function<KelmarSignInFailed(std::exception_ptr error)> failed;
    // Finishes the sign-in with a signed-in step.
    std::function<QCoro::Task<void>(KelmarPhoneSigned signedIn)> signedIn;
    // Remembers the code step whose server and network the later operations use.
    std::function<void(KelmarPhoneCode step)> codeStep;
    std::function<QCoro::Task<KelmarTotpSetup>(QString challenge)> setup;
    // Confirms the new authenticator with its first code; gives the backup codes.
    std::function<QCoro::Task<QStringList>(QString challenge, QString code)> confirmEnrol;
    // Completes the sign-in after the backup codes were shown.
    std::function<QCoro::Task<void>()> finish;
    // Completes the sign-in with a second-factor code.
    std::function<QCoro::Task<void>(QString challenge, QString code)> sendCode;
    std::function<QCoro::Task<void>(QString newPassword, std::optional<QString> code)> setNewPassword;
};

// What a failure that asks for a second factor carries.
struct KelmarCodeAsk
{
    QString challenge;
    bool enrol = false;
};

// The generic second-factor flow of kelmarSignIn.
struct KelmarSecondFactorFlow
{
    // The first request; its failure may ask for a second factor.
    std::function<QCoro::Task<void>()> attempt;
    // The challenge of a failure that asks for a second factor; none for any other failure.
    std::function<std::optional<KelmarCodeAsk>(std::exception_ptr error)> codeAsked;
    std::function<KelmarSignInFailed(std::exception_ptr error)> failed;
    std::function<QCoro::Task<KelmarTotpSetup>(QString challenge)> setup;
    std::function<QCoro::Task<QStringList>(QString challenge, QString code)> confirmEnrol;
    std::function<QCoro::Task<void>()> finish;
    std::function<QCoro::Task<void>(QString challenge, QString code)> sendCode;
    std::function<QCoro::Task<void>(QString newPassword, std::optional<QString> code)> setNewPassword;
    std::optional<QString> networkName;
};

// The failure with which the phone flow hands a code step to the generic flow.
class KelmarCodeAsked : public std::exception
{
public:
    explicit KelmarCodeAsked(KelmarPhoneCode step) : m_step(std::move(step)) {}
    const KelmarPhoneCode &step() const { return m_step; }
    const char *what() const noexcept override { return "a second factor is needed"; }

private:
    KelmarPhoneCode m_step;
};

// The administrator's phone sign-in from the typed phone and password to the first reply; none
// when signed in at once. networkId and serverUrl are what the device knows already. The engine
// and strings (the table of the screen's language) must outlive the replies' operations. Never
// fails: every failure becomes a KelmarSignInFailed.
KelmarSignInNext kelmarPhoneSignIn(QString phone, QString password,
                                   std::optional<QString> networkId,
                                   std::optional<QString> serverUrl, const KelmarPhoneSignIn *engine,
                                   const KelmarStrings *strings, KelmarPhoneOperations operations);

// The second-factor flow after a first request: none when that request succeeds; else the code,
// set-up, new-password or failure reply its failure calls for.
KelmarSignInNext kelmarSignIn(KelmarSecondFactorFlow flow);

// True when the failure is an ApiException whose details' rule is "PASSWORD_CHANGE_REQUIRED".
bool kelmarMustChangePassword(const std::exception_ptr &error);
