#include "sources/descriptor/SourceStillMatches.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "sources/file/FileSource.h"
#include "support/TempFolder.h"

namespace qv {
namespace {

using test::TempFolder;

FileIdentity identityOf(const TempFolder& temp, const std::string& name) {
  auto source = FileSource::open(temp.wide(name));
  EXPECT_TRUE(source);
  return source ? (*source)->identity().valueOr(FileIdentity{}) : FileIdentity{};
}

std::optional<std::u16string> splitAtDoubleColon(std::u16string_view reference) {
  const std::size_t cut = reference.find(u"::");
  if (cut == std::u16string_view::npos) return std::nullopt;
  return std::u16string(reference.substr(0, cut));
}

class SourceStillMatchesTest : public ::testing::Test {
 protected:
  void TearDown() override { setArchiveReferencePath(nullptr); }
  TempFolder temp;
};

TEST_F(SourceStillMatchesTest, PlainFileNeedsItsIdentityAndSize) {
  temp.write("a.log", "0123456789");
  const FileIdentity id = identityOf(temp, "a.log");
  EXPECT_TRUE(sourceStillMatches(temp.wide("a.log"), id, 10));
  EXPECT_FALSE(sourceStillMatches(temp.wide("a.log"), id, 11));
  EXPECT_FALSE(sourceStillMatches(temp.wide("a.log"), FileIdentity{}, 0));
  EXPECT_FALSE(sourceStillMatches(temp.wide("gone.log"), id, 0));
}

TEST_F(SourceStillMatchesTest, ReplacedFileDoesNotMatchEvenWhenLarger) {
  temp.write("a.log", "short");
  const FileIdentity id = identityOf(temp, "a.log");
  temp.write("b.log", "a much longer replacement");
  std::filesystem::rename(temp.path("b.log"), temp.path("a.log"));
  EXPECT_FALSE(sourceStillMatches(temp.wide("a.log"), id, 5));
}

TEST_F(SourceStillMatchesTest, ArchiveReferenceChecksTheArchiveIdentityOnly) {
  temp.write("logs.zip", "zip");
  const FileIdentity id = identityOf(temp, "logs.zip");
  setArchiveReferencePath(&splitAtDoubleColon);
  const std::u16string reference = temp.wide("logs.zip") + u"::dir/app.log";
  EXPECT_TRUE(sourceStillMatches(reference, id, 1'000'000));
  EXPECT_FALSE(sourceStillMatches(reference, FileIdentity{}, 0));
}

}  // namespace
}  // namespace qv
