/*
 * Checks that a checked move replaces an existing target, reports a missing source and obeys the
 * forensic session. The tests look at the disk as well as the status, because success does not
 * always mean that a file moved.
 */
#include "core/files/MoveFileChecked.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "core/forensic/ForensicSession.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

TEST(MoveFileChecked, ReplacesTheTargetAndReportsAMissingSource) {
  test::TempFolder temp;
  temp.write("a", "new");
  temp.write("b", "old");
  ASSERT_TRUE(moveFileChecked(temp.wide("a"), temp.wide("b")));
  EXPECT_EQ(temp.read("b"), "new");
  EXPECT_FALSE(std::filesystem::exists(temp.path("a")));

  // The first move used up "a", which makes it the missing source here.
  const Status missing = moveFileChecked(temp.wide("a"), temp.wide("c"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, ErrorKind::NotFound);
}

TEST(MoveFileChecked, AsksForensicModeForTheTarget) {
  test::TempFolder temp;
  std::filesystem::create_directories(temp.path("data"));
  std::filesystem::create_directories(temp.path("out"));
  temp.write("data/a", "data");
  temp.write("out/a", "elsewhere");
  startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, temp.wide("data"), {});
  // Within the data folder the move succeeds in name only; outside it the move is refused. In both
  // cases the source stays where it was.
  const Status inData = moveFileChecked(temp.wide("data/a"), temp.wide("data/b"));
  const Status outside = moveFileChecked(temp.wide("out/a"), temp.wide("out/b"));
  startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {});

  EXPECT_TRUE(inData) << "counts as moved";
  EXPECT_TRUE(std::filesystem::exists(temp.path("data/a")));
  EXPECT_FALSE(std::filesystem::exists(temp.path("data/b")));
  ASSERT_FALSE(outside);
  EXPECT_EQ(outside.error().kind, ErrorKind::AccessDenied);
  EXPECT_TRUE(std::filesystem::exists(temp.path("out/a")));
}

}  // namespace
}  // namespace qv
