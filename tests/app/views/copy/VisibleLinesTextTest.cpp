#include "app/views/copy/VisibleLinesText.h"

#include <gtest/gtest.h>

#include <string>

#include "app/views/ViewTestDocument.h"
#include "app/views/rows/TailRowBuilder.h"
#include "core/text/utf/Utf.h"

namespace qv::app {
namespace {

// The rows a view of `maxRows` rows shows of `text`, wrapped at `wrapColumns` when that is not 0,
// starting at `topRow` of the first line; and what Copy Visible Lines makes of them.
std::u16string visibleCopyOf(const std::string& text, std::uint32_t wrapColumns, std::uint32_t maxRows,
                             std::uint32_t topRow = 0) {
  test::ViewTestDocument doc(text);
  if (wrapColumns > 0) doc.wrapAt(wrapColumns);
  doc.view.topRow = topRow;
  doc.view.topValid = true;
  doc.view.paused = true;
  RowDocument document;
  document.scanner = &doc.fixture.scanner;
  document.layouts = &doc.layouts;
  document.counts = &doc.counts;
  TailRowBuilder builder;
  TailRowCache rows;
  EXPECT_TRUE(builder.build(document, doc.view, maxRows, 80, rows));
  return visibleLinesText(doc.fixture.scanner, doc.layouts,
                          std::span<const VisibleRow>(rows.rows.data(), static_cast<std::size_t>(rows.count)),
                          doc.view.wraps(), doc.view.tabWidth);
}

TEST(VisibleLinesTextTest, RowsBecomeLinesAndAWrappedLineStaysOneLine) {
  struct Case {
    const char* name;
    std::string text;
    std::uint32_t wrap, rows, topRow;
    std::u16string expected;
  };
  const Case cases[] = {
      {"no wrap",
       "one\n\ttwo\nthr\x01"
       "ee\nfour\n",
       0, 3, 0, u"one\r\n\ttwo\r\nthr\u2401ee"},
      {"wrapped line joined", "abcdefghijklmnopqrst\nxy\n", 8, 10, 0, u"abcdefghijklmnopqrst\r\nxy"},
      {"wrap off, same text", "abcdefghijklmnopqrst\nxy\n", 0, 10, 0, u"abcdefghijklmnopqrst\r\nxy"},
      // The top row is the line's second piece: the copy starts there.
      {"top inside a line", "abcdefghijklmnopqrst\nxy\n", 8, 3, 1, u"ijklmnopqrst\r\nxy"},
      // The last visible row has more of its line below it.
      {"bottom inside a line", "ab\nabcdefghijklmnopqrst\n", 8, 2, 0, u"ab\r\nabcdefgh"},
      // A tab takes four columns on screen and one character in the copy.
      {"tab in a wrapped line", "\tabcdefghij\n", 8, 1, 0, u"\tabcd"},
      {"tab joined", "\tabcdefghij\n", 8, 5, 0, u"\tabcdefghij"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(visibleCopyOf(c.text, c.wrap, c.rows, c.topRow), c.expected)
        << c.name << ": " << toUtf8(visibleCopyOf(c.text, c.wrap, c.rows, c.topRow));
}

TEST(VisibleLinesTextTest, ARowWhoseBytesAreGoneGivesTheTextItShows) {
  test::ViewTestDocument doc("short\n");
  VisibleRow kept;
  kept.lineStart = 0;
  kept.lineEnd = 5;
  kept.nextLine = 6;
  kept.text = u"short";
  VisibleRow gone;
  gone.lineStart = 6;
  gone.lineEnd = 40;  // painted before the file was cut
  gone.nextLine = 41;
  gone.text = u"a line no longer there";
  const VisibleRow rows[] = {kept, gone};
  EXPECT_EQ(visibleLinesText(doc.fixture.scanner, doc.layouts, rows, false, 4),
            u"short\r\na line no longer there");
}

}  // namespace
}  // namespace qv::app
