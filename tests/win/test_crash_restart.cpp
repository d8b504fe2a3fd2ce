// The restart after a crash, its rules alone: the marker the fresh copy gets, the crash-loop rule,
// the fresh copy's command line and environment.
#include "check.h"

#include "win/command_line.h"
#include "win/crash_restart.h"

#include <cstring>

using namespace kds::win;

namespace {

std::vector<std::int64_t> timesOf(const CrashRestarts &restarts)
{
    return {restarts.times, restarts.times + restarts.count};
}

CrashRestarts restartsOf(std::initializer_list<std::int64_t> times)
{
    CrashRestarts result;
    for (std::int64_t time : times)
        result.times[result.count++] = time;
    return result;
}

constexpr std::int64_t now = 1'800'000'000;

} // namespace

TEST(readsTheMarker)
{
    struct Case
    {
        const char *label;
        const wchar_t *text;
        std::vector<std::int64_t> times;
    };
    const Case cases[] = {
        {"empty", L"", {}},
        {"one", L"1800000000", {1800000000}},
        {"three", L"1,2,3", {1, 2, 3}},
        {"the newest three of more", L"1,2,3,4,5", {3, 4, 5}},
        {"not numbers dropped", L"1,x,-5,,2 ,3", {1, 3}},
        {"too long a number dropped", L"12345678901234567890,7", {7}},
    };
    for (const Case &c : cases) {
        check::row() = c.label;
        CHECK_EQ(timesOf(parseCrashRestarts(c.text)), c.times);
    }
}

TEST(decidesByTheCrashLoopRule)
{
    struct Case
    {
        const char *label;
        CrashRestarts earlier;
        CrashRestartDecision decision;
    };
    const Case cases[] = {
        {"first crash", {}, CrashRestartDecision::restart},
        {"a minute after a restart", restartsOf({now - 60}), CrashRestartDecision::restart},
        {"seconds after a restart", restartsOf({now - 5}), CrashRestartDecision::tooSoon},
        {"at once after a restart", restartsOf({now}), CrashRestartDecision::tooSoon},
        {"a restart just ahead of the clock", restartsOf({now + 30}), CrashRestartDecision::tooSoon},
        {"two restarts in the window", restartsOf({now - 500, now - 200}), CrashRestartDecision::restart},
        {"three restarts in the window", restartsOf({now - 500, now - 300, now - 100}), CrashRestartDecision::tooMany},
        {"the oldest of three out of the window", restartsOf({now - 700, now - 300, now - 100}),
         CrashRestartDecision::restart},
        {"old restarts only", restartsOf({now - 9000, now - 8000, now - 7000}), CrashRestartDecision::restart},
        {"restarts far ahead (clock set back)", restartsOf({now + 5000, now + 6000, now + 7000}),
         CrashRestartDecision::restart},
    };
    for (const Case &c : cases) {
        check::row() = c.label;
        CHECK_EQ(decideCrashRestart(c.earlier, now), c.decision);
    }
}

TEST(writesTheMarkerForTheFreshCopy)
{
    struct Case
    {
        const char *label;
        CrashRestarts earlier;
        const wchar_t *marker;
    };
    const Case cases[] = {
        {"first", {}, L"1800000000"},
        {"after one", restartsOf({now - 100}), L"1799999900,1800000000"},
        {"the oldest gives way", restartsOf({now - 500, now - 300, now - 100}), L"1799999700,1799999900,1800000000"},
        {"out of the window dropped", restartsOf({now - 5000, now - 100}), L"1799999900,1800000000"},
    };
    for (const Case &c : cases) {
        check::row() = c.label;
        wchar_t buffer[80];
        std::wmemset(buffer, L'#', 80);
        const std::size_t n = formatCrashRestarts(c.earlier, now, buffer, 80);
        CHECK_EQ(std::wstring(buffer), std::wstring(c.marker));
        CHECK_EQ(n, std::wcslen(c.marker));
        // Read back by the fresh copy.
        CHECK_EQ(timesOf(parseCrashRestarts(buffer)).back(), now);
    }
    // A buffer too short is left unterminated garbage-free: nothing is claimed written.
    wchar_t small[8];
    CHECK_EQ(formatCrashRestarts(restartsOf({now - 100}), now, small, 8), std::size_t{0});
    CHECK_EQ(formatCrashRestarts({}, now, small, 10), std::size_t{0});
    wchar_t exact[11];
    CHECK_EQ(formatCrashRestarts({}, now, exact, 11), std::size_t{10});
}

