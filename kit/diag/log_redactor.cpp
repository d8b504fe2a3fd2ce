#include "kit/diag/log_redactor.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <mutex>

namespace {

std::mutex &secretsLock()
{
    static std::mutex lock;
    return lock;
}

QList<QString> &secrets()
{
    static QList<QString> values;
    return values;
}

// A secret's name, then ":" or "=" (a JSON key's quotes and spaces around allowed), then its value:
// a quoted text, a bracketed list, or a run up to a space, comma, "&", ";" or a closing bracket.
const QRegularExpression &namedValue()
{
    // Quotes may come escaped ("\"password\":\"...\"", as QDebug writes a text with quotes in it).
    static const QRegularExpression re(
        QStringLiteral(R"((?<name>(?:\\?["'])?\b[\w.-]*(?:token|password|passwd|pwd|secret|otp|totp|code|codes|pin|apikey|api_key|cookie|session|authorization)(?:\\?["'])?)(?<sep>\s*[:=]\s*))"
                       R"((?<value>\\"(?:[^"\\]|\\[^"])*\\"|"(?:[^"\\]|\\.)*"|'[^']*'|\[[^\]]*\]|\{[^}]*\}|[^\s,&;)\]}"\\]+))"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The same names followed by a space and a value that has a digit in it ("code 123456",
// "token abc123"): the way a sentence of a diagnostic line may give one.
const QRegularExpression &spokenValue()
{
    static const QRegularExpression re(
        QStringLiteral(R"((?<name>\b(?:token|password|passcode|otp|totp|code|codes|secret|pin)\b:?\s+)(?<value>(?=[^\s]*\d)[^\s,;]{4,}))"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &authorization()
{
    static const QRegularExpression re(QStringLiteral(R"((?<name>\b(?:bearer|basic|device)\s+)(?<value>(?=[A-Za-z0-9._~+/=-]*\d)[A-Za-z0-9._~+/=-]{4,}))"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// A phone number: an optional "+", then 10 to 15 digits with spaces, dashes, dots or brackets
// between them; not part of a longer word or number, nor a date or a time.
const QRegularExpression &phone()
{
    static const QRegularExpression re(QStringLiteral(R"((?<![\w+.:/-])\+?\(?\d(?:[\d\s().-]{8,22})\d(?![\w:]|\.\d))"));
    return re;
}

QString replaceValues(const QString &text, const QRegularExpression &re)
{
    QString out;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString value = m.captured(u"value");
        // Empty or already masked values and quoted empty texts stay.
        if (value.isEmpty() || value == u"\"\"" || value.contains(LogRedactor::mask))
            continue;
        // "code: 200" and "code=404": a status code is not a secret, and a number below four
        // digits is never a one-time code.
        QString bare = value;
        if (bare.startsWith(u'\\'))
            bare = bare.mid(2).chopped(2);
        else if (bare.startsWith(u'"'))
            bare = bare.mid(1).chopped(1);
        if (bare.size() < 4 && !value.startsWith(u'[') && !value.startsWith(u'{'))
            continue;
        if (bare == u"null" || bare == u"true" || bare == u"false")
            continue;
        // An error's code ("code":"NOT_FOUND") names what went wrong; a one-time or backup code
        // always has a digit.
        static const QRegularExpression errorCode(QStringLiteral("^[A-Z][A-Z_]*$"));
        if (m.captured(u"name").contains(QLatin1String("code"), Qt::CaseInsensitive) && errorCode.match(bare).hasMatch())
            continue;
        out += QStringView(text).mid(from, m.capturedStart(u"value") - from);
        if (value.startsWith(u'\\'))
            out += QStringLiteral("\\\"") + LogRedactor::mask + QStringLiteral("\\\"");
        else if (value.startsWith(u'"'))
            out += u'"' + LogRedactor::mask + u'"';
        else if (value.startsWith(u'['))
            out += u'[' + LogRedactor::mask + u']';
        else if (value.startsWith(u'{'))
            out += u'{' + LogRedactor::mask + u'}';
        else
            out += LogRedactor::mask;
        from = m.capturedEnd(u"value");
    }
    out += QStringView(text).mid(from);
    return out;
}

QString shortenPhones(const QString &text)
{
    QString out;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = phone().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString found = m.captured();
        const qsizetype digits = std::count_if(found.cbegin(), found.cend(), [](QChar c) { return c.isDigit(); });
        // Dates and times ("2027-01-03 08:10") have their own shape; 10 to 15 digits make a number.
        static const QRegularExpression date(QStringLiteral(R"(\d{4}-\d{2}-\d{2}|\d{2}\.\d{2}\.\d{4})"));
        if (digits < 10 || digits > 15 || date.match(found).hasMatch())
            continue;
        out += QStringView(text).mid(from, m.capturedStart() - from);
        out += LogRedactor::shortPhone(found);
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

} // namespace

namespace LogRedactor {

void addSecret(const QString &value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.size() < 4)
        return;
    const std::lock_guard guard(secretsLock());
    QList<QString> &all = secrets();
    if (all.contains(trimmed))
        return;
    all.append(trimmed);
    // The longest first, so a secret that holds another is masked whole.
    std::stable_sort(all.begin(), all.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

void clearSecrets()
{
    const std::lock_guard guard(secretsLock());
    secrets().clear();
}

QString redact(const QString &text)
{
    QString out = text;
    {
        const std::lock_guard guard(secretsLock());
        for (const QString &secret : secrets())
            out.replace(secret, mask);
    }
    out = replaceValues(out, authorization());
    out = replaceValues(out, namedValue());
    out = replaceValues(out, spokenValue());
    return shortenPhones(out);
}

QString shortPhone(const QString &phone)
{
    QString digits;
    for (QChar c : phone)
        if (c.isDigit())
            digits += c;
    const QString plus = phone.trimmed().startsWith(u'+') ? QStringLiteral("+") : QString();
    if (digits.size() < 6)
        return plus + mask;
    return plus + digits.left(2) + QChar(0x2026) + digits.right(2);
}

} // namespace LogRedactor
