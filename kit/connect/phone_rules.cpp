/*
 * Reduces typed phone numbers to a plus and digits, and lays out complete +7 numbers in groups.
 * The other functions build on normalizePhone: kelmarLoginOf falls back to the trimmed text when
 * it gives none, and the formatter touches only text it turns into a full +7 number.
 */
#include "kit/connect/phone_rules.h"

#include <QRegularExpression>

std::optional<QString> normalizePhone(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QString digits;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (c >= u'0' && c <= u'9') {
            digits.append(c);
        } else if (c == u'+') {
            // A plus is accepted only as the first character after trimming, so "(+7" is refused.
            if (i != 0)
                return std::nullopt;
        } else if (!(c.isSpace() || c == u'(' || c == u')' || c == u'-' || c == u'.')) {
            return std::nullopt;
        }
    }
    if (!trimmed.startsWith(u'+')) {
        // The leading digit is replaced, not kept: 87071234567 and 77071234567 both give
        // +77071234567.
        if (digits.size() == 11 && (digits.startsWith(u'8') || digits.startsWith(u'7')))
            return QStringLiteral("+7") + digits.right(10);
        if (digits.size() == 10)
            return QStringLiteral("+7") + digits;
        return std::nullopt;
    }
    if (digits.size() >= 8 && digits.size() <= 15 && !digits.startsWith(u'0'))
        return QStringLiteral("+") + digits;
    return std::nullopt;
}

QString kelmarLoginOf(const QString &text)
{
    return normalizePhone(text).value_or(text.trimmed());
}

QString shownPhone(const QString &text)
{
    static const QRegularExpression kazakh(
        QStringLiteral("^\\+7(\\d{3})(\\d{3})(\\d{2})(\\d{2})$"));
    const QRegularExpressionMatch match = kazakh.match(text);
    if (!match.hasMatch())
        return text;
    return QStringLiteral("+7 ") + match.captured(1) + u' ' + match.captured(2) + u' '
        + match.captured(3) + u' ' + match.captured(4);
}

KelmarPhoneEdit KelmarPhoneFormatter::format(const QString &typed)
{
    const KelmarPhoneEdit asTyped{typed, -1, false};
    const std::optional<QString> number = normalizePhone(typed);
    if (!number || !number->startsWith(QStringLiteral("+7")) || number->size() != 12)
        return asTyped;
    const QString trimmed = typed.trimmed();
    // normalizePhone already reads 8707123456 as +78707123456; reformatting at that point would
    // spoil a number whose eleventh digit is still to be typed.
    if (!trimmed.startsWith(u'+')) {
        qsizetype digits = 0;
        for (const QChar c : trimmed)
            digits += (c >= u'0' && c <= u'9') ? 1 : 0;
        if (digits == 10)
            return asTyped;
    }
    const QString shown = shownPhone(*number);
    // Text already in the shown form comes back as unchanged, so formatting twice has no further
    // effect and leaves the cursor alone.
    if (shown == typed)
        return asTyped;
    return {shown, int(shown.size()), true};
}
