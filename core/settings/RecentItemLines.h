#pragma once
// The item lines of the recent file: one JSON object per recently used file or folder.

#include <string>
#include <string_view>
#include <vector>

#include "core/settings/RecentLists.h"

namespace qv {

// One line per item in list order, each an object and a line feed: "t" (`kind`, "file" or "folder"),
// "path", "utc" (ISO 8601 UTC with milliseconds), "count" and, only for an item with a file identity,
// "fid". The caller writes the header line before them.
std::string writeRecentItemLines(std::string_view kind, const std::vector<RecentItem>& items);

}  // namespace qv
