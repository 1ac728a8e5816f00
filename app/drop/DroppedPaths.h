#pragma once
// One rule for whatever drops paths on the window: the files open, at most kMaxDroppedFiles at a time,
// and the first folder dropped is shown (a later one is ignored).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::app {

inline constexpr std::size_t kMaxDroppedFiles = 64;

struct DroppedPaths {
  std::vector<std::u16string> files;  // in drop order, at most kMaxDroppedFiles
  std::u16string folder;              // empty when no folder was dropped
  std::size_t fileCount = 0;          // files dropped, before the cap
};

DroppedPaths sortDroppedPaths(const std::vector<std::u16string>& paths,
                              const std::function<bool(std::u16string_view)>& isFolder);

// "Opened the first 64 of {} files (at most 64 at a time)." when the cap left files out; else empty.
std::u16string droppedFilesCapNote(const DroppedPaths& dropped);

}  // namespace qv::app
