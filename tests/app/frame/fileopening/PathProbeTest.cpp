// The answers of network path probes reach the callbacks that waited for them on the window thread.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "app/fileopening/IFileOpening.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "core/log/AppLog.h"
#include "sources/file/SlowIo.h"
#include "support/window/QtWaitFor.h"

namespace qv::app {
namespace {

// Runs two probes on files in a folder simulated as slow, one with an empty callback and one that
// records its answer, then checks both the recorded answer and the application log. The simulation
// is set by a free function and not held by the fixture, so TearDown clears it for the tests that
// follow.
class PathProbeTest : public test::OpenFrameFixture {
 protected:
  void TearDown() override { setSlowIoSimulation(u"", 0); }
};

TEST_F(PathProbeTest, AWaiterWithoutAContinuationIsReportedAndTheOthersStillRun) {
  ::mkdir(folder.path("share").c_str(), 0700);
  const std::u16string first = utf8ToUtf16(folder.write("share/first.log", "first\n"));
  const std::u16string second = utf8ToUtf16(folder.write("share/second.log", "second\n"));
  // Set once both files are written and before the first probe, so that both probes meet the slow
  // folder.
  setSlowIoSimulation(folder.wide("share"), 600);
  // Taken before the probes, so that errors logged earlier, such as while the frame opened, are
  // not counted below.
  const std::uint64_t before = AppLog::instance().entriesSince(0, std::nullopt, LogLevel::Debug).lastSequence;

  // The empty callback leaves this answer nothing to run; it must end as a log entry and not keep
  // the second waiter from its answer.
  ASSERT_TRUE(test::peerOf<IFileOpening>(*frame).probeNetworkPath(first, {}));
  std::optional<PathObservation> answered;
  ASSERT_TRUE(test::peerOf<IFileOpening>(*frame).probeNetworkPath(
      second, [&](const PathObservation& seen) { answered = seen; }));
  ASSERT_TRUE(test::waitForQtCondition([&] { return answered.has_value(); }));
  EXPECT_TRUE(answered->exists);

  const AppLog::Batch errors =
      AppLog::instance().entriesSince(before, LogCategory::Application, LogLevel::Error);
  // Exactly one: the probe with a continuation adds no error of its own.
  ASSERT_EQ(errors.entries.size(), 1u);
  EXPECT_TRUE(
      errors.entries.front().text.starts_with(u"A network path probe answered without a continuation"))
      << toUtf8(errors.entries.front().text);
}

}  // namespace
}  // namespace qv::app
