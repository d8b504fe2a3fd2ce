/*
 * Turns a crash into one text report and then lets the process end. Installing copies the folder
 * and program name into static buffers before registering the handlers, and the setters publish
 * the renderer and the hooks through atomics, so a handler takes no lock here. The first thread to
 * set g_entered runs the flush hook, builds a file name from the UTC time and process id, and
 * writes the report through a stack-based Out. On Unix the handler then restores the default
 * action and raises the signal again; on Windows the after-report hook runs first, so that its
 * answer can still go into the report.
 */
#include "kit/diag/crash_handler.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#endif

namespace kds::diag {
namespace {

// Everything the handler needs, fixed before any crash.
char g_folder[1024];
char g_program[256];
// Points into g_rendererBuffers, or is null until a renderer has been set.
std::atomic<char *> g_renderer{nullptr};
char g_rendererBuffers[2][128];
// The slot written last. It starts at 0, so the first renderer goes into buffer 1.
std::atomic<int> g_rendererSlot{0};
std::atomic<void (*)(int)> g_flush{nullptr};
std::atomic<const char *(*)()> g_afterReport{nullptr};
std::atomic<bool> g_installed{false};
// Swapped to 1 by the first thread that crashes and never reset, so a process writes at most one
// report.
std::atomic<int> g_entered{0};

// Cuts the text to size - 1 bytes and terminates it: 300 bytes into a 256-byte buffer leave 255
// and the null. The size must be at least 1, since size - 1 would wrap at zero.
void copyText(char *to, std::size_t size, const std::string &from)
{
    const std::size_t n = from.size() < size - 1 ? from.size() : size - 1;
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

// A small buffer of text put down with the system's write call; numbers formatted by hand.
class Out
{
public:
#ifdef _WIN32
    // The handle is borrowed: Out flushes to it but leaves closing to the caller, who opens
    // several Outs on one file in turn.
    explicit Out(HANDLE file) : m_file(file) {}
#else
    explicit Out(int fd) : m_fd(fd) {}
#endif
    ~Out() { flush(); }
    // A copy would hold the same pending bytes, and both destructors would write them.
    Out(const Out &) = delete;
    Out &operator=(const Out &) = delete;

    // A null pointer counts as empty text.
    Out &text(const char *s)
    {
        while (s && *s)
            put(*s++);
        return *this;
    }
    // Digits are collected lowest first, padded with zeros up to the width, then put out in
    // reverse: 7 with width 3 is stored as 7, 0, 0 and printed as 007. The 24 places hold any
    // 64-bit value in base 10 (20 digits) or 16 (16 digits).
    Out &number(std::uint64_t value, unsigned base = 10, int width = 0)
    {
        char digits[24];
        int n = 0;
        do {
            const unsigned d = static_cast<unsigned>(value % base);
            digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
            value /= base;
        } while (value && n < 24);
        while (n < width && n < 24)
            digits[n++] = '0';
        while (n)
            put(digits[--n]);
        return *this;
    }
    // The width counts the digits after the prefix, so 0x1f with width 8 becomes 0x0000001f.
    Out &hex(std::uint64_t value, int width = 0)
    {
        text("0x");
        return number(value, 16, width);
    }
    void flush()
    {
        if (!m_used)
            return;
#ifdef _WIN32
        DWORD written = 0;
        WriteFile(m_file, m_buffer, static_cast<DWORD>(m_used), &written, nullptr);
#else
        // write() may take only part of the buffer, so the rest is offered again; an error or a
        // zero result ends the attempt.
        std::size_t done = 0;
        while (done < m_used) {
            const ssize_t n = ::write(m_fd, m_buffer + done, m_used - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
#endif
        // Emptied even after a failed write, because put() relies on having room once flush()
        // returns.
        m_used = 0;
    }

private:
    void put(char c)
    {
        if (m_used == sizeof m_buffer)
            flush();
        m_buffer[m_used++] = c;
    }
#ifdef _WIN32
    HANDLE m_file;
#else
    int m_fd;
#endif
    // Part of the object, so writing a report needs no heap, which may be damaged or locked at the
    // time of a crash.
    char m_buffer[1024];
    std::size_t m_used = 0;
};

struct Civil
{
    std::int64_t year;
    unsigned month, day, hour, minute, second;
};

// UTC calendar time of seconds since 1970 (days to civil date, by arithmetic alone).
Civil civilOf(std::int64_t seconds)
{
    // Division rounds toward zero, so times before 1970 are moved to the previous day: -1 gives
    // day 0 and rest -1, corrected to day -1 and 86399, which is 1969-12-31 23:59:59.
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Counts the days from 1 March of year 0 instead. With years starting in March the leap day is
    // the last day of a year and does not shift the months before it.
    days += 719468;
    // The calendar repeats every 400 years, or 146097 days. The adjustment makes the division
    // round down for negative days as well.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    // Year within the 400-year block, 0 to 399, found by taking out the leap days before dividing
    // by 365. For 2027-01-03 the shifted day is 740289, giving era 5, day 9804 of the era and year
    // 26.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March as 0, using the fact that five months from March span 153 days.
    // Continuing the example, day of year 308 gives month 10, which is January, and day 3.
    const unsigned mp = (5 * doy + 2) / 153;
    Civil c{};
    c.day = doy - (153 * mp + 2) / 5 + 1;
    c.month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year but belong to the next calendar year: 26 + 5
    // * 400 + 1 = 2027.
    c.year = static_cast<std::int64_t>(yoe) + era * 400 + (c.month <= 2 ? 1 : 0);
    c.hour = static_cast<unsigned>(rest / 3600);
    c.minute = static_cast<unsigned>(rest % 3600 / 60);
    c.second = static_cast<unsigned>(rest % 60);
    return c;
}

// "20270103-081000" into `to` (at least 16 bytes).
void compactTime(const Civil &c, char *to)
{
    // Two digits with a leading zero; anything above 99 would lose its higher digits.
    const auto two = [](char *at, unsigned v) {
        at[0] = static_cast<char>('0' + v / 10 % 10);
        at[1] = static_cast<char>('0' + v % 10);
    };
    const std::uint64_t y = static_cast<std::uint64_t>(c.year);
    to[0] = static_cast<char>('0' + y / 1000 % 10);
    to[1] = static_cast<char>('0' + y / 100 % 10);
    two(to + 2, static_cast<unsigned>(y % 100));
    two(to + 4, c.month);
    two(to + 6, c.day);
    to[8] = '-';
    two(to + 9, c.hour);
    two(to + 11, c.minute);
    two(to + 13, c.second);
    // Eight date digits, the dash and six time digits fill places 0 to 14, so the null takes the
    // sixteenth byte.
    to[15] = '\0';
}

// Gives a line such as "2027-01-03 08:10:00.042 UTC (1798963800)"; the fixed widths keep the
// leading zeros.
void writeTime(Out &out, const Civil &c, std::int64_t seconds, unsigned millis)
{
    out.number(static_cast<std::uint64_t>(c.year), 10, 4).text("-").number(c.month, 10, 2).text("-").number(c.day, 10, 2);
    out.text(" ").number(c.hour, 10, 2).text(":").number(c.minute, 10, 2).text(":").number(c.second, 10, 2);
    out.text(".").number(millis, 10, 3).text(" UTC (").number(static_cast<std::uint64_t>(seconds)).text(")\n");
}

// The report's path: folder, separator, prefix, time, "-", pid, suffix.
std::size_t reportPath(char *to, std::size_t size, const char *folder, const char *time, std::uint64_t pid)
{
    std::size_t n = 0;
    // Stops one byte short of the size, so a long path is cut and still has room for its
    // terminator.
    const auto add = [&](const char *s) {
        while (*s && n + 1 < size)
            to[n++] = *s++;
    };
    // An empty folder gives the bare file name. The Windows report uses this and puts the wide
    // folder in front by itself.
    if (*folder) {
        add(folder);
        add("/");
    }
    add(crashReportPrefix);
    add(time);
    add("-");
    // The process id is formatted here because the result goes into a path buffer and not into an
    // Out.
    char digits[24];
    int d = 0;
    do {
        digits[d++] = static_cast<char>('0' + pid % 10);
        pid /= 10;
    } while (pid && d < 24);
    while (d && n + 1 < size)
        to[n++] = digits[--d];
    add(crashReportSuffix);
    to[n] = '\0';
    return n;
}

void writeHeader(Out &out, const Civil &c, std::int64_t seconds, unsigned millis)
{
    out.text("Crash report\n");
    out.text("Program: ").text(g_program).text("\n");
    out.text("Time: ");
    writeTime(out, c, seconds, millis);
}

void writeRenderer(Out &out)
{
    // Loaded once, so the test and the output use the same buffer even if the renderer changes
    // meanwhile.
    const char *renderer = g_renderer.load();
    out.text("Renderer: ").text(renderer && *renderer ? renderer : "not chosen yet").text("\n");
}

#ifndef _WIN32

// Fixed literals are used because strsignal() is not async-signal-safe.
const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGABRT: return "SIGABRT (abort)";
    case SIGSYS: return "SIGSYS (bad system call)";
    default: return "signal";
    }
}

// Installation registers the handler for these. A signal added here needs its own case in
// signalName(), or the report calls it just "signal".
constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS};

void onFatalSignal(int sig, siginfo_t *info, void *)
{
    if (g_entered.exchange(1) != 0) {
        // Another thread is writing the report; it ends the process.
        for (;;)
            pause();
    }
    // Read into a local once, so the null test and the call use the same pointer. The hook may
    // wait up to 500 ms.
    if (void (*flush)(int) = g_flush.load())
        flush(500);

    // clock_gettime() may be called in a signal handler, while gmtime() and localtime() may not;
    // hence the arithmetic in civilOf().
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const Civil c = civilOf(now.tv_sec);
    char time[16];
    compactTime(c, time);
    // Room for the longest g_folder (1023 bytes) plus the separator and the file name.
    char path[1200];
    reportPath(path, sizeof path, g_folder, time, static_cast<std::uint64_t>(getpid()));
    // O_EXCL never overwrites an existing file, and mode 0600 keeps the report to its owner. When
    // opening fails, the message on standard error and the final signal still follow.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        {
            // This Out lives in its own block so that its text is flushed before
            // backtrace_symbols_fd() writes straight to the same descriptor; otherwise the stack
            // would come before its heading.
            Out out(fd);
            writeHeader(out, c, now.tv_sec, static_cast<unsigned>(now.tv_nsec / 1000000));
            out.text("Process: ").number(static_cast<std::uint64_t>(getpid()));
#if defined(__linux__)
            out.text(", thread ").number(static_cast<std::uint64_t>(syscall(SYS_gettid)));
            // Linux fills in at most 16 bytes including the terminator.
            char name[17] = {};
            if (prctl(PR_GET_NAME, name, 0, 0, 0) == 0)
                out.text(" \"").text(name).text("\"");
#endif
            out.text("\n");
            out.text("Signal: ").number(static_cast<std::uint64_t>(sig)).text(" ").text(signalName(sig));
            if (info) {
                // Negative codes, which mark signals sent by a process, are printed as unsigned
                // 32-bit numbers: -6 appears as 4294967290.
                out.text(", code ").number(static_cast<std::uint64_t>(static_cast<unsigned>(info->si_code)));
                // The kernel fills in an address for these faults; for an abort the same bytes of
                // the structure mean something else.
                if (sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE)
                    out.text(", at address ").hex(reinterpret_cast<std::uintptr_t>(info->si_addr));
            }
            out.text("\n");
            writeRenderer(out);
            out.text("Stack of the faulting thread:\n");
        }
        void *frames[64];
        const int count = backtrace(frames, 64);
        // Writes directly to the descriptor, unlike backtrace_symbols(), which allocates its
        // result.
        backtrace_symbols_fd(frames, count, fd);
        {
            Out out(fd);
            out.text("End of report\n");
        }
        ::fsync(fd);
        ::close(fd);
    }
    {
        Out err(STDERR_FILENO);
        err.text("KDS: the program crashed (").text(signalName(sig)).text("); report ").text(fd >= 0 ? path : "not written").text("\n");
    }
    // The end the signal would have made without the handler.
    struct sigaction plain{};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(sig, &plain, nullptr);
    // A signal is blocked while its own handler runs, so this one stays pending and takes its
    // default action when the handler returns.
    raise(sig);
}

