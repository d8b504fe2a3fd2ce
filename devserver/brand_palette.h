#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace devserver {

// The five colours of a network theme, derived from the brand colour the way the screens expect them
// (light tint, readable dark shade, dark-mode accent and tint), written as "#RRGGBB".
class BrandPalette {
public:
    // None when the text is not "#" and six hexadecimal digits (the "#" may be left out).
    static std::optional<QJsonObject> compute(const QString &brandColor);
    // The theme object of "/network-theme": company, brand colour, palette, logo address and a version tag that
    // changes whenever any of them does.
    static QJsonObject themeJson(const QString &companyId, const QString &brandColor, const QString &logoUrl);
};

} // namespace devserver
