#pragma once
// Markers detection looks for anywhere in a file's head, found in one pass over it: the head is up to
// 64 KiB and most heads hold none of them, so each separate search read all of it.

#include <string_view>

namespace qv {

inline constexpr std::u16string_view kMySqlGeneralHeader = u"Time                 Id Command    Argument";

struct HeadMarkers {
  bool hash = false;                // a "#" anywhere
  bool mySqlGeneralHeader = false;  // kMySqlGeneralHeader anywhere
};

HeadMarkers findHeadMarkers(std::u16string_view text);

}  // namespace qv
