// Evidence copies in the temporary folder: only whole copies the program provably made, old enough and
// shown by no tab, are removed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/system/EvidenceCopies.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

constexpr std::int64_t kHourTicks = 36'000'000'000;

class EvidenceCopiesTest : public ::testing::Test {
 protected:
  // A copy of occurrence `name` whose bundle names `occurrence`, with more files as given.
  void makeCopy(const std::string& name, const std::string& occurrence, const std::string& extraFile = {}) {
    const std::string path = folder.path("Evidence/" + name);
    std::filesystem::create_directories(path);
    std::ofstream(path + "/README.txt") << "report";
    std::ofstream(path + "/item-1.log") << "lines";
    if (!occurrence.empty())
      std::ofstream(path + "/bundle.json")
          << R"({"kind":"varnek.incidentBundle","schemaVersion":1,"occurrence":")" << occurrence << "\"}\n";
    if (!extraFile.empty()) std::ofstream(path + "/" + extraFile) << "mine";
  }
  bool exists(const std::string& name) const {
    return std::filesystem::exists(folder.path("Evidence/" + name));
  }

  test::TempFolder folder;
};

TEST_F(EvidenceCopiesTest, OnlyProvenUnusedCopiesAreRemovedWhole) {
  makeCopy("0123456789abcdef", "0123456789abcdef");               // the program's, unused: removed
  makeCopy("1111111111111111.partial", "");                       // an interrupted copy: removed
  makeCopy("2222222222222222", "3333333333333333");               // names another occurrence: kept
  makeCopy("4444444444444444", "4444444444444444", "notes.txt");  // holds a file of the user: kept
  makeCopy("5555555555555555", "5555555555555555");               // shown in a tab: kept
  makeCopy("not-a-copy", "not-a-copy");                           // another name: not looked at
  const std::vector<std::u16string> inUse{folder.wide("Evidence/5555555555555555/item-1.log")};

  const TemporaryItemsOutcome outcome =
      removeEvidenceCopies(folder.wide("Evidence"), 0, inUse, preciseNow() + kHourTicks);
  EXPECT_EQ(outcome.removed, 2u);
  EXPECT_EQ(outcome.kept, 3u);
  EXPECT_EQ(outcome.bytes, 2u * 11u + 83u);
  EXPECT_FALSE(exists("0123456789abcdef"));
  EXPECT_FALSE(exists("1111111111111111.partial"));
  for (const char* kept :
       {"2222222222222222", "4444444444444444/notes.txt", "5555555555555555", "not-a-copy"})
    EXPECT_TRUE(exists(kept)) << kept;
}

TEST_F(EvidenceCopiesTest, AYoungCopyStaysUntilItIsOldEnough) {
  makeCopy("0123456789abcdef", "0123456789abcdef");
  const std::int64_t now = preciseNow();
  EXPECT_EQ(removeEvidenceCopies(folder.wide("Evidence"), 24 * kHourTicks, {}, now).kept, 1u);
  EXPECT_TRUE(exists("0123456789abcdef"));
  EXPECT_EQ(removeEvidenceCopies(folder.wide("Evidence"), 24 * kHourTicks, {}, now + 25 * kHourTicks).removed,
            1u);
  EXPECT_FALSE(isEvidenceCopyName("0123456789ABCDEF"));
  EXPECT_TRUE(isEvidenceCopyName("0123456789abcdef.partial"));
}

}  // namespace
}  // namespace qv
