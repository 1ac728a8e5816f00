/*
 * Checks when a remembered path, identity and size still describe what is on disk. Each test makes
 * something in a temporary folder, takes its identity, and then asks sourceStillMatches with the
 * right facts or with one of them wrong. Plain files are held to identity and size, while
 * references into archives and compressed logs are held to identity alone.
 */
#include "sources/descriptor/SourceStillMatches.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "sources/file/FileIdentity.h"
#include "sources/file/FileSource.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

using test::TempFolder;

// Opens the file just long enough to take its identity. On failure it records an error and returns
// an empty identity, which the tests below expect never to match.
FileIdentity identityOf(const TempFolder& temp, const std::string& name) {
  auto source = FileSource::open(temp.wide(name));
  EXPECT_TRUE(source);
  return source ? (*source)->identity().valueOr(FileIdentity{}) : FileIdentity{};
}

class SourceStillMatchesTest : public ::testing::Test {
 protected:
  TempFolder temp;
};

TEST_F(SourceStillMatchesTest, PlainFileNeedsItsIdentityAndSize) {
  temp.write("a.log", "0123456789");
  const FileIdentity id = identityOf(temp, "a.log");
  // The file holds ten bytes, so a remembered size of 10 fits and 11 does not.
  EXPECT_TRUE(sourceStillMatches(temp.wide("a.log"), id, 10));
  EXPECT_FALSE(sourceStillMatches(temp.wide("a.log"), id, 11));
  EXPECT_FALSE(sourceStillMatches(temp.wide("a.log"), FileIdentity{}, 0));
  EXPECT_FALSE(sourceStillMatches(temp.wide("gone.log"), id, 0));
}

TEST_F(SourceStillMatchesTest, APipeOrAFolderIsNoMatchAndIsNeverOpened) {
  // Opening a FIFO for reading would wait for a writer for ever.
  ASSERT_EQ(::mkfifo(temp.path("pipe.log").c_str(), 0600), 0);
  // The identity is taken by path with fileIdentityOf, because identityOf goes through
  // FileSource::open, which refuses a pipe or a folder.
  EXPECT_FALSE(sourceStillMatches(temp.wide("pipe.log"), fileIdentityOf(temp.wide("pipe.log")).identity, 0));
  std::filesystem::create_directory(temp.path("folder.log"));
  EXPECT_FALSE(
      sourceStillMatches(temp.wide("folder.log"), fileIdentityOf(temp.wide("folder.log")).identity, 0));
}

TEST_F(SourceStillMatchesTest, ReplacedFileDoesNotMatchEvenWhenLarger) {
  temp.write("a.log", "short");
  const FileIdentity id = identityOf(temp, "a.log");
  temp.write("b.log", "a much longer replacement");
  // The rename puts b.log's file in the place of a.log. It has 25 bytes, more than the 5
  // remembered, so a log that had merely grown would look the same by size and only the identity
  // tells them apart.
  std::filesystem::rename(temp.path("b.log"), temp.path("a.log"));
  EXPECT_FALSE(sourceStillMatches(temp.wide("a.log"), id, 5));
}

TEST_F(SourceStillMatchesTest, ArchiveReferenceChecksTheArchiveIdentityOnly) {
  temp.write("logs.zip", "zip");
  const FileIdentity id = identityOf(temp, "logs.zip");
  const std::u16string reference = temp.wide("logs.zip") + u"::dir/app.log";
  // The archive is three bytes of plain text, with no entry dir/app.log in it. The match still
  // holds, so neither the entry nor the remembered size of a million is looked at.
  EXPECT_TRUE(sourceStillMatches(reference, id, 1'000'000));
  EXPECT_FALSE(sourceStillMatches(reference, FileIdentity{}, 0));
  // A compressed log is a reference too: its identity is enough, whatever its size.
  temp.write("app.log.gz", "gz");
  EXPECT_TRUE(sourceStillMatches(temp.wide("app.log.gz"), identityOf(temp, "app.log.gz"), 1'000'000));
}

}  // namespace
}  // namespace qv
