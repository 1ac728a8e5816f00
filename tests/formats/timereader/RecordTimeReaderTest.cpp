/*
 * Walks in-memory logs with RecordTimeReader and checks which lines begin a record, at which byte,
 * and with what time. readTimes appends to the caller's vector and returns whether the walk is
 * finished, or an error. The reader keeps its position between calls, so a walk is a series of
 * calls on one reader with one vector, as in readAll. The format context, made from a format kind
 * and a sample text, decides how lines are grouped and where their time is found.
 */
#include "formats/timereader/RecordTimeReader.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"
#include "core/time/TimestampParse.h"
#include "support/sources/MemorySource.h"

namespace qv {
namespace {

using test::MemorySource;

// The sample is what the format context is made from, so formats with a header need it passed
// here. The encoding is left at its default; the UTF-16 test builds its reader by hand for that
// reason.
std::unique_ptr<RecordTimeReader> readerOver(const std::string& bytes, FormatKind kind,
                                             std::u16string_view sample, std::uint64_t maxLine = 16'384) {
  auto context = makeSharedFormatContext(makeFormatContext(kind, sample, {}));
  return std::make_unique<RecordTimeReader>(std::make_unique<MemorySource>(bytes), TextEncoding{},
                                            bytes.size(), maxLine, context);
}

std::vector<RecordTimeEntry> readAll(RecordTimeReader& reader) {
  std::vector<RecordTimeEntry> entries;
  // The guard bounds the steps, so a reader that makes no progress cannot hang the test. The limit
  // ~0ull lets the walk run to the end of the source.
  for (int guard = 0; guard < 1000; ++guard) {
    auto finished = reader.readTimes(RecordTimeReader::kStepBudget, ~0ull, entries);
    EXPECT_TRUE(finished);
    if (!finished || *finished) break;
  }
  return entries;
}

TEST(RecordTimeReaderTest, BudgetCountsAtLeast64BytesPerLine) {
  std::string bytes;
  for (int i = 0; i < 5; ++i) bytes += "line " + std::to_string(i) + "...\n";  // 10 bytes each
  auto reader = readerOver(bytes, kFormatText, u"");
  std::vector<RecordTimeEntry> entries;
  // A 10-byte line costs 64 of the budget. The first leaves 36, which is still enough to begin the
  // second, and that one uses it up: two entries, although all 50 bytes would fit in 100.
  auto finished = reader->readTimes(100, ~0ull, entries);
  ASSERT_TRUE(finished);
  EXPECT_FALSE(*finished);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].lineStart, 10u);
  EXPECT_EQ(entries[0].time.kind, TimeKind::none);

