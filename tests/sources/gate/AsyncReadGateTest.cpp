/*
 * Checks a gate that keeps a reader from waiting on a slow source. A gated read answers ShareBusy
 * at once and queues its request; a worker reads it from the background source, the notice
 * callback fires, and the next read of that range takes the result. Reads outside a
 * NonBlockingReadScope go to the direct source, unless setAlwaysGate is on. The tests step the
 * worker by hand: waitForReads shows that a read has begun, release lets it go on, and the notices
 * tell that a result is there.
 */
#include "sources/gate/AsyncReadGate.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/tasks/IoCancellation.h"
#include "core/time/TimeValue.h"
#include "sources/archive/ArchiveFailure.h"
#include "support/sources/CallCounter.h"
#include "support/sources/MemorySource.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

// A share that hangs for real: every read first waits for one byte on a pipe that nobody writes
// until the test says so. The wait is cancellable, so the executor's shutdown can still end it.
class HangingShare : public ByteSource {
 public:
  explicit HangingShare(std::string bytes) : memory_(std::move(bytes)) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    readEnd_.reset(fds[0]);
    writeEnd_.reset(fds[1]);
  }
  Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Noted before the wait below, so waitForReads also sees a read that still hangs.
      offsets_.push_back(offset);
      changed_.notify_all();
    }
    std::uint8_t gate = 0;
    // Each call uses up one byte, also one that ends in a busy answer or an error. A byte written
    // early stays in the pipe and lets the next call through at once.
    auto waited = readCancellable(readEnd_.get(), {&gate, 1}, "HangingShare: wait");
    if (!waited) return waited.error();
    if (busyAnswers_ > 0) {
      --busyAnswers_;
      return makeError(ErrorKind::ShareBusy, busyContext_);
    }
    if (failNext_) {
      failNext_ = false;
      return makeError(ErrorKind::IoError, "HangingShare: read", EIO);
    }
    return memory_.readAt(offset, buffer);
  }
  // Lets `count` reads through.
  void release(int count = 1) {
    for (int i = 0; i < count; ++i) ASSERT_EQ(::write(writeEnd_.get(), "x", 1), 1);
  }
  // The count covers all reads since the share was made, not just new ones. After 20 seconds it
  // gives false, so a lost read fails the test and does not hang it.
  bool waitForReads(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, 20s, [&] { return offsets_.size() >= count; });
  }
  std::vector<std::uint64_t> offsets() {
    std::lock_guard<std::mutex> lock(mutex_);
    return offsets_;
  }
  // These three steer the next answers and are used outside the mutex, so a test sets them before
  // it queues the read they are meant for. Busy answers are used up before a failure is given.
  int busyAnswers_ = 0;
  const char* busyContext_ = "HangingShare: decoding";
  bool failNext_ = false;

 private:
  test::MemorySource memory_;
  UniqueHandle readEnd_;
  UniqueHandle writeEnd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::uint64_t> offsets_;
};