#else

// A code not listed gives "exception"; the report prints the number beside the name in either
// case.
const char *exceptionName(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return "EXCEPTION_ACCESS_VIOLATION";
    case EXCEPTION_STACK_OVERFLOW: return "EXCEPTION_STACK_OVERFLOW";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "EXCEPTION_INT_DIVIDE_BY_ZERO";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "EXCEPTION_ILLEGAL_INSTRUCTION";
    case EXCEPTION_PRIV_INSTRUCTION: return "EXCEPTION_PRIV_INSTRUCTION";
    case EXCEPTION_IN_PAGE_ERROR: return "EXCEPTION_IN_PAGE_ERROR";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return "EXCEPTION_ARRAY_BOUNDS_EXCEEDED";
    case EXCEPTION_BREAKPOINT: return "EXCEPTION_BREAKPOINT";
    case EXCEPTION_DATATYPE_MISALIGNMENT: return "EXCEPTION_DATATYPE_MISALIGNMENT";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO: return "EXCEPTION_FLT_DIVIDE_BY_ZERO";
    case EXCEPTION_INT_OVERFLOW: return "EXCEPTION_INT_OVERFLOW";
    case 0xE06D7363: return "C++ exception";
    case 0x20474343: return "C++ exception (GCC)";
    default: return "exception";
    }
}

