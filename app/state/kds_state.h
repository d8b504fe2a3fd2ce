#pragma once

#include "app/kitchen/assembly.h"
#include "app/kitchen/board.h"
#include "app/kitchen/device_info.h"
#include "app/kitchen/kitchen_task.h"
#include "app/net/kds_api.h"
#include "app/state/kds_message.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What the screens read of the controller and what more than one of its parts changes. Each part
// keeps the rest of its state to itself.
struct KdsState
{
    // The device's client (server address and device token); none while the device is not bound.
    std::optional<KdsApi> api;
    // The server address in use, stored as "coreUrl".
    QString serverUrl;
    // The address was typed by hand (no joined network).
    bool manualServer = false;
    // False after a call could not reach the server, true after one succeeded.
    bool online = true;
    // `start` has not finished.
    bool starting = true;

    // The device record from "/devices/me"; its kind decides the screen.
    std::optional<DeviceInfo> device;
    // The station queue as shown: the server's with the taps and actions not yet confirmed laid over it.
    StationQueue queue;
    // The station queue exactly as last received.
    StationQueue serverQueue;
    QList<AssemblyOrder> assembly;
    Board board;
    // The cooks on this station; an empty list blocks kitchen actions.
    QList<Staff> staff;
    // The station assignments could not be loaded on the last try.
    bool staffUnknown = false;
    // Server-corrected time of the last successful refresh.
    std::optional<QDateTime> updatedAt;
    // The device's screen theme ("DARK" or "LIGHT"), stored as "screenTheme".
    QString screenTheme = QStringLiteral("DARK");

    // The status line, and the message of the last failed refresh or resume; made into text when
    // the screens read them.
    std::optional<KdsMessage> message;
    std::optional<KdsMessage> lastError;
};
