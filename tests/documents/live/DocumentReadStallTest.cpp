// The one-second tick's check of gated reads: a read of a slow share that has not moved for three
// seconds is marked once, and the mark goes when the read ends.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/tasks/TaskExecutor.h"
#include "documents/session/DocumentSession.h"
#include "documents/session/SessionTestSupport.h"
#include "sources/file/SlowIo.h"
#include "sources/gate/AsyncReadGate.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

std::string stallTestLines() {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + " on the share\n";
  return text;
}

// Keeps every worker of the harness's executor (two) in a task of its own until released.
class WorkersHeld {
 public:
  explicit WorkersHeld(TaskExecutor& executor) {
    for (int i = 0; i < 2; ++i)
      executor.post(
          [state = state_] {
            std::unique_lock lock(state->mutex);
            ++state->holding;
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return state->released; });
            return false;
          },
          "held worker");
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return state_->holding == 2; });
  }
  ~WorkersHeld() { release(); }
  WorkersHeld(const WorkersHeld&) = delete;
  WorkersHeld& operator=(const WorkersHeld&) = delete;

  void release() {
    std::lock_guard lock(state_->mutex);
    state_->released = true;
    state_->changed.notify_all();
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    int holding = 0;
    bool released = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

class DocumentReadStallTest : public ::testing::Test {
 protected:
  ~DocumentReadStallTest() override { setSlowIoSimulation(u"", 0); }

  std::unique_ptr<DocumentSession> openAt(const std::string& name) {
    auto made = createDocumentSession(3, folder_.wide(name), {}, harness_.executor(), harness_.callback());
    EXPECT_TRUE(made);
    if (!made) return nullptr;
    EXPECT_TRUE(harness_.waitForIndex(**made));
    return std::move(*made);
  }

  test::TempFolder folder_;
  test::SessionHarness harness_;
};

TEST_F(DocumentReadStallTest, AReadThatHasNotMovedForThreeSecondsIsMarkedOnce) {
  ASSERT_EQ(::mkdir(folder_.path("share").c_str(), 0700), 0);
  folder_.write("share/slow.log", stallTestLines());
  folder_.write("near.log", stallTestLines());
  setSlowIoSimulation(folder_.wide("share"), 5);
  std::unique_ptr<DocumentSession> slow = openAt("share/slow.log");
  std::unique_ptr<DocumentSession> near = openAt("near.log");
  ASSERT_TRUE(slow && near);
  ASSERT_TRUE(slow->gated());
  EXPECT_FALSE(near->lastReadActivity().has_value());
  EXPECT_FALSE(near->checkReadStall(preciseNow() + DocumentSession::kReadStallTicks * 10));

  // Nothing waits: however long ago the last read was, nothing is stalled.
  EXPECT_FALSE(slow->checkReadStall(preciseNow() + DocumentSession::kReadStallTicks * 10));

  // The share hangs on the next read, which a paint asks for without waiting, until the test lifts it.
  setSlowIoSimulation(folder_.wide("share"), 60'000);
  std::vector<std::uint8_t> bytes(64);
  // Both workers wait until the queued read's mark is taken: on a busy machine one could take the read
  // up first, and its mark would be the one read here.
  WorkersHeld held(*harness_.executor());
  {
    NonBlockingReadScope paint;
    auto read = slow->readSource().readAt(100, bytes);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, ErrorKind::ShareBusy);
  }
  // The queued read's mark moves when the worker takes it up, long before the share answers.
  const std::optional<std::int64_t> queued = slow->lastReadActivity();
  held.release();
  ASSERT_TRUE(queued.has_value());
  ASSERT_TRUE(harness_.waitFor(*slow, [&] { return slow->lastReadActivity() != queued; }));
  const std::int64_t since = slow->lastReadActivity().value();
  EXPECT_FALSE(slow->checkReadStall(since + DocumentSession::kReadStallTicks - 1));
  EXPECT_FALSE(slow->readStalled());
  EXPECT_TRUE(slow->checkReadStall(since + DocumentSession::kReadStallTicks));
  EXPECT_TRUE(slow->readStalled());
  EXPECT_FALSE(slow->checkReadStall(since + DocumentSession::kReadStallTicks * 2));

  // The read ends: the mark goes with it.
  setSlowIoSimulation(folder_.wide("share"), 5);
  EXPECT_TRUE(harness_.waitFor(*slow, [&] { return !slow->readStalled(); }));
  EXPECT_GT(slow->lastReadActivity().value(), since);
}

}  // namespace
}  // namespace qv
