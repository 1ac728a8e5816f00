/*
 * Lays out a single line of ten million bytes and checks the rows a view gets from it, first as a
 * window at a scroll column and then wrapped. The text repeats one short word with multi-byte
 * characters, so the expected text and byte offset of any column can be worked out without reading
 * the file. The counter of bytes read shows that, once the layout exists, a distant window or row
 * is built without reading the whole line again.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// "wörd€ ": six units, nine bytes of UTF-8 (two- and three-byte characters among them).
constexpr std::u16string_view kRowsWord = u"w\u00F6rd\u20AC ";
constexpr std::size_t kRowsWordBytes = 9;

// The text of columns from up to but not including to; column 0 is the "w" of the first word.
std::u16string rowsColumns(std::uint64_t from, std::uint64_t to) {
  std::u16string text;
  for (std::uint64_t c = from; c < to; ++c) text.push_back(kRowsWord[c % kRowsWord.size()]);
  return text;
}

// The long line starts at byte 6, after "first\n". It is the word repeated up to the first
// multiple of 9 bytes from 10,000,000 on: 10,000,008 bytes and 6,666,672 columns.
struct LongLineFixture {
  LongLineFixture() {
    std::string line;
    const std::string word = toUtf8(kRowsWord);
    while (line.size() < 10'000'000) line += word;
    lineBytes = line.size();
    columns = lineBytes / kRowsWordBytes * kRowsWord.size();
    path = folder.write("long.log", "first\n" + line + "\nlast\n");
    DocumentOptions options;
    options.maxLineLength = DocumentSession::kMaxScannerLine;
    // Without an executor no background job runs, so bytesRead counts only what the test itself
    // causes.
    auto made = createDocumentSession(1, utf8ToUtf16(path), options, nullptr, {});
    EXPECT_TRUE(made);
    if (made) session = std::move(*made);
    extent = session->scanner().lineAt(6).value();
    view.head.lineStart = extent.start;
    view.head.lineEnd = extent.contentEnd;
    view.head.nextLine = extent.nextStart;
  }
  std::uint64_t bytesRead() { return session->blockReader().statistics().bytesRead; }
  // The byte offset of a column of the line.
  std::uint64_t offsetOf(std::uint64_t column) const {
    // Byte offset of each unit in the word, whose units take 1, 2, 1, 1, 3 and 1 bytes. Column 8,
    // for example, is unit 2 of the second word: 6 + 9 + 3 = 18.
    static constexpr std::uint64_t kByteOf[] = {0, 1, 3, 4, 5, 8};
    return 6 + column / kRowsWord.size() * kRowsWordBytes + kByteOf[column % kRowsWord.size()];
  }

  test::TempFolder folder;
  std::string path;
  std::unique_ptr<DocumentSession> session;
  std::uint64_t lineBytes = 0;
  std::uint64_t columns = 0;
  LineExtent extent;
  LongLineView view;
  RowFrame rows;
};

TEST(DocumentSessionRowsTest, ATenMegabyteLineShowsAWindowAroundTheScrollColumn) {
  LongLineFixture f;
  ASSERT_EQ(f.extent.contentEnd - f.extent.start, f.lineBytes);
  f.view.hScroll = 5'000;
  f.view.visibleColumns = 100;
  f.view.maxRows = 10;
  f.view.caret = f.offsetOf(5'010);
  f.view.highlights = {{f.offsetOf(4'990), f.offsetOf(5'020), 0}};
  ASSERT_TRUE(f.session->buildLongLineRows(f.view, 0, f.extent, f.rows));

  ASSERT_EQ(f.rows.count, 1u);
  const VisibleRow& row = f.rows.rows[0];
  // The window begins 8 columns before the scroll column 5000 and ends 8 after the 100 visible
  // ones, hence 116 columns in all.
  EXPECT_EQ(row.startColumn, 4'992u);
  EXPECT_EQ(row.text, rowsColumns(4'992, 4'992 + 116));
  EXPECT_TRUE(f.rows.followsScroll);
  EXPECT_TRUE(f.rows.caretFound);
  EXPECT_EQ(f.rows.caretColumn, 5'010u);  // absolute: the row is a window of the line
  ASSERT_EQ(row.highlights.size(), 1u);
  // The highlight covers columns 4990 to 5020; counted from 4992 that is 0 to 28, its first two
  // columns being cut off.
  EXPECT_EQ(row.highlights[0], (HighlightSpan{0, 28, 0}));  // cut at the window's start
  EXPECT_EQ(f.rows.maxTextLength, f.columns);

  // The layout holds checkpoints at character starts only; a later window decodes only around it.
  const RowLayout& layout = *f.session->rowLayouts().get(f.session->scanner(), f.extent, 4).value();
  EXPECT_GT(layout.checkpoints.size(), 6'000u);
  EXPECT_EQ(layout.columns, f.columns);
  for (const RowCheckpoint& checkpoint : layout.checkpoints) {
    // Checkpoint offsets count from the start of the line, so the 6 bytes before it are added.
    ASSERT_EQ(6 + checkpoint.byteOffset, f.offsetOf(checkpoint.column)) << checkpoint.column;
  }
  const std::uint64_t before = f.bytesRead();
  f.rows.count = 0;
  f.view.hScroll = 6'000'000;
  ASSERT_TRUE(f.session->buildLongLineRows(f.view, 0, f.extent, f.rows));
  EXPECT_EQ(f.rows.rows[0].text, rowsColumns(5'999'992, 5'999'992 + 116));
  EXPECT_LT(f.bytesRead() - before, 1'048'576u);
}

TEST(DocumentSessionRowsTest, AWrappedTenMegabyteLineGivesTheRowsFromTheWantedOne) {
  LongLineFixture f;
  f.view.wrap.columns = 100;
  f.view.maxRows = 5;
  ASSERT_TRUE(f.session->buildLongLineRows(f.view, 0, f.extent, f.rows));  // lays the line out once
  const RowLayout& layout =
      *f.session->rowLayouts().get(f.session->scanner(), f.extent, 4, f.view.wrap).value();
  // Also guards the indexing below, which reads rowStarts up to wanted + 5 = 50005.
  ASSERT_GT(layout.rowStarts.size(), 60'000u);

  const std::uint64_t before = f.bytesRead();
  const std::uint32_t wanted = 50'000;
  f.rows.count = 0;
  // Three columns into the third of the five rows, which is why row 2 and column 3 are expected;
  // in wrapped rows the caret column counts from the start of its row.
  const std::uint64_t caretColumn = layout.rowStarts[wanted + 2] + 3;
  f.view.caret = f.offsetOf(caretColumn);
  ASSERT_TRUE(f.session->buildLongLineRows(f.view, wanted, f.extent, f.rows));
  EXPECT_LT(f.bytesRead() - before, 1'048'576u);
  ASSERT_EQ(f.rows.count, 5u);
  for (std::uint32_t i = 0; i < 5; ++i) {
    const VisibleRow& row = f.rows.rows[i];
    const std::uint32_t from = layout.rowStarts[wanted + i];
    EXPECT_EQ(row.startChar, from);
    // A row ends where the next one starts, so comparing with the next row start shows that no
    // character is lost or repeated between rows.
    EXPECT_EQ(row.text, rowsColumns(from, layout.rowStarts[wanted + i + 1]));
    EXPECT_TRUE(row.continuation);
    EXPECT_TRUE(row.hasMore);
  }
  EXPECT_TRUE(f.rows.caretFound);
  EXPECT_EQ(f.rows.caretRow, 2u);
  EXPECT_EQ(f.rows.caretColumn, 3u);
}

}  // namespace
}  // namespace qv
