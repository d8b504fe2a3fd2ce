#pragma once

// The restart after a crash. Windows starts a registered program again only through its error
// reporting, which the program keeps out of the way (no memory image of a crash is ever kept). So
// the crash handler, once its report is written, starts a fresh copy itself: the same executable
// with the same command line, in the start-up folder, with the environment the program started
// with plus the marker variable below. The marker tells the fresh copy that it follows a crash
// (it then waits for the crashed copy to let go of the instance mutex) and carries the times of
// the recent restarts after a crash, so that a program crashing over and over is not started
// again and again.
//
// Everything the handler uses is prepared at start-up (prepareCrashRestart); restartAfterCrash
// only formats numbers into a prepared buffer and calls CreateProcessW.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kds::win {

inline constexpr wchar_t crashRestartVariable[] = L"KDS_CRASH_RESTARTS";
// At most this many restarts after a crash within the window; none when the program crashes again
// sooner than the quiet time after such a restart.
inline constexpr int maxCrashRestarts = 3;
inline constexpr std::int64_t crashRestartWindowSeconds = 10 * 60;
inline constexpr std::int64_t crashRestartQuietSeconds = 60;
// How long a copy started after a crash waits for the crashed one to end.
inline constexpr unsigned long crashRestartMutexWaitMs = 15000;

// The times (Unix seconds) of the recent restarts after a crash, oldest first.
struct CrashRestarts
{
    std::int64_t times[maxCrashRestarts] = {};
    int count = 0;
};

// The marker's value ("<time>,<time>,..."): entries that are not plain numbers are dropped; the
// newest maxCrashRestarts are kept.
CrashRestarts parseCrashRestarts(std::wstring_view text);

enum class CrashRestartDecision {
    restart,
    tooSoon, // crashed again within the quiet time after a restart after a crash
    tooMany, // maxCrashRestarts restarts within the window already
};

// Whether a crash at `now` starts a fresh copy, given the earlier restarts. Times further than the
// window from `now` (either way: the clock may have been set back) no longer count.
CrashRestartDecision decideCrashRestart(const CrashRestarts &earlier, std::int64_t now) noexcept;

// The marker for the fresh copy started at `now`: the earlier restarts still within the window and
// `now`, at most maxCrashRestarts of them. Written into `to` with its terminating zero (at most
// `size` characters); the length, or 0 when it does not fit. No allocation (runs in the handler).
std::size_t formatCrashRestarts(const CrashRestarts &earlier, std::int64_t now, wchar_t *to, std::size_t size) noexcept;

// The command line of the fresh copy: `program` (the executable's full path) quoted, then the
// arguments of `commandLine` (the process's own) exactly as they were.
std::wstring crashRestartCommandLine(const std::wstring &program, const std::wstring &commandLine);

// An environment block (NAME=value strings, each ending with a zero, the block with an empty one)
// without `name` (compared ignoring case), then "name=" and `reserve` zeros for its value; `slot`
// is where the value goes. The block ends after the value the handler writes there.
std::vector<wchar_t> environmentWithSlot(const wchar_t *block, std::wstring_view name, std::size_t reserve,
                                         std::size_t *slot);

// What the process learnt at start-up from the marker (which is then removed from its environment,
// so that a copy it starts in other ways is not taken for a restart after a crash).
struct CrashRestartStart
{
    bool afterCrash = false;
    CrashRestarts earlier;
};
CrashRestartStart takeCrashRestartMarker();

// Prepares the restart (executable, command line, start-up folder and environment, the earlier
// restarts). False when it cannot be prepared; then there is no restart.
bool prepareCrashRestart(const CrashRestartStart &start);

// Called by the crash handler after its report: starts the fresh copy when the rules allow it.
// Returns what it did, for the report (a fixed text); null when nothing was prepared.
const char *restartAfterCrash();

} // namespace kds::win
