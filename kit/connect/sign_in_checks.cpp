/*
 * Applies the sign-in screen's local rules as functions without state: the caller holds the
 * field's mode and text and passes them to each call. An edit goes through accepted() first,
 * because sendsAtOnce() looks only at the length and relies on the text being filtered already.
 */
#include "kit/connect/sign_in_checks.h"

#include "kit/i18n/kelmar_strings.h"

QMap<QString, QString> kelmarNewPasswordErrors(const QString &newPassword, const QString &repeat,
                                               const QString &temporaryPassword,
                                               const KelmarStrings &strings)
{
    QMap<QString, QString> errors;
    // size() counts UTF-16 units, so an emoji outside the basic plane counts as two. The
    // comparison with the temporary password runs only when the length fits, so this field gets
    // one message at most.
    if (newPassword.size() < 10 || newPassword.size() > 128)
        errors.insert(QStringLiteral("newPassword"), strings.newPasswordLength());
    else if (newPassword == temporaryPassword)
        errors.insert(QStringLiteral("newPassword"), strings.newPasswordSame());
    // Checked apart from the rules above, so both fields can carry a message at once.
    if (repeat != newPassword)
        errors.insert(QStringLiteral("repeat"), strings.passwordsDiffer());
    return errors;
}

QString KelmarCodeField::accepted(KelmarCodeKind kind, const QString &typed)
{
    if (kind == KelmarCodeKind::backup)
        return typed.left(backupCodeLength).toUpper();
    QString digits;
    // Comparing with '0' to '9' drops the digits of other scripts, which QChar::isDigit() would
    // let through. Pasting "123 456 7" keeps "123456": the space is skipped and the seventh digit
    // no longer fits.
    for (const QChar c : typed) {
        if (c >= u'0' && c <= u'9' && digits.size() < appCodeLength)
            digits.append(c);
    }
    return digits;
}

bool KelmarCodeField::sendsAtOnce(KelmarCodeKind kind, const QString &text)
{
    return kind == KelmarCodeKind::app && text.size() == appCodeLength;
}

std::optional<QString> KelmarCodeField::toSend(const QString &text, bool busy)
{
    // Trimming comes before the test for emptiness, so a field of blanks sends nothing.
    const QString code = text.trimmed();
    if (busy || code.isEmpty())
        return std::nullopt;
    return code;
}

QString KelmarCodeField::identifier(KelmarCodeKind kind)
{
    return kind == KelmarCodeKind::app ? QStringLiteral("totpCode") : QStringLiteral("backupCode");
}

QString KelmarCodeField::label(KelmarCodeKind kind, const KelmarStrings &strings)
{
    return kind == KelmarCodeKind::app ? strings.codeLabel() : strings.backupCode();
}

std::optional<QString> KelmarCodeField::hint(KelmarCodeKind kind, const KelmarStrings &strings)
{
    if (kind == KelmarCodeKind::app)
        return std::nullopt;
    return strings.backupCodeText();
}

QString KelmarCodeField::switchText(KelmarCodeKind kind, const KelmarStrings &strings)
{
    return kind == KelmarCodeKind::app ? strings.useBackupCode() : strings.useAppCode();
}

KelmarCodeKind KelmarCodeField::other(KelmarCodeKind kind)
{
    return kind == KelmarCodeKind::app ? KelmarCodeKind::backup : KelmarCodeKind::app;
}
