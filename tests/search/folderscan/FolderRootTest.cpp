/*
 * Checks how a search definition turns into the folders, file histories and archives to look in on
 * disk, and which paths those roots then take. The first test goes through diskScopeRoots(); the
 * others fill a FolderRoot by hand, so that each rule is tried apart from the parsing of masks.
 * Paths on disk are decided by accepts(), with exclusionKind() naming the archive kind that a
 * switch kept out, and names inside an archive by takesEntry().
 */
#include "search/folderscan/FolderRoot.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "search/definition/SearchDefinition.h"
#include "support/search/SearchSources.h"

namespace qv {
namespace {

TEST(FolderRootTest, RootsComeFromTheDiskSourcesInOrder) {
  SearchDefinition definition;
  definition.sources.push_back(test::searchSourceOf(SourceKind::open, u""));
  // The reference is done with before the next push_back, which may move the elements.
  SearchSource& folder =
      definition.sources.emplace_back(test::searchSourceOf(SourceKind::folder, u"/var/log//"));
  folder.recursive = false;
  // Masks are split at ';' and ',', trimmed, and dropped when empty, so this gives just two.
  folder.include = u" *.log ;, app-*.txt ";
  folder.exclude = u"old*";
  definition.sources.push_back(test::searchSourceOf(SourceKind::folder, u"/"));
  definition.sources.push_back(test::searchSourceOf(SourceKind::history, u"/srv/app/app.log"));
  definition.sources.push_back(test::searchSourceOf(SourceKind::archive, u"/srv/b.zip"));
  definition.sources.back().entry = u"x/y.log";
  const auto roots = diskScopeRoots(definition);
  // Five sources give four roots, as the open one has no place on disk.
  ASSERT_EQ(roots.size(), 4u);
  // Points into the definition's sources, not into the roots: the skipped source still takes up
  // index 0.
  EXPECT_EQ(roots[0].sourceIndex, 1u);
  // Trailing slashes are cut, but the root folder "/" below keeps its only one.
  EXPECT_EQ(roots[0].folder, u"/var/log");
  EXPECT_FALSE(roots[0].recursive);
  EXPECT_EQ(roots[0].includeMasks, (std::vector<std::u16string>{u"*.log", u"app-*.txt"}));
  EXPECT_EQ(roots[1].folder, u"/");
  EXPECT_EQ(roots[2].kind, FolderRootKind::history);
  // A history source names a file; its root is the folder holding that file, not searched
  // recursively.
  EXPECT_EQ(roots[2].folder, u"/srv/app");
  EXPECT_TRUE(roots[2].compressed && roots[2].archives && !roots[2].recursive);
  EXPECT_EQ(roots[3].kind, FolderRootKind::archive);
  EXPECT_EQ(roots[3].entry, u"x/y.log");
  // The bit follows the source's index, 4, and not the root's place in the list, 3.
  EXPECT_EQ(roots[3].bit(), 1u << 4);
}

TEST(FolderRootTest, AFolderRootTakesWhatItsMasksAndSwitchesAllow) {
  struct Case {
    std::u16string_view path;
    bool recursive, compressed, archives;
    bool accepted;
    // Set only when a switch alone keeps the file out: with compressed off, app.log.2.gz gives
    // Gzip, while app.txt.gz gives None because the masks refuse it anyway.
    ArchiveKind excludedKind;
  };
  // The folder must match as a whole path part, so "/logsx" is not below "/logs". Masks ignore
  // case and look through rotation and compression endings: "app.log.2.gz" passes "*.log".
  const Case cases[] = {
      {u"/logs/app.log", true, true, false, true, ArchiveKind::None},
      {u"/logs/sub/app.log", true, true, false, true, ArchiveKind::None},
      {u"/logs/sub/app.log", false, true, false, false, ArchiveKind::None},
      {u"/logsx/app.log", true, true, false, false, ArchiveKind::None},
      {u"/logs/app.txt", true, true, false, false, ArchiveKind::None},
      {u"/logs/old-app.log", true, true, false, false, ArchiveKind::None},
      {u"/logs/APP.LOG", true, true, false, true, ArchiveKind::None},
      {u"/logs/app.log.2.gz", true, true, false, true, ArchiveKind::None},
      {u"/logs/app.log.2.gz", true, false, false, false, ArchiveKind::Gzip},
      {u"/logs/app.txt.gz", true, false, false, false, ArchiveKind::None},
      {u"/logs/bundle.zip", true, true, true, true, ArchiveKind::None},  // whatever the include masks say
      {u"/logs/bundle.zip", true, true, false, false, ArchiveKind::Zip},
      {u"/logs/old.tar.gz", true, true, true, false, ArchiveKind::None},  // an exclude mask still drops it
      {u"/logs/old.tar.gz", true, true, false, false, ArchiveKind::None},
  };
  for (const Case& c : cases) {
    FolderRoot root;
    root.folder = u"/logs";
    root.includeMasks = {u"*.log"};
    root.excludeMasks = {u"old*"};
    root.recursive = c.recursive;
    root.compressed = c.compressed;
    root.archives = c.archives;
    EXPECT_EQ(root.accepts(c.path), c.accepted) << toUtf8(c.path) << c.compressed << c.archives;
    EXPECT_EQ(root.exclusionKind(c.path), c.excludedKind) << toUtf8(c.path);
  }
}

TEST(FolderRootTest, HistoryAndArchiveRootsTakeTheirOwnPathsOnly) {
  FolderRoot history;
  history.kind = FolderRootKind::history;
  // Only the listed generations belong to the root; app.log.2 is refused although its name fits
  // the series.
  history.generations = {u"/l/app.log", u"/l/app.log.1"};
  EXPECT_TRUE(history.accepts(u"/l/app.log.1"));
  EXPECT_FALSE(history.accepts(u"/l/app.log.2"));

  FolderRoot archive;
  archive.kind = FolderRootKind::archive;
  archive.targetPath = u"/l/b.zip";
  EXPECT_TRUE(archive.accepts(u"/l/b.zip"));
  // An entry is written as the archive's path, "::" and the path inside, and belongs to the
  // archive's root.
  EXPECT_TRUE(archive.accepts(u"/l/b.zip::x/y.log"));
  EXPECT_FALSE(archive.accepts(u"/l/B.zip"));  // paths are compared exactly
}

TEST(FolderRootTest, EntriesPassTheEntryMasksOrTheIncludesAndNeverAnExclude) {
  struct Case {
    FolderRootKind kind;
    std::vector<std::u16string> entryMasks, include, exclude;
    std::u16string_view entry;
    bool wanted;
  };
  // Entry masks, when present, take the place of the includes: "api/a.log" passes although the
  // include is "*.txt". Without them the includes decide, and with neither every entry passes. A
  // mask may match the whole entry path or its last part, so the exclude "a.*" drops "deep/a.log".
  const Case cases[] = {
      {FolderRootKind::folder, {u"api/*.log"}, {u"*.txt"}, {}, u"api/a.log", true},
      {FolderRootKind::folder, {u"*.log"}, {}, {}, u"deep/er/a.log", true},  // the last part matches
      {FolderRootKind::folder, {u"*.log"}, {}, {u"a.*"}, u"deep/a.log", false},
      {FolderRootKind::folder, {}, {u"*.log"}, {}, u"deep/a.txt", false},
      {FolderRootKind::folder, {}, {}, {}, u"anything", true},
      {FolderRootKind::archive, {}, {u"api/*"}, {}, u"api/a.log", true},
      {FolderRootKind::archive, {}, {u"api/*"}, {}, u"web/a.log", false},
  };
  for (const Case& c : cases) {
    FolderRoot root;
    root.kind = c.kind;
    root.entryMasks = c.entryMasks;
    root.includeMasks = c.include;
    root.excludeMasks = c.exclude;
    EXPECT_EQ(root.takesEntry(c.entry), c.wanted) << toUtf8(c.entry);
  }
}

}  // namespace
}  // namespace qv
