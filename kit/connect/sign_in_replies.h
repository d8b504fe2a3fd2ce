#pragma once

#include "kit/connect/login_network.h"
#include "kit/connect/totp_setup.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <variant>

// The replies of the sign-in flow to the sign-in screen. Each reply says which step to show and
// carries the operations that continue from it; an operation gives the next reply, or none when
// the administrator is signed in. The operations hold everything they need (the challenge, the
// typed phone and password, the caller's operations) until the flow ends.

class KelmarStrings;
struct KelmarSignInFailed;
struct KelmarSignInCode;
struct KelmarSignInEnrol;
struct KelmarSignInBackupCodes;
struct KelmarSignInChoose;
struct KelmarSignInNewPassword;

using KelmarSignInReply = std::variant<KelmarSignInFailed, KelmarSignInCode, KelmarSignInEnrol,
                                       KelmarSignInBackupCodes, KelmarSignInChoose,
                                       KelmarSignInNewPassword>;
// The next reply; none: signed in.
using KelmarSignInNext = QCoro::Task<std::optional<KelmarSignInReply>>;

// A failure to show.
struct KelmarSignInFailed
{
    QString message;
    // Show the message as the error of the step's main field (the password, or the code).
    bool atPassword = false;
    // Offer to repeat the same attempt.
    bool canRetry = false;
    // Go back to the phone-and-password step: the set-up challenge has been used.
    bool restart = false;
    // The message again in the table of the screen's language of the moment, when the program can
    // make it again (a text of its own tables follows a switch of the language; a server's words
    // stay as they came); none: the message as it stands.
    std::function<QString(const KelmarStrings &strings)> retell;
    // The message to show now, in the screen's table.
    QString text(const KelmarStrings &strings) const { return retell ? retell(strings) : message; }
};

// A code from the authenticator app (or a backup code) is needed.
struct KelmarSignInCode
{
    std::function<KelmarSignInNext(QString code)> send;
    std::optional<QString> networkName;
};

// An authenticator must be set up: show the set-up, then confirm with its first code.
struct KelmarSignInEnrol
{
    KelmarTotpSetup setup;
    std::function<KelmarSignInNext(QString code)> confirm;
    std::optional<QString> networkName;
};

// The backup codes made with the new authenticator, shown once.
struct KelmarSignInBackupCodes
{
    QStringList codes;
    std::function<KelmarSignInNext()> proceed;

    // All codes as the clipboard takes them: one per line.
    QString codesToCopy() const { return codes.join(u'\n'); }
};

// The number and password fit several networks.
struct KelmarSignInChoose
{
    QList<KelmarLoginNetwork> networks;
    std::function<KelmarSignInNext(int index)> choose;
};

// Why a new password was not saved: messages by field ("newPassword", "code", ...) or one message.
struct KelmarNewPasswordProblem
{
    QMap<QString, QString> fields;
    std::optional<QString> message;
};

// The password is temporary: the administrator sets a new one.
struct KelmarSignInNewPassword
{
    // Gives a problem, or none when the password was changed and the administrator is signed in.
    std::function<QCoro::Task<std::optional<KelmarNewPasswordProblem>>(
        QString newPassword, std::optional<QString> code)>
        save;
    // The change must carry a fresh second-factor code.
    bool needsCode = false;
    std::optional<QString> networkName;
};
