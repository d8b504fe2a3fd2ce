#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace devserver {

// ISO 8601 in UTC with milliseconds and "Z", the form of every time the server writes.
QString isoText(const QDateTime &time);
// The time as ISO text, or JSON null when the time is not set.
QJsonValue isoOrNull(const QDateTime &time);
// Reads an ISO 8601 date-time (with "Z" or an offset; without a zone it is UTC); none when it does not parse.
std::optional<QDateTime> parseIso(const QString &text);
// The HTTP date form of RFC 7231: "Sun, 06 Nov 1994 08:49:37 GMT".
QByteArray httpDate(const QDateTime &time);

} // namespace devserver