// Joins a gate to a direct source and a hanging share with the same content. The gate owns the
// share; the plain pointer is kept only to steer it, and must not be used once the gate is gone.
struct GateFixture {
  std::string content = std::string(200'000, 'a');
  test::MemorySource direct{content};
  HangingShare* share = nullptr;
  test::CallCounter notices;
  TaskExecutor executor{2, false};
  std::unique_ptr<AsyncReadGate> gate;
  GateFixture() {
    auto background = std::make_unique<HangingShare>(content);
    share = background.get();
    gate =
        std::make_unique<AsyncReadGate>(&direct, std::move(background), &executor, [this] { notices.add(); });
    // The gate needs the size to tell a short read at the end of the file from one that stopped
    // too early.
    gate->setKnownSize(content.size());
  }
  ~GateFixture() {
    // The gate was given the executor's address, so it goes before the executor is shut down.
    gate.reset();
    executor.shutdown(2000);
  }
};

bool isBusy(const Result<std::uint64_t>& read, const char* context) {
  // The context tells the reasons for a busy answer apart; its text is compared, not its address.
  return !read && read.error().kind == ErrorKind::ShareBusy &&
         std::strcmp(read.error().context, context) == 0;
}

TEST(AsyncReadGateTest, GatedReadNeverWaitsAndEachResultIsTakenOnce) {
  GateFixture f;
  std::vector<std::uint8_t> buffer(65536);
  NonBlockingReadScope paint;
  // The share hangs: the answer still comes at once.
  EXPECT_TRUE(isBusy(f.gate->readAt(4096, buffer), kGateReading));
  ASSERT_TRUE(f.share->waitForReads(1));
  EXPECT_TRUE(isBusy(f.gate->readAt(4096, buffer), kGateReading));  // in flight: not queued twice
  f.share->release();
  ASSERT_TRUE(f.notices.waitFor(1));
  // Asking clears the flag, so one result is reported once.
  EXPECT_TRUE(f.gate->takeResultReady());
  EXPECT_FALSE(f.gate->takeResultReady());
  auto served = f.gate->readAt(4096, buffer);
  ASSERT_TRUE(served);
  EXPECT_EQ(*served, 65536u);
  EXPECT_EQ(buffer[0], 'a');
  // The read above took the result out of the gate, so the same range is queued again. That is why
  // offset 4096 appears twice in the share's list, though it was asked for while in flight as
  // well.
  EXPECT_TRUE(isBusy(f.gate->readAt(4096, buffer), kGateReading));
  ASSERT_TRUE(f.share->waitForReads(2));
  EXPECT_EQ(f.share->offsets(), (std::vector<std::uint64_t>{4096, 4096}));
  f.share->release();
}

TEST(AsyncReadGateTest, QueueKeepsTheFourNewestRequestsNewestFirst) {
  GateFixture f;
  std::vector<std::uint8_t> buffer(100);
  NonBlockingReadScope paint;
  EXPECT_FALSE(f.gate->readAt(0, buffer));
  // The first read must have left the queue before the others arrive, or it would count as one of
  // the four.
  ASSERT_TRUE(f.share->waitForReads(1));
  // Six requests for four places: 1000 and 2000 are pushed out by the newer ones.
  for (std::uint64_t offset = 1000; offset <= 6000; offset += 1000)
    EXPECT_FALSE(f.gate->readAt(offset, buffer));
  // One byte for the read in flight and four for those kept.
  f.share->release(5);
  ASSERT_TRUE(f.notices.waitFor(5));
  EXPECT_EQ(f.share->offsets(), (std::vector<std::uint64_t>{0, 6000, 5000, 4000, 3000}));
}

TEST(AsyncReadGateTest, ShortReadIsServedOnlyAtTheEnd) {
  GateFixture f;
  std::vector<std::uint8_t> buffer(65536);
  NonBlockingReadScope paint;
  // Offset 199'990 leaves 10 bytes, which end exactly at the known size, so the short result
  // counts as complete.
  const std::uint64_t nearEnd = f.content.size() - 10;
  EXPECT_FALSE(f.gate->readAt(nearEnd, buffer));
  f.share->release();
  ASSERT_TRUE(f.notices.waitFor(1));
  auto served = f.gate->readAt(nearEnd, buffer);
  ASSERT_TRUE(served);
  EXPECT_EQ(*served, 10u);

  // The document now believes the file is longer: the same short result is read again.
  f.gate->setKnownSize(f.content.size() + 100);
  EXPECT_FALSE(f.gate->readAt(nearEnd, buffer));
  f.share->release();
  ASSERT_TRUE(f.notices.waitFor(2));
  // The result again ends at 200'000, but the size is now 200'100, so it is not served and the
  // range is queued once more.
  EXPECT_TRUE(isBusy(f.gate->readAt(nearEnd, buffer), kGateReading));
  f.share->release();
}

TEST(AsyncReadGateTest, OfflineShareAnswersAtOnceAndQueuesNothing) {
  GateFixture f;
  std::vector<std::uint8_t> buffer(100);
  NonBlockingReadScope paint;
  f.gate->setOffline(true);
  EXPECT_TRUE(isBusy(f.gate->readAt(0, buffer), kGateOffline));
  f.gate->setOffline(false);
  EXPECT_TRUE(isBusy(f.gate->readAt(0, buffer), kGateReading));
  ASSERT_TRUE(f.share->waitForReads(1));
  // Only the second request reached the share; the one made while offline left nothing behind.
  EXPECT_EQ(f.share->offsets().size(), 1u);
  f.share->release();
}

TEST(AsyncReadGateTest, DepthDecidesWhetherAReadMayBlock) {
  GateFixture f;
  std::vector<std::uint8_t> buffer(10);
  auto direct = f.gate->readAt(0, buffer);  // depth 0: straight to the document's own source
  ASSERT_TRUE(direct);
  EXPECT_EQ(*direct, 10u);
  EXPECT_EQ(f.direct.reads(), 1u);
  {
    NonBlockingReadScope paint;
    EXPECT_EQ(nonBlockingReadDepth(), 1u);
    // The same read inside the scope no longer touches the direct source and is answered busy.
    EXPECT_FALSE(f.gate->readAt(0, buffer));
  }
  EXPECT_EQ(nonBlockingReadDepth(), 0u);
  // One read went each way, and each is counted once.
  EXPECT_EQ(f.gate->counters().direct, 1u);
  EXPECT_EQ(f.gate->counters().busyAnswers, 1u);
  f.share->release();
}

TEST(AsyncReadGateTest, ArchiveEntryIsRetriedUntilDecodedAndErrorsAreReturnedOnce) {
  GateFixture f;
  f.gate->setAlwaysGate(true);
  f.share->busyAnswers_ = 2;
  std::vector<std::uint8_t> buffer(100);
  EXPECT_TRUE(isBusy(f.gate->readAt(150'000, buffer), kGateDecoding));  // no scope: always gated
  // Two busy answers and the real read need a byte each. The worker repeats the read by itself, so
  // the caller asks only once and hears of it when the data is there.
  f.share->release(3);
  ASSERT_TRUE(f.notices.waitFor(1));
  EXPECT_EQ(f.share->offsets().size(), 3u);
  ASSERT_TRUE(f.gate->readAt(150'000, buffer));

  f.share->failNext_ = true;
  EXPECT_FALSE(f.gate->readAt(0, buffer));
  f.share->release();
  ASSERT_TRUE(f.notices.waitFor(2));
  // The failure is kept like a result and handed to the next read of the range. Taking it removes
  // it, so the read after that starts a new attempt and does not repeat the old error.
  auto failed = f.gate->readAt(0, buffer);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, ErrorKind::IoError);
  EXPECT_TRUE(isBusy(f.gate->readAt(0, buffer), kGateDecoding));
  f.share->release();
}

// A read refused a reader's place says it waits for its turn, and is read when a place frees.
TEST(AsyncReadGateTest, AnArchiveEntryRefusedAReaderWaitsForItsTurn) {
  GateFixture f;
  f.gate->setAlwaysGate(true);
  f.share->busyAnswers_ = 1;
  f.share->busyContext_ = kArchiveReadersBusy;
  std::vector<std::uint8_t> buffer(100);
  EXPECT_TRUE(isBusy(f.gate->readAt(0, buffer), kGateDecoding));
  f.share->release();
  // The second attempt begins only after the first was refused, so from here on the gate knows the
  // reason for the wait.
  ASSERT_TRUE(f.share->waitForReads(2));
  // The request is still pending, but the answer has changed from decoding to waiting for a
  // reader.
  EXPECT_TRUE(isBusy(f.gate->readAt(0, buffer), kGateWaitingForReader));
  f.share->release();
  ASSERT_TRUE(f.notices.waitFor(1));
  EXPECT_TRUE(f.gate->readAt(0, buffer));
}

TEST(AsyncReadGateTest, InvalidateDropsTheReadInFlight) {
  GateFixture f;
  std::vector<std::uint8_t> buffer(100);
  NonBlockingReadScope paint;
  EXPECT_FALSE(f.gate->readAt(0, buffer));
  ASSERT_TRUE(f.share->waitForReads(1));
  // The read has begun and cannot be taken back, so its result has to be dropped when it arrives.
  f.gate->invalidate();
  f.share->release();
  // The stale result is not stored: the next read queues anew.
  ASSERT_TRUE(f.share->waitForReads(1));
  EXPECT_TRUE(isBusy(f.gate->readAt(0, buffer), kGateReading));
  ASSERT_TRUE(f.share->waitForReads(2));
  f.share->release();
}

// The window's stall check reads when a waiting read last moved; a mark stays until the worker ends the
// read, and an idle gate has nothing to mark.
TEST(AsyncReadGateTest, AWaitingReadKeepsItsLastActivityAndOneStallMark) {
  GateFixture f;
  std::vector<std::uint8_t> buffer(100);
  NonBlockingReadScope paint;
  EXPECT_FALSE(f.gate->readActivity().waiting);
  // Taken before the request, so that the activity time can be shown to start no earlier than the
  // read.
  const std::int64_t before = preciseNow();
  EXPECT_FALSE(f.gate->readAt(0, buffer));
  ASSERT_TRUE(f.share->waitForReads(1));
  const AsyncReadGate::ReadActivity hanging = f.gate->readActivity();
  EXPECT_TRUE(hanging.waiting);
  EXPECT_GE(hanging.lastActivity, before);
  EXPECT_FALSE(hanging.stalled);
  // More requests behind the hanging read are no sign of life.
  EXPECT_FALSE(f.gate->readAt(1000, buffer));
  EXPECT_EQ(f.gate->readActivity().lastActivity, hanging.lastActivity);

  // Only the first mark of a stall gives true, so a caller that checks often acts on it once.
  EXPECT_TRUE(f.gate->markStalled());
  EXPECT_FALSE(f.gate->markStalled());
  EXPECT_TRUE(f.gate->readActivity().stalled);
  // One byte for the hanging read and one for the request at 1000 behind it.
  f.share->release(2);
  ASSERT_TRUE(f.notices.waitFor(2));
  const AsyncReadGate::ReadActivity done = f.gate->readActivity();
  EXPECT_FALSE(done.waiting);
  EXPECT_FALSE(done.stalled);
  EXPECT_GT(done.lastActivity, hanging.lastActivity);
  // Two reads finished, but only the marked one counts as a stall that ended.
  EXPECT_EQ(f.gate->counters().stallsEnded, 1u);
}

}  // namespace
}  // namespace qv
