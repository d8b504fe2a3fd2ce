#pragma once

#include "kit/theme/brand_palette.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The network's look as its server describes it: the palette, the logo's address and a version
// tag that changes whenever the server's theme changes. JSON form:
// {"companyId", "brandColor", "palette": {...}, "logoUrl", "version"}, absent values as null.
struct NetworkTheme
{
    // The company (network) the theme belongs to.
    std::optional<QString> companyId;
    // The brand colour as the server gave it; kept, never drawn (the palette is).
    std::optional<QString> brandColor;
    BrandPalette palette;
    std::optional<QString> logoUrl;
    QString version;

    // The program's own look: its palette, no company, no logo, version "kelmar|no-logo".
    static NetworkTheme kelmar();
    // An object with a palette that reads and a text "version"; otherwise none. "companyId" and
    // "logoUrl" are kept when they are non-empty texts, "brandColor" when it is a text.
    static std::optional<NetworkTheme> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    bool operator==(const NetworkTheme &) const = default;
};
