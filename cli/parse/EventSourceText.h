#pragma once
// How the command line tells what an event source's text names: an address ("eventlog://", "evtx://") or
// a saved log by its path. Both are ASCII by definition, so no text library is needed to read them: the
// command's small front reads them too.

#include <cstddef>
#include <string_view>

#include "core/text/find/CharClass.h"

namespace qv::cli {

inline bool isEventSourceAddress(std::u16string_view text) {
  const auto startsWith = [text](std::u16string_view prefix) {
    return text.size() >= prefix.size() && equalsAsciiNoCase(text.substr(0, prefix.size()), prefix);
  };
  return startsWith(u"eventlog://") || startsWith(u"evtx://");
}

// A name ending in .evtx (or .EVTX) with something before it.
inline bool isSavedLogPathText(std::u16string_view text) {
  constexpr std::size_t kMinEvtxPathLength = 6;
  return text.size() >= kMinEvtxPathLength && (text.ends_with(u".evtx") || text.ends_with(u".EVTX"));
}

}  // namespace qv::cli