// Holds the folder with its closing backslash, so writeReport() can append the file name directly.
wchar_t g_folderWide[1024];

// Asks the system about the memory instead of touching it, as a fault here would be a second crash
// inside the handler. The range must end within one region; one that crosses into the next counts
// as unreadable.
bool readable(const void *at, std::size_t size)
{
    MEMORY_BASIC_INFORMATION m{};
    if (!VirtualQuery(at, &m, sizeof m) || m.State != MEM_COMMIT)
        return false;
    if (m.Protect & (PAGE_NOACCESS | PAGE_GUARD))
        return false;
    const auto end = static_cast<const char *>(m.BaseAddress) + m.RegionSize;
    return static_cast<const char *>(at) + size <= end;
}

// The name of the exported function nearest below `offset` in the module at `base`, or none.
const char *exportedName(const BYTE *base, DWORD offset, DWORD *start)
{
    // Walks the module's headers as loaded in memory. Each header is checked before it is used,
    // and a module without an export table simply has no name to offer.
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    if (!readable(dos, sizeof *dos) || dos->e_magic != IMAGE_DOS_SIGNATURE)
        return nullptr;
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS64 *>(base + dos->e_lfanew);
    if (!readable(nt, sizeof *nt) || nt->Signature != IMAGE_NT_SIGNATURE)
        return nullptr;
    const IMAGE_DATA_DIRECTORY dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (!dir.VirtualAddress || !dir.Size)
        return nullptr;
    const auto *exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY *>(base + dir.VirtualAddress);
    if (!readable(exports, sizeof *exports))
        return nullptr;
    // Table entries are offsets from the module's base. Names and ordinals run in parallel:
    // names[i] belongs to functions[ordinals[i]].
    const auto *functions = reinterpret_cast<const DWORD *>(base + exports->AddressOfFunctions);
    const auto *names = reinterpret_cast<const DWORD *>(base + exports->AddressOfNames);
    const auto *ordinals = reinterpret_cast<const WORD *>(base + exports->AddressOfNameOrdinals);
    const char *best = nullptr;
    DWORD bestRva = 0;
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        const WORD ordinal = ordinals[i];
        if (ordinal >= exports->NumberOfFunctions)
            continue;
        const DWORD rva = functions[ordinal];
        // Forwarded entries point into the export directory itself.
        if (rva >= dir.VirtualAddress && rva < dir.VirtualAddress + dir.Size)
            continue;
        // Exports are sorted by name, not address, so all are scanned. With exports at 0x1000,
        // 0x1400 and 0x2000, offset 0x1500 settles on 0x1400. Of several names for one address the
        // last wins.
        if (rva <= offset && rva >= bestRva) {
            bestRva = rva;
            best = reinterpret_cast<const char *>(base + names[i]);
        }
    }
    *start = bestRva;
    return best;
}

