#include "documents/timeindex/ParallelTimeIndexBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "documents/goto/TimeBisection.h"
#include "documents/timeindex/TimeIndexBuilder.h"
#include "documents/timeindex/TimeJob.h"
#include "support/files/TimedLog.h"
#include "support/sources/MemorySource.h"

namespace qv {
namespace {

using test::ticksOf;

const std::int64_t kStart = ticksOf(2026, 3, 1, 10, 0, 0);

std::shared_ptr<const FormatContext> appLogFormat(const std::string& text) {
  const std::string sample = text.substr(0, 4096);
  return makeSharedFormatContext(
      makeFormatContext(kFormatAppLog, std::u16string(sample.begin(), sample.end()), {}));
}

// An application log whose every fifth record carries a stack trace, with CR LF line ends in some
// records and, every seventh record, a line longer than the line limit; `times` in seconds from kStart,
// a negative value giving a record without a time.
std::string traceLog(const std::vector<int>& seconds) {
  std::string out;
  for (std::size_t i = 0; i < seconds.size(); ++i) {
    std::string line = seconds[i] < 0 ? "no time here, record " + std::to_string(i)
                                      : test::timedLine(kStart + seconds[i] * kTicksPerSecond, i);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (i % 7 == 3) line.append(300, 'x');
    out += line + (i % 3 == 0 ? "\r\n" : "\n");
    if (i % 5 == 2) {
      out +=
          "java.lang.IllegalStateException: broken\n\tat com.example.Shop.order(Shop.java:42)\n"
          "\tat com.example.Shop.main(Shop.java:7)\n";
    }
  }
  return out;
}

struct Source {
  std::string text;
  std::shared_ptr<const FormatContext> format = appLogFormat(text);
  TimeKey key{1, 1, reinterpret_cast<std::uintptr_t>(format.get()), 0, 128, 0};

