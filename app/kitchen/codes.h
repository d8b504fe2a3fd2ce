#pragma once

#include <QLatin1StringView>

// The wire codes of kitchen records, compared exactly (they are upper-case ASCII).
namespace kds {

// KitchenTask::status and AssemblyStation::status.
namespace taskStatus {
inline constexpr QLatin1StringView queued{"QUEUED"};
inline constexpr QLatin1StringView cooking{"COOKING"};
inline constexpr QLatin1StringView paused{"PAUSED"};
inline constexpr QLatin1StringView stationReady{"STATION_READY"};
inline constexpr QLatin1StringView problem{"PROBLEM"};
inline constexpr QLatin1StringView cancelled{"CANCELLED"};
} // namespace taskStatus

// TaskItem::status.
namespace dishStatus {
inline constexpr QLatin1StringView waiting{"WAITING"};
inline constexpr QLatin1StringView cooking{"COOKING"};
inline constexpr QLatin1StringView ready{"READY"};
} // namespace dishStatus

// KitchenTask::timing.
inline constexpr QLatin1StringView asap{"ASAP"};
inline constexpr QLatin1StringView preorder{"PREORDER"};

// KitchenTask::visualState.
namespace visualState {
inline constexpr QLatin1StringView normal{"NORMAL"};
inline constexpr QLatin1StringView warning{"WARNING"};
inline constexpr QLatin1StringView overdue{"OVERDUE"};
} // namespace visualState

// KitchenTask::marks.
namespace marks {
inline constexpr QLatin1StringView dishes{"DISHES"};
inline constexpr QLatin1StringView orders{"ORDERS"};
} // namespace marks

// StationQueue::orderReadyBy and AssemblyOrder::orderReadyBy.
namespace readyBy {
inline constexpr QLatin1StringView assembly{"ASSEMBLY"};
inline constexpr QLatin1StringView kitchen{"KITCHEN"};
inline constexpr QLatin1StringView till{"TILL"};
} // namespace readyBy

// AssemblyOrder::status once the assembler has started.
inline constexpr QLatin1StringView assembling{"ASSEMBLING"};

// TaskItem::modifierKinds entry of a modifier that removes an ingredient.
inline constexpr QLatin1StringView exclude{"EXCLUDE"};

// StopItem status on the wire.
namespace stopStatus {
inline constexpr QLatin1StringView stopList{"STOP_LIST"};
inline constexpr QLatin1StringView active{"ACTIVE"};
} // namespace stopStatus

// DeviceInfo::kind.
namespace deviceKind {
inline constexpr QLatin1StringView station{"KDS_STATION"};
inline constexpr QLatin1StringView assembly{"ASSEMBLY"};
inline constexpr QLatin1StringView statusBoard{"STATUS_BOARD"};
} // namespace deviceKind

} // namespace kds
