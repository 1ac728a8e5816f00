// The one-second tick's check of gated reads: a read of a slow share that has not moved for three
// seconds is marked once, and the mark goes when the read ends.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <vector>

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
  {
    NonBlockingReadScope paint;
    auto read = slow->readSource().readAt(100, bytes);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, ErrorKind::ShareBusy);
  }
  // The queued read's mark moves when the worker takes it up, long before the share answers.
  const std::optional<std::int64_t> queued = slow->lastReadActivity();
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
