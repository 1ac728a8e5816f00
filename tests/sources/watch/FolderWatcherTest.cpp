#include "sources/watch/FolderWatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "support/files/TempFolder.h"
#include "support/sources/CallCounter.h"

namespace qv {
namespace {

using test::CallCounter;
using test::TempFolder;
using namespace std::chrono_literals;

// The watch is armed on the watcher's own thread: keep changing the folder until a call proves it.
bool touchUntilCalled(const TempFolder& folder, CallCounter& calls) {
  const int target = calls.now() + 1;
  for (int attempt = 0; attempt < 200; ++attempt) {
    folder.write("touched.log", std::string(static_cast<std::size_t>(attempt + 1), 'x'));
    if (calls.waitFor(target, 100ms)) return true;
  }
  return false;
}

TEST(FolderWatcherTest, FollowsTheFolderItIsGivenAndStopsCalling) {
  TempFolder first;
  TempFolder second;
  CallCounter calls;
  FolderWatcher watcher([&calls] { calls.add(); });
  watcher.setFolder(first.wide());
  ASSERT_TRUE(touchUntilCalled(first, calls));
  watcher.setFolder(second.wide());
  ASSERT_TRUE(touchUntilCalled(second, calls));
  watcher.stop();
  const int stopped = calls.now();
  second.write("after.log", "z");
  watcher.setFolder(first.wide());  // ignored once stopped
  first.write("after.log", "z");
  EXPECT_EQ(calls.now(), stopped);
}

}  // namespace
}  // namespace qv
