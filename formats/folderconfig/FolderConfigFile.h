#pragma once
// The ".varnek" file: reading its bytes into a LocalConfig with every problem found, and writing a
// LocalConfig back so that members this version does not know are kept in place.

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/folderconfig/LocalConfig.h"

namespace qv {

inline constexpr std::uint64_t kMaxFolderConfigBytes = 262'144;
inline constexpr std::size_t kMaxFolderConfigRules = 1'000;
inline constexpr std::u16string_view kFolderConfigName = u".varnek";

// Never fails as a whole: every fault is a problem, and the first error leaves no configuration.
LocalConfigReadResult readFolderConfigFile(std::string_view bytes);
// "the file is larger than 256 KB": what the reader finds in more than kMaxFolderConfigBytes, for a file
// too large to be read at all.
std::u16string folderConfigTooLargeText();

// UTF-8 text ready for the file: two-space indentation, known members first, one line feed at the end.
std::string writeFolderConfigText(const LocalConfig& config);

// The folder, a "/" unless it ends with one, and ".varnek".
std::u16string folderConfigPath(std::u16string_view folder);

}  // namespace qv
