/*
 * Runs TimeJob over generated logs held in memory, then feeds TimeSpanRules hand-made inputs. A
 * job without a target reads the record times into a sparse index; a job with a target uses that
 * index to find the record nearest in time. TimedDocument hands the same bytes, index and key to
 * each job it makes, so the index job has to finish before a lookup can profit from it. Most tests
 * step the job on the test's own thread through runToEnd, while runInTurn posts two jobs to an
 * executor and polls their state.
 */
#include "documents/timeindex/TimeJob.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimestampParse.h"
#include "documents/timeindex/TimeSpanRules.h"
#include "sources/archive/ArchiveFailure.h"
#include "support/files/TimedLog.h"
#include "support/sources/BusyOnceSource.h"
#include "support/sources/CallCounter.h"
#include "support/sources/RecordingSource.h"

namespace qv {
namespace {

using test::RecordingSource;
using test::ticksOf;

constexpr std::int64_t kMinute = kTicksPerMinute;

struct TimedDocument {
  std::shared_ptr<RecordingSource::Shared> bytes;
  SharedDocumentLiveState live = std::make_shared<DocumentLiveState>();
  SharedSparseTimeIndex index;
  std::shared_ptr<const FormatContext> format;
  TimeKey key;

  // `text` is moved into `bytes` first, so the body has to read the log back from there. A log
  // shorter than the 4096-byte sample is taken whole by substr.
  TimedDocument(std::string text, std::uint64_t stride)
      : bytes(RecordingSource::over(std::move(text))),
        index(std::make_shared<SparseTimeIndex>(stride, SparseTimeIndex::kMaxBlocks)) {
    const std::string sample = bytes->bytes.substr(0, 4096);
    // Each byte becomes one UTF-16 unit without decoding, which suits ASCII log text only.
    format = makeSharedFormatContext(
        makeFormatContext(kFormatAppLog, std::u16string(sample.begin(), sample.end()), {}));
    // The address of the format object is part of the key. It can be taken only once `format` is
    // set, and the member keeps the object alive so that no other format can get the same address
    // meanwhile.
    key = TimeKey{1, 1, reinterpret_cast<std::uintptr_t>(format.get()), 0, 16'384, 0};
  }

  // `busy`: the context of the ShareBusy answer of the first read at each offset; none, never busy.
  std::shared_ptr<TimeJob> job(std::optional<TimeTarget> target = std::nullopt,
                               std::function<void(std::uint32_t)> notify = {}, const char* busy = nullptr) {
    TimeJobSetup setup;
    setup.documentId = 5;
    setup.notify = std::move(notify);
    setup.liveState = live;
    // Has to match the generation in `live`: when ChangedDocumentEndsTheJobWithoutAnswer stores 2
    // there, the job ends at its next run().
    setup.generation = 1;
    setup.formatRevision = 1;
    setup.timeIndex = index;
    setup.key = key;
    // Each job owns its own source object, but they record into the shared `bytes`, so a test that
    // looks at one job's reads must first take away those of the jobs before it.
    setup.source = std::make_unique<RecordingSource>(bytes);
    if (busy) setup.source = std::make_unique<test::BusyOnceSource>(std::move(setup.source), busy);
    setup.dataEnd = bytes->bytes.size();
    setup.format = format;
    setup.target = target;
    return std::make_shared<TimeJob>(std::move(setup));
  }
};

void runToEnd(TimeJob& job) {
  // run() returns true while work is left. The cap makes a job that never ends fail the check
  // below instead of hanging the test.
  for (int slices = 0; slices < 10'000 && job.run(); ++slices) {
  }
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_TRUE(job.state().done);
}

// The last time is start + (count - 1) minutes: 500 records end 499 minutes after the first.
std::vector<std::int64_t> minutesFrom(std::int64_t start, int count) {
  std::vector<std::int64_t> times;
  for (int i = 0; i < count; ++i) times.push_back(start + i * kMinute);
  return times;
}

TEST(TimeJob, ReadsEveryRecordTimeIntoBlocksAndTheTail) {
  const std::int64_t start = ticksOf(2026, 3, 1, 10, 0, 0);
  TimedDocument doc(test::timedLog(minutesFrom(start, 500), true, 80), 4096);
  auto job = doc.job();
  runToEnd(*job);
  EXPECT_TRUE(job->state().indexComplete);
  // Without a target there is nothing to answer, even though the job is done.
  EXPECT_FALSE(job->takeAnswer());
  EXPECT_EQ(job->progress(), 1.0);

  const auto summary = doc.index->summary(doc.key);
  EXPECT_TRUE(summary.valid);
  EXPECT_GT(summary.blockCount, 5u);
  EXPECT_EQ(summary.end, doc.bytes->bytes.size());
  EXPECT_EQ(summary.range.countUtc, 500u);
  EXPECT_EQ(summary.range.minUtc, start);
  EXPECT_EQ(summary.range.maxUtc, start + 499 * kMinute);
  const auto snapshot = doc.index->snapshot(doc.key);
  // Blocks must touch, or records between them would be missed. Each one but the last is also
  // checked to be at least the 4096-byte stride long.
  for (std::size_t i = 1; i < snapshot.blocks.size(); ++i) {
    EXPECT_EQ(snapshot.blocks[i].begin, snapshot.blocks[i - 1].end);
    EXPECT_GE(snapshot.blocks[i - 1].end - snapshot.blocks[i - 1].begin, 4096u);
  }
}

TEST(TimeJob, OneRecordLivesInTheTailRecordAlone) {
  const std::int64_t at = ticksOf(2026, 3, 1, 10, 0, 0);
  TimedDocument doc(test::timedLine(at, 0), 4096);
  runToEnd(*doc.job());
  const auto summary = doc.index->summary(doc.key);
  // The text is shorter than one stride, so no block is closed; count and minimum come from the
  // tail, and `end` still reaches the end of the data.
  EXPECT_EQ(summary.blockCount, 0u);
  EXPECT_EQ(summary.range.countUtc, 1u);
  EXPECT_EQ(summary.range.minUtc, at);
  EXPECT_EQ(summary.end, doc.bytes->bytes.size());
}

TEST(TimeJob, GoToTimeReadsOnlyTheBlockThatHoldsTheTarget) {
  // Reads are compared by cache block number, not by byte, since a read may start before the index
  // block it serves.
  constexpr std::uint64_t kCacheBlock = RecordTimeReader::kCacheBlockBytes;
  const std::int64_t start = ticksOf(2026, 3, 1, 0, 0, 0);
  // About 8 MiB in blocks of 512 KiB, one record a minute.
  TimedDocument doc(test::timedLog(minutesFrom(start, 70'000), true, 120), 512 * 1024);
  runToEnd(*doc.job());
  const auto snapshot = doc.index->snapshot(doc.key);
  ASSERT_GE(snapshot.blocks.size(), 14u);
  // Drops the reads of the index job, so that only those of the lookup are judged below.
  RecordingSource::takeReads(*doc.bytes);

  // 20 seconds after record 40000 and 40 seconds before record 40001, so the earlier one is
  // nearest. The difference is record time minus target, hence -20 seconds.
  const std::int64_t wanted = start + 40'000 * kMinute + 20 * kTicksPerSecond;
  auto job = doc.job(makeTimeTarget({TimeKind::instant, wanted}));
  runToEnd(*job);
  auto answer = job->takeAnswer();
  ASSERT_TRUE(answer);
  ASSERT_TRUE(answer->record);
  EXPECT_TRUE(answer->message.empty());
  EXPECT_EQ(answer->record->time.ticks, start + 40'000 * kMinute);
  EXPECT_EQ(answer->record->difference, -20 * kTicksPerSecond);
  // The start of the line: the last newline before the record's text, plus one.
  EXPECT_EQ(answer->record->position,
            doc.bytes->bytes.rfind('\n', doc.bytes->bytes.find(" record 40000 ")) + 1);
  EXPECT_FALSE(job->takeAnswer());  // given once

  const auto holder =
      std::find_if(snapshot.blocks.begin(), snapshot.blocks.end(),
                   [&](const TimeIndexBlock& b) { return b.minUtc <= wanted && wanted <= b.maxUtc; });
  // The target lies between two records, so it could also fall between the maximum of one block
  // and the minimum of the next; then no block would hold it and the checks below would mean
  // nothing.
  ASSERT_NE(holder, snapshot.blocks.end());
  const auto reads = RecordingSource::takeReads(*doc.bytes);
  ASSERT_FALSE(reads.empty());
  // Besides that block, only what lies past the last block (the records the index holds as its tail)
  // is read again, by the job's first step.
  const std::uint64_t tail = snapshot.blocks.back().end / kCacheBlock;
  for (const std::uint64_t offset : reads) {
    if (offset / kCacheBlock >= tail) continue;
    EXPECT_GE(offset / kCacheBlock, holder->begin / kCacheBlock) << offset;
    // `end` is exclusive; the block's last byte is at end - 1.
    EXPECT_LE(offset / kCacheBlock, (holder->end - 1) / kCacheBlock) << offset;
  }
}

TEST(TimeJob, TimesThatJumpAreFoundByTimeNotPosition) {
  const std::int64_t base = ticksOf(2026, 3, 1, 0, 0, 0);
  std::vector<std::int64_t> times;
  // 7919 shares no factor with 3000, so each minute from 0 to 2999 occurs exactly once, far out of
  // order: i = 1 gives minute 1919, i = 2 gives 838.
  for (int i = 0; i < 3000; ++i) times.push_back(base + ((i * 7919) % 3000) * kMinute);  // a permutation
  TimedDocument doc(test::timedLog(times, true, 100), 8192);
  runToEnd(*doc.job());
  for (const int minute : {0, 1234, 2999}) {
    // One tick past the record's time, so the match is not exact and the difference must be -1.
    auto job = doc.job(makeTimeTarget({TimeKind::instant, base + minute * kMinute + 1}));
    runToEnd(*job);
    const auto answer = job->takeAnswer();
    ASSERT_TRUE(answer && answer->record);
    EXPECT_EQ(answer->record->time.ticks, base + minute * kMinute) << minute;
    EXPECT_EQ(answer->record->difference, -1);
  }
  // Past the last block: the tail record is a candidate too.
  auto job = doc.job(makeTimeTarget({TimeKind::instant, base + 5000 * kMinute}));
  runToEnd(*job);
  // The last line of the log holds minute 1081 (i = 2999), so taking simply the last record would
  // give the wrong answer.
  EXPECT_EQ(job->takeAnswer()->record->time.ticks, base + 2999 * kMinute);
}

TEST(TimeJob, ChangedDocumentEndsTheJobWithoutAnswer) {
  TimedDocument doc(test::timedLog(minutesFrom(ticksOf(2026, 3, 1, 0, 0, 0), 2000), true, 100), 4096);
  auto job = doc.job(makeTimeTarget({TimeKind::instant, ticksOf(2026, 3, 1, 1, 0, 0)}));
  doc.live->generation.store(2);
  EXPECT_FALSE(job->run());
  EXPECT_FALSE(job->state().indexComplete);
  // A job with a target answers even when it is cut off: a message and no record.
  const auto answer = job->takeAnswer();
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->record);
  EXPECT_EQ(answer->message, TimeJob::kChangedWhileReading);

  // The generation fits again, so only requestStop can be what ends the second job.
  doc.live->generation.store(1);
  auto stopped = doc.job();
  stopped->requestStop();
  EXPECT_FALSE(stopped->run());
  EXPECT_FALSE(stopped->state().indexComplete);
}

// Notifications are throttled progress as well as the end, so the test waits on the job's own state.
bool waitUntilDone(TimeJob& job) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!job.state().done) {
    // Gives up with false rather than an assertion, so that runInTurn still gets to shut its
    // executor down.
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// One job at a time on an executor, as a session runs them: the index first, then the lookup over it.
bool runInTurn(const std::shared_ptr<TimeJob>& indexJob, const std::shared_ptr<TimeJob>& lookup) {
  TaskExecutor executor(2, true);
  TimeJob::post(indexJob, executor);
  bool done = waitUntilDone(*indexJob);
  if (done) {
    TimeJob::post(lookup, executor);
    done = waitUntilDone(*lookup);
  }
  // Reached after a timeout too, before the caller's locals, which the notify callbacks hold by
  // reference, go out of scope.
  executor.shutdown(5000);
  return done;
}

TEST(TimeJob, RunsOnAnExecutorAndNotifiesWhenDone) {
  TimedDocument doc(test::timedLog(minutesFrom(ticksOf(2026, 3, 1, 0, 0, 0), 5000), true, 100), 64 * 1024);
  // Declared before the jobs, so it outlives the callbacks they keep.
  test::CallCounter notified;
  auto indexJob = doc.job(std::nullopt, [&](std::uint32_t id) {
    EXPECT_EQ(id, 5u);
    notified.add();
  });
  auto lookup = doc.job(makeTimeTarget({TimeKind::instant, ticksOf(2026, 3, 2, 0, 0, 0)}),
                        [&](std::uint32_t) { notified.add(); });
  ASSERT_TRUE(runInTurn(indexJob, lookup));
  EXPECT_TRUE(notified.waitFor(2));  // each job tells of its end
  EXPECT_TRUE(indexJob->state().indexComplete);
  const auto answer = lookup->takeAnswer();
  ASSERT_TRUE(answer && answer->record);
  // Midnight of 2 March is 24 * 60 = 1440 minutes after the first record, well inside the 5000
  // minutes of the log.
  EXPECT_EQ(answer->record->time.ticks, ticksOf(2026, 3, 1, 0, 0, 0) + 1440 * kMinute);
  EXPECT_EQ(doc.index->summary(doc.key).range.countUtc, 5000u);
}

// A source busy once at every offset, as an archive entry whose readers are all in use or whose decoding
// is on its way, fails nothing: each job reads again, after a pause or at once, and the records read
// before a busy read still count.
TEST(TimeJob, ABusySourceIsReadAgainAndNoRecordIsLost) {
  const std::int64_t start = ticksOf(2026, 3, 1, 0, 0, 0);
  // About 3 MiB: several cache blocks, so that a step meets a busy read after records it has read.
  const std::string text = test::timedLog(minutesFrom(start, 30'000), true, 100);
  for (const char* busy : {kArchiveReadersBusy, kArchiveDecodingAhead}) {
    SCOPED_TRACE(busy);
    // A new document for each kind of busy answer, so the second round starts with an empty index.
    TimedDocument doc(text, 64 * 1024);
    auto indexJob = doc.job(std::nullopt, {}, busy);
    const std::int64_t wanted = start + 21'000 * kMinute;
    // Made before the index is filled, but it holds the same index object and runs only after the
    // first job is done.
    auto lookup = doc.job(makeTimeTarget({TimeKind::instant, wanted}), {}, busy);
    ASSERT_TRUE(runInTurn(indexJob, lookup));
    EXPECT_TRUE(indexJob->state().indexComplete);
    const auto summary = doc.index->summary(doc.key);
    // The exact count shows that reading again neither drops a record nor counts one twice.
    EXPECT_EQ(summary.range.countUtc, 30'000u);
    EXPECT_EQ(summary.end, text.size());
    const auto answer = lookup->takeAnswer();
    ASSERT_TRUE(answer && answer->record) << (answer ? toUtf8(answer->message) : "no answer");
    EXPECT_EQ(answer->record->time.ticks, wanted);
    EXPECT_EQ(answer->record->position, text.rfind('\n', text.find(" record 21000 ")) + 1);
  }
}

// One input object is changed step by step, so each expectation rests on the assignments above it
// and their order matters.
TEST(TimeSpanRules, StatesFollowTheIndexAndTheJob) {
  const auto now = std::chrono::steady_clock::now();
  TimeSpanInputs in;
  in.summary.valid = true;
  in.dataEnd = 1000;
  in.now = now;
  in.generation = in.formatRevision = 1;

  in.plainText = true;
  EXPECT_EQ(decideTimeSpan(in).span.state, TimeSpanState::noTimes);
  in.plainText = false;

  // The summary is valid but its end is still 0: nothing has been read, and nobody has asked for a
  // start.
  EXPECT_EQ(decideTimeSpan(in).span.state, TimeSpanState::notRead);
  in.startIfNeeded = true;
  auto decision = decideTimeSpan(in);
  EXPECT_TRUE(decision.startJob);
  EXPECT_EQ(decision.span.state, TimeSpanState::reading);
  in.lastStartAt = now - std::chrono::milliseconds(200);
  EXPECT_FALSE(decideTimeSpan(in).startJob);  // at most once a second
  in.lastStartAt.reset();
  // One byte less than the 1000 bytes of data, so the size alone now holds the job back;
  // timesWanted below overrides that limit.
  in.timeIndexLimit = 999;
  EXPECT_FALSE(decideTimeSpan(in).startJob);  // too large to read unasked
  in.timesWanted = true;
  EXPECT_TRUE(decideTimeSpan(in).startJob);

  // 400 of 1000 bytes are covered.
  in.summary.end = 400;
  in.startIfNeeded = false;
  EXPECT_EQ(decideTimeSpan(in).span.state, TimeSpanState::partial);
  in.finishedEnd = 400;
  in.finishedAt = now - std::chrono::seconds(1);
  // The file grew past what the last job read: not complete however recent the job.
  EXPECT_EQ(decideTimeSpan(in).span.state, TimeSpanState::partial);
  // finishedEnd stays at 400, so it is the summary reaching dataEnd that makes the span complete.
  in.summary.end = in.dataEnd;
  EXPECT_EQ(decideTimeSpan(in).span.state, TimeSpanState::noTimes);  // complete, without dated records
  // Local times alone are enough; countUtc is still 0.
  in.summary.range.countLocal = 3;
  EXPECT_EQ(decideTimeSpan(in).span.state, TimeSpanState::complete);
}

}  // namespace
}  // namespace qv
