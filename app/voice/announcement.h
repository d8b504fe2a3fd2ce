#pragma once

#include <QDateTime>
#include <QLatin1StringView>
#include <QString>

#include <optional>

// The event codes of announcements; the same codes key the branch's phrases (VoicePhrase::event).
namespace kds::voiceEvent {
inline constexpr QLatin1StringView newOrder{"NEW_ORDER"};
inline constexpr QLatin1StringView preorderStart{"PREORDER_START"};
inline constexpr QLatin1StringView orderLate{"ORDER_LATE"};
inline constexpr QLatin1StringView courierArrived{"COURIER_ARRIVED"};
inline constexpr QLatin1StringView orderReady{"ORDER_READY"};
} // namespace kds::voiceEvent

// One thing to say: an event of one order.
struct Announcement
{
    // The order's promised time (spoken as "{время}"), or none.
    std::optional<QDateTime> at;
    // One of the kds::voiceEvent codes.
    QString event;
    qint64 number = 0;
    // "DINE_IN", "PICKUP", "DELIVERY", another code, or empty.
    QString orderType;

    bool operator==(const Announcement &) const = default;
};
