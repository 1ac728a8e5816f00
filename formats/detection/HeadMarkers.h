#pragma once
// Markers detection looks for anywhere in a file's head, found in one pass over it: the head is up to
// 64 KiB and most heads hold none of them, so each separate search read all of it.

#include <string_view>

namespace qv {

inline constexpr std::u16string_view kMySqlGeneralHeader = u"Time                 Id Command    Argument";
inline constexpr std::u16string_view kMySqlQueryTimeHeader = u"# Query_time:";
inline constexpr std::u16string_view kMySqlTimeHeader = u"# Time:";

struct HeadMarkers {
  bool mySqlGeneralHeader = false;  // each marker anywhere in the text
  bool mySqlQueryTimeHeader = false;
  bool mySqlTimeHeader = false;

  bool all() const { return mySqlGeneralHeader && mySqlQueryTimeHeader && mySqlTimeHeader; }
};

HeadMarkers findHeadMarkers(std::u16string_view text);

}  // namespace qv