TEST(keepsTheArgumentsOfTheCommandLine)
{
    const std::wstring program = L"C:\\Program Files\\Vemba\\kds\\vemba_kds.exe";
    struct Case
    {
        const char *label;
        const wchar_t *commandLine;
        const wchar_t *tail; // after the quoted program
    };
    const Case cases[] = {
        {"program only", L"vemba_kds.exe", L""},
        {"program and blanks", L"vemba_kds.exe  \t", L""},
        {"relative program", L"./vemba_kds.exe --server https://x/api", L" --server https://x/api"},
        {"quoted program with blanks", L"\"C:\\Program Files\\Vemba\\kds\\vemba_kds.exe\" --self-test",
         L" --self-test"},
        {"a quote inside an unquoted program", L"C:\\\"Program Files\"\\vemba_kds.exe a",
         L" Files\"\\vemba_kds.exe a"},
        {"a word right after the quoted program", L"\"kds.exe\"x y", L" x y"},
        {"quoted arguments with escapes", L"kds.exe \"a b\" c\\\"d \"e\\\\\" \"\"", L" \"a b\" c\\\"d \"e\\\\\" \"\""},
        {"tab between", L"kds.exe\t\tx", L" x"},
        {"Cyrillic", L"kds.exe --drive \"Z:\\\u041a\u0443\u0445\u043d\u044f.txt\"",
         L" --drive \"Z:\\\u041a\u0443\u0445\u043d\u044f.txt\""},
    };
    for (const Case &c : cases) {
        check::row() = c.label;
        const std::wstring line = crashRestartCommandLine(program, c.commandLine);
        CHECK_EQ(line, L"\"" + program + L"\"" + c.tail);
        // The shell reads the same program and the same arguments from it.
        const std::vector<std::wstring> split = splitCommandLine(line);
        REQUIRE(!split.empty());
        CHECK_EQ(split.front(), program);
        CHECK_EQ(applicationArguments(line), applicationArguments(c.commandLine));
    }
}

TEST(preparesTheEnvironment)
{
    struct Case
    {
        const char *label;
        std::vector<std::wstring> entries;
        std::vector<std::wstring> kept;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"others kept in order", {L"=C:=C:\\kds", L"PATH=C:\\x;C:\\y", L"A=b=c"}, {L"=C:=C:\\kds", L"PATH=C:\\x;C:\\y", L"A=b=c"}},
        {"an earlier marker dropped", {L"A=1", L"KDS_CRASH_RESTARTS=5", L"B=2"}, {L"A=1", L"B=2"}},
        {"the name ignoring case", {L"kds_crash_restarts=5", L"KDS_CRASH_RESTARTSX=1"}, {L"KDS_CRASH_RESTARTSX=1"}},
    };
    for (const Case &c : cases) {
        check::row() = c.label;
        std::vector<wchar_t> block;
        for (const std::wstring &entry : c.entries) {
            block.insert(block.end(), entry.begin(), entry.end());
            block.push_back(L'\0');
        }
        block.push_back(L'\0');
        std::size_t slot = 0;
        std::vector<wchar_t> result = environmentWithSlot(block.data(), crashRestartVariable, 30, &slot);
        REQUIRE(slot < result.size());
        std::wmemcpy(result.data() + slot, L"123,456", 8);
        std::vector<std::wstring> read;
        for (const wchar_t *entry = result.data(); *entry; entry += std::wcslen(entry) + 1)
            read.emplace_back(entry);
        std::vector<std::wstring> expected = c.kept;
        expected.push_back(L"KDS_CRASH_RESTARTS=123,456");
        CHECK_EQ(read, expected);
        // Room for the longest value, its zero and the block's.
        CHECK_EQ(result.size(), slot + 32);
    }
}

CHECK_MAIN
