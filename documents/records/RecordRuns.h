#pragma once
// A bounded run of whole records of an open document, for format drafts and the AI tools.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Result.h"
#include "documents/records/RecordSpan.h"
#include "formats/profile/FormatContext.h"
#include "sources/lines/LineScanner.h"

namespace qv {

// The start of a line counted from 1, nothing when the line index has not reached it, or an error.
using LineOffsetLookup = std::function<Result<std::optional<std::uint64_t>>(std::uint64_t line)>;
// The number (from 1) of the line holding a position, nothing when the line index has not reached it.
using LineNumberLookup = std::function<std::optional<std::uint64_t>(std::uint64_t position)>;

// What a run reads of an open document: its readers and its line index.
struct DocumentRecords {
  LineScanner& scanner;
  const FormatContext& format;
  std::vector<std::uint8_t>& scratch;
  LineOffsetLookup offsetOfLine;
  LineNumberLookup lineNumberAt;
};

struct ToolRecord {
  std::uint64_t start = 0;
  std::uint64_t lineNumber = 0;
  bool lineNumberKnown = false;
  std::uint64_t lineCount = 1;
  std::u16string text;
  bool textTruncated = false;  // the text budget cut the record's text
  RecordSpanStatus status = RecordSpanStatus::closed;
};

struct ToolRecordRun {
  std::vector<ToolRecord> records;  // in file order
  bool atBeginning = false;
  bool atEnd = false;
  bool budgetReached = false;
  std::u16string message;  // empty when all went well
};

enum class RecordRunMode : std::uint8_t { fromStart = 0, fromEnd = 1, fromLine = 2, fromOffset = 3 };

// Never fails as a whole: a line not indexed yet and an unreadable source are messages, and a failure
// after the first record ends the run early. Budgets count UTF-16 units.
ToolRecordRun readLinesForTool(DocumentRecords document, RecordRunMode mode, std::uint64_t position,
                               std::uint64_t maxRecords, std::uint64_t recordBudget,
                               std::uint64_t totalBudget);

}  // namespace qv
