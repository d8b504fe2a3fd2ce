// The crash report on Windows: a child copy of this program installs the handler and crashes the
// way named; the report in the folder given names the program, the exception and its code, the
// renderer and the faulting thread's stack with module offsets and exported function names; the
// child ends with the exception's code, as it would without the handler. With the restart after a
// crash prepared, the crashing child starts a fresh copy of itself, which waits for the crashed one
// to let go of the instance mutex; a fresh copy that crashes at once is not started again.

#include "check.h"

#include "kit/diag/crash_handler.h"
#include "win/crash_restart.h"
#include "win/host_startup.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

// Exported, so that its name can be read from the executable's export table in the report.
extern "C" __declspec(dllexport) __attribute__((noinline)) void kdsTestCrashHere(const char *how)
{
    kds::diag::crashForTest(how);
    std::fputs("not crashed\n", stderr);
}

namespace {

std::wstring selfPath()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

std::wstring freshFolder(const wchar_t *name)
{
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"kds-crash-" + name + L"-" + std::to_wstring(::GetCurrentProcessId());
    ::CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// Runs this program as the crashing child; its exit code.
DWORD runChild(const std::wstring &folder, const std::wstring &how)
{
    std::wstring commandLine = L"\"" + selfPath() + L"\" --child \"" + folder + L"\\reports\" " + how;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 0xFFFFFFFF;
    ::WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return code;
}

// The one report in the folder: its name and text.
std::pair<std::wstring, std::string> onlyReport(const std::wstring &folder)
{
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((folder + L"\\crash-*.txt").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return {};
    const std::wstring name = found.cFileName;
    const bool more = ::FindNextFileW(search, &found);
    ::FindClose(search);
    if (more)
        return {L"(more than one)", {}};
    HANDLE file = ::CreateFileW((folder + L"\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string text;
    if (file != INVALID_HANDLE_VALUE) {
        char buffer[4096];
        DWORD read = 0;
        while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read)
            text.append(buffer, read);
        ::CloseHandle(file);
    }
    return {name, text};
}

bool has(const std::string &text, const std::string &part)
{
    if (text.find(part) != std::string::npos)
        return true;
    std::fprintf(stderr, "missing \"%s\" in:\n%s\n", part.c_str(), text.c_str());
    return false;
}

struct Crash
{
    const wchar_t *how;
    DWORD code;
    const char *exception;
};

} // namespace

TEST(writesTheReport)
{
    const Crash crashes[] = {
        {L"segv", 0xC0000005, "Exception: 0xc0000005 EXCEPTION_ACCESS_VIOLATION, at address 0x"},
        {L"fpe", 0xC0000094, "Exception: 0xc0000094 EXCEPTION_INT_DIVIDE_BY_ZERO"},
        {L"abort", 3, "Exception: 0x00000003 abort"},
    };
    for (const Crash &crash : crashes) {
        check::row() = check::utf8(crash.how);
        const std::wstring folder = freshFolder(crash.how);
        CHECK_EQ(runChild(folder, crash.how), crash.code);
        const auto [name, text] = onlyReport(folder + L"\\reports");
        CHECK(name.rfind(L"crash-", 0) == 0);
        CHECK(text.rfind("Crash report\nProgram: test_crash_report 1.2.3+4\nTime: 2", 0) == 0);
        CHECK(has(text, crash.exception));
        CHECK(has(text, "\nRenderer: Direct3D 11 in the test\n"));
        CHECK(has(text, "\nStack of the faulting thread:\n#00 0x"));
        CHECK(has(text, "test_crash_report.exe+0x"));
        // The exported function the crash passed through, by its name.
        CHECK(has(text, "(kdsTestCrashHere+0x"));
        CHECK(text.size() > 20 && text.substr(text.size() - 14) == "End of report\n");
        CHECK(text.size() < 16 * 1024);
    }
}

namespace {

std::string readFile(const std::wstring &path)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string text;
    if (file != INVALID_HANDLE_VALUE) {
        char buffer[4096];
        DWORD read = 0;
        while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read)
            text.append(buffer, read);
        ::CloseHandle(file);
    }
    return text;
}

// The finished reports in the folder (each ends with its last line).
std::vector<std::string> finishedReports(const std::wstring &folder)
{
    std::vector<std::string> reports;
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((folder + L"\\crash-*.txt").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return reports;
    do {
        const std::string text = readFile(folder + L"\\" + found.cFileName);
        if (text.size() > 14 && text.substr(text.size() - 14) == "End of report\n")
            reports.push_back(text);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return reports;
}

// The lines the copies wrote when they started: "<process> <after a crash> <left> <ms waited>".
struct Started
{
    unsigned long process = 0;
    int afterCrash = -1;
    int left = -1;
    unsigned long waitedMs = 0;
};

std::vector<Started> startedCopies(const std::wstring &folder)
{
    std::vector<Started> copies;
    const std::string text = readFile(folder + L"\\started.txt");
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            break;
        Started s;
        if (std::sscanf(text.substr(at, end - at).c_str(), "%lu %d %d %lu", &s.process, &s.afterCrash, &s.left,
                        &s.waitedMs)
            == 4)
            copies.push_back(s);
        at = end + 1;
    }
    return copies;
}

template<typename Condition>
bool waitFor(Condition condition, DWORD ms)
{
    const ULONGLONG until = ::GetTickCount64() + ms;
    while (!condition()) {
        if (::GetTickCount64() > until)
            return false;
        ::Sleep(50);
    }
    return true;
}

bool hasOne(const std::vector<std::string> &reports, const std::string &part)
{
    int found = 0;
    for (const std::string &report : reports)
        found += report.find(part) != std::string::npos ? 1 : 0;
    if (found == 1)
        return true;
    std::fprintf(stderr, "\"%s\" in %d of %d reports\n", part.c_str(), found, static_cast<int>(reports.size()));
    for (const std::string &report : reports)
        std::fprintf(stderr, "%s\n", report.c_str());
    return false;
}

// The fresh copy waits this long for the crashed one in the test.
constexpr DWORD restartWaitMs = 2000;

} // namespace

TEST(startsAFreshCopyAfterTheCrash)
{
    struct Case
    {
        const wchar_t *label;
        DWORD holdMs; // how long the test holds the mutex after the crashed copy ended; 0: throughout
    };
    const Case cases[] = {{L"released", 1000}, {L"held", 0}};
    for (const Case &c : cases) {
        check::row() = check::utf8(c.label);
        const std::wstring folder = freshFolder((std::wstring(L"restart-") + c.label).c_str());
        const std::wstring mutexName = L"kds-test-restart-" + std::to_wstring(::GetCurrentProcessId()) + c.label;
        std::wstring commandLine = L"\"" + selfPath() + L"\" --restart-child \"" + folder + L"\" " + mutexName + L" "
                                   + std::to_wstring(restartWaitMs) + L" segv";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        REQUIRE(::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                 &process));
        ::CloseHandle(process.hThread);
        // The first copy holds the mutex; the test takes a handle to it too before the crash.
        REQUIRE(waitFor([&] { return startedCopies(folder).size() == 1; }, 30000));
        bool existed = false;
        const HANDLE held = kds::win::createInstanceMutex(&existed, 0, mutexName.c_str());
        CHECK(existed);
        CHECK_EQ(::WaitForSingleObject(process.hProcess, 60000), DWORD{WAIT_OBJECT_0});
        DWORD code = 0;
        ::GetExitCodeProcess(process.hProcess, &code);
        ::CloseHandle(process.hProcess);
        CHECK_EQ(code, DWORD{0xC0000005});
        if (c.holdMs) {
            ::Sleep(c.holdMs);
            ::CloseHandle(held);
        }
        REQUIRE(waitFor([&] { return startedCopies(folder).size() >= 2; }, 30000));
        const Started fresh = startedCopies(folder)[1];
        CHECK_EQ(fresh.afterCrash, 1);
        CHECK(fresh.process != process.dwProcessId);
        if (c.holdMs) {
            // It waited for the mutex, took it over and ran (and crashed at once).
            CHECK_EQ(fresh.left, 0);
            CHECK(fresh.waitedMs >= c.holdMs - 100);
            CHECK(waitFor([&] { return finishedReports(folder + L"\\reports").size() == 2; }, 30000));
        } else {
            // Not for ever: it gave up and left.
            CHECK_EQ(fresh.left, 1);
            CHECK(fresh.waitedMs >= restartWaitMs - 100);
            ::CloseHandle(held);
        }
        // No third copy: the crash right after a restart after a crash starts none.
        ::Sleep(1500);
        CHECK_EQ(startedCopies(folder).size(), std::size_t{2});
        const std::vector<std::string> reports = finishedReports(folder + L"\\reports");
        CHECK_EQ(reports.size(), std::size_t{c.holdMs ? 2u : 1u});
        CHECK(hasOne(reports, "\nRestart: a fresh copy of the program started\nEnd of report\n"));
        if (c.holdMs)
            CHECK(hasOne(reports, "\nRestart: none, the program crashed again within 60 s of its restart after a crash\n"));
    }
}

TEST(namesNothingBeforeInstall)
{
    CHECK(kds::diag::crashReportFolder().empty());
}

int main(int argc, char **argv)
{
    if (argc == 4 && std::string(argv[1]) == "--child") {
        // No dialog of Windows' error reporting for the crash on purpose.
        ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
        if (!kds::diag::installCrashHandler(argv[2], "test_crash_report 1.2.3+4"))
            return 90;
        kds::diag::setCrashRenderer("Direct3D 11 in the test");
        kdsTestCrashHere(argv[3]);
        return 91;
    }
    if (argc == 6 && std::string(argv[1]) == "--restart-child") {
        // A copy as the host starts it: the marker, the instance mutex (waited for after a crash),
        // the handler with the restart after it; the first copy crashes after a while, a fresh one
        // at once.
        ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
        const kds::win::CrashRestartStart start = kds::win::takeCrashRestartMarker();
        const std::string folder = argv[2];
        const std::wstring mutexName(argv[3], argv[3] + std::strlen(argv[3]));
        const ULONGLONG before = ::GetTickCount64();
        bool left = false;
        kds::win::createInstanceMutex(&left, start.afterCrash ? std::stoul(argv[4]) : 0, mutexName.c_str());
        const std::string line = std::to_string(::GetCurrentProcessId()) + " " + (start.afterCrash ? "1" : "0") + " "
                                 + (left ? "1" : "0") + " " + std::to_string(::GetTickCount64() - before) + "\n";
        HANDLE started = ::CreateFileA((folder + "\\started.txt").c_str(), FILE_APPEND_DATA,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                       nullptr);
        DWORD written = 0;
        ::WriteFile(started, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        ::CloseHandle(started);
        if (left)
            return 92;
        if (!kds::diag::installCrashHandler(folder + "\\reports", "test_crash_report 1.2.3+4")
            || !kds::win::prepareCrashRestart(start))
            return 90;
        kds::diag::setCrashAfterReport(kds::win::restartAfterCrash);
        if (!start.afterCrash)
            ::Sleep(1500);
        kdsTestCrashHere(argv[5]);
        return 91;
    }
    return check::runAll(argc, argv);
}
