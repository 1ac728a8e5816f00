#include "sources/watch/TailMonitor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "support/files/TempFolder.h"

namespace qv {
namespace {

using test::TempFolder;
using namespace std::chrono_literals;

constexpr auto kPatience = 20s;
// So long that only notifications, never the timer, can explain a prompt report.
constexpr std::int64_t kNoPollMs = 600'000;

class Reports {
 public:
  void add(std::uint64_t id) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ids_.push_back(id);
      changed_.notify_all();
      changed_.wait(lock, [this] { return !holding_; });
    }
  }
  // Waits until `id` has been reported `count` times in all.
  bool waitFor(std::uint64_t id, std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return countLocked(id) >= count; });
  }
  std::size_t count(std::uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    return countLocked(id);
  }
  // While held, the thread that reports blocks inside the callback.
  void hold(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    holding_ = on;
    changed_.notify_all();
  }

 private:
  std::size_t countLocked(std::uint64_t id) const {
    return static_cast<std::size_t>(std::count(ids_.begin(), ids_.end(), id));
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::uint64_t> ids_;
  bool holding_ = false;
};

void append(const std::string& path, std::string_view text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

// Waits until the monitor has made more looks than `before`, so that a missing report is not just a
// late one.
bool waitForLooks(const TailMonitor& monitor, std::uint64_t before) {
  auto end = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < end) {
    if (monitor.statistics().looks > before) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

struct MonitorFixture {
  Reports reports;
  TailMonitor monitor;
  explicit MonitorFixture(TailMonitorOptions options = {}, std::int64_t basePollMs = kNoPollMs) {
    monitor.start([this](std::uint64_t id) { reports.add(id); }, std::move(options), basePollMs);
  }
  // The next report of `id`, taken.
  PathObservation next(std::uint64_t id, std::size_t& seen) {
    EXPECT_TRUE(reports.waitFor(id, ++seen)) << "report " << seen;
    auto observation = monitor.takeObservation(id);
    EXPECT_TRUE(observation.has_value());
    return observation.value_or(PathObservation{});
  }
};

TEST(TailMonitorTest, FileChangesAreReportedOnceEachAndInOrder) {
  TempFolder folder;
  const std::string path = folder.write("app.log", "one\n");
  MonitorFixture f;
  const std::uint64_t id = f.monitor.addFile(folder.wide("app.log"), {});
  std::size_t seen = 0;
  PathObservation first = f.next(id, seen);
  ASSERT_TRUE(first.exists);
  EXPECT_EQ(first.size, 4u);

  append(path, "two\n");
  PathObservation grown = f.next(id, seen);
  EXPECT_EQ(grown.size, 8u);
  EXPECT_EQ(grown.identity, first.identity);

  // Until the owner takes the observation, further changes give no further call.
  append(path, "three\n");
  ASSERT_TRUE(f.reports.waitFor(id, seen + 1));
  std::uint64_t looks = f.monitor.statistics().looks;
  append(path, "four\n");
  ASSERT_TRUE(waitForLooks(f.monitor, looks));
  EXPECT_EQ(f.reports.count(id), seen + 1);
  ++seen;
  // The look that counted may have been one for "three"; then taking lets "four" be reported.
  PathObservation latest = f.monitor.takeObservation(id).value_or(PathObservation{});
  if (latest.size != 19u) latest = f.next(id, seen);
  EXPECT_EQ(latest.size, 19u);

  ASSERT_EQ(::truncate(path.c_str(), 2), 0);
  PathObservation truncated = f.next(id, seen);
  EXPECT_EQ(truncated.size, 2u);
  EXPECT_EQ(truncated.identity, first.identity);

  // Rotation: the file is renamed away and a new one takes the name. A look may fall between the
  // two steps and report the name missing first; the new file is reported last.
  ASSERT_EQ(std::rename(path.c_str(), folder.path("app.log.1").c_str()), 0);
  // Written aside and moved in, so that no look can see the new file half written.
  folder.write("app.log.new", "fresh\n");
  ASSERT_EQ(std::rename(folder.path("app.log.new").c_str(), path.c_str()), 0);
  PathObservation rotated = f.next(id, seen);
  if (!rotated.exists) rotated = f.next(id, seen);
  ASSERT_TRUE(rotated.exists);
  EXPECT_NE(rotated.identity, first.identity);
  EXPECT_EQ(rotated.size, 6u);

  ASSERT_EQ(::unlink(path.c_str()), 0);
  PathObservation deleted = f.next(id, seen);
  EXPECT_FALSE(deleted.exists);
  EXPECT_EQ(deleted.error, static_cast<std::uint32_t>(ENOENT));
  EXPECT_GT(f.monitor.statistics().directoryNotifications, 0u);
}

TEST(TailMonitorTest, VanishedFolderIsReportedOnceToItsWatches) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path("logs"));
  folder.write("logs/a.log", "x");
  MonitorFixture f;
  const std::uint64_t folderId = f.monitor.addFolder(folder.wide("logs"), u"*.log", {});
  const std::uint64_t fileId = f.monitor.addFile(folder.wide("logs/a.log"), {});
  std::size_t folderSeen = 0;
  std::size_t fileSeen = 0;
  ASSERT_TRUE(f.next(folderId, folderSeen).exists);
  ASSERT_TRUE(f.next(fileId, fileSeen).exists);

  std::filesystem::remove_all(folder.path("logs"));
  PathObservation gone = f.next(folderId, folderSeen);
  EXPECT_FALSE(gone.exists);
  EXPECT_FALSE(f.next(fileId, fileSeen).exists);
  ASSERT_TRUE(f.monitor.status(fileId)->folderWatchFailed);
}

