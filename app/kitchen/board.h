#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>

#include <optional>

// The guests' status board: order numbers being prepared and ready for pickup.
struct Board
{
    QList<qint64> preparing;
    QList<qint64> ready;
    // When the newest ready order became ready (the last entry of "ready").
    std::optional<QDateTime> since;
    std::optional<QDateTime> serverTime;

    static Board fromJson(const QJsonObject &json);
    static Board empty() { return {}; }

    // The newest ready order became ready less than two minutes before the server's time.
    bool justReady() const;

    bool operator==(const Board &) const = default;
};
