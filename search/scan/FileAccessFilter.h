#pragma once
// Whether a search may read a path: a caller acting for an AI client sets one with its access rules.
// Folder scans and scope estimates ask it for every path they would list, queue or open.

#include <string_view>

namespace qv {

class FileAccessFilter {
 public:
  virtual ~FileAccessFilter() = default;
  virtual bool mayRead(std::u16string_view path) const = 0;
};

}  // namespace qv
