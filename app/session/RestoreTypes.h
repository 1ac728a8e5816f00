#pragma once
// What restoring saved tabs answers: the opening of one tab, the tabs that could not be opened again,
// and the outcome of a whole layout.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "workspace/viewstate/ViewTransferDescriptor.h"

namespace qv::app {

// The answer of opening one saved tab: a view, or why there is none.
struct RestoreOpened {
  std::uint32_t viewId = 0;
  std::u16string reason;
  bool deferred = false;
};

// A saved tab that could not be opened again.
struct NotRestoredTab {
  ViewKind kind = ViewKind::File;
  std::u16string caption;
  std::u16string source;
  std::u16string reason;
};

// A paused tab whose file changed under it: it goes to the record nearest its saved time instead.
struct MovedView {
  std::uint32_t viewId = 0;
  TimePosition time;
};

// A paused event tab's saved selection: its record is selected once the tab has read it.
struct RestoredEventSelection {
  std::uint32_t viewId = 0;
  std::uint64_t recordId = 0;
};

struct RestoreResult {
  std::size_t restored = 0;
  std::vector<NotRestoredTab> notAvailable;
  std::vector<MovedView> moved;
  // Paused tabs whose file changed since and that saved no time to go to: they open at the start.
  std::size_t positionsNotKept = 0;
  std::vector<RestoredEventSelection> eventSelections;
  std::optional<std::uint32_t> activeView;
};

// Where a saved tab stood: its pane, its place in the pane's strip, and whether it was the pane's
// selected tab and that pane the active one.
struct RestoreSlot {
  std::uint32_t paneId = 0;
  std::size_t order = 0;
  bool selected = false;
  bool activePane = false;
};

// What the status line of a restore counts.
struct RestoreTally {
  std::size_t restored = 0;
  std::vector<NotRestoredTab> notAvailable;
  std::size_t moved = 0;
  std::size_t positionsNotKept = 0;
};

// "Workspace restored: ..." for these counts, and whether it needs the user's attention.
std::pair<std::u16string, bool> restoreStatusText(const RestoreTally& tally);

using RestoreOpener = std::function<RestoreOpened(std::uint32_t paneId, const ViewTransferDescriptor&)>;

}  // namespace qv::app
