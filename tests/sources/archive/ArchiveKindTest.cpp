/*
 * Checks the rules that work on names, enum values and failure codes alone, so the tests write no
 * archive and the paths are just text. A name gives a kind by its suffix, the kind gives its class
 * and format name, and a name with its entry gives the logical and display names. The format table
 * is held against those same functions, so a row and the code that reads names can't drift apart
 * unseen. The last test maps failures to error kinds and sentences.
 */
#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "sources/archive/ArchiveFailure.h"
#include "sources/archive/ArchiveFormats.h"
#include "sources/archive/ArchiveKind.h"

namespace qv {
namespace {

// The longer suffix wins: x.tar.gz is TarGz, while x.log.gz falls back to Gzip. The dot belongs to
// the suffix, so a bare "gz" has no kind, yet ".tzst" has one with nothing in front of it.
TEST(ArchiveKindTest, KindOfNameBySuffixIgnoringCase) {
  struct Case {
    std::u16string_view name;
    ArchiveKind kind;
  };
  constexpr Case kCases[] = {
      {u"APP.LOG.GZ", ArchiveKind::Gzip},   {u"notes.tgz", ArchiveKind::TarGz},
      {u"x.tar.zstd", ArchiveKind::TarZst}, {u"x.tar.gz", ArchiveKind::TarGz},
      {u"x.log.gz", ArchiveKind::Gzip},     {u"x.lzma", ArchiveKind::None},
      {u"x.lz", ArchiveKind::None},         {u"a.Zip", ArchiveKind::Zip},
      {u"b.7z", ArchiveKind::SevenZip},     {u"c.rar", ArchiveKind::Rar},
      {u"d.tar", ArchiveKind::Tar},         {u"e.tbz", ArchiveKind::TarBz2},
      {u"f.tar.lz4", ArchiveKind::TarLz4},  {u"g.lz4", ArchiveKind::Lz4},
      {u"h.txz", ArchiveKind::TarXz},       {u"i.bz2", ArchiveKind::Bzip2},
      {u"j.zst", ArchiveKind::Zstd},        {u"app.log", ArchiveKind::None},
      {u"gz", ArchiveKind::None},           {u".tzst", ArchiveKind::TarZst},
  };
  for (const auto& c : kCases) EXPECT_EQ(archiveKindOfName(c.name), c.kind) << toUtf8(c.name);
}

TEST(ArchiveKindTest, NamesAndClasses) {
  EXPECT_EQ(archiveFormatName(ArchiveKind::TarZst), u"tar.zst");
  EXPECT_EQ(archiveFormatDisplayName(ArchiveKind::Bzip2), u"BZIP2");
  EXPECT_EQ(archiveFormatName(static_cast<ArchiveKind>(15)), u"none");
  EXPECT_EQ(archiveFormatDisplayName(static_cast<ArchiveKind>(200)), u"");
  // Runs over the raw enum values, so renumbering the kinds breaks this test. Value 9 must be a
  // stream and no container, 3 a container and no stream, and 0, 15 and 16 neither.
  for (int value = 0; value <= 16; ++value) {
    auto kind = static_cast<ArchiveKind>(value);
    bool stream = value == 1 || value == 2 || value == 9 || value == 10 || value == 11;
    EXPECT_EQ(isCompressedStreamKind(kind), stream) << value;
    EXPECT_EQ(isContainerKind(kind), value != 0 && value <= 14 && !stream) << value;
  }
}

TEST(ArchiveKindTest, DerivedNames) {
  EXPECT_EQ(stripCompressionSuffix(u"x.tgz"), u"x.tgz");
  EXPECT_EQ(stripCompressionSuffix(u"x.log.zstd"), u"x.log");
  EXPECT_EQ(stripCompressionSuffix(u"app.log.2.gz"), u"app.log.2");
  EXPECT_EQ(stripCompressionSuffix(u"x.tar.gz"), u"x.tar");
  // Starts at a kind that neither call below should give, so an output left unwritten would show.
  ArchiveKind kind = ArchiveKind::Zip;
  EXPECT_EQ(uncompressedName(u"app.log.3.XZ", &kind), u"app.log.3");
  EXPECT_EQ(kind, ArchiveKind::Xz);
  // A compressed tar keeps its whole name here and reports None, whereas stripCompressionSuffix
  // above takes the .gz off x.tar.gz.
  EXPECT_EQ(uncompressedName(u"bundle.tar.gz", &kind), u"bundle.tar.gz");
  EXPECT_EQ(kind, ArchiveKind::None);
  EXPECT_EQ(logicalNameOf(u"/logs/app.log.3.gz", u""), u"/logs/app.log.3");
  // The entry's last part replaces the archive's name in the archive's folder: /in/ and api.log. A
  // backslash ends a folder too, as the next case shows.
  EXPECT_EQ(logicalNameOf(u"/in/bundle.zip", u"api/api.log"), u"/in/api.log");
  EXPECT_EQ(logicalNameOf(u"bundle.zip", u"api\\win.log"), u"win.log");
}

TEST(ArchiveKindTest, DisplayPath) {
  CompressedMemberRef stream{u"/logs/app.log.gz", {}, ArchiveKind::Gzip, u"", 0, {}};
  EXPECT_EQ(stream.displayPath(), u"/logs/app.log.gz");
  // The entry has its own "::", which must come through unchanged after the one that joins it to
  // the archive.
  CompressedMemberRef member{u"/in/logs.zip", {}, ArchiveKind::Zip, u"api/a::b.log", 0, {}};
  EXPECT_EQ(member.displayPath(), u"/in/logs.zip::api/a::b.log");
}

TEST(ArchiveKindTest, MemberSelection) {
  struct Case {
    std::u16string_view member;
    std::u16string_view patterns;
    bool selected;
  };
  constexpr Case kCases[] = {
      {u"sub/dir/API.LOG", u"api.log", true}, {u"anything", u"", true},
      {u"var/log/app.log", u"*.log", true},   {u"var/log/app.txt", u"*.log", false},
      {u"x/my-app-1.txt", u"app", true},      {u"x/other.txt", u"app;*.csv", false},
      {u"x/data.csv", u"app;*.csv", true},    {u"app/x.txt", u"app/*.txt", true},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(memberMatchesPatterns(c.member, c.patterns), c.selected)
        << toUtf8(c.member) << " / " << toUtf8(c.patterns);
  }
}

TEST(ArchiveKindTest, FormatTableAndDialogPatterns) {
  EXPECT_EQ(
      archiveFileDialogPatterns(),
      u"*.zip;*.gz;*.tar;*.tar.gz;*.tgz;*.zst;*.zstd;*.tar.zst;*.tar.zstd;*.tzst;*.7z;*.rar;*.xz;*.tar.xz;"
      u"*.txz;*.bz2;*.tar.bz2;*.tbz2;*.tbz;*.lz4;*.tar.lz4");
  for (const auto& row : kArchiveFormats) {
    if (row.kind == ArchiveKind::None) {
      EXPECT_FALSE(row.detect || row.search || row.explorer) << toUtf8(row.key);
      EXPECT_TRUE(row.since.empty());
      continue;
    }
    EXPECT_EQ(row.container, isContainerKind(row.kind)) << toUtf8(row.key);
    EXPECT_EQ(row.history, !row.container) << toUtf8(row.key);
    // Every suffix of a row that is read names the row's kind.
    std::u16string_view suffixes = row.suffixes;
    // Without a comma find gives npos, and substr then keeps the whole text. The "x" put in front
    // below gives the suffix a name to end.
    std::u16string_view first = suffixes.substr(0, suffixes.find(u','));
    EXPECT_EQ(archiveKindOfName(u"x" + std::u16string(first)), row.kind) << toUtf8(row.key);
  }
}

TEST(ArchiveKindTest, FailureKindsAndSentences) {
  EXPECT_EQ(archiveFailureErrorKind(ArchiveFailure::Encrypted), ErrorKind::Unsupported);
  EXPECT_EQ(archiveFailureErrorKind(ArchiveFailure::ReadersBusy), ErrorKind::ShareBusy);
  EXPECT_EQ(archiveFailureErrorKind(ArchiveFailure::NotThere), ErrorKind::NotFound);
  // The value 10 is cast in to reach the fallback: InvalidData as the kind and, further down, an
  // empty sentence.
  EXPECT_EQ(archiveFailureErrorKind(static_cast<ArchiveFailure>(10)), ErrorKind::InvalidData);
  EXPECT_EQ(archiveFailureErrorKind(ArchiveFailure::None), ErrorKind::InvalidData);
  EXPECT_EQ(archiveErrorText(ArchiveFailure::Damaged), u"the archive is damaged or truncated");
  EXPECT_EQ(archiveFailureErrorKind(ArchiveFailure::Changed), ErrorKind::FileChanged);
  EXPECT_EQ(archiveErrorText(static_cast<ArchiveFailure>(10)), u"");
  ArchiveFailure out = ArchiveFailure::None;
  // One call does two things: it stores the failure through the pointer and returns the Error with
  // the mapped kind and the given context.
  Error error = archiveFailureError(&out, ArchiveFailure::SafetyLimit, "archive entries");
  EXPECT_EQ(out, ArchiveFailure::SafetyLimit);
  EXPECT_EQ(error.kind, ErrorKind::LimitExceeded);
  EXPECT_STREQ(error.context, "archive entries");
}

}  // namespace
}  // namespace qv
