/*
 * Carries a joined network between memory and its stored JSON text. toJsonText puts the object
 * together by hand to fix the key order, since QJsonObject sorts its keys; fromJsonText parses it
 * back and applies the code and address rules of isSound, except that a code is normalised on
 * reading instead of refused for its spelling. A value that is absent is an empty optional in
 * memory and null in the text.
 */
#include "kit/connect/network_link.h"

#include "kit/connect/network_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// One JSON value as text: a quoted, escaped string, or null.
QString jsonValueText(const std::optional<QString> &value)
{
    if (!value)
        return QStringLiteral("null");
    // QJsonDocument takes an array or object at its top, so the value is wrapped in an array to
    // get Qt's escaping and the brackets are cut off again: ["a"] is 5 bytes, and the 3 bytes from
    // index 1 are "a" with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{*value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Reads a member that must be text or null; false when it is of another type.
bool readText(const QJsonObject &object, const QString &key, std::optional<QString> &out)
{
    const QJsonValue value = object.value(key);
    // A missing key reads the same as null; fromJsonText decides afterwards which values are
    // required.
    if (value.isUndefined() || value.isNull()) {
        out = std::nullopt;
        return true;
    }
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

} // namespace

NetworkLink::NetworkLink(std::optional<QString> code, std::optional<QString> networkId, QString name,
                         QString serverUrl, std::optional<QString> logoUrl,
                         std::optional<QByteArray> logo)
    : m_code(std::move(code)), m_networkId(std::move(networkId)), m_name(std::move(name)),
      m_serverUrl(std::move(serverUrl)), m_logoUrl(std::move(logoUrl)), m_logo(std::move(logo))
{
}

NetworkLink NetworkLink::copyWith(std::optional<QString> code, std::optional<QByteArray> logo) const
{
    NetworkLink copy = *this;
    if (code)
        copy.m_code = std::move(code);
    if (logo)
        copy.m_logo = std::move(logo);
    return copy;
}

bool NetworkLink::isSound() const
{
    if (!m_code && !m_networkId)
        return false;
    // An impossible code normalises to none, which also differs from the held code, so one
    // comparison refuses both that and a code in another spelling, such as "abc234" for "ABC234".
    if (m_code && normalizeNetworkCode(*m_code) != m_code)
        return false;
    return isKelmarServerUrl(m_serverUrl);
}

QString NetworkLink::toJsonText() const
{
    std::optional<QString> logo;
    if (m_logo)
        logo = QString::fromLatin1(m_logo->toBase64());
    // The arg overload with several strings fills all markers in one pass, so a name containing
    // "%5" stays as it is; a chain of single arg calls would replace it.
    return QStringLiteral("{\"code\":%1,\"networkId\":%2,\"name\":%3,\"serverUrl\":%4,"
                          "\"logoUrl\":%5,\"logo\":%6}")
        .arg(jsonValueText(m_code), jsonValueText(m_networkId), jsonValueText(m_name),
             jsonValueText(m_serverUrl), jsonValueText(m_logoUrl), jsonValueText(logo));
}

std::optional<NetworkLink> NetworkLink::fromJsonText(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    std::optional<QString> code, networkId, serverUrl, name, logoUrl, logoText;
    if (!readText(object, QStringLiteral("code"), code)
        || !readText(object, QStringLiteral("networkId"), networkId)
        || !readText(object, QStringLiteral("serverUrl"), serverUrl)
        || !readText(object, QStringLiteral("name"), name)
        || !readText(object, QStringLiteral("logoUrl"), logoUrl)
        || !readText(object, QStringLiteral("logo"), logoText))
        return std::nullopt;

    if (code) {
        code = normalizeNetworkCode(*code);
        if (!code)
            return std::nullopt;
    }
    if (!code && !networkId)
        return std::nullopt;
    if (!serverUrl || !isKelmarServerUrl(*serverUrl) || !name)
        return std::nullopt;

    std::optional<QByteArray> logo;
    if (logoText) {
        const auto decoded = QByteArray::fromBase64Encoding(
            logoText->toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        // The length test demands full padding on top of valid characters: "QUI=" passes, the
        // three characters "QUI" do not. A damaged logo makes the whole link unreadable.
        if (!decoded || logoText->size() % 4 != 0)
            return std::nullopt;
        logo = decoded.decoded;
    }
    return NetworkLink(code, networkId, *name, *serverUrl, logoUrl, logo);
}
