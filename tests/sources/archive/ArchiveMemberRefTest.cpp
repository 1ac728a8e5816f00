/*
 * Checks how a path with "::" is taken apart, from the plain split up to the file that lies on
 * disk. The split looks at names alone; parsing adds the rule on which kinds need an entry, and
 * documentFilePath falls back to the path as given when there is no member. The paths are only
 * text, and no file is made.
 */
#include "sources/archive/ArchiveMemberRef.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ArchiveMemberRefTest, SplitsOnlyAtAContainerBeforeTheFirstSeparator) {
  struct Case {
    std::u16string_view text;
    bool splits;
    std::u16string_view archive;
    std::u16string_view member;
  };
  const Case cases[] = {
      {u"/in/logs.zip::api/a::b.log", true, u"/in/logs.zip", u"api/a::b.log"},
      {u"/in/LOGS.TAR.GZ::x.log", true, u"/in/LOGS.TAR.GZ", u"x.log"},
      {u"/in/logs.7z::", true, u"/in/logs.7z", u""},
      {u"::x.log", false, u"", u""},
      {u"/in/app.log.gz::x.log", false, u"", u""},      // a compressed stream is no container
      {u"/odd::dir/logs.zip::x.log", false, u"", u""},  // only the first "::" counts
      {u"/in/logs.zip", false, u"", u""},
  };
  for (const Case& c : cases) {
    // Narrows each UTF-16 unit to a char, which works because the cases are plain ASCII.
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    auto split = splitMemberPath(c.text);
    // Must stop the test on a mismatch, since the lines below dereference the result.
    ASSERT_EQ(split.has_value(), c.splits);
    if (!split) continue;
    EXPECT_EQ(split->first, c.archive);
    EXPECT_EQ(split->second, c.member);
  }
}

TEST(ArchiveMemberRefTest, ContainersNeedAMemberAndStreamsRefuseOne) {
  auto member = parseArchiveMemberRef(u"/in/logs.zip::api/app.log");
  ASSERT_TRUE(member);
  EXPECT_EQ(member->archivePath, u"/in/logs.zip");
  EXPECT_EQ(member->entry, u"api/app.log");
  EXPECT_EQ(member->kind, ArchiveKind::Zip);

  auto stream = parseArchiveMemberRef(u"/var/log/syslog.2.gz");
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->archivePath, u"/var/log/syslog.2.gz");
  EXPECT_TRUE(stream->entry.empty());
  EXPECT_EQ(stream->kind, ArchiveKind::Gzip);

  // Refused in turn: a container with no entry, one with an empty entry, a stream with an entry, a
  // plain log, nothing at all, and an entry without an archive.
  for (std::u16string_view refused :
       {u"/in/logs.zip", u"/in/logs.zip::", u"/in/app.log.gz::x.log", u"/in/app.log", u"", u"::x"}) {
    EXPECT_FALSE(parseArchiveMemberRef(refused)) << std::string(refused.begin(), refused.end());
  }
}

TEST(ArchiveMemberRefTest, TheFileOnDiskOfAMemberIsItsArchive) {
  EXPECT_EQ(documentFilePath(u"/in/logs.zip::api/app.log"), u"/in/logs.zip");
  EXPECT_EQ(documentFilePath(u"/var/log/syslog.2.gz"), u"/var/log/syslog.2.gz");
  EXPECT_EQ(documentFilePath(u"/in/logs.zip::"), u"/in/logs.zip::") << "no member: the path as it is";
  EXPECT_EQ(documentFilePath(u"/var/log/app.log"), u"/var/log/app.log");
}

}  // namespace
}  // namespace qv