  // A budget of 0 reads nothing and reports where the walk stands: unfinished here, finished once
  // the end has been reached. The call with 1'000 goes on from the third line, so the vector grows
  // from 2 to 5.
  EXPECT_FALSE(*reader->readTimes(0, ~0ull, entries));
  EXPECT_EQ(entries.size(), 2u);
  EXPECT_TRUE(*reader->readTimes(1'000, ~0ull, entries));
  EXPECT_EQ(entries.size(), 5u);
  EXPECT_TRUE(*reader->readTimes(0, ~0ull, entries));
}

TEST(RecordTimeReaderTest, LimitEndsTheWalkEarly) {
  auto reader = readerOver("aaaaaaaaa\nbbbbbbbbb\nccccccccc\n", kFormatText, u"");
  std::vector<RecordTimeEntry> entries;
  // Finished means that the limit was reached, not the end of the source: the second line covers
  // bytes 10 to 19, and the third is left unread.
  EXPECT_TRUE(*reader->readTimes(RecordTimeReader::kStepBudget, 15, entries));
  EXPECT_EQ(entries.size(), 2u);  // the line holding position 15 is read whole
  EXPECT_EQ(reader->position(), 20u);
  reader->seek(0);
  EXPECT_EQ(reader->position(), 0u);
}

TEST(RecordTimeReaderTest, StackTraceLinesBelongToTheirRecord) {
  const std::string bytes =
      "2026-03-01 10:00:00.000 INFO  [main] Started\n"
      "2026-03-01 10:00:01.000 ERROR [main] Failed\n"
      "java.lang.IllegalStateException: boom\n"
      "\tat com.example.App.run(App.java:10)\n"
      "\tat com.example.App.main(App.java:5)\n"
      "2026-03-01 10:00:02.000 WARN  [main] Retrying\n";
  // Widening byte by byte is correct here because the log is pure ASCII.
  const std::u16string sample(bytes.begin(), bytes.end());
  auto reader = readerOver(bytes, kFormatAppLog, sample);
  auto entries = readAll(*reader);
  // Six lines give three entries. The exception line and its two frames add none of their own, so
  // the third entry begins at the sixth line.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].lineStart, 0u);
  EXPECT_EQ(entries[2].lineStart, bytes.find("2026-03-01 10:00:02"));
  EXPECT_EQ(entries[1].time, parseTimestamp(u"2026-03-01 10:00:01.000"));
  EXPECT_NE(entries[1].time.kind, TimeKind::none);
  // The last line ends with a line feed, so even the last record is closed.
  for (const auto& entry : entries) EXPECT_FALSE(entry.open);
}

// Lines past ASCII, heads and continuations alike, give the times and records that the ASCII lines
// around them do; read as UTF-16, where no line is read as its bytes, the records and times are the same.
TEST(RecordTimeReaderTest, LinesPastAsciiReadAsTheAsciiOnes) {
  const std::u16string text =
      u"2026-03-01 10:00:00.000 INFO  [main] Started\n"
      u"2026-03-01 10:00:01.250 ERROR [w\u00f6rker-1] Gr\u00fc\u00dfe failed\n"
      u"\u00dcberlauf: a continuation led by a letter past ASCII\n"
      u"\tat com.example.App.run(App.java:10) \u2014 inside\n"
      u"[2026-03-01 10:00:02] [WARN] [\u65e5\u672c] bracketed\n"
      u"2026-03-01 10:00:03.000 INFO  [main] plain ASCII again\r\n"
      u"2026-03-01 10:00:04,5 DEBUG caf\u00e9\n";
  const std::string utf8 = toUtf8(text);
  const std::vector<std::string> heads = {"2026-03-01 10:00:00", "2026-03-01 10:00:01",
                                          "[2026-03-01 10:00:02]", "2026-03-01 10:00:03",
                                          "2026-03-01 10:00:04"};
  // The times as they stand in the lines, without brackets and with the comma fraction kept, so
  // the reader has to agree with parseTimestamp on the same text.
  const std::u16string_view stamps[] = {u"2026-03-01 10:00:00.000", u"2026-03-01 10:00:01.250",
                                        u"2026-03-01 10:00:02", u"2026-03-01 10:00:03.000",
                                        u"2026-03-01 10:00:04,5"};
  auto reader = readerOver(utf8, kFormatAppLog, text);
  const auto entries = readAll(*reader);
  ASSERT_EQ(entries.size(), heads.size());
  for (std::size_t i = 0; i < heads.size(); ++i) {
    // Offsets count UTF-8 bytes, not characters, so they are looked up in the encoded text;
    // letters past ASCII take more than one byte and shift the later lines.
    EXPECT_EQ(entries[i].lineStart, utf8.find(heads[i])) << i;
    EXPECT_EQ(entries[i].time, parseTimestamp(stamps[i])) << i;
    // Equality alone would also hold if both sides had failed to find a time.
    EXPECT_NE(entries[i].time.kind, TimeKind::none) << i;
  }

  std::string utf16;
  // Little endian puts the low byte first: U+00FC becomes FC 00.
  for (const char16_t unit : text) {
    utf16.push_back(static_cast<char>(unit & 0xFF));
    utf16.push_back(static_cast<char>(unit >> 8));
  }
  TextEncoding wide;
  wide.kind = EncodingKind::Utf16Le;
  RecordTimeReader unitsReader(std::make_unique<MemorySource>(utf16), wide, utf16.size(), 16'384,
                               makeSharedFormatContext(makeFormatContext(kFormatAppLog, text, {})));
  const auto unitEntries = readAll(unitsReader);
  ASSERT_EQ(unitEntries.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(unitEntries[i].time, entries[i].time) << i;
    // A unit is two bytes, so the byte offset is twice the unit index. The second record begins at
    // unit 45 and therefore at byte 90.
    EXPECT_EQ(unitEntries[i].lineStart, 2 * text.find(utf8ToUtf16(heads[i]))) << i;
  }
}

TEST(RecordTimeReaderTest, UnterminatedLastLineIsOpenOnlyForMultiLineFormats) {
  const std::string bytes =
      "2026-03-01 10:00:00.000 INFO  [main] Started\n"
      "2026-03-01 10:00:01.000 ERROR [main] Still writing";
  const std::u16string sample(bytes.begin(), bytes.end());
  auto applog = readerOver(bytes, kFormatAppLog, sample);
  auto entries = readAll(*applog);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_FALSE(entries[0].open);
  // A multi-line record whose last line has no line feed may still grow, so it is marked open. In
  // the plain text format a line is a record by itself, and the same bytes give a closed entry.
  EXPECT_TRUE(entries[1].open);

  auto text = readerOver(bytes, kFormatText, u"");
  entries = readAll(*text);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_FALSE(entries[1].open);
}

TEST(RecordTimeReaderTest, CutLongLineYieldsOneEntry) {
  // The line is longer than three times the maximum of 16'384, so it is read in pieces. Its later
  // pieces must not look like new lines: the next entry begins at 50'001, right after the line
  // feed.
  const std::string bytes = std::string(50'000, 'x') + "\nnext\n";
  auto reader = readerOver(bytes, kFormatText, u"", 16'384);
  auto entries = readAll(*reader);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].lineStart, 0u);
  EXPECT_EQ(entries[1].lineStart, 50'001u);
}

TEST(RecordTimeReaderTest, IisLocalTimesAreInstants) {
  const std::string bytes =
      "#Fields: date time c-ip cs-method cs-uri-stem sc-status\n"
      "2024-03-11 08:00:00 10.0.0.1 GET /index.html 404\n";
  auto reader = readerOver(bytes, kFormatIis, u"#Fields: date time c-ip cs-method cs-uri-stem sc-status\n");
  auto entries = readAll(*reader);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].time.kind, TimeKind::none);  // the directive has no time
  EXPECT_EQ(entries[1].time.kind, TimeKind::instant);
  // Same ticks, different kind: the wall time is not shifted, it is just marked as an instant. The
  // CSV below holds the same time with nothing to fix its zone, and it stays local.
  EXPECT_EQ(entries[1].time.ticks, parseTimestamp(u"2024-03-11 08:00:00").ticks);

  const std::string csv = "time,level,message\n2024-03-11 08:00:00,INFO,started\n";
  auto local = readerOver(csv, kFormatCsv, u"time,level,message\n");
  entries = readAll(*local);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].time.kind, TimeKind::local);
}

