#pragma once
// Reading and writing the freedesktop entry files of the integration: the executable quoted for an Exec
// line, values of the main group, and whether an entry starts this executable.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/Result.h"

namespace qv {

// The executable as the first word of an Exec line: in double quotes, with the characters the entry
// format reserves escaped, so that a path holding them cannot change what is run.
std::u16string desktopQuoted(std::u16string_view path);

// The value of `key` ("Exec") in the main group; nothing when absent.
std::optional<std::string> desktopEntryValue(std::string_view text, std::string_view key);

// The Exec line starts this executable, quoted as `desktopQuoted` quotes it, as a word of its own.
bool commandStartsWithExe(std::string_view command, std::u16string_view executablePath);

// 0 no entry at `path`, 1 one whose Exec starts this executable, 2 one that starts another program.
std::uint8_t desktopEntryTarget(std::u16string_view path, std::u16string_view executablePath,
                                std::optional<std::string>* text = nullptr);

// Refuses a text that holds a line break (it would add keys of its own) before writing the file atomically
// with the folders it needs.
// `executable` marks the file as a program (shortcuts and service menus that desktops run only then).
Status writeDesktopEntryFile(std::u16string_view path, std::string_view text, const char* refusedContext,
                             bool executable = false);
// A missing file counts as removed.
Status removeDesktopEntryFile(std::u16string_view path, const char* refusedContext);

inline constexpr std::uint64_t kMaxDesktopEntryBytes = 65'536;

}  // namespace qv
