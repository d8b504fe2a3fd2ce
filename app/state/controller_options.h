#pragma once

#include "app/state/realtime.h"
#include "app/state/secure_store.h"
#include "app/voice/speaker.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

// How a controller is built; the defaults are the program's.
struct KdsControllerOptions
{
    QString defaultServer = QStringLiteral("http://localhost:3000/api/v1");
    RealtimeOpener realtime = webSocketRealtime;
    std::chrono::milliseconds pollEvery{std::chrono::seconds(10)};
    // For tests: the protected store (the platform's store when none) and shorter periods.
    std::unique_ptr<SecureStore> secure;
    // Makes what the announcer speaks through (the device's speech engine when empty); tests give a
    // silent or recording one so that no test speaks aloud.
    std::function<std::unique_ptr<Speaker>()> speaker;
    std::chrono::milliseconds reconnectAfter{std::chrono::seconds(5)};
    std::chrono::milliseconds eventDebounce{300};
    // The first wait before a replay that could not send the queue tries again; each failure doubles
    // it, up to 30 seconds.
    std::chrono::milliseconds replayBackoff{std::chrono::seconds(1)};
    std::chrono::milliseconds requestTimeout{std::chrono::seconds(10)};
    // How long a device record counts as fresh before the refresh reloads it.
    std::chrono::milliseconds deviceRecheck{std::chrono::minutes(5)};
};
