#include "search/filescan/FileScanSlices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/text/utf/Utf.h"
#include "formats/profile/FormatContext.h"
#include "search/filescan/FileScan.h"
#include "search/service/SearchSession.h"
#include "support/sources/MemorySource.h"

namespace qv::scan {
namespace {

using test::MemorySource;

constexpr std::uint64_t kLineLimit = 1'000;

// A memory source that notes the threads reading it and can raise a stop flag after some reads.
class WatchedSource final : public MemorySource {
 public:
  WatchedSource(std::string bytes, bool concurrent)
      : MemorySource(std::move(bytes)), concurrent_(concurrent) {}
  bool readsConcurrently() const override { return concurrent_; }
  Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    {
      std::unique_lock lock(mutex_);
      readers_.insert(std::this_thread::get_id());
      if (readers_.size() > 1) secondReader_.notify_all();
      if (stop_ && ++reads_ >= stopAfter_) stop_->store(true);
      if (holder_ == std::this_thread::get_id()) {
        // Going back means the line starts ahead were found and the held thread now scans a slice
        // itself: a worker must be able to take another meanwhile, however the threads are scheduled.
        if (offset < holderOffset_)
          secondReader_.wait_for(lock, std::chrono::seconds(30), [this] { return readers_.size() > 1; });
        holderOffset_ = offset;
      }
    }
    return MemorySource::readAt(offset, buffer);
  }
  // The calling thread waits in its first read back from a later offset until another thread has read.
  void holdThisThread() {
    std::lock_guard lock(mutex_);
    holder_ = std::this_thread::get_id();
  }
  // Slices are read ahead of the merge, so readers may be at work while this is set.
  void stopAfter(std::atomic<bool>* stop, std::uint64_t reads) {
    std::lock_guard lock(mutex_);
    stop_ = stop;
    stopAfter_ = reads;
  }
  std::size_t readerThreads() const {
    std::lock_guard lock(mutex_);
    return readers_.size();
  }

 private:
  bool concurrent_;
  mutable std::mutex mutex_;
  std::set<std::thread::id> readers_;
  std::condition_variable secondReader_;
  std::thread::id holder_;
  std::uint64_t holderOffset_ = 0;
  std::atomic<bool>* stop_ = nullptr;
  std::uint64_t stopAfter_ = 0;
  std::uint64_t reads_ = 0;
};

struct SliceRun {
  ScanOutcome outcome = ScanOutcome::more;
  std::u16string message;
  SessionTotals totals;
  std::vector<Stored> stored;
  std::vector<std::u16string> excerpts;
  bool truncated = false;
  std::uint64_t tallyTested = 0;
  std::size_t readerThreads = 0;  // threads that read the source
  int steps = 0;
};

struct Query {
  std::u16string text;
  bool regex = false;
  bool matchCase = true;
};

// Scans `bytes` with `threads` threads and slices of `sliceBytes` as a job would, merging every step;
// `holdJobThread`: see WatchedSource::holdThisThread.
SliceRun scanWith(const std::string& bytes, const Query& query, unsigned threads, std::uint64_t sliceBytes,
                  std::uint64_t slots = 1'000'000, std::shared_ptr<const FormatContext> format = nullptr,
                  bool concurrent = true, bool holdJobThread = false) {
  auto source = std::make_unique<WatchedSource>(bytes, concurrent);
  WatchedSource* watched = source.get();
  if (holdJobThread) watched->holdThisThread();
  FileScan scan(std::move(source), {}, bytes.size(), kLineLimit, std::move(format), nullptr, 1, 3,
                u"app.log");
  scan.setSliceThreads(threads, sliceBytes);
  ScanContext context;
  context.resultAllowance = slots;
  context.query.text = query.text;
  context.query.regex = query.regex;
  context.query.matchCase = query.matchCase;
  // An empty query matches every record, without a matcher.
  if (!query.text.empty()) context.matcher = std::move(*makeTextMatcher(context.query));
  SearchSession session;
  session.maxStored = 1'000'000;
  SliceRun run;
  for (; run.steps < 100'000; ++run.steps) {
    run.outcome = scan.step(context);
    session.mergeStep(context);
    if (run.outcome != ScanOutcome::more) break;
  }
  run.readerThreads = watched->readerThreads();
  run.message = scan.message;
  run.totals = session.totals;
  run.stored = session.hits;
  run.truncated = session.truncated;
  run.tallyTested = context.regexLimit.tested;
  for (const Stored& s : run.stored) run.excerpts.push_back(context.sourceTable->text(s.textId));
  return run;
}

void expectSameRun(const SliceRun& one, const SliceRun& many, const std::string& label) {
  EXPECT_EQ(one.outcome, many.outcome) << label;
  EXPECT_EQ(one.message, many.message) << label;
  EXPECT_EQ(one.totals.counters.values, many.totals.counters.values) << label;
  EXPECT_EQ(one.truncated, many.truncated) << label;
  EXPECT_EQ(one.tallyTested, many.tallyTested) << label;
  ASSERT_EQ(one.stored.size(), many.stored.size()) << label;
  for (std::size_t i = 0; i < one.stored.size(); ++i) {
    const Stored& a = one.stored[i];
    const Stored& b = many.stored[i];
    EXPECT_TRUE(a.source == b.source && a.begin == b.begin && a.end == b.end && a.lineStart == b.lineStart &&
                a.line == b.line && a.recordStart == b.recordStart && a.exact == b.exact && a.time == b.time)
        << label << " hit " << i;
    EXPECT_EQ(one.excerpts[i], many.excerpts[i]) << label << " hit " << i;
  }
}

std::string manyLines(std::size_t bytes, unsigned seed, const char* end = "\n") {
  std::mt19937 random(seed);
  const char* words[] = {"alpha", "ERROR", "warn", "timeout after 12ms", "TimeOut", "h\xc3\xa9", "ok"};
  std::string log;
  while (log.size() < bytes) {
    const int count = static_cast<int>(random() % 8);
    for (int w = 0; w < count; ++w) log += std::string(w ? " " : "") + words[random() % std::size(words)];
    log += random() % 5 == 0 ? "\r\n" : end;
  }
  return log;
}

// The number of the line at `at`: LF, CR LF and a lone CR each end one.
std::uint64_t lineNumberAt(const std::string& bytes, std::uint64_t at) {
  std::uint64_t line = 1;
  for (std::uint64_t i = 0; i < at; ++i)
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) ++line;
  return line;
}

