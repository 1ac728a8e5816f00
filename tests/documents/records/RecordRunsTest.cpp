/*
 * Checks how readLinesForTool gathers runs of log records from the start, the end, a line or an
 * offset, and how the text budgets end a run. Each test builds a RunsDocument over a string and
 * passes its records() to the reader, which gets the scanner and format along with two lookups,
 * line to offset and offset to line. A low indexed line count makes both lookups give up early, as
 * if indexing had not got further.
 */
#include "documents/records/RecordRuns.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "support/records/RecordTestSupport.h"
#include "support/search/ScannerFixture.h"

namespace qv {
namespace {

using test::ScannerFixture;

constexpr std::string_view kRunEntry = "2024-03-01 10:00:00,123 ERROR Main - boom\n";
constexpr std::string_view kRunFrame = "    at app.Main.run(Main.java:10)\n";

struct RunsDocument {
  explicit RunsDocument(std::string bytes, FormatKind kind = kFormatAppLog, std::uint64_t indexedLines = 1000)
      : fixture(std::move(bytes), 1 << 20, 4096), format(test::contextFor(kind)), indexed(indexedLines) {}

  // A line index that has reached `indexed` lines: line starts and numbers by a plain walk.
  DocumentRecords records() {
    // Both lookups hold a share of this vector, since they are called after records() has
    // returned.
    auto starts = std::make_shared<std::vector<std::uint64_t>>();
    const std::string bytes = fixture.source.bytes();
    starts->push_back(0);
    // A newline that is the last byte starts no further line, while an empty document still has
    // its one start at 0.
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if (bytes[i] == '\n' && i + 1 < bytes.size()) starts->push_back(i + 1);
    const std::uint64_t indexedLines = indexed;
    return {fixture.scanner, format, fixture.scratch,
            [starts, indexedLines](std::uint64_t line) -> Result<std::optional<std::uint64_t>> {
              if (line == 0 || line > std::min<std::uint64_t>(starts->size(), indexedLines))
                return std::optional<std::uint64_t>();
              return std::optional<std::uint64_t>((*starts)[line - 1]);
            },
            [starts, indexedLines](std::uint64_t position) -> std::optional<std::uint64_t> {
              const auto line = static_cast<std::uint64_t>(
                  std::upper_bound(starts->begin(), starts->end(), position) - starts->begin());
              if (line > indexedLines) return std::nullopt;
              return line;
            }};
  }

  ScannerFixture fixture;
  FormatContext format;
  std::uint64_t indexed;
};

// One entry of 42 bytes and then 34 bytes per frame, so trace(2) is a record of 3 lines and 110
// bytes.
std::string trace(int frames) {
  std::string text(kRunEntry);
  for (int i = 0; i < frames; ++i) text += kRunFrame;
  return text;
}

TEST(RecordRuns, EmptyDocumentIsAnEmptyRunAtBothEnds) {
  RunsDocument doc("");
  const ToolRecordRun run = readLinesForTool(doc.records(), RecordRunMode::fromStart, 0, 50, 4096, 16384);
  EXPECT_TRUE(run.records.empty());
  EXPECT_TRUE(run.atBeginning && run.atEnd);
  EXPECT_TRUE(run.message.empty());
}

TEST(RecordRuns, FromTheEndGivesRecordsInFileOrderWithLineNumbers) {
  RunsDocument doc(trace(2) + trace(0) + trace(1));
  const ToolRecordRun run = readLinesForTool(doc.records(), RecordRunMode::fromEnd, 0, 50, 4096, 16384);
  ASSERT_EQ(run.records.size(), 3u);
  EXPECT_TRUE(run.atBeginning && run.atEnd);
  EXPECT_FALSE(run.budgetReached);
  const std::uint64_t numbers[] = {1, 4, 5};
  const std::uint64_t counts[] = {3, 1, 2};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(run.records[i].lineNumberKnown);
    EXPECT_EQ(run.records[i].lineNumber, numbers[i]) << i;
    EXPECT_EQ(run.records[i].lineCount, counts[i]) << i;
  }
  // No entry follows the last record, so more frames could still join it; the first is closed by
  // the entry after it.
  EXPECT_EQ(run.records[2].status, RecordSpanStatus::open);
  EXPECT_EQ(run.records[0].status, RecordSpanStatus::closed);
}

TEST(RecordRuns, FromALineAndFromAnOffset) {
  RunsDocument doc(trace(2) + trace(0) + trace(1), kFormatAppLog, 4);
  ToolRecordRun run = readLinesForTool(doc.records(), RecordRunMode::fromLine, 4, 1, 4096, 16384);
  ASSERT_EQ(run.records.size(), 1u);
  EXPECT_EQ(run.records[0].start, kRunEntry.size() + 2 * kRunFrame.size());
  EXPECT_EQ(run.records[0].lineNumber, 4u);
  EXPECT_FALSE(run.atBeginning);

  // Only 4 lines are indexed, so the lookup finds no offset and the run carries a message in place
  // of records.
  run = readLinesForTool(doc.records(), RecordRunMode::fromLine, 9, 50, 4096, 16384);
  EXPECT_TRUE(run.records.empty());
  EXPECT_EQ(run.message,
            u"Line 9 is not known yet: Varnek has not indexed that far (or the file is shorter).");

  // From an offset inside the second frame: the whole first record, then on; the last record is numbered
  // on from the one before it, beyond what the index has reached.
  run = readLinesForTool(doc.records(), RecordRunMode::fromOffset, kRunEntry.size() + kRunFrame.size() + 3,
                         50, 4096, 16384);
  ASSERT_EQ(run.records.size(), 3u);
  EXPECT_TRUE(run.atBeginning && run.atEnd);
  EXPECT_TRUE(run.records[1].lineNumberKnown);
  EXPECT_EQ(run.records[2].lineNumber, 5u);
}

TEST(RecordRuns, BudgetsCutTextsAndEndTheRun) {
  const std::string big = "2024-03-01 10:00:00,123 ERROR Main - " + std::string(10'000 - 37, 'x') + "\n";
  std::string bytes;
  for (int i = 0; i < 6; ++i) bytes += big;
  RunsDocument doc(bytes);
  const ToolRecordRun run = readLinesForTool(doc.records(), RecordRunMode::fromStart, 0, 50, 4096, 16384);
  // Each text is cut to 4096 units, and 4 * 4096 = 16384 uses up the whole budget with two records
  // still unread.
  ASSERT_EQ(run.records.size(), 4u);
  EXPECT_TRUE(run.budgetReached);
  EXPECT_FALSE(run.atEnd);
  for (std::size_t i = 0; i < run.records.size(); ++i) {
    EXPECT_EQ(run.records[i].text.size(), 4096u);
    // A cut record counts none of its lines whole: the numbers still follow the file.
    EXPECT_EQ(run.records[i].lineNumber, i + 1);
  }
}

}  // namespace
}  // namespace qv
