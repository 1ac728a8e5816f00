#pragma once
// The six source kinds the builder offers, in the order of a source row's kind combo.

#include <array>
#include <string_view>

#include "search/definition/SearchSource.h"

namespace qv::app {

inline constexpr std::array<SourceKind, 6> kBuilderSourceKinds = {
    SourceKind::open,    SourceKind::source,  SourceKind::folder,
    SourceKind::session, SourceKind::history, SourceKind::archive,
};

inline constexpr std::array<std::u16string_view, 6> kBuilderSourceKindTexts = {
    u"All open sources",
    u"One source",
    u"Folder",
    u"Results of a search",
    u"Log history (rotated and compressed)",
    u"Archive or compressed file",
};

// The combo entry of a kind; a metric source, never made here, shows the first.
inline int builderSourceKindEntry(SourceKind kind) {
  for (std::size_t i = 0; i < kBuilderSourceKinds.size(); ++i)
    if (kBuilderSourceKinds[i] == kind) return static_cast<int>(i);
  return 0;
}

}  // namespace qv::app
