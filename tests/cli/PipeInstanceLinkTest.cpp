#include "cli/run/PipeInstanceLink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

#include "cli/support/CommandFixture.h"

namespace qv {
namespace {

// The command line against a real primary on a socket in a temporary runtime folder.
class PipeInstanceLinkTest : public test::CommandFixture {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
    ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    link_ = std::make_unique<PipeInstanceLink>(u"Varnek");
    environment.instance = link_.get();
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }
  std::unique_ptr<InstanceCoordinator> startPrimary() {
    auto primary = std::make_unique<InstanceCoordinator>(u"Varnek");
    EXPECT_EQ(primary->elect({}, 1000), ElectionResult::Primary);
    EXPECT_TRUE(primary->startServer([] {}));
    return primary;
  }
  // A primary whose window takes each request as it comes and answers a change of places with
  // `answer`, as the window does once it has saved the change (or why it refused it).
  std::unique_ptr<InstanceCoordinator> startAnsweringPrimary(std::string answer) {
    auto primary = std::make_unique<InstanceCoordinator>(u"Varnek");
    EXPECT_EQ(primary->elect({}, 1000), ElectionResult::Primary);
    InstanceCoordinator* server = primary.get();
    EXPECT_TRUE(server->startServer([this, server, answer] {
      std::lock_guard lock(takenLock_);
      for (IpcCommand& command : server->takeRequests()) {
        if (command.answer && command.answer->claim()) command.answer->set(answer);
        taken_.push_back(std::move(command));
      }
    }));
    return primary;
  }
  std::vector<IpcCommand> taken() {
    std::lock_guard lock(takenLock_);
    return taken_;
  }

  test::TempFolder runtime_;
  std::optional<std::string> saved_;
  std::unique_ptr<PipeInstanceLink> link_;
  std::mutex takenLock_;
  std::vector<IpcCommand> taken_;
};

TEST_F(PipeInstanceLinkTest, CommandsReachTheRunningWindow) {
  auto primary = startAnsweringPrimary(std::string(kIpcCarriedOut));
  EXPECT_EQ(run({"monitor", "add", "/x.log", "--format", "jsonl", "--encoding", "utf-8", "--rotation",
                 "follow-original"}),
            0);
  EXPECT_EQ(output.out, "Done (applied by the running Varnek).\n");
  EXPECT_EQ(run({"app", "exit"}), 0);
  primary->stop();
  const auto taken = this->taken();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].kind, IpcKind::MonitorFiles);
  EXPECT_EQ(taken[0].paths, std::vector<std::u16string>{u"/x.log"});
  EXPECT_EQ(taken[0].formatKey, u"jsonl");
  EXPECT_EQ(taken[0].encoding, std::optional<std::uint8_t>(1));
  EXPECT_EQ(taken[0].rotation, std::optional<std::uint8_t>(1));
  EXPECT_EQ(taken[1].kind, IpcKind::Exit);
}

TEST_F(PipeInstanceLinkTest, NoWindowMeansNotRunning) {
  EXPECT_EQ(run({"app", "exit"}), 10);
  EXPECT_EQ(output.err, "Error: Varnek is not running\n");
}

TEST_F(PipeInstanceLinkTest, AWindowThatDoesNotTakeRequestsTimesOut) {
  InstanceCoordinator holder(u"Varnek");
  ASSERT_TRUE(holder.tryAcquire());  // a main window without its server
  EXPECT_EQ(run({"app", "activate", "--timeout", "200ms"}), 7);
  EXPECT_TRUE(output.err.starts_with("Error: the running Varnek did not accept the command: ")) << output.err;
}

// A change the window refused, or could not check, is never reported as done; what the window would
// refuse is refused here before anything is sent.
TEST_F(PipeInstanceLinkTest, APlaceChangeIsDoneOnlyWhenTheWindowSaysSo) {
  auto primary = startAnsweringPrimary("folder not found: /gone");
  EXPECT_EQ(run({"favorites", "add", folder.path("data")}), 5);
  EXPECT_TRUE(output.err.starts_with("Error: the running Varnek did not accept the command: ")) << output.err;
  EXPECT_TRUE(output.out.empty());

  const std::string missing = folder.path("missing");
  EXPECT_EQ(run({"favorites", "add", missing}), 3);
  EXPECT_EQ(output.err, "Error: folder not found: " + missing + "\n");
  EXPECT_EQ(run({"monitor", "add", folder.path("data")}), 2);
  EXPECT_EQ(output.err, "Error: '" + folder.path("data") + "' is a folder; monitor files\n");
  primary->stop();
  EXPECT_EQ(taken().size(), 1u);  // only the first reached the window
}

TEST_F(PipeInstanceLinkTest, ARefusedCommandFails) {
  auto primary = startPrimary();
  for (std::size_t i = 0; i < kIpcQueueLimit; ++i) primary->enqueue(IpcCommand{});
  EXPECT_EQ(run({"app", "hide"}), 5);
}

}  // namespace
}  // namespace qv
