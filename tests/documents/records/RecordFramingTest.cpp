#include "documents/records/RecordFraming.h"

#include <gtest/gtest.h>

#include <random>

#include "core/text/utf/Utf.h"
#include "documents/records/LogicalRecordReader.h"
#include "formats/profile/CompiledFormat.h"
#include "formats/record/MultiLineRecord.h"
#include "support/records/RecordTestSupport.h"
#include "support/search/ScannerFixture.h"

namespace qv {
namespace {

using test::contextFor;
using test::ScannerFixture;

constexpr std::string_view kEntry = "2024-03-01 10:00:00,123 ERROR Main - boom\n";
constexpr std::string_view kFrame = "    at app.Main.run(Main.java:10)\n";

struct Framed {
  std::uint64_t start;
  std::uint64_t end;
  RecordSpanStatus status;
  std::uint64_t lines;

  friend bool operator==(const Framed&, const Framed&) = default;
};

std::ostream& operator<<(std::ostream& out, const Framed& f) {
  return out << "{" << f.start << ", " << f.end << ", " << int(f.status) << ", " << f.lines << "}";
}

Framed frame(ScannerFixture& f, const FormatContext& format, std::uint64_t position) {
  auto span = recordAt(f.scanner, format, position, 1 << 20, f.scratch);
  EXPECT_TRUE(span) << "at " << position;
  if (!span) return {};
  return {span->start, span->end, span->status, span->lineCount};
}

TEST(RecordFraming, EmptyDocumentHasNoRecords) {
  ScannerFixture f("");
  const FormatContext text = contextFor(kFormatText);
  auto span = recordAt(f.scanner, text, 0, 100, f.scratch);
  ASSERT_FALSE(span);
  EXPECT_EQ(span.error().kind, ErrorKind::InvalidArgument);
  EXPECT_STREQ(span.error().context, "recordAt: empty document");
  for (bool forward : {false, true})
    EXPECT_FALSE(adjacentRecordStart(f.scanner, text, 0, forward, f.scratch)->found);

  LogicalRecord record;
  record.text = u"stale";
  ASSERT_TRUE(readLogicalRecord(f.scanner, text, f.scratch, 5, kCurrentRecordBytes, record));
  EXPECT_EQ(record.text, u"");
  EXPECT_EQ(record.start, 0u);
  EXPECT_EQ(record.end, 0u);
}

TEST(RecordFraming, OneLineFormatFramesEachLine) {
  ScannerFixture f("one\r\ntwo\nthree");
  const FormatContext text = contextFor(kFormatText);
  EXPECT_EQ(frame(f, text, 0), (Framed{0, 5, RecordSpanStatus::closed, 1}));
  EXPECT_EQ(frame(f, text, 4), (Framed{0, 5, RecordSpanStatus::closed, 1}));
  EXPECT_EQ(frame(f, text, 7), (Framed{5, 9, RecordSpanStatus::closed, 1}));
  EXPECT_EQ(frame(f, text, 50), (Framed{9, 14, RecordSpanStatus::open, 1}));
  EXPECT_EQ(recordAt(f.scanner, text, 9, 100, f.scratch)->text, u"three");
}

TEST(RecordFraming, StackTraceIsOneRecordOpenWhileItEndsTheFile) {
  const std::string trace =
      std::string(kEntry) + std::string(kFrame) + std::string(kFrame) + std::string(kFrame);
  const FormatContext applog = contextFor(kFormatAppLog);
  const std::uint64_t thirdFrame = kEntry.size() + 2 * kFrame.size() + 5;

  ScannerFixture growing(trace);
  EXPECT_EQ(frame(growing, applog, thirdFrame), (Framed{0, trace.size(), RecordSpanStatus::open, 4}));

  ScannerFixture followed(trace + std::string(kEntry));
  EXPECT_EQ(frame(followed, applog, thirdFrame), (Framed{0, trace.size(), RecordSpanStatus::closed, 4}));
  auto span = recordAt(followed.scanner, applog, thirdFrame, 1 << 20, followed.scratch);
  EXPECT_EQ(toUtf8(span->text), trace.substr(0, trace.size() - 1));

  // Previous from the third frame goes to the record before the trace's record; Next to the entry after.
  ScannerFixture two(std::string(kEntry) + trace + std::string(kEntry));
  const std::uint64_t frameInSecond = kEntry.size() + thirdFrame;
  EXPECT_EQ(adjacentRecordStart(two.scanner, applog, frameInSecond, false, two.scratch)->offset, 0u);
  EXPECT_EQ(adjacentRecordStart(two.scanner, applog, frameInSecond, true, two.scratch)->offset,
            kEntry.size() + trace.size());
}

TEST(RecordFraming, TextBudgetCutsTheText) {
  ScannerFixture f(std::string(kEntry) + std::string(kFrame));
  auto span = recordAt(f.scanner, contextFor(kFormatAppLog), 0, 10, f.scratch);
  ASSERT_TRUE(span);
  EXPECT_EQ(span->text, u"2024-03-01");
  EXPECT_TRUE(span->textTruncated);
  EXPECT_EQ(span->lineCount, 0u);
  EXPECT_EQ(span->end, kEntry.size() + kFrame.size());
}

// A trace longer than the limits is cut into records of at most 2,000 lines and 4 MiB, read across many
// blocks; the line holding the position is always inside its record.
TEST(RecordFraming, RecordsStopAtTheirLineAndByteLimits) {
  const FormatContext applog = contextFor(kFormatAppLog);
  std::string manyLines(kEntry);
  for (int i = 0; i < 2500; ++i) manyLines += kFrame;
  ScannerFixture lines(manyLines, 1024, 4096);
  const Framed first = frame(lines, applog, 0);
  EXPECT_EQ(first, (Framed{0, kEntry.size() + 1999 * kFrame.size(), RecordSpanStatus::split, 2000}));
  // Next steps to the line the limit cut at; framed from there, the record takes in as many lines
  // before it as the limit allows, so the line holding the position stays inside.
  auto next = adjacentRecordStart(lines.scanner, applog, 0, true, lines.scratch);
  ASSERT_TRUE(next && next->found);
  EXPECT_EQ(next->offset, first.end);
  EXPECT_EQ(frame(lines, applog, first.end),
            (Framed{kEntry.size(), first.end + kFrame.size(), RecordSpanStatus::split, 2000}));
  const Framed fromEnd = frame(lines, applog, manyLines.size() - 1);
  EXPECT_EQ(fromEnd, (Framed{manyLines.size() - 2000 * kFrame.size(), manyLines.size(),
                             RecordSpanStatus::split, 2000}));

  const std::string wideFrame = "    at " + std::string(3000, 'x') + "\n";
  std::string manyBytes(kEntry);
  for (int i = 0; i < 1600; ++i) manyBytes += wideFrame;
  ScannerFixture bytes(manyBytes, 4096, 65536);
  const Framed big = frame(bytes, applog, 0);
  EXPECT_EQ(big.status, RecordSpanStatus::split);
  EXPECT_LE(big.end - big.start, kMaxRecordBytes);
  EXPECT_GT(big.end - big.start + wideFrame.size(), kMaxRecordBytes);
}

// Framed forward from each piece's end, or back from each piece's start, a record the limits cut is given
// as pieces that follow one another without overlap, each within the limits; a record framed from its
// own start is the record recordAt frames.
TEST(RecordFraming, FramingForwardFromAStartGivesACutRecordPieceByPiece) {
  const FormatContext applog = contextFor(kFormatAppLog);
  const std::string wideFrame = "    at " + std::string(3000, 'x') + "\n";
  struct Case {
    std::string frameLine;
    int frames;
    std::size_t pieces;
  };
  const Case cases[] = {{std::string(kFrame), 4100, 3}, {wideFrame, 2900, 3}};
  for (const Case& c : cases) {
    std::string text(kEntry);
    for (int i = 0; i < c.frames; ++i) text += c.frameLine;
    const std::uint64_t recordEnd = text.size();
    text += kEntry;
    ScannerFixture f(text, 4096, 65536);
    std::vector<Framed> pieces;
    for (std::uint64_t at = 0; at < recordEnd;) {
      auto span = recordFrom(f.scanner, applog, at, 1 << 20, f.scratch);
      ASSERT_TRUE(span);
      ASSERT_EQ(span->start, at);
      ASSERT_GT(span->end, at);
      EXPECT_LE(span->lineCount, kMaxRecordLines);
      EXPECT_LE(span->end - span->start, kMaxRecordBytes);
      pieces.push_back({span->start, span->end, span->status, span->lineCount});
      at = span->end;
    }
    ASSERT_EQ(pieces.size(), c.pieces) << c.frames;
    EXPECT_EQ(pieces.back().end, recordEnd);
    EXPECT_EQ(pieces.back().status, RecordSpanStatus::closed);
    EXPECT_EQ(pieces.front(), frame(f, applog, 0));
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) EXPECT_EQ(pieces[i].status, RecordSpanStatus::split);
    // Back from the record's end each piece ends where the one after it starts.
    std::uint64_t backLines = 0;
    for (std::uint64_t end = recordEnd; end > 0;) {
      auto span = recordBefore(f.scanner, applog, end, 2 * kMaxRecordBytes, f.scratch);
      ASSERT_TRUE(span);
      ASSERT_EQ(span->end, end);
      ASSERT_LT(span->start, end);
      EXPECT_LE(span->end - span->start, kMaxRecordBytes);
      EXPECT_EQ(span->status, RecordSpanStatus::split);
      backLines += span->lineCount;
      end = span->start;
    }
    EXPECT_EQ(backLines, static_cast<std::uint64_t>(c.frames + 1));
    // The record after it, framed from its start either way.
    auto after = recordFrom(f.scanner, applog, recordEnd, 1 << 20, f.scratch);
    ASSERT_TRUE(after);
    EXPECT_EQ((Framed{after->start, after->end, after->status, after->lineCount}),
              frame(f, applog, recordEnd));
  }
  ScannerFixture empty("");
  EXPECT_FALSE(recordFrom(empty.scanner, applog, 0, 16, empty.scratch));
  EXPECT_FALSE(recordBefore(empty.scanner, applog, 0, 16, empty.scratch));
}

TEST(RecordFraming, PiecesOfALongLineStayInOneRecord) {
  // The scanner cuts lines at multiples of 16 bytes: the long frame's piece from 64 on reads as an entry
  // of its own, and the entry after it comes in pieces too.
  const std::string longFrame = "  at " + std::string(17, 'y') + std::string(kEntry);
  const std::string textBytes = std::string(kEntry) + longFrame + std::string(kEntry);
  ScannerFixture f(textBytes, 16, 16);
  const FormatContext applog = contextFor(kFormatAppLog);
  const std::uint64_t frameStart = kEntry.size();
  const std::uint64_t entryLooking = 64;
  ASSERT_EQ(entryLooking, frameStart + 22);
  EXPECT_EQ(frame(f, applog, entryLooking).start, 0u);
  EXPECT_EQ(frame(f, applog, entryLooking).end, frameStart + longFrame.size());

  const FormatContext text = contextFor(kFormatText);
  const Framed line = frame(f, text, entryLooking + 20);
  EXPECT_EQ(line, (Framed{frameStart, frameStart + longFrame.size(), RecordSpanStatus::closed, 1}));
  auto span = recordAt(f.scanner, text, frameStart + 3, 1000, f.scratch);
  EXPECT_EQ(toUtf8(span->text), longFrame.substr(0, longFrame.size() - 1));

  LogicalRecord record;
  ASSERT_TRUE(readLogicalRecord(f.scanner, text, f.scratch, entryLooking, kCurrentRecordBytes, record));
  EXPECT_EQ(record.start, frameStart);
  EXPECT_EQ(toUtf8(record.text), longFrame.substr(0, longFrame.size() - 1));
  EXPECT_EQ(record.lineCount, 1u);
}

TEST(RecordFraming, StepsStopAtTheFirstAndLastRecordAndFollowAPartlyWrittenLine) {
  ScannerFixture f("a\nbb\ncc");
  const FormatContext text = contextFor(kFormatText);
  struct Case {
    std::uint64_t position;
    bool forward;
    RecordStep expected;
  };
  const Case cases[] = {
      {0, false, {0, false}}, {1, false, {0, false}}, {0, true, {2, true}},   {3, true, {5, true}},
      {3, false, {0, true}},  {5, true, {0, false}},  {6, true, {0, false}},  {6, false, {2, true}},
      {7, false, {5, true}},  {99, false, {5, true}}, {99, true, {0, false}},
  };
  for (const Case& c : cases) {
    auto step = adjacentRecordStart(f.scanner, text, c.position, c.forward, f.scratch);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->found, c.expected.found) << c.position << " forward " << c.forward;
    if (c.expected.found) {
      EXPECT_EQ(step->offset, c.expected.offset) << c.position << " forward " << c.forward;
    }
  }
  // The partly written line ends, and a new one begins: Next from it now finds the new one.
  f.append("c\nd");
  EXPECT_EQ(adjacentRecordStart(f.scanner, text, 5, true, f.scratch)->offset, 9u);
}

