#pragma once

#include "kit/theme/network_theme_controller.h"

class KdsController;

// What the network theme follows in the screen controller: a theme applies while the controller has
// an API client with a device token and a loaded device record; it is fetched with GET
// "/network-theme" through that client (the program's pinned client) and must belong to the device
// record's company. The controller must outlive the binding; call checkBinding() of the theme
// controller at every notification of the screen controller.
NetworkThemeController::Binding kdsNetworkThemeBinding(KdsController &controller);
