/*
 * Keeps its state in function-local statics: the list of cases, the failure count and the row
 * label. Cases enter the list during static initialisation, before main, and runAll then walks it,
 * judging a case by whether the failure count grew while it ran. A failed comparison formats both
 * values with show() and hands the text to fail(), which counts and prints it. The state has no
 * lock, so checks belong on one thread.
 */
#pragma once

// A small test harness for the Windows layer's tests (Windows programs run under Wine): TEST
// registers a case, CHECK and CHECK_EQ report a failure and go on, REQUIRE ends the case.
// check::runAll runs every case (or those named on the command line) and gives the exit code.

#include <windows.h>

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace check {

// Both pointers outlive the list's use: TEST fills them with a string literal and a function.
struct Case
{
    const char *name;
    void (*run)();
};

// A static inside a function is built on first use, so the list exists when the first Registration
// asks for it. A variable at namespace scope might not be constructed yet at that point.
inline std::vector<Case> &cases()
{
    static std::vector<Case> all;
    return all;
}

// A running total that is not reset between cases; runAll compares it before and after each one.
inline int &failures()
{
    static int count = 0;
    return count;
}

// Label of the table row being checked, printed with a failure.
inline std::string &row()
{
    // Cleared before each case but not within one, so checks that follow a table loop still print
    // the last row's label until it is set again.
    static std::string label;
    return label;
}

struct Registration
{
    Registration(const char *name, void (*run)()) { cases().push_back({name, run}); }
};

// The first call has no output buffer and returns the size in bytes, the second fills a string of
// that size. The length is passed in, so no terminator is counted.
inline std::string utf8(const std::wstring &text)
{
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered here.
    if (text.empty())
        return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                          nullptr, nullptr);
    return out;
}

// Declared ahead of the definitions because these templates call one another. For standard types
// the lookup does not search this namespace again later, so a vector of optionals would otherwise
// miss the right overload.
template<typename T>
void show(std::ostream &out, const T &value);
template<typename T>
void show(std::ostream &out, const std::optional<T> &value);
template<typename T>
void show(std::ostream &out, const std::vector<T> &values);

inline void show(std::ostream &out, const std::string &value)
{
    // Keeps very long values, such as arguments of tens of thousands of characters, from flooding
    // the output; the full size is printed instead.
    if (value.size() > 80)
        out << '"' << value.substr(0, 80) << "...\" (" << value.size() << " bytes)";
    else
        out << '"' << value << '"';
}
inline void show(std::ostream &out, const std::wstring &value) { show(out, utf8(value)); }
inline void show(std::ostream &out, const char *value) { show(out, std::string(value)); }
inline void show(std::ostream &out, const wchar_t *value) { show(out, std::wstring(value)); }
template<typename T>
void show(std::ostream &out, const std::optional<T> &value)
{
    if (value)
        show(out, *value);
    else
        out << "none";
}
template<typename T>
void show(std::ostream &out, const std::vector<T> &values)
{
    out << '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            out << ", ";
        show(out, values[i]);
    }
    out << ']';
}
template<typename T>
void show(std::ostream &out, const T &value)
{
    // A scoped enum has no stream output of its own, so its number is printed.
    if constexpr (std::is_enum_v<T>)
        out << static_cast<long long>(value);
    else
        out << value;
}

inline void fail(const char *file, int line, const std::string &what)
{
    ++failures();
    std::printf("  FAIL %s:%d: %s%s%s\n", file, line, what.c_str(), row().empty() ? "" : "  [row: ",
                row().empty() ? "" : (row() + "]").c_str());
    // Flushed at once, so the message is not lost in the buffer if the case crashes afterwards.
    std::fflush(stdout);
}

// By the wording of the message, a is the value found and b the expected one, so CHECK_EQ takes
// them in that order. The result is returned for callers that want to act on it.
template<typename A, typename B>
bool equal(const char *file, int line, const char *textA, const char *textB, const A &a, const B &b)
{
    if (a == b)
        return true;
    std::ostringstream out;
    out << textA << " == " << textB << ": got ";
    show(out, a);
    out << ", expected ";
    show(out, b);
    fail(file, line, out.str());
    return false;
}

inline int runAll(int argc, char **argv)
{
    int ran = 0;
    for (const Case &c : cases()) {
        // Without arguments each case runs; otherwise a case runs only if an argument equals its
        // TEST name exactly.
        bool wanted = argc <= 1;
        for (int i = 1; i < argc; ++i)
            wanted = wanted || std::string(argv[i]) == c.name;
        if (!wanted)
            continue;
        ++ran;
        const int before = failures();
        row().clear();
        std::printf("RUN  %s\n", c.name);
        std::fflush(stdout);
        c.run();
        std::printf("%s %s\n", failures() == before ? "PASS" : "FAIL", c.name);
        std::fflush(stdout);
    }
    std::printf("%d case(s), %d failure(s)\n", ran, failures());
    // A run in which no case matched fails too, so a mistyped name does not pass as success.
    return failures() == 0 && ran > 0 ? 0 : 1;
}

} // namespace check

// Declares the function, registers it, then opens its definition, which the braces after the macro
// complete. The name must be an identifier not yet used in the file.
#define TEST(name)                                                                                 \
    static void name();                                                                            \
    static const check::Registration registration_##name(#name, &name);                            \
    static void name()

// The do-while makes the macro a single statement that needs a semicolon and fits under an if
// without braces.
#define CHECK(condition)                                                                           \
    do {                                                                                           \
        if (!(condition))                                                                          \
            check::fail(__FILE__, __LINE__, "CHECK(" #condition ")");                              \
    } while (false)

#define CHECK_EQ(a, b) check::equal(__FILE__, __LINE__, #a, #b, (a), (b))

// Returns from the function it is written in, so it belongs directly in the case body; in a helper
// it would end only the helper.
#define REQUIRE(condition)                                                                         \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            check::fail(__FILE__, __LINE__, "REQUIRE(" #condition ")");                            \
            return;                                                                                \
        }                                                                                          \
    } while (false)

#define CHECK_MAIN                                                                                 \
    int main(int argc, char **argv) { return check::runAll(argc, argv); }