TEST(RecordFraming, LogicalRecordMapsUnitsToBytesAndLeavesOutTheFinalTerminator) {
  const FormatContext applog = contextFor(kFormatAppLog);
  const std::string bytes =
      "2024-03-01 10:00:00,123 ERROR Main - caf\xC3\xA9\r\n    at x\r\n" + std::string(kEntry);
  ScannerFixture f(bytes);
  LogicalRecord record;
  ASSERT_TRUE(readLogicalRecord(f.scanner, applog, f.scratch, 50, kCurrentRecordBytes, record));
  EXPECT_EQ(toUtf8(record.text), "2024-03-01 10:00:00,123 ERROR Main - caf\xC3\xA9\n    at x");
  EXPECT_EQ(record.start, 0u);
  EXPECT_EQ(record.end, bytes.find("\r\n2024"));
  EXPECT_EQ(record.lineCount, 2u);
  EXPECT_TRUE(record.multiLine);
  EXPECT_EQ(record.framingStatus, RecordSpanStatus::closed);
  ASSERT_EQ(record.byteOffsets.size(), record.text.size());
  const std::size_t eAcute = record.text.find(u'\u00E9');
  EXPECT_EQ(record.byteOffsets[eAcute], 40u);
  EXPECT_EQ(record.byteOffsets[eAcute + 1], 42u);  // the joining "\n" stands for the CR LF
  EXPECT_EQ(record.byteOffsets[eAcute + 2], 44u);

  // A budget inside the two-byte character: the record is cut before it.
  ASSERT_TRUE(readLogicalRecord(f.scanner, applog, f.scratch, 50, 41, record));
  EXPECT_TRUE(record.truncated);
  EXPECT_EQ(toUtf8(record.text), "2024-03-01 10:00:00,123 ERROR Main - caf");
}

