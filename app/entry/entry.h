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

// Commands of the command line that need no window: --help, --version, --support-bundle, and a
// command line that is refused (exit code 2 with the reason). The host asks first, so that these
// run without a display, a console window's set-up or the one-copy rule.
bool kdsIsConsoleCommand(int argc, char **argv);
int kdsConsoleCommand(int argc, char **argv, const KdsPlatform &platform = {});

// The program's entry (it runs the console commands above itself too): builds the long-lived objects in order, shows the root and starts the controller.
int kdsMain(int argc, char **argv, const KdsPlatform &platform = {});
