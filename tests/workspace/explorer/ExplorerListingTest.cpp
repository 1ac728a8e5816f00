// The Explorer's listings: files and subfolders apart, natural name order, the cut to a limit and the
// filter applied at the worker only for folders over the limit.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/text/Utf.h"
#include "support/TempFolder.h"
#include "workspace/explorer/ExplorerListing.h"

namespace qv {
namespace {

std::vector<std::string> namesOf(const std::vector<FileEntry>& entries) {
  std::vector<std::string> names;
  for (const FileEntry& entry : entries) names.push_back(toUtf8(entry.name));
  return names;
}

TEST(ExplorerListingTest, FilesAndFoldersAreListedApartInNaturalOrder) {
  test::TempFolder folder;
  for (const char* name : {"file10.log", "File2.log", "file1.log"}) folder.write(name, "x");
  std::filesystem::create_directory(folder.path("sub10"));
  std::filesystem::create_directory(folder.path("sub9"));
  ASSERT_EQ(::symlink(folder.path("sub9").c_str(), folder.path("link").c_str()), 0);

  const ExplorerListing files = listFolderFiles(folder.wide(), false, u"");
  ASSERT_FALSE(files.failed);
  EXPECT_EQ(namesOf(files.files), (std::vector<std::string>{"file1.log", "File2.log", "file10.log"}));
  EXPECT_EQ(files.moreFiles, 0u);

  const ExplorerListing folders = listSubfolders(folder.wide(), false);
  ASSERT_FALSE(folders.failed);
  // A link to a folder is a folder of the tree, shown as a link so that it is never walked into.
  EXPECT_EQ(namesOf(folders.folders), (std::vector<std::string>{"link", "sub9", "sub10"}));
  EXPECT_TRUE(isLinkEntry(folders.folders[0]));
  EXPECT_FALSE(isLinkEntry(folders.folders[1]));
}

TEST(ExplorerListingTest, AFolderOverTheLimitIsCutAndFilteredAtTheWorkerOnlyWithAFilter) {
  test::TempFolder folder;
  for (int i = 1; i <= 6; ++i) folder.write("app" + std::to_string(i) + ".log", "x");
  folder.write("notes.txt", "x");

  // No filter: the first five by name, two left out, nothing filtered.
  const ExplorerListing plain = listFolderFiles(folder.wide(), false, u"", 5);
  EXPECT_EQ(plain.files.size(), 5u);
  EXPECT_EQ(plain.moreFiles, 2u);
  EXPECT_FALSE(plain.filteredAtSource);

  // With a filter the worker drops what it hides before the cut.
  const ExplorerListing logs = listFolderFiles(folder.wide(), false, u"*.LOG", 5);
  EXPECT_TRUE(logs.filteredAtSource);
  EXPECT_EQ(logs.moreFiles, 1u);
  EXPECT_EQ(namesOf(logs.files).front(), "app1.log");

  // Under the limit the filter is the list's business, not the worker's.
  const ExplorerListing small = listFolderFiles(folder.wide(), false, u"*.log");
  EXPECT_FALSE(small.filteredAtSource);
  EXPECT_EQ(small.files.size(), 7u);
}

TEST(ExplorerListingTest, HiddenEntriesOnlyWhenAskedAndAMissingFolderFails) {
  test::TempFolder folder;
  folder.write(".hidden.log", "x");
  folder.write("shown.log", "x");
  EXPECT_EQ(listFolderFiles(folder.wide(), false, u"").files.size(), 1u);
  EXPECT_EQ(listFolderFiles(folder.wide(), true, u"").files.size(), 2u);

  const ExplorerListing missing = listFolderFiles(folder.wide("nope"), false, u"");
  EXPECT_TRUE(missing.failed);
  EXPECT_EQ(missing.error.kind, ErrorKind::NotFound);
  EXPECT_TRUE(missing.files.empty());
}

}  // namespace
}  // namespace qv
