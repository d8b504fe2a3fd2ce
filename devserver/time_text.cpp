#include "devserver/time_text.h"

#include <QLocale>
#include <QRegularExpression>

namespace devserver {

QString isoText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QJsonValue isoOrNull(const QDateTime &time)
{
    return time.isValid() ? QJsonValue(isoText(time)) : QJsonValue(QJsonValue::Null);
}

std::optional<QDateTime> parseIso(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // A text without "Z" or an offset is read as UTC, not as the local time of this machine.
    static const QRegularExpression zone(QStringLiteral("(Z|[+-]\\d{2}(:?\\d{2})?)$"));
    const QString zoned = zone.match(text).hasMatch() ? text : text + QLatin1Char('Z');
    QDateTime time = QDateTime::fromString(zoned, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(zoned, Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;
    return time.toUTC();
}

QByteArray httpDate(const QDateTime &time)
{
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

} // namespace devserver
