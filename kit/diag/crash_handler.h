#pragma once

// The crash report: on a fatal signal (Linux and other Unix) or an unhandled exception (Windows) a
// small text file is written into the report folder: the program and its version, the time, the
// signal or exception code, the faulting thread's stack (with the names of the functions the
// executable and its libraries export) and the renderer in use; never any memory contents. Then
// the process ends as it would have without the handler (core dumps stay as the host set them).
//
// Plain C++ with the system's interfaces only (no Qt): the Windows host layer's tests build it too.
// What the handler writes is prepared at install; the handler itself only formats numbers into
// fixed buffers and writes them with the system's write calls (async-signal-safe on Unix).

#include <string>

namespace kds::diag {

// File names of the reports: "crash-<UTC time>-<process id>.txt".
inline constexpr char crashReportPrefix[] = "crash-";
inline constexpr char crashReportSuffix[] = ".txt";

// Installs the handler once for the process. `folder` (UTF-8) is created when missing; `program` is
// the report's first line ("vemba_kds 0.1.0+17"). False when the folder cannot be made.
bool installCrashHandler(const std::string &folder, const std::string &program);

// The renderer named in later reports (a short text; longer ones are cut).
void setCrashRenderer(const std::string &renderer);

// Called by the handler before it writes the report, with the time it may take (ms): the log
// uses it to let its writer put down the last lines. Must only touch atomics and sleep.
void setCrashFlush(void (*flush)(int waitMs));

// Windows: called by the handler once the report is written, before the process ends (the host
// starts a fresh copy of the program there). Must only use what was prepared before the crash; the
// text it gives back (may be null) is the report's "Restart:" line. May be set before install.
void setCrashAfterReport(const char *(*after)());

// The report folder given at install (empty before).
std::string crashReportFolder();

// Test builds only: ends the process the way named: "segv" (a write through a null pointer),
// "abort", "fpe" (Unix: a division by zero's signal), "exception" (an uncaught C++ exception).
// Returns only for an unknown name.
void crashForTest(const std::string &how);

} // namespace kds::diag