// `begin`: where the function holding `pc` starts in its module (0: not known); a name is written
// only for an exported function that starts exactly there, never the nearest one below.
void writeFrame(Out &out, int index, DWORD64 pc, DWORD begin)
{
    out.text("#").number(static_cast<std::uint64_t>(index), 10, 2).text(" ").hex(pc, 16);
    HMODULE module = nullptr;
    // Finds the module by an address inside it and leaves its reference count alone, so nothing
    // has to be released afterwards.
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(pc), &module)
        && module) {
        char file[MAX_PATH] = {};
        const DWORD n = GetModuleFileNameA(module, file, MAX_PATH);
        // Moves past each separator found, leaving the file name without its folders.
        const char *name = file;
        for (DWORD i = 0; i < n; ++i)
            if (file[i] == '\\' || file[i] == '/')
                name = file + i + 1;
        // The offset within the module stays comparable between runs, while the absolute address
        // changes with where the module was loaded.
        const DWORD offset = static_cast<DWORD>(pc - reinterpret_cast<DWORD64>(module));
        out.text(" ").text(name).text("+").hex(offset);
        DWORD start = 0;
        const char *symbol = begin ? exportedName(reinterpret_cast<const BYTE *>(module), offset, &start) : nullptr;
        if (symbol && start == begin)
            out.text(" (").text(symbol).text("+").hex(offset - start).text(")");
    }
    out.text("\n");
}

