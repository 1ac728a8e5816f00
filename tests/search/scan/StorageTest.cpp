/*
 * Checks that Storage hands out indexes that records and hits can refer to, and that looking up an
 * unknown index gives an empty value instead of failing.
 */
#include "search/scan/Storage.h"

#include "search/scan/ResultEntry.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(StorageTest, AppendsReturnTheirIndexAndUnknownIndexesReadEmpty) {
  Storage storage;
  SourceRecord first;
  first.path = u"/var/log/a.log";
  EXPECT_EQ(storage.addSource(first), 0);
  EXPECT_EQ(storage.addSource(SourceRecord{}), 1);
  // Sources, texts, extra texts and keys are each numbered from 0 on their own.
  EXPECT_EQ(storage.addText(u"one"), 0);
  EXPECT_EQ(storage.addText(u"two"), 1);
  EXPECT_EQ(storage.addExtraText(u"x"), 0);
  EXPECT_EQ(storage.addKeys({u"host=a"}), 0);

  EXPECT_EQ(storage.source(0)->path, u"/var/log/a.log");
  EXPECT_FALSE(storage.source(2).has_value());
  EXPECT_FALSE(storage.source(-1).has_value());
  EXPECT_EQ(storage.text(1), u"two");
  EXPECT_EQ(storage.text(7), u"");
  EXPECT_EQ(storage.keys(0).front(), u"host=a");
  EXPECT_TRUE(storage.keys(3).empty());
  // A size can be set for index 4 although only two sources were added; index 3, not set, reads 0.
  storage.setSizeReached(4, 99);
  EXPECT_EQ(storage.sizeReached(4), 99u);
  EXPECT_EQ(storage.sizeReached(3), 0u);
}

TEST(StorageTest, AMemberReferenceTakesTheContainersIdentityWhenKnown) {
  SourceRecord entry;
  entry.archivePath = u"/logs/all.zip";
  entry.entryName = u"api/app.log";
  entry.archiveKind = ArchiveKind::Zip;
  entry.identity.fileId[0] = 1;
  EXPECT_EQ(entry.memberRef().identity, entry.identity);
  // With no container identity the reference above fell back to the entry's own; once this is set,
  // it takes precedence.
  entry.containerIdentity.fileId[0] = 2;
  const CompressedMemberRef ref = entry.memberRef();
  EXPECT_EQ(ref.identity, entry.containerIdentity);
  EXPECT_EQ(ref.displayPath(), u"/logs/all.zip::api/app.log");
  EXPECT_TRUE(entry.isArchiveMember());
}

TEST(StorageTest, AResultEntryLooksUpItsTextsAndAnUnsetIndexGivesNone) {
  Storage storage;
  storage.addText(u"excerpt");
  // The extra text's index is left unset, so the entry's extraText comes out empty.
  scan::Stored hit;
  hit.source = 3;
  hit.textId = 0;
  hit.begin = 10;
  hit.end = 14;
  hit.group = 2;
  const ResultEntry entry = ResultEntry::of(hit, 7, storage);
  EXPECT_EQ(entry.index, 7u);
  EXPECT_EQ(entry.source, 3);
  EXPECT_EQ(entry.text, u"excerpt");
  EXPECT_EQ(entry.extraText, u"");
  EXPECT_EQ(entry.end, 14u);
  EXPECT_EQ(entry.group, 2);
}

}  // namespace
}  // namespace qv
