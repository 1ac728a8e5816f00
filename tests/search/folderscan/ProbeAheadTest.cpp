#include "search/folderscan/ProbeAhead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"

namespace qv::scan {
namespace {

std::string headOf(const ProbeAhead::Probed& probed) {
  EXPECT_TRUE(probed.source && probed.probe);
  return probed.probe ? toUtf8(probed.probe->head) : std::string();
}

TEST(ProbeAheadTest, ATakenFileComesWithItsOwnProbeAndTheRequestsBeforeItAreDropped) {
  test::TempFolder folder;
  std::vector<std::u16string> paths;
  for (int i = 0; i < 6; ++i) {
    const std::string name = "f" + std::to_string(i) + ".log";
    folder.write(name, "line of " + name + "\n");
    paths.push_back(folder.wide(name));
  }
  ProbeAhead ahead(ProbeOptions{}, 2, 4);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(ahead.request(paths[i]));
  EXPECT_TRUE(ahead.full());
  EXPECT_FALSE(ahead.request(paths[4]));

  auto first = ahead.take(paths[0]);
  ASSERT_TRUE(first);
  EXPECT_EQ(headOf(*first), "line of f0.log\n");
  // Taking the fourth drops the second and third: they are not handed out any more.
  auto fourth = ahead.take(paths[3]);
  ASSERT_TRUE(fourth);
  EXPECT_EQ(headOf(*fourth), "line of f3.log\n");
  EXPECT_FALSE(ahead.take(paths[1]));
  EXPECT_FALSE(ahead.take(paths[5]));
  EXPECT_FALSE(ahead.full());
}

TEST(ProbeAheadTest, AFileThatCannotBeOpenedGivesItsOpenError) {
  test::TempFolder folder;
  const std::u16string gone = folder.wide("gone.log");
  ProbeAhead ahead(ProbeOptions{}, 1, 2);
  ASSERT_TRUE(ahead.request(gone));
  auto probed = ahead.take(gone);
  ASSERT_TRUE(probed);
  ASSERT_FALSE(probed->source);
  EXPECT_EQ(probed->source.error().kind, ErrorKind::NotFound);
  EXPECT_FALSE(probed->probe);
}

TEST(ProbeAheadTest, EndingWithRequestsOutstandingLeavesNothingBehind) {
  test::TempFolder folder;
  std::vector<std::u16string> paths;
  for (int i = 0; i < 32; ++i) {
    const std::string name = "g" + std::to_string(i) + ".log";
    folder.write(name, std::string(4096, 'x') + "\n");
    paths.push_back(folder.wide(name));
  }
  for (int round = 0; round < 20; ++round) {
    ProbeAhead ahead(ProbeOptions{}, 3, 32);
    for (const std::u16string& path : paths) EXPECT_TRUE(ahead.request(path));
    // Half the rounds take one file first; either way the helpers are stopped mid-work.
    if (round % 2 == 0) {
      auto taken = ahead.take(paths[round]);
      ASSERT_TRUE(taken && taken->probe);
      EXPECT_EQ(taken->probe->size, 4097u);
    }
  }
}

}  // namespace
}  // namespace qv::scan