TEST(TailMonitorTest, FolderMaskPicksTheNamesThatMatter) {
  TempFolder folder;
  MonitorFixture f;
  const std::uint64_t id = f.monitor.addFolder(folder.wide(), u"app_*.log", {});
  std::size_t seen = 0;
  ASSERT_TRUE(f.next(id, seen).exists);
  ASSERT_FALSE(f.monitor.status(id)->polled);  // a working local folder watch is not polled

  std::uint64_t notifications = f.monitor.statistics().directoryNotifications;
  folder.write("other.txt", "x");
  auto end = std::chrono::steady_clock::now() + kPatience;
  while (f.monitor.statistics().directoryNotifications == notifications &&
         std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_GT(f.monitor.statistics().directoryNotifications, notifications);
  EXPECT_EQ(f.reports.count(id), seen);

  folder.write("App_2026-10-15.log", "x");
  EXPECT_TRUE(f.next(id, seen).exists);
}

TEST(TailMonitorTest, QueueOverflowMakesEveryWatchLookAgain) {
  TempFolder folder;
  const std::string watched = folder.write("b.log", "b");
  folder.write("a.log", "a");
  MonitorFixture f;
  const std::uint64_t a = f.monitor.addFile(folder.wide("a.log"), {});
  const std::uint64_t b = f.monitor.addFile(folder.wide("b.log"), {});
  std::size_t aSeen = 0;
  std::size_t bSeen = 0;
  f.next(a, aSeen);
  f.next(b, bSeen);

  // Block the probe thread inside a's report so that no event is read, then queue more events than
  // the kernel keeps; b's own event is the one dropped.
  f.reports.hold(true);
  append(folder.path("a.log"), "more");
  ASSERT_TRUE(f.reports.waitFor(a, aSeen + 1));
  const std::string noise[2] = {folder.path("n1"), folder.path("n2")};
  for (int i = 0; i < 9000; ++i) {
    for (const std::string& name : noise) append(name, "z");
  }
  append(watched, "grown");
  f.reports.hold(false);

  PathObservation grown = f.next(b, bSeen);
  EXPECT_EQ(grown.size, 6u);
}

// A probe the test drives: it answers what it is told and can hold a look until released.
struct ScriptedProbe : FileProbe {
  struct Script {
    std::mutex mutex;
    std::condition_variable changed;
    PathObservation answer;
    std::uint32_t availability = 0;
    bool holding = false;
    int inLook = 0;
  };
  explicit ScriptedProbe(std::shared_ptr<Script> script) : script_(std::move(script)) {}
  PathObservation observe(bool) override {
    std::unique_lock<std::mutex> lock(script_->mutex);
    ++script_->inLook;
    script_->changed.notify_all();
    script_->changed.wait(lock, [this] { return !script_->holding; });
    return script_->answer;
  }
  std::uint32_t checkAvailability() override {
    std::lock_guard<std::mutex> lock(script_->mutex);
    return script_->availability;
  }
  std::shared_ptr<Script> script_;
};

TailMonitorOptions scriptedNetwork(const std::shared_ptr<ScriptedProbe::Script>& script) {
  TailMonitorOptions options;
  options.classifier = [](std::u16string_view) { return PathLocation::Network; };
  options.probeFactory = [script](std::u16string_view, PathLocation) {
    return std::make_unique<ScriptedProbe>(script);
  };
  options.watchFolders = false;
  return options;
}

TEST(TailMonitorTest, UnreachableShareIsReportedOnceAndBacksOff) {
  auto script = std::make_shared<ScriptedProbe::Script>();
  script->answer.error = kNetworkPathNotFound;
  MonitorFixture f(scriptedNetwork(script), 250);
  const std::uint64_t id = f.monitor.addFile(u"/mnt/share/a.log", {});
  std::size_t seen = 0;
  PathObservation offline = f.next(id, seen);
  EXPECT_FALSE(offline.exists);
  EXPECT_EQ(offline.error, kNetworkPathNotFound);
  auto status = f.monitor.status(id);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->unavailable);
  // Later looks may already have raised the level on a slow machine; the interval follows it.
  EXPECT_GE(status->errorLevel, 1u);
  EXPECT_EQ(status->pollIntervalMs, backoffInterval(status->errorLevel));
  EXPECT_EQ(f.reports.count(id), 1u);
  EXPECT_EQ(status->location, PathLocation::Network);
  EXPECT_GE(f.monitor.statistics().workerLooks, 1u);
}

