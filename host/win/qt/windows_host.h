#pragma once

// The program's start-up on Windows around the application's entry: attach to the console, COM as
// a single-threaded apartment, the named mutex "VembaApp-kds" (when another copy holds it, bring
// that one forward and return 0 at once), keep the display and the system awake, install the
// window glue, then run `entry` with the program path and the command line's arguments in UTF-8
// (Qt's own argv on Windows is in the ANSI code page). When `entry` returns `restartCode`, the
// named mutex is let go and the program is started again with the same command line (its standard
// handles inherited), and 0 is returned.
int runWindowsHost(int (*entry)(int argc, char **argv), int restartCode);
