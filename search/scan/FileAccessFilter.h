#pragma once
// Whether a search may read a path: a caller acting for an AI client sets one with its access rules.
// Folder scans, scope estimates, file-name searches and rereads of searched records ask it for every
// path they would list, queue or open.

#include <memory>
#include <string_view>

namespace qv {

class FileAccessFilter {
 public:
  virtual ~FileAccessFilter() = default;
  virtual bool mayRead(std::u16string_view path) const = 0;
};

// The filter a search runs with. A request from outside the window (an AI client) that brings no rules
// may read nothing from disk: a missing filter means every path only for the user's own requests.
std::shared_ptr<const FileAccessFilter> effectiveAccessFilter(std::shared_ptr<const FileAccessFilter> given,
                                                              bool outsideClient);

}  // namespace qv
