#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// A dish variant that may be put on or taken off the stop list.
struct StopItem
{
    QString productVariantId;
    QString name;
    QString category;
    // On the stop list (the wire status "STOP_LIST"); anything else means available.
    bool stopped = false;
    std::optional<QString> reason;

    static StopItem fromJson(const QJsonObject &json);

    bool operator==(const StopItem &) const = default;
};

// The branch's stop list as the station sees it.
struct StopList
{
    // Only a JSON true allows managing; any other value reads false.
    bool canManage = false;
    QList<StopItem> items;

    static StopList fromJson(const QJsonObject &json);

    bool operator==(const StopList &) const = default;
};
