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

// Commands of the command line that need no window: --help, --version, --support-bundle, and a
// command line that is refused (exit code 2 with the reason). The host asks first, so that these
// run without a display, a console window's set-up or the one-copy rule.
bool kdsIsConsoleCommand(int argc, char **argv);
int kdsConsoleCommand(int argc, char **argv, const KdsPlatform &platform = {});

// The program's entry (it runs the console commands above itself too): builds the long-lived objects in order, shows the root and starts the controller.
int kdsMain(int argc, char **argv, const KdsPlatform &platform = {});