TEST(FileScanSlicesTest, SlicesFindWhatOneThreadFinds) {
  // Lines cut at the line limit, CRLF pairs and lone CRs, a last line without a terminator, a line
  // longer than a slice and files smaller than one.
  std::string crOnly = manyLines(6'000, 2, "\r");
  std::string longLines = manyLines(3'000, 3) + std::string(2'500, 'x') + " timeout after 1ms\n" +
                          manyLines(3'000, 4) + std::string(900, 'y') + "ERROR timeout after 7ms\r\n";
  const std::string files[] = {
      manyLines(5'000, 1),
      manyLines(5'000, 5) + "ERROR last timeout after 9ms",
      crOnly,
      longLines,
      "\xef\xbb\xbf" + manyLines(4'000, 6),
      "ERROR timeout after 3ms",
      "",
  };
  const Query queries[] = {
      {u"timeout", false, true},                       // the find path's byte mode
      {u"TIMEOUT", false, false},                      // without case
      {u"ERROR.*timeout after [0-9]+ms", true, true},  // the sequential path and its prefix filter
      {u"[a-z]+ [0-9]+ms", true, true},                // every line decoded
      {u"h\u00e9", false, false},                      // the find path's matcher mode
  };
  for (std::size_t f = 0; f < std::size(files); ++f) {
    for (const Query& query : queries) {
      const SliceRun one = scanWith(files[f], query, 1, 0);
      ASSERT_EQ(one.outcome, ScanOutcome::done) << toUtf8(one.message);
      // Each hit knows its line, on every path of the scan.
      for (const Stored& hit : one.stored)
        ASSERT_EQ(hit.line, lineNumberAt(files[f], hit.lineStart))
            << "file " << f << " " << toUtf8(query.text);
      for (std::uint64_t sliceBytes : {150, 1'500}) {
        const std::string label = "file " + std::to_string(f) + " query " + toUtf8(query.text) +
                                  " slices of " + std::to_string(sliceBytes);
        expectSameRun(one, scanWith(files[f], query, 4, sliceBytes), label);
      }
    }
  }
}

TEST(FileScanSlicesTest, MultiLineRecordsOnTheFindPathKeepTheirStarts) {
  std::string log;
  for (int i = 0; i < 400; ++i) {
    log += "2024-05-01 10:00:0" + std::to_string(i % 10) + ".000 ERROR [main] request " + std::to_string(i) +
           "\n";
    if (i % 3 == 0) log += "\tat com.example.Service.run(Service.java:10) timeout\n\tat next line\n";
  }
  auto format = std::make_shared<FormatContext>(
      makeFormatContext(kFormatAppLog, utf8ToUtf16(log), FormatContextOptions{}));
  ASSERT_TRUE(recordFramingLimits(*format).multiLine);
  const Query query{u"timeout", false, true};
  const SliceRun one = scanWith(log, query, 1, 0, 1'000'000, format);
  ASSERT_GT(one.stored.size(), 100u);
  EXPECT_NE(one.stored[0].recordStart, one.stored[0].lineStart);
  expectSameRun(one, scanWith(log, query, 4, 500, 1'000'000, format), "app log");
}

// The find path passes lines by their ends; where records span lines it counts the records as the record
// assembly frames them (an empty query, which matches every record, goes through that assembly), on one
// thread and in slices, whichever way a line ends or however long it is.
TEST(FileScanSlicesTest, TheFindPathCountsTheRecordsTheRecordAssemblyFrames) {
  std::string appLog;
  for (int i = 0; i < 300; ++i) {
    appLog += "2024-05-01 10:00:0" + std::to_string(i % 10) + ".000 ERROR [main] request " +
              std::to_string(i) + (i % 4 == 0 ? "\r\n" : "\n");
    if (i % 3 == 0) appLog += "\tat com.example.Service.run(Service.java:10) timeout\n\tat next line\r";
    if (i % 7 == 0) appLog += "caus\xc3\xa9 par: timeout\n\n";
    if (i == 100) appLog += std::string(2'500, 'x') + " timeout\n";  // cut at the line limit
    if (i == 200) appLog += "2024-05-01 10:00:00.000 INFO [main] " + std::string(300'000, 'y') + " timeout\n";
  }
  appLog += "2024-05-01 10:00:09.000 WARN [main] last, timeout";  // no terminator
  std::string cri;
  for (int i = 0; i < 200; ++i) {
    const char flag = i % 3 == 2 ? 'F' : 'P';
    cri += "2024-05-01T10:00:00.000000000Z stdout " + std::string(1, flag) + " piece " + std::to_string(i) +
           " timeout\n";
  }
  struct Case {
    const char* name;
    FormatKind kind;
    const std::string& log;
  };
  for (const Case& c : {Case{"app log", kFormatAppLog, appLog}, Case{"cri", kFormatCri, cri}}) {
    auto format = std::make_shared<FormatContext>(
        makeFormatContext(c.kind, utf8ToUtf16(c.log.substr(0, 4'000)), FormatContextOptions{}));
    ASSERT_TRUE(recordFramingLimits(*format).multiLine) << c.name;
    const SliceRun framed = scanWith(c.log, {u""}, 1, 0, 1'000'000, format);
    ASSERT_EQ(framed.outcome, ScanOutcome::done) << c.name;
    const std::uint64_t records = framed.totals.counters[Counter::recordsSearched];
    ASSERT_GT(records, 50u) << c.name;
    ASSERT_LT(records, framed.totals.counters[Counter::linesSearched]) << c.name;
    EXPECT_EQ(framed.totals.counters[Counter::matches], records) << c.name;
    for (std::uint64_t sliceBytes : {0, 700, 5'000}) {
      const SliceRun found =
          scanWith(c.log, {u"timeout"}, sliceBytes == 0 ? 1 : 4, sliceBytes, 1'000'000, format);
      ASSERT_EQ(found.outcome, ScanOutcome::done) << c.name;
      EXPECT_EQ(found.totals.counters[Counter::recordsSearched], records)
          << c.name << " slices " << sliceBytes;
      EXPECT_EQ(found.totals.counters[Counter::linesSearched], framed.totals.counters[Counter::linesSearched])
          << c.name;
      EXPECT_EQ(found.totals.counters[Counter::bytesSearched], c.log.size()) << c.name;
    }
  }
}

// A large file is cut finer than its slice size allows, so that a search's counts grow slice by slice: with
// two workers a 20 MiB file is merged in many steps, not in the one or two its 8 MiB slices would give.
TEST(FileScanSlicesTest, ALargeFilesCountsGrowSliceBySlice) {
  const std::string line = "2024-05-01 10:00:00.000 INFO [main] request served in 12 ms\n";
  std::string log;
  log.reserve(20 << 20);
  while (log.size() < (20u << 20)) log += line;
  auto source = std::make_unique<WatchedSource>(log, true);
  FileScan scan(std::move(source), {}, log.size(), kLineLimit, nullptr, nullptr, 1, 3, u"big.log");
  scan.setSliceThreads(2, 8 << 20);
  ScanContext context;
  context.resultAllowance = 10;
  context.query.text = u"no such text";
  context.matcher = std::move(*makeTextMatcher(context.query));
  SearchSession session;
  std::vector<std::uint64_t> bytes;
  ScanOutcome outcome = ScanOutcome::more;
  for (int steps = 0; outcome == ScanOutcome::more && steps < 10'000; ++steps) {
    outcome = scan.step(context);
    session.mergeStep(context);
    if (bytes.empty() || bytes.back() != session.totals.counters[Counter::bytesSearched])
      bytes.push_back(session.totals.counters[Counter::bytesSearched]);
  }
  ASSERT_EQ(outcome, ScanOutcome::done);
  EXPECT_EQ(session.totals.counters[Counter::bytesSearched], log.size());
  EXPECT_EQ(session.totals.counters[Counter::linesSearched], log.size() / line.size());
  EXPECT_GE(bytes.size(), 6u) << "the counts grew in " << bytes.size() << " steps";
}

TEST(FileScanSlicesTest, ALimitOnResultsKeepsTheFirstInFileOrder) {
  const std::string log = manyLines(12'000, 8);
  for (const Query& query : {Query{u"timeout", false, true}, Query{u"ERROR.*timeout", true, true}}) {
    const SliceRun all = scanWith(log, query, 1, 0);
    ASSERT_GT(all.stored.size(), 50u);
    for (std::uint64_t slots : {0, 1, 17, 50}) {
      const SliceRun one = scanWith(log, query, 1, 0, slots);
      const SliceRun many = scanWith(log, query, 4, 512, slots);
      const std::string label = toUtf8(query.text) + " slots " + std::to_string(slots);
      expectSameRun(one, many, label);
      ASSERT_EQ(many.stored.size(), slots) << label;
      EXPECT_TRUE(many.truncated) << label;
      EXPECT_EQ(many.totals.counters[Counter::matches], all.totals.counters[Counter::matches]) << label;
      for (std::size_t i = 0; i < slots; ++i) EXPECT_EQ(many.stored[i].begin, all.stored[i].begin) << label;
    }
  }
}

TEST(FileScanSlicesTest, ARegexOverItsLimitIsTalliedAsOnOneThread) {
  // Lines the pattern gives up on, far apart (skipped) and then in a run that trips the tally.
  std::string log;
  for (int i = 0; i < 200; ++i) {
    log += "aaab line " + std::to_string(i) + "\n";
    if (i % 50 == 7) log += std::string(900, 'a') + "!\n";
  }
  const std::string skipped = log;
  for (int i = 0; i < 20; ++i) log += std::string(900, 'a') + "!\n";
  log += "aaab after\n";
  const Query query{u"(a|aa)+$", true, true};
  const SliceRun oneSkipped = scanWith(skipped, query, 1, 0);
  ASSERT_EQ(oneSkipped.outcome, ScanOutcome::done);
  ASSERT_EQ(oneSkipped.totals.counters[Counter::linesOverRegexLimit], 4u);
  expectSameRun(oneSkipped, scanWith(skipped, query, 4, 300), "skipped");
  const SliceRun oneTripped = scanWith(log, query, 1, 0);
  ASSERT_EQ(oneTripped.outcome, ScanOutcome::tooExpensive);
  expectSameRun(oneTripped, scanWith(log, query, 4, 300), "tripped");
}

TEST(FileScanSlicesTest, ASourceThatCannotReadConcurrentlyKeepsOneThread) {
  const std::string log = manyLines(8'000, 9);
  const Query query{u"timeout", false, true};
  // The job's thread is held so that a sliced scan shows its workers whatever the schedule: alone on one
  // core it could scan every slice itself before a worker ran.
  const SliceRun alone = scanWith(log, query, 4, 512, 1'000'000, nullptr, false, true);
  EXPECT_EQ(alone.readerThreads, 1u);
  const SliceRun sliced = scanWith(log, query, 4, 512, 1'000'000, nullptr, true, true);
  EXPECT_GT(sliced.readerThreads, 1u);
  expectSameRun(alone, sliced, "sliced");
}

TEST(FileScanSlicesTest, ACancelledSearchStopsEverySliceAndKeepsAPrefixOfTheResults) {
  const std::string log = manyLines(100'000, 10);
  for (const Query& query : {Query{u"timeout", false, true}, Query{u"ERROR.*timeout", true, true}}) {
    const SliceRun all = scanWith(log, query, 1, 0);
    // The flag is raised while the slices of the second step are read.
    std::atomic<bool> stop{false};
    auto source = std::make_unique<WatchedSource>(log, true);
    WatchedSource* watched = source.get();
    FileScan scan(std::move(source), {}, log.size(), kLineLimit, nullptr, nullptr, 1, 3, u"app.log");
    scan.setSliceThreads(4, 4'096);
    ScanContext context;
    context.resultAllowance = 1'000'000;
    context.stopFlag = &stop;
    context.query.text = query.text;
    context.query.regex = query.regex;
    context.query.matchCase = query.matchCase;
    context.matcher = std::move(*makeTextMatcher(context.query));
    SearchSession session;
    session.maxStored = 1'000'000;
    EXPECT_EQ(scan.step(context), ScanOutcome::more);
    session.mergeStep(context);
    const std::uint64_t firstStepBytes = session.totals.counters[Counter::bytesSearched];
    EXPECT_GT(firstStepBytes, 4'096u);
    watched->stopAfter(&stop, 6);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(scan.step(context), ScanOutcome::more) << toUtf8(query.text);
      session.mergeStep(context);
    }
    EXPECT_TRUE(stop.load());
    const std::uint64_t searched = session.totals.counters[Counter::bytesSearched];
    EXPECT_LT(searched, log.size() / 2) << toUtf8(query.text);
    // What was merged is the start of the one-thread results, nothing skipped.
    ASSERT_LE(session.hits.size(), all.stored.size());
    for (std::size_t i = 0; i < session.hits.size(); ++i)
      EXPECT_EQ(session.hits[i].begin, all.stored[i].begin);
    EXPECT_EQ(session.hits.size(), static_cast<std::size_t>(std::count_if(
                                       all.stored.begin(), all.stored.end(),
                                       [&](const Stored& s) { return s.lineStart < searched; })));
  }
}

TEST(FileScanSlicesTest, AFailedReadInALaterSliceEndsWithTheOneThreadMessage) {
  const std::string log = manyLines(30'000, 11);
  const Query query{u"timeout", false, true};
  const auto failing = [&](unsigned threads) {
    auto source = std::make_unique<MemorySource>(log);
    source->failReadsFrom(20'000);
    FileScan scan(std::move(source), {}, log.size(), kLineLimit, nullptr, nullptr, 1, 3, u"app.log");
    scan.setSliceThreads(threads, 1'000);
    ScanContext context;
    context.resultAllowance = 1'000'000;
    context.query.text = query.text;
    context.query.matchCase = query.matchCase;
    context.matcher = std::move(*makeTextMatcher(context.query));
    SearchSession session;
    session.maxStored = 1'000'000;
    SliceRun run;
    while ((run.outcome = scan.step(context)) == ScanOutcome::more && ++run.steps < 10'000)
      session.mergeStep(context);
    session.mergeStep(context);
    run.message = scan.message;
    run.totals = session.totals;
    run.stored = session.hits;
    return run;
  };
  const SliceRun one = failing(1);
  ASSERT_EQ(one.outcome, ScanOutcome::failed);
  const SliceRun many = failing(4);
  EXPECT_EQ(many.outcome, ScanOutcome::failed);
  EXPECT_EQ(many.message, one.message);
  // Slices read before the failing place may find more than one thread that read past it at once.
  for (const Stored& hit : many.stored) EXPECT_LT(hit.lineStart, 20'000u);
}

TEST(FileScanSlicesTest, AScanLeftWhileItsSlicesAreReadStopsThemBeforeItsSourceGoes) {
  // Workers scan slices ahead of the merge; leaving the scan after one step must stop and join them before
  // the source they read is freed (AddressSanitizer and ThreadSanitizer see it otherwise).
  const std::string log = manyLines(400'000, 12);
  for (int round = 0; round < 5; ++round) {
    auto source = std::make_unique<WatchedSource>(log, true);
    FileScan scan(std::move(source), {}, log.size(), kLineLimit, nullptr, nullptr, 1, 3, u"app.log");
    scan.setSliceThreads(4, 2'048);
    ScanContext context;
    context.resultAllowance = 1'000'000;
    context.query.text = u"ERROR.*timeout";
    context.query.regex = true;
    context.matcher = std::move(*makeTextMatcher(context.query));
    EXPECT_EQ(scan.step(context), ScanOutcome::more);
    EXPECT_GT(context.counters[Counter::bytesSearched], 2'048u);
  }
}

}  // namespace
}  // namespace qv::scan
