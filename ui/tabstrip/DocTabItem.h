#pragma once
// One tab of a document tab strip, as its owner describes it.

#include <cstdint>
#include <string>

namespace qv::app {

struct DocTabItem {
  std::uint32_t key = 0;  // the document key the strip's callbacks report
  std::u16string title;
  bool live = false;  // follows its end rather than paused
  bool monitored = false;
  bool unreadAlerts = false;
  bool dimmed = false;  // title in the muted colour
  // 0: no history button; 1 previous files, 2 a previous file is shown (marked), 3 pinned.
  std::uint8_t historyState = 0;

  friend bool operator==(const DocTabItem&, const DocTabItem&) = default;
};

}  // namespace qv::app
