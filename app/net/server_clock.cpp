/*
 * Turns the date header of a server reply into a correction for the local clock. kdsHeardServer
 * passes the header to parseHttpDate, which tries one pattern per date form and hands the captured
 * numbers to makeUtc for the range checks. The outcome lands in the shared kdsServerOffset, which
 * keeps its value when the header is absent or unreadable.
 */
#include "app/net/server_clock.h"

#include "app/kitchen/clock.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <chrono>

namespace {

// Gives 1 to 12, or 0 for an unknown name such as "Abc", which the patterns below let through and
// makeUtc refuses.
int monthNumber(QStringView name)
{
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i) {
        if (name == QLatin1String(months[i]))
            return i + 1;
    }
    return 0;
}

std::optional<QDateTime> makeUtc(int year, int month, int day, int hour, int minute, int second)
{
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // QDate and QTime refuse what the patterns cannot, such as 31 February, hour 24 or second 60.
    if (month == 0 || !date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}

} // namespace

std::optional<QDateTime> parseHttpDate(const QByteArray &bytes)
{
    const QString text = QString::fromLatin1(bytes).trimmed();
    static const QRegularExpression imfFixdate(QStringLiteral(
        "^(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun), ([0-9]{2}) ([A-Z][a-z]{2}) ([0-9]{4}) "
        "([0-9]{2}):([0-9]{2}):([0-9]{2}) GMT$"));
    static const QRegularExpression rfc850(QStringLiteral(
        "^(?:Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday), ([0-9]{2})-([A-Z][a-z]{2})-"
        "([0-9]{2}) ([0-9]{2}):([0-9]{2}):([0-9]{2}) GMT$"));
    static const QRegularExpression asctime(QStringLiteral(
        "^(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun) ([A-Z][a-z]{2}) ([ 0-9][0-9]) ([0-9]{2}):([0-9]{2}):"
        "([0-9]{2}) ([0-9]{4})$"));

    if (const auto m = imfFixdate.match(text); m.hasMatch()) {
        return makeUtc(m.captured(3).toInt(), monthNumber(m.capturedView(2)), m.captured(1).toInt(),
                       m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    }
    if (const auto m = rfc850.match(text); m.hasMatch()) {
        const int yy = m.captured(3).toInt();
        // Years 00 to 69 count as 2000 to 2069, and 70 to 99 as 1970 to 1999, so 94 gives 1994.
        return makeUtc(yy < 70 ? 2000 + yy : 1900 + yy, monthNumber(m.capturedView(2)),
                       m.captured(1).toInt(), m.captured(4).toInt(), m.captured(5).toInt(),
                       m.captured(6).toInt());
    }
    if (const auto m = asctime.match(text); m.hasMatch()) {
        // A day below ten may be padded with a space, so the text is trimmed before toInt: " 6"
        // gives 6. This form names no zone and is read as UTC.
        return makeUtc(m.captured(6).toInt(), monthNumber(m.capturedView(1)),
                       m.captured(2).trimmed().toInt(), m.captured(3).toInt(), m.captured(4).toInt(),
                       m.captured(5).toInt());
    }
    return std::nullopt;
}

void kdsHeardServer(const std::optional<QByteArray> &date, const QDateTime &localNow)
{
    if (!date)
        return;
    const std::optional<QDateTime> server = parseHttpDate(*date);
    if (!server)
        return;
    const std::chrono::milliseconds difference(localNow.msecsTo(*server));
    // A server 7 seconds ahead gives +7000 ms; one 4 seconds behind gives zero, which also clears
    // an earlier offset.
    kdsServerOffset = std::chrono::abs(difference) >= std::chrono::seconds(5)
        ? difference
        : std::chrono::milliseconds(0);
}
