#include "app/folderconfig/LocalConfigCheck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/files/TempFolder.h"

namespace qv::app {
namespace {

TEST(LocalConfigCheck, StampsWatchedPathsInOrderAndPostsWhileAlive) {
  test::TempFolder folder;
  folder.write(".varnek", "{}");
  ::mkdir(folder.path("sub").c_str(), 0700);
  ::mkdir(folder.path("sub/.varnek").c_str(), 0700);  // a folder of that name counts as absent
  auto state = std::make_shared<LocalConfigCheckState>();
  auto alive = std::make_shared<std::atomic<bool>>(true);
  int posted = 0;
  Task task =
      makeLocalConfigCheckTask({folder.wide(".varnek"), folder.wide("sub/.varnek"), folder.wide("none")},
                               state, alive, [&] { ++posted; });
  EXPECT_FALSE(task());
  ASSERT_EQ(state->stamps.size(), 3u);
  EXPECT_TRUE(state->stamps[0].exists);
  EXPECT_EQ(state->stamps[0].size, 2u);
  EXPECT_EQ(state->stamps[0].path, folder.wide(".varnek"));
  EXPECT_FALSE(state->stamps[1].exists);
  EXPECT_EQ(state->stamps[1].size, 0u);
  EXPECT_FALSE(state->stamps[2].exists);
  EXPECT_EQ(posted, 1);

  // A window that has gone gets no message, but the stamps are still replaced.
  alive->store(false);
  folder.write(".varnek", "{\"root\":true}");
  EXPECT_FALSE(task());
  EXPECT_EQ(posted, 1);
  EXPECT_GT(state->stamps[0].size, 2u);
}

}  // namespace
}  // namespace qv::app
