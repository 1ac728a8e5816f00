#pragma once
// The line commands of the log view's context menu: copying the caret's line, the lines a selection
// touches or part of the caret's line without selecting it, and selecting whole lines. Copies are
// handed back as byte ranges for the main frame, which owns the clipboard and the size rules.

#include <cstdint>
#include <optional>
#include <string>

#include "app/views/copy/RangeText.h"
#include "app/views/state/TailViewState.h"
#include "core/base/Result.h"
#include "sources/lines/LineScanner.h"

namespace qv {

enum LogViewCommand : int {
  kCommandCopy = 40020,
  kCommandCopyWithLineNumbers = 40021,
  kCommandSelectAll = 40024,
  kCommandFind = 40025,
  kCommandCopyFilePath = 40030,
  kCommandGoLive = 40040,
  kCommandPause = 40041,
  kCommandInspectRecord = 40062,
  kCommandEncodingFirst = 40070,
  kCommandAddAlert = 40130,
  kCommandCopyLine = 40333,
  kCommandCopyFullSelectedLines = 40334,
  kCommandCopyFullSelectedLinesNumbered = 40335,
  kCommandCopyLineStartToCaret = 40336,
  kCommandCopyCaretToLineEnd = 40337,
  kCommandSelectLine = 40338,
  kCommandExpandSelection = 40339,
  kCommandShowFullLine = 40340,
  kCommandCopyRecord = 40341,
  kCommandExportRecord = 40342,
  kCommandWordWrap = 40346,
  kCommandShowMetrics = 40652,
  kCommandPreviousRecord = 40690,
  kCommandNextRecord = 40691,
  kCommandGoToTime = 40692,
};

// What a line command asks of the main frame: a range to copy with its description, or a status text.
struct LineCommandResult {
  std::optional<ByteSpan> copy;
  bool withLineNumbers = false;
  std::u16string description;  // "the line", "the selected lines" ...
  std::u16string status;       // for the status strip; empty for none
  bool statusIsError = false;
  bool selectionChanged = false;
};

// How far the caret's line is looked for in each direction.
inline constexpr std::uint64_t kLineSearchLimit = 16'777'216;

// Commands 40333 to 40339; a read error is the answer's error.
Result<LineCommandResult> copyLinePart(int command, LineScanner& scanner, TailViewState& view);

// Whether the selection reaches past the end of the line where it starts (also when that line cannot be
// found).
Result<bool> selectionSpansLines(LineScanner& scanner, const TailViewState& view);

}  // namespace qv
