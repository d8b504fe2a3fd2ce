#pragma once

#include <QByteArray>
#include <QDateTime>

#include <optional>

// Reads an HTTP date in any of its three forms ("Sun, 06 Nov 1994 08:49:37 GMT", the obsolete
// "Sunday, 06-Nov-94 08:49:37 GMT" and "Sun Nov  6 08:49:37 1994"); none when it is not one.
std::optional<QDateTime> parseHttpDate(const QByteArray &text);

// Takes the server's clock from a reply's "date" header: kdsServerOffset becomes the server's time
// minus the local time when that is 5 seconds or more either way, and zero otherwise. No header, or
// one that does not parse, changes nothing. localNow is replaceable for tests.
void kdsHeardServer(const std::optional<QByteArray> &date,
                    const QDateTime &localNow = QDateTime::currentDateTimeUtc());
