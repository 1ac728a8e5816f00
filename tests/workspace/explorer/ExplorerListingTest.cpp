// The Explorer's listings: files and subfolders apart, natural name order, the cut to a limit and the
// filter applied at the worker only for folders over the limit.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <numeric>

#include "core/text/find/NaturalOrder.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"
#include "workspace/explorer/ExplorerListing.h"
#include "workspace/explorer/NaturalNameKeys.h"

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

// Links are looked at while listing (to leave out links to folders); what that look found must stay with
// its own file when the folders between them are left out, in the first answer and in the complete one.
// A link is followed from the folder held open: a link to a folder is no file, a link to a file has
// that file's size.
TEST(ExplorerListingTest, ALinkIsListedAsWhatItLeadsTo) {
  test::TempFolder folder;
  folder.write("target", std::string(100, 'x'));
  std::filesystem::create_directory(folder.path("folder"));
  ASSERT_EQ(::symlink("folder", folder.path("to-folder").c_str()), 0);
  ASSERT_EQ(::symlink("target", folder.path("to-file").c_str()), 0);
  const ExplorerListing listing = listFolderFiles(folder.wide(), false, u"");
  ASSERT_EQ(namesOf(listing.files), (std::vector<std::string>{"target", "to-file"}));
  EXPECT_EQ(listing.files[1].size, 100u);
}

TEST(ExplorerListingTest, WhatALinkLookFoundStaysWithItsFileWhenFoldersAreLeftOut) {
  test::TempFolder folder;
  const std::size_t count = 3 * kExplorerFirstPageRows + 40;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string number = std::to_string(i);
    if (i % 5 == 0) {
      std::filesystem::create_directory(folder.path("d" + number));
    } else if (i % 5 == 1) {
      ASSERT_EQ(::symlink(("target-of-" + number).c_str(), folder.path("l" + number).c_str()), 0);
    } else {
      folder.write("f" + number, std::string(i % 11 + 1, 'x'));
    }
  }
  std::vector<ExplorerListing> firsts;
  const ExplorerListing complete = listFolderFiles(folder.wide(), false, u"", kExplorerMaxFiles,
                                                   [&](ExplorerListing first) { firsts.push_back(first); });
  ASSERT_EQ(firsts.size(), 1u);
  ASSERT_EQ(complete.files.size(), count - (count + 4) / 5);
  for (const ExplorerListing* listing : {static_cast<const ExplorerListing*>(&firsts.front()), &complete}) {
    for (const FileEntry& entry : listing->files) {
      const std::string name = toUtf8(entry.name);
      if (name.front() == 'l') {
        // Looked at while listing: described even in the middle of a first answer, as a link whose size
        // is its target's name.
        ASSERT_TRUE(isLinkEntry(entry)) << name;
        EXPECT_EQ(entry.size, ("target-of-" + name.substr(1)).size()) << name;
      } else if (isDescribed(entry)) {
        EXPECT_TRUE(S_ISREG(entry.attributes)) << name;
        EXPECT_EQ(entry.size, std::stoul(name.substr(1)) % 11 + 1) << name;
      }
    }
  }
}

// The keys, made on several threads for a long list and compared by their first bytes first, must give
// the order of a stable sort by naturalLess.
TEST(ExplorerListingTest, TheOrderOfALongListIsThatOfAStableNaturalSort) {
  std::vector<std::u16string> names;
  const std::u16string longPrefix = u"a-very-long-common-prefix-of-many-names-";
  for (int i = 0; i < 20'000; ++i) {
    const std::u16string number = utf8ToUtf16(std::to_string((i * 7'919) % 6'000));
    switch (i % 5) {
      case 0:
        names.push_back(u"app-" + number + u".log");
        break;
      case 1:
        names.push_back(u"APP-" + number + u".LOG");  // the same key as its lower-case twin: kept in order
        break;
      case 2:
        names.push_back(longPrefix + number);
        break;
      case 3:
        names.push_back(u"\u00e9t\u00e9-" + number);
        break;
      default:
        names.push_back(number);
        break;
    }
  }
  const std::vector<std::u16string_view> views(names.begin(), names.end());
  std::vector<std::size_t> expected(names.size());
  std::iota(expected.begin(), expected.end(), std::size_t{0});
  std::stable_sort(expected.begin(), expected.end(),
                   [&](std::size_t a, std::size_t b) { return naturalLess(names[a], names[b]); });
  EXPECT_EQ(naturalOrderOf(views), expected);
}

// A folder of more files than two first screens is answered first with every name in order and only the
// files at both ends of what the filter shows looked at; the complete listing follows.
TEST(ExplorerListingTest, AFirstAnswerDescribesTheFirstScreensAndTheCompleteListingFollows) {
  test::TempFolder folder;
  const std::size_t count = 5 * kExplorerFirstPageRows + 100;
  for (std::size_t i = 0; i < count; ++i) {
    folder.write("f" + std::to_string(i) + (i % 2 == 0 ? ".txt" : ".log"), std::string(i % 7 + 1, 'x'));
  }
  std::vector<ExplorerListing> firsts;
  const ExplorerListing complete = listFolderFiles(folder.wide(), false, u"*.txt", kExplorerMaxFiles,
                                                   [&](ExplorerListing first) { firsts.push_back(first); });
  ASSERT_EQ(firsts.size(), 1u);
  const ExplorerListing& first = firsts.front();
  EXPECT_TRUE(first.firstPage);
  EXPECT_FALSE(complete.firstPage);
  ASSERT_EQ(namesOf(first.files), namesOf(complete.files));
  ASSERT_EQ(complete.files.size(), count);
  EXPECT_TRUE(std::all_of(complete.files.begin(), complete.files.end(), isDescribed));
  EXPECT_EQ(complete.files[5].size, std::filesystem::file_size(folder.path(toUtf8(complete.files[5].name))));

  // The first and the last screens of "*.txt" rows are described; the files between them are not yet.
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < first.files.size(); ++i) {
    if (first.files[i].name.ends_with(u".txt")) shown.push_back(i);
  }
  ASSERT_GT(shown.size(), 2 * kExplorerFirstPageRows);
  for (std::size_t k = 0; k < shown.size(); ++k) {
    const bool atAnEnd = k < kExplorerFirstPageRows || k >= shown.size() - kExplorerFirstPageRows;
    EXPECT_EQ(isDescribed(first.files[shown[k]]), atAnEnd) << k;
  }
  EXPECT_EQ(first.files[shown[0]].size, complete.files[shown[0]].size);
  EXPECT_FALSE(isDescribed(first.files[shown[kExplorerFirstPageRows] + 1])) << "a .log row in the middle";

  // A small folder is answered once.
  test::TempFolder small;
  small.write("one.log", "x");
  bool answeredEarly = false;
  EXPECT_EQ(listFolderFiles(small.wide(), false, u"", kExplorerMaxFiles,
                            [&](ExplorerListing) { answeredEarly = true; })
                .files.size(),
            1u);
  EXPECT_FALSE(answeredEarly);
}

}  // namespace
}  // namespace qv
