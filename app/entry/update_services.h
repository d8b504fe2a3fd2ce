#pragma once

#include "kit/update/kelmar_update.h"

class KdsController;

// What the update checker asks of the screen controller: the current server's address, its
// "/version" through the device's client, and the program's pinned HTTP client. The controller
// must outlive the checker.
KelmarUpdateServices kdsUpdateServices(KdsController &controller);