TEST(RecordFraming, HalfWrittenCharacterAtTheEndIsNotDecoded) {
  const std::string last = "2024-03-01 10:00:01,000 INFO Main - second ";
  ScannerFixture f(std::string(kEntry) + last + "\xE2\x82");
  LogicalRecord record;
  for (FormatKind kind : {kFormatText, kFormatAppLog}) {
    ASSERT_TRUE(readLogicalRecord(f.scanner, contextFor(kind), f.scratch, kEntry.size() + 3,
                                  kCurrentRecordBytes, record));
    EXPECT_EQ(toUtf8(record.text), last) << kind;
    EXPECT_EQ(record.end, kEntry.size() + last.size() + 2) << kind;
    EXPECT_EQ(record.framingStatus, kind == kFormatText ? RecordSpanStatus::closed : RecordSpanStatus::open);
  }
}

TEST(RecordFraming, OneLineRecordReachesAtMost16MiBEachWay) {
  constexpr std::uint64_t kSize = 20u << 20;
  test::PatternSource source(
      kSize, [](std::uint64_t i) { return static_cast<std::uint8_t>(i + 1 == kSize ? '\n' : 'a' + i % 26); });
  BlockCache cache(&source, 65536, 8);
  LineScanner scanner(cache, 1 << 20);
  scanner.reset(test::kUtf8Text, kSize);
  std::vector<std::uint8_t> scratch;
  LogicalRecord record;
  const FormatContext text = contextFor(kFormatText);

  auto atStart = readLogicalRecord(scanner, text, scratch, 0, kCurrentRecordBytes, record);
  ASSERT_FALSE(atStart);
  EXPECT_EQ(atStart.error().kind, ErrorKind::InvalidArgument);
  EXPECT_STREQ(atStart.error().context, "the line is longer than 16 MB in one direction");

  ASSERT_TRUE(readLogicalRecord(scanner, text, scratch, kSize / 2, kCurrentRecordBytes, record));
  EXPECT_EQ(record.start, 0u);
  EXPECT_EQ(record.end, kSize - 1);
  EXPECT_TRUE(record.truncated);
  EXPECT_EQ(record.text.size(), kCurrentRecordBytes);
}

