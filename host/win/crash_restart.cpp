/*
 * Starts a fresh copy of the program after a crash and limits how often that happens. At start-up
 * takeCrashRestartMarker reads the earlier restart times from the environment, and
 * prepareCrashRestart stores them in g_prepared with the command line, folder and environment of
 * the next copy. After a crash restartAfterCrash takes it from there: it decides by those times,
 * writes the new list into the slot left in the environment and creates the process. The history
 * therefore passes from copy to copy through the environment alone, and without a successful
 * preparation there is no restart.
 */
#include "win/crash_restart.h"

#include <windows.h>

namespace kds::win {

namespace {

bool withinWindow(std::int64_t time, std::int64_t now)
{
    // Negative when the clock was set back after `time` was recorded. Both limits are exclusive:
    // an age of 599 s counts, 600 s does not.
    const std::int64_t age = now - time;
    return age < crashRestartWindowSeconds && age > -crashRestartWindowSeconds;
}

} // namespace

CrashRestarts parseCrashRestarts(std::wstring_view text)
{
    CrashRestarts result;
    std::size_t at = 0;
    // `<=` lets the loop also see the empty part after a final comma, or the single part of an
    // empty text; such parts are dropped as invalid.
    while (at <= text.size()) {
        std::size_t end = text.find(L',', at);
        if (end == std::wstring_view::npos)
            end = text.size();
        const std::wstring_view part = text.substr(at, end - at);
        std::int64_t value = 0;
        bool valid = !part.empty() && part.size() <= 12;
        for (wchar_t c : part) {
            if (c < L'0' || c > L'9') {
                valid = false;
                break;
            }
            value = value * 10 + (c - L'0');
        }
        if (valid) {
            // A full list moves down by one, so the first entry goes: "1,2,3,4" gives 2, 3, 4.
            // Newest means last in the text; the values are not compared.
            if (result.count == maxCrashRestarts) {
                for (int i = 1; i < maxCrashRestarts; ++i)
                    result.times[i - 1] = result.times[i];
                --result.count;
            }
            result.times[result.count++] = value;
        }
        at = end + 1;
    }
    return result;
}

// With earlier restarts 500, 300 and 100 s ago the answer is tooMany; with only the first two it
// is restart. One 30 s ago gives tooSoon whatever the others are, since that returns at once.
CrashRestartDecision decideCrashRestart(const CrashRestarts &earlier, std::int64_t now) noexcept
{
    int recent = 0;
    for (int i = 0; i < earlier.count && i < maxCrashRestarts; ++i) {
        const std::int64_t time = earlier.times[i];
        if (!withinWindow(time, now))
            continue;
        ++recent;
        const std::int64_t age = now - time;
        if (age < crashRestartQuietSeconds && age > -crashRestartQuietSeconds)
            return CrashRestartDecision::tooSoon;
    }
    return recent >= maxCrashRestarts ? CrashRestartDecision::tooMany : CrashRestartDecision::restart;
}

std::size_t formatCrashRestarts(const CrashRestarts &earlier, std::int64_t now, wchar_t *to, std::size_t size) noexcept
{
    std::int64_t kept[maxCrashRestarts];
    int count = 0;
    for (int i = 0; i < earlier.count && i < maxCrashRestarts; ++i)
        if (withinWindow(earlier.times[i], now))
            kept[count++] = earlier.times[i];
    // The oldest gives way to `now`.
    const int first = count == maxCrashRestarts ? 1 : 0;
    std::size_t n = 0;
    const auto put = [&](std::int64_t value) {
        wchar_t digits[24];
        int d = 0;
        // A negative time is written as 0. The do-while gives zero its one digit, and 64 bits need
        // at most 20 digits, so the buffer is large enough.
        std::uint64_t v = value < 0 ? 0 : static_cast<std::uint64_t>(value);
        do {
            digits[d++] = static_cast<wchar_t>(L'0' + v % 10);
            v /= 10;
        } while (v && d < 24);
        // The extra 1 keeps room for the terminating zero, which is written only after the last
        // value.
        if (n + static_cast<std::size_t>(d) + 1 > size)
            return false;
        while (d)
            to[n++] = digits[--d];
        return true;
    };
    for (int i = first; i < count; ++i) {
        if (!put(kept[i]) || n + 2 > size)
            return 0;
        to[n++] = L',';
    }
    if (!put(now))
        return 0;
    to[n] = L'\0';
    return n;
}

std::wstring crashRestartCommandLine(const std::wstring &program, const std::wstring &commandLine)
{
    // The program's part, as the shell reads it (no escapes there): up to the closing quote when it
    // starts with one, else up to the first blank.
    std::size_t at = 0;
    // An opening quote without a closing one makes the whole line the program's part, leaving no
    // arguments.
    if (!commandLine.empty() && commandLine[0] == L'"') {
        at = commandLine.find(L'"', 1);
        at = at == std::wstring::npos ? commandLine.size() : at + 1;
    } else {
        while (at < commandLine.size() && commandLine[at] != L' ' && commandLine[at] != L'\t')
            ++at;
    }
    while (at < commandLine.size() && (commandLine[at] == L' ' || commandLine[at] == L'\t'))
        ++at;
    // Quoted even when the original was not, as a path with blanks would otherwise be split.
    std::wstring result = L"\"" + program + L"\"";
    if (at < commandLine.size())
        result += L" " + commandLine.substr(at);
    return result;
}

std::vector<wchar_t> environmentWithSlot(const wchar_t *block, std::wstring_view name, std::size_t reserve,
                                         std::size_t *slot)
{
    std::vector<wchar_t> result;
    // An empty string ends the block. A null block skips the loop, and the result then holds just
    // the new entry.
    for (const wchar_t *entry = block; entry && *entry;) {
        const std::wstring_view text(entry);
        // "=C:=C:\..." entries start with '=': the name's end is the next one.
        const std::size_t equals = text.find(L'=', 1);
        const std::wstring_view entryName = text.substr(0, equals == std::wstring_view::npos ? text.size() : equals);
        const bool same = entryName.size() == name.size()
                          && ::CompareStringOrdinal(entryName.data(), static_cast<int>(entryName.size()), name.data(),
                                                    static_cast<int>(name.size()), TRUE)
                                 == CSTR_EQUAL;
        if (!same) {
            result.insert(result.end(), text.begin(), text.end());
            result.push_back(L'\0');
        }
        entry += text.size() + 1;
    }
    // The entry has to come last: the value is shorter than its room, and the zeros left behind it
    // end the block, which would hide entries placed after it.
    result.insert(result.end(), name.begin(), name.end());
    result.push_back(L'=');
    *slot = result.size();
    // The value, its zero and the block's closing zero.
    result.insert(result.end(), reserve + 2, L'\0');
    return result;
}

CrashRestartStart takeCrashRestartMarker()
{
    CrashRestartStart start;
    wchar_t value[256] = {};
    const DWORD length = ::GetEnvironmentVariableW(crashRestartVariable, value, 256);
    if (length == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND)
        return start;
    start.afterCrash = true;
    // For a value that does not fit, the call returns the size needed, 256 or more. The start
    // still counts as one after a crash, but without earlier times.
    if (length < 256)
        start.earlier = parseCrashRestarts(std::wstring_view(value, length));
    ::SetEnvironmentVariableW(crashRestartVariable, nullptr);
    return start;
}

namespace {

// Prepared at start-up, used by the handler.
struct Prepared
{
    std::wstring program;
    // A writable buffer with its own zero, because CreateProcessW may modify the command line it
    // is given.
    std::vector<wchar_t> commandLine;
    std::wstring folder;
    std::vector<wchar_t> environment;
    // An index into `environment`, not a pointer, so it stays right when the vector is moved.
    std::size_t slot = 0;
    std::size_t reserve = 0;
    CrashRestarts earlier;
};

Prepared *g_prepared = nullptr;

// Calls `get` with a doubled buffer (260, 520, ...) until the text fits. `get` must return 0 on
// failure and at least the buffer's size when it is too short; GetModuleFileNameW does so by
// itself.
std::wstring fullPath(DWORD (*get)(wchar_t *, DWORD))
{
    std::wstring text(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = get(text.data(), static_cast<DWORD>(text.size()));
        if (length == 0)
            return {};
        if (length < text.size()) {
            text.resize(length);
            return text;
        }
        text.resize(text.size() * 2);
    }
}

} // namespace

bool prepareCrashRestart(const CrashRestartStart &start)
{
    auto prepared = new Prepared; // for the life of the process
    prepared->program = fullPath([](wchar_t *to, DWORD size) { return ::GetModuleFileNameW(nullptr, to, size); });
    prepared->folder = fullPath([](wchar_t *to, DWORD size) {
        const DWORD length = ::GetCurrentDirectoryW(size, to);
        // GetCurrentDirectoryW gives the size needed (with its zero) when the buffer is short.
        return length >= size ? size : length;
    });
    if (prepared->program.empty() || prepared->folder.empty()) {
        delete prepared;
        return false;
    }
    const std::wstring commandLine = crashRestartCommandLine(prepared->program, ::GetCommandLineW());
    prepared->commandLine.assign(commandLine.begin(), commandLine.end());
    prepared->commandLine.push_back(L'\0');
    wchar_t *block = ::GetEnvironmentStringsW();
    // Room for 20 digits and a comma for each time: 3 * 21 = 63 characters. Today's times have 10
    // digits, so three of them with two commas take 32.
    prepared->reserve = static_cast<std::size_t>(maxCrashRestarts) * 21;
    prepared->environment = environmentWithSlot(block, crashRestartVariable, prepared->reserve, &prepared->slot);
    if (block)
        ::FreeEnvironmentStringsW(block);
    prepared->earlier = start.earlier;
    delete g_prepared;
    g_prepared = prepared;
    return true;
}

const char *restartAfterCrash()
{
    Prepared *prepared = g_prepared;
    if (!prepared)
        return nullptr;
    FILETIME ft{};
    ::GetSystemTimeAsFileTime(&ft);
    const std::uint64_t ticks = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // FILETIME counts 100 ns steps from 1601: 10000000 make a second, and 11644473600 s lie
    // between 1601 and 1970. 116444736000000000 steps thus give 0.
    const std::int64_t now = static_cast<std::int64_t>(ticks / 10000000ULL) - 11644473600LL;
    switch (decideCrashRestart(prepared->earlier, now)) {
    case CrashRestartDecision::tooSoon:
        // The 60 s here and the 3 times in 10 minutes below are fixed text; change them together
        // with the constants in the header.
        return "none, the program crashed again within 60 s of its restart after a crash";
    case CrashRestartDecision::tooMany:
        return "none, the program was restarted after a crash 3 times in the last 10 minutes";
    case CrashRestartDecision::restart:
        break;
    }
    // Must come before CreateProcessW, which copies the environment. The size adds the terminating
    // zero to the reserve.
    if (!formatCrashRestarts(prepared->earlier, now, prepared->environment.data() + prepared->slot,
                             prepared->reserve + 1))
        return "none, the restart's marker did not fit";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    // TRUE lets the copy inherit the standard handles set above, and the Unicode flag is needed
    // because the block holds wide characters.
    if (!::CreateProcessW(prepared->program.c_str(), prepared->commandLine.data(), nullptr, nullptr, TRUE,
                          CREATE_UNICODE_ENVIRONMENT, prepared->environment.data(), prepared->folder.c_str(), &startup,
                          &process))
        return "none, the fresh copy could not be started";
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return "a fresh copy of the program started";
}

} // namespace kds::win
