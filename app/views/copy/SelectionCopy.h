#pragma once
// Copy of a log view's selection (the view's Copy command, also run by the Record pane while it shows
// the view's selection): the selected bytes as text, or what to tell the user instead.

#include <cstdint>
#include <string>

#include "app/views/state/TailViewState.h"
#include "sources/lines/LineScanner.h"

namespace qv {

// More than this is not put on the clipboard.
inline constexpr std::uint64_t kMaxSelectionCopyBytes = 134'217'728;

struct SelectionCopy {
  bool copy = false;  // `text` goes to the clipboard, described as "the selection"
  std::u16string text;
  std::u16string status;  // otherwise, when not empty, shown as a problem
};

// Nothing to do (neither copy nor status) when the caret and the anchor are the same.
SelectionCopy selectionCopy(LineScanner& scanner, const TailViewState& view);

}  // namespace qv
