// Text conversions at the system's boundaries.
//
// Windows and the log hold UTF-16 text (std::u16string); the protocols carry
// 8-bit text in the ANSI code page (Windows-1252 unless the user chooses
// another with --codepage, e.g. CP950 for Chinese camera names); files and the
// terminal take UTF-8. Conversion goes through iconv. Thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace pallux {

// Selects the ANSI code page by its iconv name ("WINDOWS-1252", "CP950",
// "GBK"...). Returns false, keeping the old one, when iconv does not know it.
bool SetAnsiCodePage(const std::string& name);
std::string GetAnsiCodePage();

// Characters that the target cannot hold become '?'; invalid input bytes
// become U+FFFD (to wide) or '?' (to narrow). Never fails.
std::u16string AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::u16string_view wide);
std::u16string Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::u16string_view wide);
// ANSI code page text shown on a UTF-8 terminal or file.
std::string AnsiToUtf8(std::string_view ansi);

}  // namespace pallux
