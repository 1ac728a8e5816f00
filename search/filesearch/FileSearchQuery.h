#pragma once
// What a file-name search looks for: a folder tree and the wildcard patterns its file names must match.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qv {

struct FileSearchQuery {
  std::u16string folder;
  bool recursive = true;
  bool includeHidden = false;        // names starting with a dot
  bool followReparsePoints = false;  // descend into symbolic links to folders
  std::u16string namePatterns;       // ";", "," or "|" separated; empty matches every name
  std::uint64_t maxResults = 10'000;
  // Asked for every folder before it is listed and every file before it is reported; empty lets every
  // path through. A search for an outside client must be given one (the caller knows who asked).
  std::function<bool(std::u16string_view path)> accessFilter;
};

}  // namespace qv
