// The file list's filter, sort and texts.

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "workspace/explorer/FileList.h"

namespace qv {
namespace {

FileEntry fileAt(std::u16string name, std::uint64_t size = 0, std::int64_t written = 0) {
  FileEntry made;
  made.name = std::move(name);
  made.size = size;
  made.lastWriteTime = written;
  return made;
}

// Reads through row(), which maps a visible row to its entry, so the result reflects both filter
// and sort.
std::vector<std::u16string> visibleNames(const FileList& model) {
  std::vector<std::u16string> names;
  for (std::size_t row = 0; row < model.visible.size(); ++row) names.push_back(model.row(row).name);
  return names;
}

// In the last filter the semicolon, comma and bar all separate, and the blanks around the pieces
// are dropped. The empty pieces between them must not count as words: an empty word would match
// every name and Access.log would show up.
TEST(FileListModelTest, FilterWordsMatchAnywhereAndPatternsIgnoreCase) {
  FileList model;
  model.entries = {fileAt(u"Access.log"), fileAt(u"error-ACCESS.txt"), fileAt(u"readme.md"),
                   fileAt(u"trace.LOG")};
  const struct {
    const char16_t* filter;
    std::vector<std::u16string> shown;
  } cases[] = {
      {u"", {u"Access.log", u"error-ACCESS.txt", u"readme.md", u"trace.LOG"}},
      {u"access", {u"Access.log", u"error-ACCESS.txt"}},
      {u"*.LOG", {u"Access.log", u"trace.LOG"}},
      {u" *.md ; ,| trace", {u"readme.md", u"trace.LOG"}},
  };
  for (const auto& c : cases) {
    model.setFilter(c.filter);
    model.rebuild();
    EXPECT_EQ(visibleNames(model), c.shown) << toUtf8(c.filter);
  }
}

// The first click on Size sorts downwards, the first on Name upwards. Among the two files of size
// 5, a stays before c in both directions, so turning the list round would not do for the second
// click. clickColumn also rebuilds the visible rows, so no rebuild call follows it.
TEST(FileListModelTest, SizeClickedTwiceSortsLargestThenSmallestKeepingNameOrderAmongEquals) {
  FileList model;
  model.entries = {fileAt(u"a", 5), fileAt(u"b", 9), fileAt(u"c", 5), fileAt(u"d", 1)};
  model.rebuild();
  model.clickColumn(ListSortColumn::Size);
  EXPECT_EQ(visibleNames(model), (std::vector<std::u16string>{u"b", u"a", u"c", u"d"}));
  model.clickColumn(ListSortColumn::Size);
  EXPECT_EQ(visibleNames(model), (std::vector<std::u16string>{u"d", u"a", u"c", u"b"}));
  model.clickColumn(ListSortColumn::Name);
  EXPECT_TRUE(model.ascending);
  model.clickColumn(ListSortColumn::Name);
  EXPECT_EQ(visibleNames(model), (std::vector<std::u16string>{u"d", u"c", u"b", u"a"}));
}

// The size of a has only the top bit set; read as signed it would be negative and come first
// instead of last. The time -5 is the reverse case: read as unsigned it would be the latest. The
// pairs b and c by size, and a and c by time, are the ties.
TEST(FileListModelTest, SizesSortUnsignedTimesSignedAndTiesKeepNameOrder) {
  FileList model;
  model.entries = {fileAt(u"a", std::uint64_t{1} << 63, -5), fileAt(u"b", 1, 7), fileAt(u"c", 1, -5),
                   fileAt(u"d", 0, 0)};
  struct Case {
    ListSortColumn column;
    bool ascending;
    std::vector<std::u16string> shown;
  };
  const Case kCases[] = {
      {ListSortColumn::Size, true, {u"d", u"b", u"c", u"a"}},
      {ListSortColumn::Modified, true, {u"a", u"c", u"d", u"b"}},
      {ListSortColumn::Size, false, {u"a", u"b", u"c", u"d"}},
      {ListSortColumn::Modified, false, {u"b", u"d", u"a", u"c"}},
  };
  for (const Case& c : kCases) {
    // Setting the fields directly changes no rows until rebuild runs, unlike a click on a column.
    model.sortColumn = c.column;
    model.ascending = c.ascending;
    model.rebuild();
    EXPECT_EQ(visibleNames(model), c.shown) << static_cast<int>(c.column) << c.ascending;
  }
}

TEST(FileListModelTest, StatusAndEmptyTexts) {
  FileList model;
  EXPECT_EQ(folderStatusText(ListState::NoFolder, model, u""), u"Select a folder.");
  EXPECT_EQ(folderStatusText(ListState::Loading, model, u""), u"Loading...");
  EXPECT_EQ(folderStatusText(ListState::Failed, model, u"access denied"),
            u"Cannot list this folder: access denied");
  model.loaded = true;
  model.rebuild();
  EXPECT_EQ(folderEmptyText(ListState::Loaded, model), u"This folder has no files.");

  // 1,000 files plus y.txt make the 1,001 of the status line. The one file in moreNotShown is
  // reported apart and not added to that count.
  model.entries.assign(1000, fileAt(u"x.log"));
  model.entries.push_back(fileAt(u"y.txt"));
  model.moreNotShown = 1;
  model.rebuild();
  EXPECT_EQ(folderStatusText(ListState::Loaded, model, u""),
            u"1,001 files  (1 more not shown - narrow the filter)");
  // Only y.txt passes, so 1,000 are hidden. With the filter already applied at the source, the
  // advice to narrow it is gone from the text.
  model.setFilter(u"*.txt");
  model.filteredAtSource = true;
  model.rebuild();
  EXPECT_EQ(folderStatusText(ListState::Loaded, model, u""),
            u"1 files  (1,000 hidden by the filter)  (1 more not shown)");
  // The folder still has entries, so the empty text must blame the filter and not say that there
  // are no files.
  model.setFilter(u"*.csv");
  model.rebuild();
  EXPECT_EQ(folderEmptyText(ListState::Loaded, model), u"No files match the current filter.");
}

// A time of 0 gives an empty text. Noon on the first keeps the month at March for any zone from 12
// hours behind to 14 ahead, and only the year and month are compared because the day could move to
// the 2nd.
TEST(FileListModelTest, ModifiedTextIsTheTimeTodayAndTheDateOtherwise) {
  EXPECT_EQ(modifiedText(0, {2024, 3, 1}), u"");
  const std::int64_t ticks = *ticksFromParts(2024, 3, 1, 12, 0, 0, 0);
  const std::u16string other = modifiedText(ticks, {1999, 1, 1});
  EXPECT_EQ(other.size(), 16u) << toUtf8(other);  // "YYYY-MM-DD HH:MM"
  EXPECT_EQ(other.substr(0, 8), u"2024-03-");
}

}  // namespace
}  // namespace qv
