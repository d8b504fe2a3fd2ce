#pragma once

#include "app/state/secure_store.h"

#include <functional>
#include <memory>

// What the host program hands the application: the platform's protected store (none: the
// application's own, the Secret Service on Linux).
struct KdsPlatform
{
    std::function<std::unique_ptr<SecureStore>()> secureStore;
};

// What the entry returns when the program is to be started again at once, with the same command
// line (the hardware path could not draw and the software renderer is now the setting). The host
// starts it again; no other exit code means that.
inline constexpr int kdsRestartExitCode = 75;

// The program's entry: builds the long-lived objects in order, shows the root and starts the controller.
int kdsMain(int argc, char **argv, const KdsPlatform &platform = {});
