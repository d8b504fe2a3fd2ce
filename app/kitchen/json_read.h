#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <utility>

// A server body that does not have the expected shape; path() names the bad key, e.g. "items[3].quantity".
class DecodeError : public std::runtime_error
{
public:
    DecodeError(const QString &path, const QString &reason);

    QString path() const { return m_path; }
    QString reason() const { return m_reason; }
    // "path: reason", the same text as what().
    QString message() const;

    // The same error seen from the record that holds this one under `prefix` ("items[3]", "voice").
    DecodeError within(const QString &prefix) const;

private:
    QString m_path;
    QString m_reason;
};

// Typed reads of JSON keys shared by all kitchen records. Every failure throws DecodeError naming the key.
namespace kdsjson {

// ISO 8601 date-time ("2025-04-01T12:30:00", space for T, optional fractions, optional "Z", "+05:00",
// "+0500" or "+05"). Text without a zone is local time. The result is the instant in local time as
// kdsLocalAt gives it (local_time.h); nullopt when the text is not such a date-time.
std::optional<QDateTime> parseDateTime(QStringView text);

QString requiredString(const QJsonObject &o, QLatin1StringView key);
std::optional<QString> optionalString(const QJsonObject &o, QLatin1StringView key);
QString stringOr(const QJsonObject &o, QLatin1StringView key, QLatin1StringView fallback);

// An integer is a JSON number that is whole and fits qint64 (2.0 counts, 2.5 and "2" do not).
qint64 requiredInteger(const QJsonObject &o, QLatin1StringView key);
qint64 integerOr(const QJsonObject &o, QLatin1StringView key, qint64 fallback);

bool boolOr(const QJsonObject &o, QLatin1StringView key, bool fallback);

// Absent or null: no date. Not text, or text that is not a date-time: DecodeError.
std::optional<QDateTime> optionalDate(const QJsonObject &o, QLatin1StringView key);
QDateTime requiredDate(const QJsonObject &o, QLatin1StringView key);

// Absent or null: empty. A list whose every element is text; anything else: DecodeError.
QStringList stringList(const QJsonObject &o, QLatin1StringView key);

// Absent or null: nullopt. An object: the object. Anything else: DecodeError.
std::optional<QJsonObject> optionalObject(const QJsonObject &o, QLatin1StringView key);

// Type tests of keys that are read and dropped: absent or null passes, another type fails.
void checkOptionalString(const QJsonObject &o, QLatin1StringView key);
void checkOptionalInteger(const QJsonObject &o, QLatin1StringView key);

// The list under `key` (absent or null: empty; required: absent or null fails). Every element must be
// an object; `decode` turns it into a record. Errors inside an element are reported as "key[i].path".
[[noreturn]] void throwNotObject(QLatin1StringView key, qsizetype index);
[[noreturn]] void throwNested(const DecodeError &error, QLatin1StringView key, qsizetype index);
QJsonArray listValue(const QJsonObject &o, QLatin1StringView key, bool required);

template <typename T, typename Decode>
QList<T> objectList(const QJsonObject &o, QLatin1StringView key, Decode &&decode, bool required = false)
{
    const QJsonArray array = listValue(o, key, required);
    QList<T> out;
    out.reserve(array.size());
    for (qsizetype i = 0, n = array.size(); i < n; ++i) {
        const QJsonValue v = array.at(i);
        if (!v.isObject())
            throwNotObject(key, i);
        try {
            out.append(decode(v.toObject()));
        } catch (const DecodeError &e) {
            throwNested(e, key, i);
        }
    }
    return out;
}

// Calls `decode` on the object under `key`, reporting its errors as "key.path".
template <typename Decode>
auto nested(const QJsonObject &object, QLatin1StringView key, Decode &&decode)
{
    try {
        return decode(object);
    } catch (const DecodeError &e) {
        throw e.within(QString(key));
    }
}

} // namespace kdsjson
