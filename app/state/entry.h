#pragma once

// The program's entry: builds the long-lived objects in order, shows the root and starts the controller.
int kdsMain(int argc, char **argv);
