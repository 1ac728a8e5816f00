/*
 * Checks that readSourceExcerpt returns the text of a byte range, or of the whole line around it,
 * and refuses when the file is not the expected one or the range does not fit in it. The tests
 * write real files to a temporary folder and replace or shorten them between reads.
 */
#include "documents/records/SourceExcerpt.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/text/utf/Utf.h"
#include "sources/file/FileSource.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

FileIdentity identityOf(const std::u16string& path) {
  auto file = FileSource::open(path);
  EXPECT_TRUE(file);
  return (*file)->identity().value();
}

TEST(SourceExcerpt, ReadsARangeOrTheWholeLine) {
  test::TempFolder folder;
  folder.write("a.log", "first\r\nsecond caf\xC3\xA9 line\nthird");
  const std::u16string path = folder.wide("a.log");
  auto range = readSourceExcerpt(path, identityOf(path), 7, 13, false);
  ASSERT_TRUE(range);
  EXPECT_EQ(range->text, u"second");

  auto line = readSourceExcerpt(path, std::nullopt, 10, 10, true);
  ASSERT_TRUE(line);
  EXPECT_EQ(toUtf8(line->text), "second caf\xC3\xA9 line");
  EXPECT_EQ(line->start, 7u);
  // The line starts after the 7 bytes of the first one and holds 17 bytes, as its accented letter
  // takes two; 7 + 17 = 24 leaves out the newline.
  EXPECT_EQ(line->end, 24u);

  auto empty = readSourceExcerpt(path, std::nullopt, 3, 3, false);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->text.empty());
}

TEST(SourceExcerpt, RefusesAnotherFileAndARangePastTheEnd) {
  test::TempFolder folder;
  folder.write("a.log", "0123456789\n");
  const std::u16string path = folder.wide("a.log");
  const FileIdentity original = identityOf(path);

  // Replaced by another file of the same name (a rotation).
  folder.write("b.log", "0123456789\n");
  // Both files hold the same bytes, so only the identity taken before the rename can tell them
  // apart.
  std::filesystem::rename(folder.path("b.log"), folder.path("a.log"));
  auto other = readSourceExcerpt(path, original, 0, 4, false);
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().kind, ErrorKind::FileChanged);
  EXPECT_STREQ(other.error().context, "readSourceExcerpt: another file");

  std::filesystem::resize_file(folder.path("a.log"), 5);
  // With 5 bytes left, 2 to 9 ends too far, 6 to 6 is empty but lies past the end, and 4 to 3 runs
  // backwards; all give the same error.
  for (auto [start, end] : {std::pair<std::uint64_t, std::uint64_t>{2, 9}, {6, 6}, {4, 3}}) {
    auto past = readSourceExcerpt(path, std::nullopt, start, end, false);
    ASSERT_FALSE(past);
    EXPECT_EQ(past.error().kind, ErrorKind::FileChanged);
    EXPECT_STREQ(past.error().context, "readSourceExcerpt: past the end");
  }
  auto missing = readSourceExcerpt(folder.wide("none.log"), std::nullopt, 0, 0, false);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, ErrorKind::NotFound);
}

}  // namespace
}  // namespace qv
