/*
 * Shortens a server address by leaving out the parts that match the defaults for its host.
 * kelmarLocalLooking() picks the default scheme, so a change to its rules also changes which
 * addresses are shown with their scheme.
 */
#include "kit/connect/short_address.h"

#include <QRegularExpression>
#include <QUrl>

bool kelmarLocalLooking(const QString &hostText)
{
    const QString host = hostText.toLower();
    // A host carries no port here, so a colon can only mean an IPv6 address.
    if (host == u"localhost" || !host.contains(u'.') || host.contains(u':'))
        return true;
    for (const char *suffix : {".local", ".lan", ".home.arpa", ".internal"}) {
        if (host.endsWith(QLatin1String(suffix)))
            return true;
    }
    static const QRegularExpression ipv4(
        QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch match = ipv4.match(host);
    if (!match.hasMatch())
        return false;
    const int first = match.captured(1).toInt();
    const int second = match.captured(2).toInt();
    return first == 10 || first == 127 || (first == 172 && second >= 16 && second <= 31)
        || (first == 192 && second == 168) || (first == 169 && second == 254)
        || (first == 100 && second >= 64 && second <= 127);
}

QString kelmarShortAddress(const QString &address)
{
    const QUrl url(address);
    if (!url.isValid() || url.host().isEmpty())
        return address;
    const QString host = url.host();
    const QString scheme = url.scheme().toLower();
    const QString usual = kelmarLocalLooking(host) ? QStringLiteral("http") : QStringLiteral("https");

    QString text;
    if (scheme != usual)
        text += scheme + QStringLiteral("://");
    // QUrl::host() gives an IPv6 address without its brackets; they must return, or a port added
    // below would read as part of the address.
    text += host.contains(u':') ? u'[' + host + u']' : host;
    const int defaultPort = scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1;
    const int port = url.port();
    // Port 3000 is left out only for http on a local-looking host; on a public name it stays
    // visible.
    if (port != -1 && port != defaultPort && !(port == 3000 && scheme == u"http" && scheme == usual))
        text += u':' + QString::number(port);
    const QString path = url.path();
    if (!path.isEmpty() && path != u"/" && path != u"/api/v1")
        text += path;
    return text;
}
