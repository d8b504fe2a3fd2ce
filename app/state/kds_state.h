#pragma once

#include "app/kitchen/assembly.h"
#include "app/kitchen/board.h"
#include "app/kitchen/device_info.h"
#include "app/kitchen/kitchen_task.h"
#include "app/net/kds_api.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The data the screens read of the controller, each field with one writer: the server link (api,
// serverUrl, manualServer) the edge route's; the device record and the fetched data the refresh
// loop's; the shown station queue the tap queue's (the server's queue with the local taps over it);
// the screen theme the context's; `starting` the controller's. The status line, the last error and
// "online" are KdsStatus's.
struct KdsState
{
    // The device's client (server address and device token); none while the device is not bound.
    std::optional<KdsApi> api;
    // The server address in use, stored as "coreUrl".
    QString serverUrl;
    // The address was typed by hand (no joined network).
    bool manualServer = false;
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
};
