#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kds::win {

// The process-level steps of the host's start-up, in the order the entry runs them.

inline constexpr wchar_t instanceMutexName[] = L"VembaApp-kds";
// ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED.
inline constexpr EXECUTION_STATE keepAwakeState = 0x80000003;

// How the program reached a console.
enum class ConsoleResult { parent, allocated, none };

// Attaches to the console of the parent process. When there is none and a debugger is present,
// opens a console of its own and reopens stdout and stderr on it; `resync` (may be null) then lets
// the UI engine pick up the new streams. A stream that has no handle after attaching to the parent
// is opened on that console too, so output reaches the prompt that started the program; streams
// the parent redirected are left as they are.
ConsoleResult attachConsole(void (*resync)() = nullptr);

// COM for this thread as a single-threaded apartment. True when COM is initialised (and must be
// uninitialised at the end).
bool initializeComApartment();

// The named mutex, not initially owned. Its handle is kept for the life of the process.
// `alreadyRunning` (may be null) tells whether another copy of the program had created it: the
// program runs once per user session, and a second copy only brings the first one forward.
// With `waitMs` (a copy started after a crash: the crashed one may still be ending) another copy's
// mutex is waited for that long, until no other process holds it any more.
HANDLE createInstanceMutex(bool *alreadyRunning = nullptr, unsigned long waitMs = 0,
                           const wchar_t *name = instanceMutexName);

// Brings the top-level window of another running copy of this executable to the foreground
// (restored when minimised). False when no such window was found.
bool activateRunningCopy();

// Keeps the display and the system awake while this thread runs. True when Windows accepted it.
bool keepDisplayAwake();

// Asks Windows to start the program again when it crashed or stopped answering (it must have run
// for at least 60 seconds; not after an update or a reboot: the log-on start covers those). The
// restart gets no arguments: the program as a user starts it. True when Windows accepted it.
bool registerRestartAfterFailure();
// Whether the program is registered for that restart (the restart command line in `commandLine`
// when given).
bool restartRegistered(std::wstring *commandLine = nullptr);

// The DPI awareness the executable's manifest gave the process (per-monitor, version 2 where the
// system knows it) and what UI toolkits asking again would be told.
enum class ManifestDpi {
    perMonitorV2, // as the manifest asks: asking again is refused quietly (already set)
    perMonitor,   // a system without version 2 (Wine): asking for version 2 fails as an error
    other,        // the manifest was not applied
};
ManifestDpi manifestDpiAwareness();

// Starts this executable again with the process's own command line, in the same folder, with the
// standard handles inherited; does not wait. False when it could not be started.
bool startAgain();

// The application's arguments from the process command line (program dropped, UTF-8).
std::vector<std::string> processArguments();

// The executable's own path as UTF-8.
std::string modulePathUtf8();

} // namespace kds::win
