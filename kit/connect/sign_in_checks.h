#pragma once

#include <QMap>
#include <QString>

#include <optional>

class KelmarStrings;

// The checks and rules the sign-in screen applies before anything reaches a server.

// The local checks of a new password, by field: "newPassword" (10 to 128 characters as the text
// stores them, and not the temporary password) and "repeat" (equal to the new password). Empty
// when the password may be sent. Passwords are taken as typed, not trimmed.
QMap<QString, QString> kelmarNewPasswordErrors(const QString &newPassword, const QString &repeat,
                                               const QString &temporaryPassword,
                                               const KelmarStrings &strings);

// The two modes of the second-factor code field.
enum class KelmarCodeKind {
    app,    // the authenticator app's six digits
    backup, // one of the backup codes
};

// The code field's rules in each mode: what it accepts, when it sends, its texts and identifiers.
class KelmarCodeField
{
public:
    static constexpr int appCodeLength = 6;
    static constexpr int backupCodeLength = 9;

    // What the field keeps of an edit: digits only, at most 6, in app-code mode; at most 9
    // characters in capitals in backup-code mode.
    static QString accepted(KelmarCodeKind kind, const QString &typed);
    // True when the field sends without a confirmation: six characters in app-code mode.
    static bool sendsAtOnce(KelmarCodeKind kind, const QString &text);
    // The code to send for the field's text: trimmed, none when empty or while busy.
    static std::optional<QString> toSend(const QString &text, bool busy);

    // "totpCode" or "backupCode"; the switch link is "switchCodeKind".
    static QString identifier(KelmarCodeKind kind);
    static QString switchIdentifier() { return QStringLiteral("switchCodeKind"); }
    static QString label(KelmarCodeKind kind, const KelmarStrings &strings);
    // The line under the field; none in app-code mode.
    static std::optional<QString> hint(KelmarCodeKind kind, const KelmarStrings &strings);
    // The text of the link that switches to the other mode.
    static QString switchText(KelmarCodeKind kind, const KelmarStrings &strings);
    static KelmarCodeKind other(KelmarCodeKind kind);
};
