// The command line split with the shell's rules into the application's UTF-8 arguments.
#include "check.h"

#include "win/command_line.h"

using kds::win::applicationArguments;
using kds::win::argumentToUtf8;
using kds::win::maxArgumentChars;

namespace {

// A command line in wide characters and the UTF-8 arguments expected from it, without the program
// name.
struct SplitCase
{
    const char *label;
    const wchar_t *commandLine;
    std::vector<std::string> arguments;
};

} // namespace

// Backslashes are special only before a quote: there each pair gives one backslash, and an odd one
// left over makes the quote a literal character. So two give one backslash and a quote that opens
// or closes, while three give one backslash and a literal quote. The leading program name is
// parsed apart, keeps its backslashes and is not returned.
TEST(splitsWithTheShellsRules)
{
    const SplitCase cases[] = {
        {"program only", L"kds.exe", {}},
        {"program with trailing blanks", L"kds.exe   ", {}},
        {"plain words", L"kds.exe a b  c", {"a", "b", "c"}},
        {"tabs separate", L"kds.exe a\tb", {"a", "b"}},
        {"quoted blank", L"kds.exe \"a b\" c", {"a b", "c"}},
        {"quotes inside a word", L"kds.exe ab\"c d\"e", {"abc de"}},
        {"empty argument", L"kds.exe \"\"", {""}},
        {"empty arguments between others", L"kds.exe a \"\" \"\" b", {"a", "", "", "b"}},
        {"backslashes not before a quote stay", L"kds.exe C:\\dir\\\\file", {"C:\\dir\\\\file"}},
        {"escaped quote", L"kds.exe a\\\"b", {"a\"b"}},
        {"two backslashes then a quote", L"kds.exe a\\\\\"b c\"", {"a\\b c"}},
        {"three backslashes then a quote", L"kds.exe a\\\\\\\"b", {"a\\\"b"}},
        {"backslash before the closing quote", L"kds.exe \"a\\\\\" b", {"a\\", "b"}},
        {"quoted program path with blanks", L"\"C:\\Program Files\\Vemba\\kds.exe\" x", {"x"}},
        {"program path keeps its backslashes", L"C:\\Vemba\\kds.exe\\ y", {"y"}},
        {"Cyrillic and Kazakh", L"kds.exe \u041a\u0443\u0445\u043d\u044f \"\u0430\u0441 \u04af\u0439\"",
         {"\xD0\x9A\xD1\x83\xD1\x85\xD0\xBD\xD1\x8F", "\xD0\xB0\xD1\x81 \xD2\xAF\xD0\xB9"}},
        {"emoji (surrogate pair)", L"kds.exe \U0001F600", {"\xF0\x9F\x98\x80"}},
        {"lone surrogate empties only its argument", L"kds.exe a \xD800 b", {"a", "", "b"}},
    };
    for (const SplitCase &c : cases) {
        // Set before the check, so that a failure names its table row.
        check::row() = c.label;
        CHECK_EQ(applicationArguments(c.commandLine), c.arguments);
    }
}

// Malformed UTF-16 empties the whole argument, not just the bad unit: "ab" followed by a lone high
// surrogate gives "" and not "ab".
TEST(convertsToUtf8)
{
    const struct
    {
        const char *label;
        std::wstring text;
        std::string utf8;
    } cases[] = {
        {"empty", L"", ""},
        {"ascii", L"--flag=1", "--flag=1"},
        {"two-byte letters", L"\u0430\u0493", "\xD0\xB0\xD2\x93"},
        {"three-byte sign", L"\u2212", "\xE2\x88\x92"},
        {"pair", L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {"lone high surrogate", L"ab\xD83D", ""},
        {"lone low surrogate", L"\xDE00x", ""},
        {"pair halves swapped", L"\xDE00\xD83D", ""},
    };
    for (const auto &c : cases) {
        check::row() = c.label;
        CHECK_EQ(argumentToUtf8(c.text), c.utf8);
    }
}

TEST(readsAtMostTheLimitPerArgument)
{
    CHECK_EQ(maxArgumentChars, std::size_t(32767));
    // At exactly the limit nothing is cut; the 40000 characters of the next check lose the last
    // 7233.
    CHECK_EQ(argumentToUtf8(std::wstring(maxArgumentChars, L'a')).size(), maxArgumentChars);
    CHECK_EQ(argumentToUtf8(std::wstring(40000, L'a')), std::string(maxArgumentChars, 'a'));

    // What lies beyond the limit is not read, so it cannot make the argument invalid.
    std::wstring invalidTail(maxArgumentChars, L'b');
    // The lone surrogate is the first unit past the limit; one place earlier it would empty the
    // argument.
    invalidTail += L'\xD800';
    CHECK_EQ(argumentToUtf8(invalidTail), std::string(maxArgumentChars, 'b'));

    // A pair across the limit is left out whole instead of being cut into a lone surrogate.
    std::wstring pairAcross(maxArgumentChars - 1, L'c');
    // The high half would be the last unit within the limit and the low half the first one beyond
    // it, so both go and 32766 characters remain.
    pairAcross += L"\xD83D\xDE00";
    CHECK_EQ(argumentToUtf8(pairAcross), std::string(maxArgumentChars - 1, 'c'));

    // Non-ASCII: the limit counts UTF-16 units, not bytes.
    CHECK_EQ(argumentToUtf8(std::wstring(40000, L'\u0436')).size(), 2 * maxArgumentChars);

    // The same through the command line.
    const std::wstring line = L"kds.exe " + std::wstring(40000, L'd') + L" e";
    // The limit applies to each argument and not to the line: the long one is shortened, and the
    // "e" behind it still arrives.
    const auto arguments = applicationArguments(line);
    // REQUIRE and not CHECK, because the indexing below would run out of range with fewer
    // arguments.
    REQUIRE(arguments.size() == 2);
    CHECK_EQ(arguments[0].size(), maxArgumentChars);
    CHECK_EQ(arguments[1], std::string("e"));
}

// Defines main, so it may stand only once in a test program.
CHECK_MAIN