TEST(RecordTimeReaderTest, ShrunkSourceGivesTheErrorAndKeepsThePosition) {
  // Lines of 100 bytes over more than one cache block, so that the walk must read the source again.
  std::string bytes;
  while (bytes.size() < 1'100'000) bytes += std::string(99, 'a') + "\n";
  auto source = std::make_unique<MemorySource>(bytes);
  // The reader takes ownership of the source, so this pointer is kept to shrink it later; it is
  // valid while the reader lives.
  MemorySource* raw = source.get();
  auto context = makeSharedFormatContext(makeFormatContext(kFormatText, u"", {}));
  RecordTimeReader reader(std::move(source), TextEncoding{}, bytes.size(), 16'384, context);
  std::vector<RecordTimeEntry> entries;
  // One line uses up the budget, but reading it brings the first block into the cache before the
  // source shrinks.
  EXPECT_FALSE(*reader.readTimes(100, ~0ull, entries));
  raw->truncate(1'000'000);
  auto failed = reader.readTimes(RecordTimeReader::kStepBudget, ~0ull, entries);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, ErrorKind::FileChanged);
  EXPECT_EQ(reader.position(), 1'048'500u);  // the line that crosses into the block that is gone
  // 10'485 lines of 100 bytes make 1'048'500. The lines between the new end at 1'000'000 and that
  // position still came from the cached block, and the entries read before the error are kept.
  EXPECT_EQ(entries.size(), 10'485u);
  // The error does not wear off and the position does not move, so a caller can retry or report
  // the place.
  auto again = reader.readTimes(RecordTimeReader::kStepBudget, ~0ull, entries);
  EXPECT_FALSE(again);
  EXPECT_EQ(reader.position(), 1'048'500u);
}

}  // namespace
}  // namespace qv