TEST(RecordFraming, OffsetOfLineCountsOnlyTerminatedLines) {
  ScannerFixture f("a\n" + std::string(40, 'x') + "\nb\r\nc", 16, 16);
  struct Case {
    std::uint64_t checkpointOffset, checkpointLine, line;
    std::optional<std::uint64_t> expected;
  };
  const Case cases[] = {
      {0, 1, 1, 0},
      {0, 1, 2, 2},
      {0, 1, 3, 43},
      {0, 1, 4, 46},
      {43, 3, 4, 46},
      {0, 1, 5, std::nullopt},
      {0, 1, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    auto offset = offsetOfLineFrom(f.scanner, c.checkpointOffset, c.checkpointLine, c.line);
    ASSERT_TRUE(offset);
    EXPECT_EQ(*offset, c.expected) << "line " << c.line;
  }
}

// Random lines of a trace: entries, frames, blank lines and long lines ending in CR LF or LF, with
// `crlfEntries` entries ending in CR LF too; one time in two a last line without its end.
std::string randomTrace(std::mt19937& random, int lines, bool crlfEntries) {
  std::string bytes;
  for (int i = 0; i < lines; ++i) {
    switch (random() % (crlfEntries ? 5 : 4)) {
      case 0:
        bytes += kEntry;
        break;
      case 1:
        bytes += kFrame;
        break;
      case 2:
        bytes += "  " + std::string(random() % 70, 'z') + (random() % 2 ? "\r\n" : "\n");
        break;
      case 3:
        if (crlfEntries) {
          bytes += "2024-03-01 10:00:01,000 INFO Main - " + std::string(random() % 50, 'q') + "\r\n";
          break;
        }
        [[fallthrough]];
      default:
        bytes += "\n";
        break;
    }
  }
  if (random() % 2) bytes += "    partial";
  return bytes;
}

// Random traces with long lines cut into pieces, read in small blocks: every position frames the record
// that a walk of Next steps from the start finds, and Previous walks the same records back.
TEST(RecordFraming, FramingAgreesWithStepping) {
  std::mt19937 random(7);
  const FormatContext applog = contextFor(kFormatAppLog);
  const FormatContext text = contextFor(kFormatText);
  for (int round = 0; round < 30; ++round) {
    const std::string bytes = randomTrace(random, 1 + static_cast<int>(random() % 30), false);
    for (const FormatContext* format : {&applog, &text}) {
      ScannerFixture f(bytes, 32, 16);
      std::vector<std::uint64_t> starts;
      for (RecordStep step{0, true}; step.found;) {
        starts.push_back(step.offset);
        auto next = adjacentRecordStart(f.scanner, *format, step.offset, true, f.scratch);
        ASSERT_TRUE(next);
        step = *next;
      }
      starts.push_back(bytes.size());
      for (std::size_t r = 0; r + 1 < starts.size(); ++r) {
        for (std::uint64_t at = starts[r]; at < starts[r + 1]; ++at) {
          const Framed framed = frame(f, *format, at);
          ASSERT_EQ(framed.start, starts[r]) << "round " << round << " at " << at;
          ASSERT_EQ(framed.end, starts[r + 1]) << "round " << round << " at " << at;
        }
        if (r > 0) {
          auto back = adjacentRecordStart(f.scanner, *format, starts[r], false, f.scratch);
          ASSERT_TRUE(back && back->found);
          EXPECT_EQ(back->offset, starts[r - 1]);
        }
      }
    }
  }
}

// Framed forward from any position, a record starts where the line holding it starts, in UTF-8 and in
// UTF-16 with every kind of line end, pieces of long lines and blank lines: a start found without a
// search back is the one the search finds.
TEST(RecordFraming, FramingForwardStartsAtTheLineHoldingThePosition) {
  std::mt19937 random(13);
  const FormatContext text = contextFor(kFormatText);
  for (int round = 0; round < 20; ++round) {
    std::string bytes = randomTrace(random, 1 + static_cast<int>(random() % 20), true);
    bytes.insert(bytes.size() / 2, "\r\r\n\n\r");
    for (const bool wide : {false, true}) {
      std::string encoded;
      for (const char c : bytes) {
        encoded += c;
        if (wide) encoded += '\0';
      }
      ScannerFixture f(encoded, 32, 16,
                       wide ? TextEncoding{EncodingKind::Utf16Le, 0, false} : test::kUtf8Text);
      for (std::uint64_t at = 0; at < encoded.size(); at += wide ? 2 : 1) {
        auto span = recordFrom(f.scanner, text, at, 0, f.scratch);
        ASSERT_TRUE(span);
        ASSERT_EQ(span->start, f.scanner.lineStartOf(at).value()) << "round " << round << " at " << at;
      }
    }
  }
}

// The texts a walk of recordBefore gives back from `end`, nearest first, as a reader that follows the
// lines before a place took them before recordTextsBefore.
std::vector<std::u16string> textsByRecordBefore(ScannerFixture& f, const FormatContext& format,
                                                std::uint64_t end, std::size_t maxRecords,
                                                std::uint64_t maxUnits, std::uint64_t budget) {
  std::vector<std::u16string> texts;
  std::uint64_t units = 0;
  while (end > f.scanner.dataStart() && texts.size() < maxRecords && units < maxUnits) {
    auto record = recordBefore(f.scanner, format, end, budget, f.scratch);
    if (!record || record->start >= end) break;
    units += record->text.size();
    end = record->start;
    texts.push_back(std::move(record->text));
  }
  return texts;
}

// Random traces of entries, frames, blank and long lines cut into pieces, CR LF and LF, read in small
// blocks, with a format of one line per record, one framed by the line alone and one framed by the line
// and the one before it under tight limits: from every record start, the texts walked back in one pass
// are those of recordBefore step by step, whatever the record count, unit bound and text budget.
TEST(RecordFraming, TextsWalkedBackAreThoseOfRecordBeforeStepByStep) {
  std::mt19937 random(11);
  FormatDefinition tight;
  tight.id = u"ops.traces";
  tight.envelope = u"^(?<msg>.*)$";
  FieldDefinition message;
  message.id = u"msg";
  message.groupName = u"msg";
  tight.fields.push_back(message);
  tight.framing.kind = FramingKind::Multiline;
  tight.framing.continuation = u"^\\s";
  tight.framing.maxLines = 3;
  tight.framing.maxBytes = 120;
  FormatContext byPrevious = makeFormatContext(kFormatCustom, u"", {});
  byPrevious.attachCustomFormat(checkFormatProfile(std::move(tight)), u"");
  ASSERT_EQ(recordFramingLimits(byPrevious).mode, 2);
  const FormatContext applog = contextFor(kFormatAppLog);
  const FormatContext text = contextFor(kFormatText);
  for (int round = 0; round < 40; ++round) {
    const std::string bytes = randomTrace(random, 1 + static_cast<int>(random() % 40), true);
    const std::size_t maxRecords = 1 + random() % 12;
    const std::uint64_t maxUnits = 1 + random() % 600;
    const std::uint64_t budget = random() % 3 == 0 ? 30 : 1 << 20;
    for (const FormatContext* format : {&applog, &text, static_cast<const FormatContext*>(&byPrevious)}) {
      ScannerFixture walked(bytes, 32, 16);
      ScannerFixture stepped(bytes, 32, 16);
      for (RecordStep step{0, true}; step.found;) {
        auto next = adjacentRecordStart(stepped.scanner, *format, step.offset, true, stepped.scratch);
        ASSERT_TRUE(next);
        const std::uint64_t end = next->found ? next->offset : bytes.size();
        EXPECT_EQ(
            recordTextsBefore(walked.scanner, *format, end, maxRecords, maxUnits, budget, walked.scratch),
            textsByRecordBefore(stepped, *format, end, maxRecords, maxUnits, budget))
            << "round " << round << " end " << end;
        step = *next;
      }
    }
  }
  ScannerFixture empty("");
  EXPECT_TRUE(recordTextsBefore(empty.scanner, applog, 0, 64, 1000, 1 << 20, empty.scratch).empty());
}

// A trace past the limits is walked back piece by piece as recordBefore cuts it, in large blocks too.
TEST(RecordFraming, TextsWalkedBackFollowTheLimitsCuts) {
  const FormatContext applog = contextFor(kFormatAppLog);
  std::string trace(kEntry);
  for (int i = 0; i < 4100; ++i) trace += kFrame;
  trace += kEntry;
  const std::uint64_t end = trace.size() - kEntry.size();
  ScannerFixture walked(trace, 1024, 4096);
  ScannerFixture stepped(trace, 1024, 4096);
  const auto texts = recordTextsBefore(walked.scanner, applog, end, 64, 1 << 30, 1 << 20, walked.scratch);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts, textsByRecordBefore(stepped, applog, end, 64, 1 << 30, 1 << 20));
}

}  // namespace
}  // namespace qv