// The context is taken by value because unwinding overwrites it with the caller's registers at
// each step. The walk ends after 64 frames or at a zero instruction pointer.
void writeStack(Out &out, CONTEXT context)
{
    for (int i = 0; i < 64 && context.Rip; ++i) {
        DWORD64 imageBase = 0;
        PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
        writeFrame(out, i, context.Rip, function ? function->BeginAddress : 0);
        if (function) {
            PVOID handlerData = nullptr;
            DWORD64 establisher = 0;
            // Steps to the calling frame without running any exception handlers.
            RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context, &handlerData, &establisher,
                             nullptr);
        } else {
            // A leaf function: the return address is on the top of the stack.
            if (!context.Rsp || !readable(reinterpret_cast<const void *>(context.Rsp), 8))
                break;
            context.Rip = *reinterpret_cast<const DWORD64 *>(context.Rsp);
            // Dropping the 8-byte return address leaves the stack pointer as the caller had it.
            context.Rsp += 8;
        }
    }
}

// The record is null for an abort, in which case the address details are left out.
void writeReport(const char *what, DWORD code, const EXCEPTION_RECORD *record, const CONTEXT &context)
{
    if (void (*flush)(int) = g_flush.load())
        flush(500);
    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    // Windows counts steps of 100 ns since 1601: ten million make a second, and 11644473600
    // seconds lead up to 1970.
    const std::uint64_t ticks = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    const std::int64_t seconds = static_cast<std::int64_t>(ticks / 10000000ULL) - 11644473600LL;
    const unsigned millis = static_cast<unsigned>(ticks / 10000ULL % 1000);
    const Civil c = civilOf(seconds);
    char time[16];
    compactTime(c, time);
    // A name takes at most 36 characters: prefix 6, time 15, dash 1, process id up to 10 and
    // suffix 4.
    char name[64];
    reportPath(name, sizeof name, "", time, GetCurrentProcessId());
    wchar_t path[1200];
    std::size_t n = 0;
    // The folder stops at 1099 characters, which leaves enough of the 1200 for the whole file
    // name.
    for (const wchar_t *s = g_folderWide; *s && n + 1 < 1100; ++s)
        path[n++] = *s;
    // The name is plain ASCII, so widening each byte gives the right character.
    for (const char *s = name; *s && n + 1 < 1200; ++s)
        path[n++] = static_cast<wchar_t>(*s);
    path[n] = L'\0';
    HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        {
            Out out(file);
            writeHeader(out, c, seconds, millis);
            out.text("Process: ").number(GetCurrentProcessId()).text(", thread ").number(GetCurrentThreadId()).text("\n");
            out.text("Exception: ").hex(code, 8).text(" ").text(what);
            if (record) {
                out.text(", at address ").hex(reinterpret_cast<std::uintptr_t>(record->ExceptionAddress), 16);
                // For an access violation the first parameter is the kind of access (0 read, 1
                // write, 8 execute) and the second the address that was touched.
                if (code == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2)
                    out.text(record->ExceptionInformation[0] == 1   ? ", writing "
                             : record->ExceptionInformation[0] == 8 ? ", executing "
                                                                    : ", reading ")
                        .hex(record->ExceptionInformation[1]);
            }
            out.text("\n");
            writeRenderer(out);
            out.text("Stack of the faulting thread:\n");
            writeStack(out, context);
        }
        // Puts the report on disk before the hook runs, so that it survives if the hook never
        // returns.
        FlushFileBuffers(file);
    }
    // What follows the report (a fresh copy started), named in it.
    const char *(*after)() = g_afterReport.load();
    // Called even when no report file could be created.
    const char *afterText = after ? after() : nullptr;
    if (file != INVALID_HANDLE_VALUE) {
        {
            Out out(file);
            if (afterText)
                out.text("Restart: ").text(afterText).text("\n");
            out.text("End of report\n");
        }
        FlushFileBuffers(file);
        CloseHandle(file);
    }
    // A program without a console may have no standard error; the handle is then null.
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err && err != INVALID_HANDLE_VALUE) {
        Out out(err);
        out.text("KDS: the program crashed (").text(what).text(")\n");
        if (afterText)
            out.text("KDS: restart after the crash: ").text(afterText).text("\n");
    }
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS *pointers)
{
    if (g_entered.exchange(1) != 0)
        return EXCEPTION_EXECUTE_HANDLER;
    const EXCEPTION_RECORD *record = pointers ? pointers->ExceptionRecord : nullptr;
    const DWORD code = record ? record->ExceptionCode : 0;
    // Stays zeroed when no context is given; its zero instruction pointer makes writeStack() write
    // no frames.
    CONTEXT context{};
    if (pointers && pointers->ContextRecord)
        context = *pointers->ContextRecord;
    writeReport(exceptionName(code), code, record, context);
    return EXCEPTION_EXECUTE_HANDLER;
}

