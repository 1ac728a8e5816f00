#pragma once
// One view of a document: one tab, with its own positions, follow state, find state and display
// options. The layout tree holds its id; the view names the document it shows.

#include <cstdint>
#include <optional>
#include <string>

#include "documents/layout/LineColumns.h"
#include "formats/catalogue/FormatReference.h"
#include "workspace/jobs/EventFind.h"
#include "workspace/jobs/ViewFinder.h"
#include "workspace/viewstate/ViewTransferDescriptor.h"

namespace qv {

enum class FollowState : std::uint8_t { Live = 0, Paused = 1 };

enum class FindState : std::uint8_t {
  None = 0,
  Searching = 1,
  Found = 2,
  NoMatches = 3,
  Cancelled = 4,
  Failed = 5
};

struct ViewState {
  std::uint32_t viewId = 0;
  std::uint32_t documentId = 0;
  std::uint64_t top = 0;     // byte offset of the first shown line of a file view
  std::uint32_t topRow = 0;  // with word wrap, the first shown row of the top line
  std::uint32_t hScroll = 0;
  FollowState paused = FollowState::Live;
  bool lineNumbers = true;
  bool observationTime = false;
  bool wordWrap = false;
  std::uint64_t pausePoint = 0;  // the known size when paused; new data is counted from it
  std::uint64_t caret = 0;
  std::uint64_t anchor = 0;
  FindSettings findQuery;
  std::uint8_t findDirection = 0;  // 0 forward, otherwise backward
  FindState findState = FindState::None;
  std::u16string findStatus;
  double findProgress = 0;
  bool findWaiting = false;            // the running find waits for an archive reader to free
  bool findWrapped = false;            // the match was found after passing an end of the file
  std::optional<FindMatch> findMatch;  // the latest match; the selection shows it
  std::uint64_t searchId = 0;
  std::optional<FormatReference> format;
  // Where the view was last sent to (goToPosition): the range, how the view marks it (5 selects it) and
  // the caller's datum, such as an event's sequence number.
  bool hasTarget = false;
  ByteRange target;
  std::uint8_t targetMode = 0;
  std::uint64_t targetData = 0;
  // The view's drawn lines and selection must be built again (the document was read again).
  bool stale = false;
  // Event-log part: the document generation the view was built from and the selected row's sequence
  // (the caret), the other end of the selection and, while paused, the first row on screen; -1: none.
  // A paused event view's pause mark is the first row it held (all ones: none) and, in pausePoint, the
  // rows the document had received, both counted from the document's start. hScroll is its columns.
  std::uint64_t eventGeneration = 0;
  std::int64_t selectedRow = -1;
  std::int64_t eventAnchor = -1;
  std::uint64_t eventTop = 0;
  std::uint64_t eventPauseFirst = ~std::uint64_t{0};
  // The latest find match of an event view and whether it is highlighted.
  std::optional<EventFindMatch> eventMatch;
  bool eventMatchHighlight = false;
  // Metrics part.
  MetricsViewState metrics;
  bool seriesManaged = false;
  bool pinnedGeneration = false;
  std::u16string generationPath;  // an earlier generation shown in place of the current file
  // A restored paused place in a compressed log or archive entry that the decoder has not reached yet:
  // the view goes there when it does, and a save meanwhile keeps this place rather than the start.
  std::optional<FileViewState> heldPosition;
};

}  // namespace qv
