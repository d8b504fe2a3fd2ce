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

// The program's entry: builds the long-lived objects in order, shows the root and starts the controller.
int kdsMain(int argc, char **argv, const KdsPlatform &platform = {});