  std::unique_ptr<RecordTimeReader> reader() const {
    return std::make_unique<RecordTimeReader>(std::make_unique<test::MemorySource>(text), TextEncoding{},
                                              text.size(), 128, format);
  }
  std::vector<RecordTimeEntry> records() const {
    std::vector<RecordTimeEntry> entries;
    EXPECT_TRUE(*reader()->readTimes(~0ull, ~0ull, entries));
    return entries;
  }
};

void givesTheRecordsAReaderInOrderFinds(const std::vector<int>& seconds);

std::vector<int> growing(int count, int every) {
  std::vector<int> seconds;
  for (int i = 0; i < count; ++i) seconds.push_back(i / every * 2);
  return seconds;
}

// The blocks of an index made by parts cover the data without a gap, every block holds the times of
// exactly the records that begin in it (as a reader in order finds them: lines of a stack trace, a
// line cut at the limit and CR LF ends are no records), and blocks and tail are the ones a reader in
// order leaves, wherever the parts' starts fall: with times that grow, repeat and are missing, and with
// times that jump back.
TEST(ParallelTimeIndexBuilder, GivesTheRecordsAReaderInOrderFinds) {
  std::vector<int> seconds = growing(600, 3);
  for (std::size_t i = 0; i < seconds.size(); i += 11) seconds[i] = -1;
  std::vector<int> jumping = growing(600, 2);
  for (std::size_t i = 40; i < jumping.size(); i += 13) jumping[i] -= 70;
  for (const std::vector<int>& times : {seconds, jumping}) {
    givesTheRecordsAReaderInOrderFinds(times);
  }
}

void givesTheRecordsAReaderInOrderFinds(const std::vector<int>& seconds) {
  const Source log{traceLog(seconds)};
  const std::vector<RecordTimeEntry> records = log.records();

  auto sequential = std::make_shared<SparseTimeIndex>(512, SparseTimeIndex::kMaxBlocks);
  auto reader = log.reader();
  TimeIndexBuilder inOrder(log.key, *reader, sequential, log.text.size());
  while (!*inOrder.step()) {
  }
  const auto expected = sequential->snapshot(log.key);

  for (const std::uint64_t partBytes : {std::uint64_t{97}, std::uint64_t{1'000}, std::uint64_t{4'096}}) {
    SCOPED_TRACE(partBytes);
    test::MemorySource bytes(log.text);
    auto index = std::make_shared<SparseTimeIndex>(512, SparseTimeIndex::kMaxBlocks);
    ParallelTimeIndexBuilder parts(log.key, index,
                                   TimeReadSetup{&bytes, TextEncoding{}, log.text.size(), 128, log.format},
                                   nullptr, partBytes);
    int steps = 0;
    for (; steps < 10'000; ++steps) {
      auto done = parts.step();
      ASSERT_TRUE(done);
      if (*done) break;
    }
    const auto made = index->snapshot(log.key);
    ASSERT_TRUE(made.valid);
    ASSERT_FALSE(made.blocks.empty());
    EXPECT_EQ(made.tail, expected.tail);
    EXPECT_EQ(made.blocks.front().begin, 0u);
    std::size_t next = 0;
    for (std::size_t b = 0; b < made.blocks.size(); ++b) {
      const TimeIndexBlock& block = made.blocks[b];
      if (b > 0) {
        EXPECT_EQ(block.begin, made.blocks[b - 1].end);
      }
      TimeIndexBlock own{block.begin, block.end};
      for (; next < records.size() && records[next].lineStart < block.end; ++next) {
        own.addTime(records[next].time);
      }
      EXPECT_EQ(own, block) << "block " << b;
    }
    EXPECT_EQ(made.blocks.back().end, made.tail.position);
    EXPECT_EQ(made.blocks, expected.blocks);
    EXPECT_EQ(index->summary(log.key).range, sequential->summary(log.key).range);
  }
}

// A read that fails part way leaves the index as the parts before the failing one made it: the first
// blocks of a reader in order, whichever threads joined them while other parts were still read.
TEST(ParallelTimeIndexBuilder, AFailedReadKeepsTheBlocksOfThePartsBeforeIt) {
  // Over three of the reader's cache blocks, so that the parts of the first two read them whole.
  const Source log{traceLog(growing(30'000, 5))};
  ASSERT_GT(log.text.size(), 3 * RecordTimeReader::kCacheBlockBytes);
  auto sequential = std::make_shared<SparseTimeIndex>(16'384, SparseTimeIndex::kMaxBlocks);
  auto reader = log.reader();
  TimeIndexBuilder inOrder(log.key, *reader, sequential, log.text.size());
  while (!*inOrder.step()) {
  }
  const auto expected = sequential->snapshot(log.key).blocks;

  test::MemorySource bytes(log.text);
  const std::uint64_t failFrom = 2 * RecordTimeReader::kCacheBlockBytes + 1'000;
  bytes.failReadsFrom(failFrom);
  auto index = std::make_shared<SparseTimeIndex>(16'384, SparseTimeIndex::kMaxBlocks);
  ParallelTimeIndexBuilder parts(log.key, index,
                                 TimeReadSetup{&bytes, TextEncoding{}, log.text.size(), 128, log.format},
                                 nullptr, 65'536);
  Result<bool> done = false;
  for (int steps = 0; steps < 1'000 && done && !*done; ++steps) done = parts.step();
  ASSERT_FALSE(done);
  const auto made = index->snapshot(log.key).blocks;
  ASSERT_FALSE(made.empty());
  ASSERT_LT(made.size(), expected.size());
  EXPECT_TRUE(std::equal(made.begin(), made.end(), expected.begin()));
  EXPECT_LT(made.back().end, failFrom);
  EXPECT_GT(made.back().end, RecordTimeReader::kCacheBlockBytes);
}

// The nearest record by brute force, with Go To Time's order: the smaller distance, then the earlier
// time, then the earlier record.
std::optional<NearestRecord> nearestOf(const std::vector<RecordTimeEntry>& records,
                                       const TimeTarget& target) {
  std::optional<NearestRecord> best;
  for (const auto& entry : records) {
    const auto goal = targetTicksFor(target, entry.time.kind);
    if (!goal) continue;
    const NearestRecord candidate{entry.lineStart, entry.time, entry.time.ticks - *goal};
    const auto key = [](const NearestRecord& r) {
      return std::make_tuple(r.difference < 0 ? -r.difference : r.difference, r.difference, r.position);
    };
    if (!best || key(candidate) < key(*best)) best = candidate;
  }
  return best;
}

// Go To Time's first answer, by bisection before the index exists, is the index's answer wherever the
// times grow (repeated and missing times included); where they jump back the first answer may miss,
// and the answer after the index is read is the nearest record all the same.
TEST(TimeBisection, FirstAnswerIsTheIndexsWhereTimesGrowAndTheCheckedOneAlways) {
  struct Case {
    const char* name;
    std::vector<int> seconds;
    bool grows;
  };
  std::vector<int> missing = growing(200, 1);
  for (std::size_t i = 0; i < missing.size(); ++i) {
    if (i % 4 != 0 || (i > 50 && i < 80)) missing[i] = -1;
  }
  std::vector<int> jumps = growing(200, 1);
  for (std::size_t i = 120; i < 150; ++i) jumps[i] = static_cast<int>(i) - 100;
  const Case cases[] = {
      {"grow", growing(200, 1), true}, {"repeat", growing(200, 25), true}, {"missing", missing, true},
      {"one record", {30}, true},      {"jump back", jumps, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Source log{traceLog(c.seconds)};
    const std::vector<RecordTimeEntry> records = log.records();
    for (int at = -30; at <= 450; at += 16) {
      SCOPED_TRACE(at);
      const auto target =
          *makeTimeTarget({TimeKind::instant, kStart + at * kTicksPerSecond + kTicksPerSecond / 3});
      const auto expected = nearestOf(records, target);

      auto reader = log.reader();
      TimeBisection bisection(*reader, target, 0, log.text.size());
      const auto first = bisection.find();
      ASSERT_TRUE(first);
      if (c.grows) {
        EXPECT_EQ(*first, expected);
      }

      TimeJobSetup setup;
      setup.liveState = std::make_shared<DocumentLiveState>();
      setup.generation = setup.formatRevision = 1;
      setup.timeIndex = std::make_shared<SparseTimeIndex>(1'024, SparseTimeIndex::kMaxBlocks);
      setup.key = log.key;
      setup.source = std::make_unique<test::MemorySource>(log.text);
      setup.dataEnd = log.text.size();
      setup.lineLimit = 128;
      setup.format = log.format;
      setup.target = target;
      setup.readAnywhere = true;
      TimeJob job(std::move(setup));
      std::optional<NearestRecord> given;
      for (int slices = 0; slices < 10'000 && job.run(); ++slices) {
        if (!given) given = job.takeFirstAnswer();
      }
      if (!given) given = job.takeFirstAnswer();
      EXPECT_EQ(given, *first);
      const auto answer = job.takeAnswer();
      ASSERT_TRUE(answer);
      EXPECT_TRUE(answer->message.empty());
      EXPECT_EQ(answer->record, expected);
    }
  }
}

}  // namespace
}  // namespace qv