// abort() does not pass through the exception filter, so it has its own handler. There is no
// record of a fault, and the stack is captured from here.
void onAbort(int)
{
    if (g_entered.exchange(1) == 0) {
        CONTEXT context{};
        RtlCaptureContext(&context);
        writeReport("abort", 3, nullptr, context);
    }
    // What abort() does by itself.
    TerminateProcess(GetCurrentProcess(), 3);
}

#endif

} // namespace

bool installCrashHandler(const std::string &folder, const std::string &program)
{
    // A later call changes nothing and returns true; the first folder and program name stay in
    // force.
    if (g_installed.exchange(true))
        return true;
    copyText(g_program, sizeof g_program, program);
#ifdef _WIN32
    std::string withSlash = folder;
    for (char &ch : withSlash)
        if (ch == '/')
            ch = '\\';
    if (!withSlash.empty() && withSlash.back() != '\\')
        withSlash += '\\';
    // The length -1 converts the terminator as well.
    const int n = MultiByteToWideChar(CP_UTF8, 0, withSlash.c_str(), -1, g_folderWide, 1000);
    if (n <= 0)
        return false;
    // Every missing folder of the path.
    for (int i = 0; g_folderWide[i]; ++i) {
        if (g_folderWide[i] == L'\\' && i > 2) {
            g_folderWide[i] = L'\0';
            CreateDirectoryW(g_folderWide, nullptr);
            g_folderWide[i] = L'\\';
        }
    }
    copyText(g_folder, sizeof g_folder, folder);
    SetUnhandledExceptionFilter(onUnhandledException);
    std::signal(SIGABRT, onAbort);
    return GetFileAttributesW(g_folderWide) != INVALID_FILE_ATTRIBUTES;
#else
    copyText(g_folder, sizeof g_folder, folder);
    // Starts after the first character, so a leading slash is not taken for a folder. For /a/b/c
    // the loop makes /a and /a/b, and the call after it makes /a/b/c.
    for (char *p = g_folder + 1; *p; ++p) {
        if (*p == '/') {
            *p = '\0';
            ::mkdir(g_folder, 0700);
            *p = '/';
        }
    }
    ::mkdir(g_folder, 0700);
    // The unwinder is loaded now, not inside the handler.
    void *warm[2];
    backtrace(warm, 2);
    // A stack of its own, so that a stack overflow is reported too.
    static char alternate[64 * 1024];
    // The memory is static because it must outlive this call. The alternate stack is set for the
    // calling thread.
    stack_t stack{};
    stack.ss_sp = alternate;
    stack.ss_size = sizeof alternate;
    sigaltstack(&stack, nullptr);
    struct sigaction action{};
    action.sa_sigaction = onFatalSignal;
    // SA_ONSTACK makes the handler run on the alternate stack; SA_SIGINFO supplies the code and
    // address for the report.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // Registered only after the buffers are filled, as a signal may arrive right away.
    for (int sig : fatalSignals)
        sigaction(sig, &action, nullptr);
    // The handlers stay in place even when this finds no folder and the result is false.
    struct stat info{};
    return ::stat(g_folder, &info) == 0 && S_ISDIR(info.st_mode);
#endif
}

