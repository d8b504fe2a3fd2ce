// The crash report on Windows: a child copy of this program installs the handler and crashes the
// way named; the report in the folder given names the program, the exception and its code, the
// renderer and the faulting thread's stack with module offsets and exported function names; the
// child ends with the exception's code, as it would without the handler.

#include "check.h"

#include "kit/diag/crash_handler.h"

#include <windows.h>

#include <string>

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
    return check::runAll(argc, argv);
}
