/*
 * Turns a typed server address into the API's base URL, or throws a ServerAddressError naming the
 * problem. isLocalHost is consulted twice: to choose the scheme when none was typed, and to refuse
 * plain http to a host that is not local. The error carries only a problem code, which userMessage
 * turns into text in the language of the given Strings.
 */
#include "app/net/server_address.h"

#include "app/i18n/strings.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace {

bool isLocalIPv6(const QString &text)
{
    // The zone is cut off before parsing: `fe80::1%eth0` is tested as `fe80::1`.
    const qsizetype zone = text.indexOf(u'%');
    QHostAddress address;
    if (!address.setAddress(zone < 0 ? text : text.left(zone))
        || address.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    bool loopback = bytes[15] == 1;
    for (int i = 0; i < 15 && loopback; ++i)
        loopback = bytes[i] == 0;
    // The masks keep only the prefix bits: fc and fd both pass as unique local, and fe80 to febf
    // as link-local.
    const bool uniqueLocal = (bytes[0] & 0xFE) == 0xFC;
    const bool linkLocal = bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80;
    return loopback || uniqueLocal || linkLocal;
}

QUrl readAddress(const QString &text)
{
    return QUrl(text, QUrl::StrictMode);
}

} // namespace

ServerAddressError::ServerAddressError(ServerAddressProblem problem)
    : FormatError(QStringLiteral("bad server address")), m_problem(problem)
{
}

QString ServerAddressError::userMessage(const Strings &strings) const
{
    switch (m_problem) {
    case ServerAddressProblem::empty:
        return strings.addressEmpty();
    case ServerAddressProblem::malformed:
        return strings.addressMalformed();
    case ServerAddressProblem::cleartext:
        return strings.addressCleartext();
    }
    return strings.addressMalformed();
}

bool isLocalHost(const QString &hostText)
{
    QString host = hostText.toLower();
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    if (host.contains(u':'))
        return isLocalIPv6(host);
    // A closing root dot is dropped so that `kds.lan.` matches the suffix `.lan`.
    if (host.endsWith(u'.'))
        host.chop(1);
    if (host == u"localhost" || !host.contains(u'.'))
        return true;
    for (const auto suffix : {u".local", u".lan", u".home.arpa", u".internal"}) {
        if (host.endsWith(QStringView(suffix)))
            return true;
    }
    static const QRegularExpression ipv4(
        QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
    const QRegularExpressionMatch m = ipv4.match(host);
    if (!m.hasMatch())
        return false;
    const int a = m.captured(1).toInt();
    const int b = m.captured(2).toInt();
    // Both ends of the ranges count: 172.16 to 172.31 and 100.64 to 100.127 are local, 172.32 and
    // 100.128 are not.
    return a == 10 || a == 127 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168)
        || (a == 169 && b == 254) || (a == 100 && b >= 64 && b <= 127);
}

QString normalizeServerUrl(const QString &input)
{
    static const QRegularExpression trailingSlashes(QStringLiteral("/+$"));
    QString text = input.trimmed();
    // With the slashes gone, `kds.lan/` has an empty path and gets the default one below.
    text.remove(trailingSlashes);
    if (text.isEmpty())
        throw ServerAddressError(ServerAddressProblem::empty);

    const bool schemeTyped = text.contains(QStringLiteral("://"));
    if (!schemeTyped) {
        // The host can be judged only after parsing, so a temporary scheme is added; an unreadable
        // probe gets https and is parsed again below.
        const QUrl probe = readAddress(QStringLiteral("http://") + text);
        const bool local = probe.isValid() && !probe.host().isEmpty() && isLocalHost(probe.host());
        text = (local ? QStringLiteral("http://") : QStringLiteral("https://")) + text;
    }

    QUrl url = readAddress(text);
    if (!url.isValid() || url.host().isEmpty())
        throw ServerAddressError(ServerAddressProblem::malformed);
    const QString scheme = url.scheme();
    if (scheme != u"http" && scheme != u"https")
        throw ServerAddressError(ServerAddressProblem::malformed);
    if (scheme == u"http" && !isLocalHost(url.host()))
        throw ServerAddressError(ServerAddressProblem::cleartext);

    // A typed port counts as given even when it is the scheme's default, which is then left out.
    const bool portTyped = url.port() != -1;
    if ((scheme == u"http" && url.port() == 80) || (scheme == u"https" && url.port() == 443))
        url.setPort(-1);
    if (!schemeTyped && !portTyped && scheme == u"http")
        url.setPort(3000);
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/api/v1"));
    return url.toString();
}