TEST(TailMonitorTest, RemovedWhileAWorkerLooksGivesNoCall) {
  auto script = std::make_shared<ScriptedProbe::Script>();
  script->answer.exists = true;
  script->answer.size = 10;
  script->holding = true;
  MonitorFixture f(scriptedNetwork(script), 250);
  const std::uint64_t id = f.monitor.addFile(u"/mnt/share/a.log", {});
  {
    std::unique_lock<std::mutex> lock(script->mutex);
    ASSERT_TRUE(script->changed.wait_for(lock, kPatience, [&] { return script->inLook > 0; }));
  }
  f.monitor.remove(id);
  const std::uint64_t looks = f.monitor.statistics().looks;
  {
    std::lock_guard<std::mutex> lock(script->mutex);
    script->holding = false;
    script->changed.notify_all();
  }
  ASSERT_TRUE(waitForLooks(f.monitor, looks));
  EXPECT_EQ(f.reports.count(id), 0u);
  EXPECT_FALSE(f.monitor.takeObservation(id).has_value());
}

TEST(TailMonitorTest, PlansFollowModeAndLocation) {
  TempFolder folder;
  folder.write("a.log", "a");
  MonitorFixture f({}, 250);
  f.monitor.setPollInterval(5);
  const std::uint64_t autoId = f.monitor.addFile(folder.wide("a.log"), {});
  const std::uint64_t pollId = f.monitor.addFile(folder.wide("a.log"), {RefreshKind::Poll, 0});
  std::size_t autoSeen = 0;
  std::size_t pollSeen = 0;
  f.next(autoId, autoSeen);
  f.next(pollId, pollSeen);
  auto autoStatus = f.monitor.status(autoId);
  EXPECT_EQ(autoStatus->pollIntervalMs, 10);
  EXPECT_TRUE(autoStatus->notificationsExpected);
  auto pollStatus = f.monitor.status(pollId);
  EXPECT_EQ(pollStatus->pollIntervalMs, 5000);
  EXPECT_FALSE(pollStatus->notificationsExpected);
  EXPECT_FALSE(f.monitor.status(999).has_value());
}

TEST(TailMonitorTest, BackoffIntervals) {
  const std::int64_t expected[] = {1000, 1000, 2000, 5000, 10000, 30000, 60000, 60000, 60000};
  for (std::uint32_t level = 0; level < std::size(expected); ++level) {
    EXPECT_EQ(backoffInterval(level), expected[level]) << level;
  }
}

}  // namespace
}  // namespace qv