void setCrashRenderer(const std::string &renderer)
{
    // Two buffers in turn: the handler reads a complete one while the other is written.
    const int slot = g_rendererSlot.fetch_xor(1) ^ 1;
    copyText(g_rendererBuffers[slot], sizeof g_rendererBuffers[slot], renderer);
    // Published only after the text is complete.
    g_renderer.store(g_rendererBuffers[slot]);
}

// Null turns the hook off; the log does this before it deletes its writer.
void setCrashFlush(void (*flush)(int waitMs))
{
    g_flush.store(flush);
}

void setCrashAfterReport(const char *(*after)())
{
    g_afterReport.store(after);
}

std::string crashReportFolder()
{
    return g_installed.load() ? std::string(g_folder) : std::string();
}

namespace {

// Opaque to the compiler, so that the crashes below are made as written.
std::atomic<int *> g_nowhere{nullptr};
// Loaded at run time, so the compiler cannot work out the division beforehand; the volatile result
// keeps it from being dropped.
std::atomic<int> g_zero{0};
std::atomic<int> g_seven{7};
volatile int g_result = 0;

[[noreturn]] void throwUncaught()
{
    throw std::runtime_error("deliberate crash");
}

} // namespace

// The undefined-behaviour checker of a sanitizer build would stop at the crash itself.
__attribute__((no_sanitize("undefined"))) void crashForTest(const std::string &how)
{
    if (how == "segv") {
        *g_nowhere.load(std::memory_order_relaxed) = 1;
    } else if (how == "abort") {
        // Through a pointer: a call the compiler does not know ends the program.
        void (*volatile stop)() = std::abort;
        stop();
    } else if (how == "fpe") {
        g_result = g_seven.load(std::memory_order_relaxed) / g_zero.load(std::memory_order_relaxed);
    } else if (how == "exception") {
        // Through a function that may not throw: std::terminate, then abort.
        [&]() noexcept { throwUncaught(); }();
    }
}

} // namespace kds::diag
