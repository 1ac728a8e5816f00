// The archive entries the Explorer's list shows and its status line while browsing.

#include <gtest/gtest.h>

#include "core/text/find/Wildcard.h"
#include "core/text/utf/Utf.h"
#include "workspace/explorer/ArchiveBrowseState.h"

namespace qv {
namespace {

ArchiveEntryInfo archived(std::u16string name, std::uint64_t size, bool file = true) {
  ArchiveEntryInfo made;
  made.name = std::move(name);
  made.size = size;
  made.isFile = file;
  return made;
}

TEST(ArchiveBrowseStateTest, OnlyFilesAreListedAndTheFilterTriesThePathThenTheName) {
  ArchiveBrowseState state;
  state.archivePath = u"/data/logs.zip";
  state.entries = {archived(u"api/", 0, false), archived(u"api/App.log", 30), archived(u"web/access.txt", 10),
                   archived(u"b.log", 20)};
  state.rebuild({}, ListSortColumn::Name, true);
  ASSERT_EQ(state.visible.size(), 3u);
  EXPECT_EQ(state.row(0).name, u"api/App.log");
  EXPECT_EQ(state.entryPath(0), u"/data/logs.zip::api/App.log");

  // Sizes descend here, so App.log with 30 comes before b.log with 20, and the capitals in the
  // pattern make no difference. The one hidden entry is web/access.txt: the folder api/ is not
  // listed anyway and is not counted as hidden.
  state.rebuild(splitPatternList(u"*.LOG"), ListSortColumn::Size, false);
  ASSERT_EQ(state.visible.size(), 2u);
  EXPECT_EQ(state.row(0).name, u"api/App.log");
  EXPECT_EQ(state.hiddenByFilter, 1u);
  state.rebuild(splitPatternList(u"web/*"), ListSortColumn::Name, true);
  EXPECT_EQ(state.visible.size(), 1u);
}

TEST(ArchiveBrowseStateTest, TheStatusLineFollowsTheWalk) {
  ArchiveBrowseState state;
  state.archivePath = u"/data/logs.tar.gz";
  state.entries = {archived(u"a.log", 1)};
  state.rebuild({}, ListSortColumn::Name, true);
  EXPECT_EQ(archiveStatusText(state), u"logs.tar.gz: 1 entry - listing... (Esc stops)");
  EXPECT_EQ(archiveEmptyText(state), u"Listing the archive\u2026");
  // The progress part appears once the byte counts are set; with both at zero the line above left
  // it out.
  state.bytesRead = 2048;
  state.archiveSize = 4096;
  EXPECT_EQ(archiveStatusText(state),
            u"logs.tar.gz: 1 entry - listing... 2.00 KB of 4.00 KB read (Esc stops)");
  // Once the walk is done, the note on truncation takes the place of the progress and the Esc
  // hint.
  state.done = true;
  state.truncated = true;
  EXPECT_EQ(archiveStatusText(state),
            u"logs.tar.gz: 1 entry - more entries than are listed (search the archive to read them all)");
  // The state is still marked truncated, so this shows that an error text wins over that note. A
  // cancelled walk has no error text at all.
  state.errorText = archiveWalkErrorText(ArchiveFailure::Damaged);
  EXPECT_EQ(archiveStatusText(state), u"logs.tar.gz: 1 entry - the archive is damaged or truncated");
  EXPECT_TRUE(archiveWalkErrorText(ArchiveFailure::Cancelled).empty());
}

}  // namespace
}  // namespace qv
