/*
 * Turns the process's wide command line into UTF-8 arguments. The shell function splits it, the
 * program's name is skipped, and each remaining part is converted on its own, so one that cannot
 * be converted does not affect the others.
 */
#include "win/command_line.h"

#include <windows.h>
#include <shellapi.h>

namespace kds::win {

std::vector<std::wstring> splitCommandLine(const std::wstring &commandLine)
{
    std::vector<std::wstring> result;
    int count = 0;
    LPWSTR *parts = ::CommandLineToArgvW(commandLine.c_str(), &count);
    // A failed split gives an empty list, which the caller turns into no arguments at all.
    if (!parts)
        return result;
    result.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        result.emplace_back(parts[i]);
    ::LocalFree(parts);
    return result;
}

std::string argumentToUtf8(std::wstring_view argument)
{
    std::size_t length = argument.size() < maxArgumentChars ? argument.size() : maxArgumentChars;
    // A cut between the two halves of a pair would turn valid text into a lone surrogate.
    if (length < argument.size() && length > 0 && IS_HIGH_SURROGATE(argument[length - 1])
        && IS_LOW_SURROGATE(argument[length]))
        --length;
    if (length == 0)
        return {};
    const int units = static_cast<int>(length);
    // The first call only measures; the second fills a buffer of exactly that size. The flag makes
    // invalid UTF-16 fail instead of becoming replacement characters.
    const int bytes = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, argument.data(), units,
                                            nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string text(static_cast<std::size_t>(bytes), '\0');
    if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, argument.data(), units, text.data(),
                              bytes, nullptr, nullptr)
        != bytes)
        return {};
    return text;
}

std::vector<std::string> applicationArguments(const std::wstring &commandLine)
{
    const std::vector<std::wstring> parts = splitCommandLine(commandLine);
    std::vector<std::string> result;
    // An argument that fails to convert stays in the list as empty text, so the later ones keep
    // their positions.
    for (std::size_t i = 1; i < parts.size(); ++i)
        result.push_back(argumentToUtf8(parts[i]));
    return result;
}

} // namespace kds::win
