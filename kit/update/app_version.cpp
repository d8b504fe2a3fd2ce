#include "kit/update/app_version.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace {

// One part of a version as a number in canonical digits: leading zeros dropped, "0" for a part that
// is missing or not made of digits only. Kept as text so that no part is too large to compare.
QString numericPart(const QStringList &parts, qsizetype index)
{
    if (index >= parts.size())
        return QStringLiteral("0");
    const QString &part = parts[index];
    if (part.isEmpty())
        return QStringLiteral("0");
    for (const QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QStringLiteral("0");
    }
    qsizetype first = 0;
    while (first < part.size() - 1 && part[first] == QLatin1Char('0'))
        ++first;
    return part.mid(first);
}

// A JSON number that is a whole number within the range of T.
template <typename T>
std::optional<T> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number)
        return std::nullopt;
    if (number < static_cast<double>(std::numeric_limits<T>::min())
        || number > static_cast<double>(std::numeric_limits<T>::max()))
        return std::nullopt;
    return static_cast<T>(number);
}

// The release date: ISO 8601, read as UTC when it names no offset; the epoch when unreadable.
QDateTime readDate(const QJsonValue &value)
{
    const QDateTime epoch = QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc()).toUTC();
    if (!value.isString())
        return epoch;
    QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!date.isValid())
        return epoch;
    if (date.timeSpec() == Qt::LocalTime)
        date.setTimeZone(QTimeZone::utc());
    return date.toUTC();
}

// One JSON value as compact text.
QByteArray jsonText(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// A name Windows would treat as a device rather than a file, whatever the extension.
bool isReservedWindowsName(const QString &name)
{
    static const QRegularExpression reserved(
        QRegularExpression::anchoredPattern(QStringLiteral("(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])(\\..*)?")),
        QRegularExpression::CaseInsensitiveOption);
    return reserved.match(name).hasMatch();
}

} // namespace

bool isSafeUpdateFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("\\/:*?\"<>|").contains(c))
            return false;
    }
    if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return false;
    return !isReservedWindowsName(name);
}

int compareAppVersions(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    const qsizetype count = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QString x = numericPart(left, i);
        const QString y = numericPart(right, i);
        if (x.size() != y.size())
            return x.size() < y.size() ? -1 : 1;
        const int order = x.compare(y);
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}

bool isAppVersionText(const QString &text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]+){1,2}")));
    return pattern.match(text).hasMatch();
}

std::optional<AppVersion> AppVersion::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();

    const QJsonValue version = object.value(QLatin1String("version"));
    if (!version.isString() || !isAppVersionText(version.toString()))
        return std::nullopt;

    const std::optional<int> build = wholeNumber<int>(object.value(QLatin1String("build")));
    if (!build)
        return std::nullopt;

    const QJsonValue urlValue = object.value(QLatin1String("url"));
    if (!urlValue.isString())
        return std::nullopt;
    const QUrl url(urlValue.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;

    const std::optional<qint64> size = wholeNumber<qint64>(object.value(QLatin1String("size")));
    if (!size || *size <= 0)
        return std::nullopt;

    static const QRegularExpression hex(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F]{64}")));
    const QJsonValue sha256 = object.value(QLatin1String("sha256"));
    if (!sha256.isString() || !hex.match(sha256.toString()).hasMatch())
        return std::nullopt;

    AppVersion release;
    release.m_version = version.toString();
    release.m_build = *build;
    release.m_url = url;
    release.m_size = *size;
    release.m_sha256 = sha256.toString().toLower();
    release.m_date = readDate(object.value(QLatin1String("date")));
    return release;
}

std::optional<AppVersion> AppVersion::latestOf(const QByteArray &manifestText, const QString &key)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(manifestText, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue apps = document.object().value(QLatin1String("apps"));
    if (!apps.isObject())
        return std::nullopt;
    const QJsonValue app = apps.toObject().value(key);
    if (!app.isObject())
        return std::nullopt;
    const QJsonValue latest = app.toObject().value(QLatin1String("latest"));
    if (!latest.isObject())
        return std::nullopt;
    return fromJson(latest);
}

QByteArray AppVersion::toJson() const
{
    // Written by hand: a QJsonObject would sort the members by name.
    QByteArray text = "{\"version\":" + jsonText(m_version);
    text += ",\"build\":" + jsonText(m_build);
    text += ",\"url\":" + jsonText(m_url.toString(QUrl::FullyEncoded));
    text += ",\"size\":" + jsonText(QJsonValue(m_size));
    text += ",\"sha256\":" + jsonText(m_sha256);
    text += ",\"date\":" + jsonText(m_date.toUTC().toString(Qt::ISODateWithMs));
    text += '}';
    return text;
}

QString AppVersion::fileName() const
{
    const QString fallback = QStringLiteral("setup.exe");
    // The last segment is cut from the encoded path and decoded afterwards, so that an encoded "/"
    // or backslash stays inside it and is refused below instead of reaching into another folder. A path
    // ending in "/" ends in an empty segment, which names no file.
    const QString path = m_url.path(QUrl::FullyEncoded);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = QUrl::fromPercentEncoding(path.mid(slash + 1).toUtf8());
    return isSafeUpdateFileName(name) ? name : fallback;
}

bool AppVersion::isNewerThan(const QString &version, int build) const
{
    const int order = compareAppVersions(m_version, version);
    if (order == 0)
        return m_build > build;
    return order > 0;
}
