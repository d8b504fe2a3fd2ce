/*
 * Turns server JSON into typed values: a reader fetches one key, tests its JSON type and returns
 * the value, returns a stand-by for an absent one, or throws a DecodeError naming the key. A
 * reader knows just its own key, so the path grows as the error climbs, with throwNested and
 * within putting the outer key in front at each level. Dates go through parseDateTime, which
 * checks the fields and does the calendar arithmetic itself, then builds the local time through
 * kdsLocalAt.
 */
#include "app/kitchen/json_read.h"

#include "app/kitchen/local_time.h"

#include <QDate>
#include <QTime>

namespace {

// An index attaches without a dot: "items" and "[3]" give "items[3]", while "items[3]" and
// "quantity" give "items[3].quantity".
QString joinPath(const QString &prefix, const QString &path)
{
    if (path.isEmpty())
        return prefix;
    if (path.startsWith(u'['))
        return prefix + path;
    return prefix + u'.' + path;
}

[[noreturn]] void fail(QLatin1StringView key, const char *reason)
{
    throw DecodeError(QString(key), QString::fromLatin1(reason));
}

const char *const missing = "required key is missing";

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar (year 0 is 1 BC).
constexpr qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the very end of a year.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down: year -1
    // gives era -1, which keeps yoe within 0 to 399.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March: that day itself gives 0, and 1 January gives (153 * 10 + 2) / 5 = 306.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years hold 146097 days, and 719468 moves the origin to 1970. For 1970-01-01, era is 4
    // and doe is 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

constexpr bool leapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

constexpr int daysInMonth(int y, int m)
{
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

// Instants that read as years 1 to 9999 both in UTC and on the local clock: Qt has no year 0 and
// writes no five-digit years, so anything outside would show as an empty time.
constexpr qint64 firstMsecs = daysFromCivil(1, 1, 1) * 86'400'000;
// Exclusive bound: the first millisecond of year 10000 is already out of range.
constexpr qint64 endMsecs = daysFromCivil(10000, 1, 1) * 86'400'000;

std::optional<QDateTime> inRange(const QDateTime &t)
{
    const qint64 utc = t.toMSecsSinceEpoch();
    // The wall time can cross a limit that UTC does not: 9999-12-31T22:00Z at an offset of +05:00
    // reads as year 10000 and is rejected.
    const qint64 wall = utc + qint64(t.offsetFromUtc()) * 1000;
    if (utc < firstMsecs || utc >= endMsecs || wall < firstMsecs || wall >= endMsecs)
        return std::nullopt;
    return t;
}

// A cursor over the text that reads fixed-width ASCII digit groups.
struct Cursor
{
    QStringView s;
    qsizetype i = 0;

    bool atEnd() const { return i >= s.size(); }
    char16_t peek() const { return atEnd() ? u'\0' : s[i].unicode(); }
    static bool digit(char16_t c) { return c >= u'0' && c <= u'9'; }

    // Needs exactly `width` digits; on failure neither the position nor `out` changes.
    bool number(int width, int &out)
    {
        if (s.size() - i < width)
            return false;
        int v = 0;
        for (int k = 0; k < width; ++k) {
            const char16_t c = s[i + k].unicode();
            if (!digit(c))
                return false;
            v = v * 10 + (c - u'0');
        }
        i += width;
        out = v;
        return true;
    }

    bool take(char16_t c)
    {
        // peek gives a zero character at the end, so the atEnd test keeps a search for that
        // character from stepping past the text.
        if (peek() != c || atEnd())
            return false;
        ++i;
        return true;
    }
};

} // namespace

DecodeError::DecodeError(const QString &path, const QString &reason)
    : std::runtime_error((path + QStringLiteral(": ") + reason).toStdString()), m_path(path), m_reason(reason)
{
}

QString DecodeError::message() const
{
    return m_path + QStringLiteral(": ") + m_reason;
}

// Returns a new error with the reason unchanged, so it can be applied once for each enclosing
// record.
DecodeError DecodeError::within(const QString &prefix) const
{
    return DecodeError(joinPath(prefix, m_path), m_reason);
}

namespace kdsjson {

// Reads strictly from left to right and gives up at the first mismatch. Time fields are
// range-checked together once all are read, before any arithmetic uses them.
std::optional<QDateTime> parseDateTime(QStringView text)
{
    Cursor c{text};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    if (!c.number(4, year) || !c.take(u'-') || !c.number(2, month) || !c.take(u'-') || !c.number(2, day))
        return std::nullopt;
    // The month is tested first because daysInMonth uses it as an index into its table.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    const char16_t sep = c.peek();
    if (sep != u'T' && sep != u't' && sep != u' ')
        return std::nullopt;
    ++c.i;
    if (!c.number(2, hour) || !c.take(u':') || !c.number(2, minute))
        return std::nullopt;
    // Seconds are optional, and a fraction is accepted only after them.
    if (c.take(u':')) {
        if (!c.number(2, second))
            return std::nullopt;
        if (c.peek() == u'.' || c.peek() == u',') {
            ++c.i;
            int digits = 0;
            // Digits after the third are consumed but dropped, not rounded: ".1239" gives 123 ms.
            while (Cursor::digit(c.peek())) {
                if (digits < 3)
                    msec = msec * 10 + (c.peek() - u'0');
                ++digits;
                ++c.i;
            }
            if (digits == 0)
                return std::nullopt;
            // Short fractions are scaled up to milliseconds: ".5" is read as 5 and becomes 500.
            for (int k = digits; k < 3; ++k)
                msec *= 10;
        }
    }
    // This also turns away "24:00" and a leap second written as ":60".
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;

    const qint64 days = daysFromCivil(year, unsigned(month), unsigned(day));
    const qint64 wallMsecs = days * 86'400'000 + ((hour * 60 + minute) * 60 + second) * qint64(1000) + msec;

    if (c.atEnd()) {
        // No zone: the wall time is local.
        const std::optional<qint64> utc =
            kdsLocalWallToUtc(QDate::fromJulianDay(days + 2'440'588), QTime(hour, minute, second, msec));
        // The wall time could not be converted to an instant, so the text is rejected as a whole.
        if (!utc)
            return std::nullopt;
        return inRange(kdsLocalAt(*utc));
    }

    int offsetMinutes = 0;
    const char16_t zone = c.peek();
    if (zone == u'Z' || zone == u'z') {
        ++c.i;
    } else if (zone == u'+' || zone == u'-') {
        ++c.i;
        int oh = 0, om = 0;
        if (!c.number(2, oh))
            return std::nullopt;
        // Minutes may be left out, but once anything follows the hours two digits must come: "+05"
        // passes and "+05:" fails.
        if (!c.atEnd()) {
            c.take(u':');
            if (!c.number(2, om))
                return std::nullopt;
        }
        if (oh > 23 || om > 59)
            return std::nullopt;
        offsetMinutes = (oh * 60 + om) * (zone == u'-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    // Text left over after the zone makes the whole value invalid.
    if (!c.atEnd())
        return std::nullopt;
    // The offset is subtracted to reach UTC: 12:30 at "+05:00" is 07:30 UTC.
    return inRange(kdsLocalAt(wallMsecs - qint64(offsetMinutes) * 60'000));
}

QString requiredString(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (v.isString())
        return v.toString();
    // A null value is present, so it is reported as a wrong type and not as a missing key.
    fail(key, v.isUndefined() ? missing : "expected a string");
}

std::optional<QString> optionalString(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (v.isString())
        return v.toString();
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    fail(key, "expected a string");
}

// The fallback replaces only an absent or null value; an empty string is returned as it is.
QString stringOr(const QJsonObject &o, QLatin1StringView key, QLatin1StringView fallback)
{
    const QJsonValue v = o.value(key);
    if (v.isString())
        return v.toString();
    if (v.isUndefined() || v.isNull())
        return QString(fallback);
    fail(key, "expected a string");
}

namespace {

bool integerValue(const QJsonValue &v, qint64 &out)
{
    if (!v.isDouble())
        return false;
    // toInteger gives its default for fractions and for values outside qint64; two different
    // defaults tell that apart from a real value equal to one of them.
    const qint64 a = v.toInteger(0);
    // 2.5 gives 0 and then 1, so it is refused; a real 0 gives 0 both times and passes.
    if (a == 0 && v.toInteger(1) != 0)
        return false;
    out = a;
    return true;
}

} // namespace

qint64 requiredInteger(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    qint64 out = 0;
    if (integerValue(v, out))
        return out;
    fail(key, v.isUndefined() ? missing : "expected an integer");
}

qint64 integerOr(const QJsonObject &o, QLatin1StringView key, qint64 fallback)
{
    const QJsonValue v = o.value(key);
    qint64 out = 0;
    if (integerValue(v, out))
        return out;
    // A number that is not a whole qint64 does not get the fallback; it fails below.
    if (v.isUndefined() || v.isNull())
        return fallback;
    fail(key, "expected an integer");
}

bool boolOr(const QJsonObject &o, QLatin1StringView key, bool fallback)
{
    const QJsonValue v = o.value(key);
    if (v.isBool())
        return v.toBool();
    if (v.isUndefined() || v.isNull())
        return fallback;
    fail(key, "expected a boolean");
}

namespace {

QDateTime dateFrom(const QJsonValue &v, QLatin1StringView key)
{
    if (!v.isString())
        fail(key, "expected a date-time string");
    const std::optional<QDateTime> d = parseDateTime(v.toString());
    if (!d)
        fail(key, "not an ISO 8601 date-time");
    return *d;
}

} // namespace

std::optional<QDateTime> optionalDate(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return dateFrom(v, key);
}

QDateTime requiredDate(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined())
        fail(key, missing);
    return dateFrom(v, key);
}

QStringList stringList(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonArray array = listValue(o, key, false);
    QStringList out;
    out.reserve(array.size());
    for (qsizetype i = 0, n = array.size(); i < n; ++i) {
        const QJsonValue v = array.at(i);
        // A null element fails as well; null is tolerated only for the list itself.
        if (!v.isString())
            throw DecodeError(QString(key) + u'[' + QString::number(i) + u']', QStringLiteral("expected a string"));
        out.append(v.toString());
    }
    return out;
}

std::optional<QJsonObject> optionalObject(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (v.isObject())
        return v.toObject();
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    fail(key, "expected an object");
}

void checkOptionalString(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (!v.isString() && !v.isUndefined() && !v.isNull())
        fail(key, "expected a string");
}

void checkOptionalInteger(const QJsonObject &o, QLatin1StringView key)
{
    qint64 ignored = 0;
    const QJsonValue v = o.value(key);
    if (!integerValue(v, ignored) && !v.isUndefined() && !v.isNull())
        fail(key, "expected an integer");
}

void throwNotObject(QLatin1StringView key, qsizetype index)
{
    throw DecodeError(QString(key) + u'[' + QString::number(index) + u']', QStringLiteral("expected an object"));
}

void throwNested(const DecodeError &error, QLatin1StringView key, qsizetype index)
{
    throw error.within(QString(key) + u'[' + QString::number(index) + u']');
}

QJsonArray listValue(const QJsonObject &o, QLatin1StringView key, bool required)
{
    const QJsonValue v = o.value(key);
    if (v.isArray())
        return v.toArray();
    if (v.isUndefined() && required)
        fail(key, missing);
    // A null under a required key skips both tests and fails below as "expected a list".
    if ((v.isUndefined() || v.isNull()) && !required)
        return {};
    fail(key, "expected a list");
}

} // namespace kdsjson
