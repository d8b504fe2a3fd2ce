#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kds::win {

// Longest part of one argument that is converted; the rest of a longer argument is dropped.
inline constexpr std::size_t maxArgumentChars = 32767;

// Splits a command line with the shell's rules (CommandLineToArgvW); the first element is the
// program itself.
std::vector<std::wstring> splitCommandLine(const std::wstring &commandLine);

// UTF-16 to UTF-8. Invalid UTF-16 (a lone surrogate) gives empty text. At most maxArgumentChars
// UTF-16 units are read; the cut never falls inside a surrogate pair.
std::string argumentToUtf8(std::wstring_view argument);

// The application's arguments: the command line split, the program dropped, each one as UTF-8.
std::vector<std::string> applicationArguments(const std::wstring &commandLine);

} // namespace kds::win
