/*
 * Carries a network's theme to and from JSON. Reading insists on a full palette and a version
 * text, while the company, brand colour and logo may be absent; writing puts in every key, with
 * null for what is absent, and fromJson reads that null back as none.
 */
#include "kit/theme/network_theme.h"

namespace {

const QString companyKey = QStringLiteral("companyId");
const QString brandKey = QStringLiteral("brandColor");
const QString paletteKey = QStringLiteral("palette");
const QString logoKey = QStringLiteral("logoUrl");
const QString versionKey = QStringLiteral("version");

// An empty text counts as absent, so callers need to test only for none.
std::optional<QString> nonEmptyText(const QJsonValue &value)
{
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

QJsonValue orNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

NetworkTheme NetworkTheme::kelmar()
{
    NetworkTheme theme;
    theme.palette = BrandPalette::kelmar();
    theme.version = QStringLiteral("kelmar|no-logo");
    return theme;
}

std::optional<NetworkTheme> NetworkTheme::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const std::optional<BrandPalette> palette = BrandPalette::fromJson(object.value(paletteKey));
    const QJsonValue version = object.value(versionKey);
    // A partly valid palette rejects the whole theme; an empty version text is accepted.
    if (!palette || !version.isString())
        return std::nullopt;
    NetworkTheme theme;
    theme.companyId = nonEmptyText(object.value(companyKey));
    // Kept as the raw text, even if empty or not a colour; the palette is not derived from it
    // here.
    if (const QJsonValue brand = object.value(brandKey); brand.isString())
        theme.brandColor = brand.toString();
    theme.palette = *palette;
    theme.logoUrl = nonEmptyText(object.value(logoKey));
    theme.version = version.toString();
    return theme;
}

QJsonObject NetworkTheme::toJson() const
{
    return {{companyKey, orNull(companyId)},
            {brandKey, orNull(brandColor)},
            {paletteKey, palette.toJson()},
            {logoKey, orNull(logoUrl)},
            {versionKey, version}};
}
