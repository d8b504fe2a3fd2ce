/*
 * Turns typed network codes into one canonical form and judges addresses by scheme and host. Both
 * address checks share one strict parse that demands a host, so malformed text is refused before
 * its scheme is looked at.
 */
#include "kit/connect/network_rules.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

std::optional<QUrl> parsedWithHost(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QChar latinTwin(QChar c)
{
    switch (c.unicode()) {
    case 0x0410: return QLatin1Char('A'); // А
    case 0x0412: return QLatin1Char('B'); // В
    case 0x0415: return QLatin1Char('E'); // Е
    case 0x041A: return QLatin1Char('K'); // К
    case 0x041C: return QLatin1Char('M'); // М
    case 0x041D: return QLatin1Char('H'); // Н
    case 0x0420: return QLatin1Char('P'); // Р
    case 0x0421: return QLatin1Char('C'); // С
    case 0x0422: return QLatin1Char('T'); // Т
    case 0x0425: return QLatin1Char('X'); // Х
    case 0x0423: return QLatin1Char('Y'); // У
    default: return c;
    }
}

} // namespace

std::optional<QString> normalizeNetworkCode(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[\\s-]+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    // The set leaves out 0, 1, I, L and O, and anchoring makes the whole text count, so seven
    // characters fail.
    static const QRegularExpression codePattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[2-9A-HJKMNP-Z]{6}")));

    // Upper case must come before latinTwin, which knows capitals only: a small Cyrillic letter
    // would otherwise pass through unchanged and fail the pattern. Typed "ab-c 234" ends as
    // "ABC234".
    QString code = text.toUpper();
    code.remove(separators);
    for (QChar &c : code)
        c = latinTwin(c);
    if (!codePattern.match(code).hasMatch())
        return std::nullopt;
    return code;
}

bool isKelmarServerUrl(const QString &text)
{
    const auto url = parsedWithHost(text);
    if (!url)
        return false;
    // QUrl gives scheme and host in lower case, so these exact comparisons also accept an address
    // typed in capitals.
    const QString scheme = url->scheme();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url->host();
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1")
        || host == QLatin1String("10.0.2.2");
}

bool isHttpsUrl(const QString &text)
{
    const auto url = parsedWithHost(text);
    return url && url->scheme() == QLatin1String("https");
}

QString withoutTrailingSlashes(QString text)
{
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}
