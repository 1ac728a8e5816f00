#pragma once
// The line commands of the log view's context menu: copying the caret's line, the lines a selection
// touches or part of the caret's line without selecting it, and selecting whole lines. Copies are
// handed back as byte ranges for the main frame, which owns the clipboard and the size rules.

#include <cstdint>
#include <optional>
#include <string>

#include "app/commands/CommandIds.h"
#include "app/views/copy/RangeText.h"
#include "app/views/state/TabView.h"
#include "core/base/Result.h"
#include "sources/lines/LineScanner.h"

namespace qv {

enum LogViewCommand : int {
  kCommandCopy = app::cmd::kCopy,
  kCommandCopyWithLineNumbers = app::cmd::kCopyWithLineNumbers,
  kCommandSelectAll = app::cmd::kSelectAll,
  kCommandFind = app::cmd::kFind,
  kCommandCopyFilePath = app::cmd::kCopyFilePath,
  kCommandGoLive = app::cmd::kGoLive,
  kCommandPause = app::cmd::kPause,
  kCommandInspectRecord = app::cmd::kInspectRecord,
  kCommandEncodingFirst = app::cmd::kEncodingAutoDetect,
  kCommandAddAlert = app::cmd::kAddAlert,
  kCommandCopyLine = app::cmd::kCopyCurrentLine,
  kCommandCopyFullSelectedLines = app::cmd::kCopyFullSelectedLines,
  kCommandCopyFullSelectedLinesNumbered = app::cmd::kCopyFullSelectedLinesNumbered,
  kCommandCopyLineStartToCaret = app::cmd::kCopyLineStartToCaret,
  kCommandCopyCaretToLineEnd = app::cmd::kCopyCaretToLineEnd,
  kCommandSelectLine = app::cmd::kSelectLine,
  kCommandExpandSelection = app::cmd::kExpandSelectionToFullLines,
  kCommandShowFullLine = app::cmd::kShowFullLine,
  kCommandCopyRecord = app::cmd::kCopyRecord,
  kCommandExportRecord = app::cmd::kExportRecord,
  kCommandWordWrap = app::cmd::kWordWrap,
  kCommandShowMetrics = app::cmd::kShowMetricsAroundTime,
  kCommandPreviousRecord = app::cmd::kPreviousRecord,
  kCommandNextRecord = app::cmd::kNextRecord,
  kCommandGoToTime = app::cmd::kGoToTime,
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

// Commands cmd::kCopyCurrentLine to cmd::kExpandSelectionToFullLines; a read error is the answer's error.
Result<LineCommandResult> copyLinePart(int command, LineScanner& scanner, TabView& view);

// Whether the selection reaches past the end of the line where it starts (also when that line cannot be
// found).
Result<bool> selectionSpansLines(LineScanner& scanner, const TabView& view);

}  // namespace qv
