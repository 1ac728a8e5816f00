/*
 * Builds pages of rows from short texts and checks what lands in the row cache: texts, line
 * numbers, caret, highlights, styles and scroll fractions. RowsFixture ties a test document, its
 * layout and row counts and a growth history to the RowDocument that the builder reads. A test
 * first sets up the view and the document, then calls build, then reads the cache, so a setting
 * changed after a build shows up with the next one. Builder and cache live as long as the fixture,
 * which lets a second build meet the frame of the first.
 */
#include "app/views/rows/TailRowBuilder.h"

#include <gtest/gtest.h>

#include <string>

#include "app/views/ViewTestDocument.h"
#include "documents/session/DocumentSession.h"
#include "support/files/TempFolder.h"
// Qt's "slots" keyword is a macro here, and a format header has a member of that name.
#pragma push_macro("slots")
#undef slots
#include "formats/profile/FormatContext.h"
#pragma pop_macro("slots")

namespace qv::app {
namespace {

using test::ViewTestDocument;

// The document holds plain pointers to members of this same object, so a fixture has to stay where
// it was made: a copy would still point into the first one.
struct RowsFixture {
  explicit RowsFixture(std::string text, std::uint64_t maxLine = 1024)
      : doc(std::move(text), maxLine), growth(16) {
    document.scanner = &doc.fixture.scanner;
    document.layouts = &doc.layouts;
    document.counts = &doc.counts;
    document.growth = &growth;
    document.generation = 3;
    document.lineNumberAt = [](std::uint64_t position) -> std::optional<std::uint64_t> {
      if (position == 0) return 1;
      return std::nullopt;
    };
  }
  // A failed ASSERT leaves this function but not the test that called it, so the test's later
  // checks still run, on whatever the cache holds then.
  void build(std::uint32_t maxRows = 10, std::uint32_t visibleColumns = 80) {
    const Status built = builder.build(document, doc.view, maxRows, visibleColumns, cache);
    ASSERT_TRUE(built) << toUtf8(errorText(built.error()));
  }
  std::u16string text(std::size_t row) const { return cache.rows[row].text; }

  // Declared before the document that points to them, doc and growth are also destroyed after it.
  ViewTestDocument doc;
  GrowthHistory growth;
  RowDocument document;
  TailRowBuilder builder;
  TailRowCache cache;
};

TEST(TailRowBuilderTest, RowsCarryTextNumbersAndTheCaret) {
  RowsFixture f("one\n\ttwo\nthree");
  f.doc.placeAt(6);  // "t" of "two", after the tab
  f.build();
  ASSERT_EQ(f.cache.count, 3u);
  EXPECT_EQ(f.text(0), u"one");
  EXPECT_EQ(f.text(1), u"    two");  // the tab expands to the tab width
  EXPECT_EQ(f.text(2), u"three");
  EXPECT_EQ(f.cache.rows[2].lineNumber, 3u);
  EXPECT_TRUE(f.cache.rows[2].lineNumberKnown);
  EXPECT_EQ(f.cache.maxLineNumber, 3u);
  EXPECT_FALSE(f.cache.numbersPending);
  EXPECT_TRUE(f.cache.caretFound);
  EXPECT_EQ(f.cache.caretRow, 1u);
  // Offset 4 is the tab, 5 the "t" and 6 the "w". The tab fills columns 0 to 3 and "t" takes 4, so
  // the caret stands at column 5.
  EXPECT_EQ(f.cache.caretColumn, 5u);
  EXPECT_EQ(f.cache.caretLineNumber, 2u);
  // Measured after tab expansion: four spaces and "two" make 7, more than the 5 of "three".
  EXPECT_EQ(f.cache.maxTextLength, 7u);
  EXPECT_EQ(f.cache.generation, 3u);
}

TEST(TailRowBuilderTest, UnknownNumbersArePending) {
  RowsFixture f("one\ntwo\n");
  // With no number known even for position 0 there is nothing to count from, so the rows are still
  // built, but marked as waiting for their numbers.
  f.document.lineNumberAt = [](std::uint64_t) -> std::optional<std::uint64_t> { return std::nullopt; };
  f.build();
  EXPECT_TRUE(f.cache.numbersPending);
  EXPECT_FALSE(f.cache.rows[0].lineNumberKnown);
}

TEST(TailRowBuilderTest, AnIncompleteCharacterAtTheDataEndIsLeftOut) {
  // E2 opens a UTF-8 character of three bytes and 82 is its second; the third has not arrived. The
  // row stops before them and shows no replacement character.
  RowsFixture f("ok\nab\xE2\x82");
  f.build();
  ASSERT_EQ(f.cache.count, 2u);
  EXPECT_EQ(f.text(1), u"ab");
}

TEST(TailRowBuilderTest, ASelectionEndingAtALineStartShowsTheLineBreakOfTheLineBefore) {
  RowsFixture f("abc\ndef\n");
  f.doc.view.anchor = 1;
  f.doc.view.caret = 4;
  f.build();
  ASSERT_EQ(f.cache.rows[0].highlights.size(), 1u);
  // The text of the row ends at column 3; the span runs to 4 because offset 3, the line feed, is
  // selected as well. The caret at 4 is the first character of the next row, which therefore gets
  // no highlight.
  EXPECT_EQ(f.cache.rows[0].highlights[0], (HighlightSpan{1, 4, kSelectionHighlight}));
  EXPECT_TRUE(f.cache.rows[1].highlights.empty());
}

TEST(TailRowBuilderTest, SearchAndMarkedRangesAreHighlightedWithTheirKinds) {
  RowsFixture f("alpha beta\n");
  f.doc.view.searchStart = 6;
  f.doc.view.searchEnd = 10;
  f.doc.view.searchShown = true;
  f.doc.view.markStart = 0;
  f.doc.view.markEnd = 5;
  // The mark's kind is handed on unchanged as the third value of its span, and the mark comes
  // after the search hit in the list, although it starts further left.
  f.doc.view.markKind = 5;
  f.doc.view.markShown = true;
  f.build();
  const auto& highlights = f.cache.rows[0].highlights;
  ASSERT_EQ(highlights.size(), 2u);
  EXPECT_EQ(highlights[0], (HighlightSpan{6, 10, kSearchHighlight}));
  EXPECT_EQ(highlights[1], (HighlightSpan{0, 5, 5}));
}

TEST(TailRowBuilderTest, WrappedLinesBecomeRowsWithTheCaretBandAroundThem) {
  RowsFixture f("aaaa bbbb cccc\nx\n");
  // The first line has 14 characters and breaks after the blank at 10, so offset 12 is column 2 of
  // its second row.
  f.doc.wrapAt(10);
  f.doc.placeAt(12);
  f.doc.view.anchor = 3;
  f.build();
  ASSERT_EQ(f.cache.count, 3u);
  EXPECT_EQ(f.text(0), u"aaaa bbbb ");
  EXPECT_EQ(f.text(1), u"cccc");
  EXPECT_TRUE(f.cache.rows[1].continuation);
  EXPECT_TRUE(f.cache.rows[0].hasMore);
  EXPECT_EQ(f.cache.rows[1].startChar, 10u);
  EXPECT_EQ(f.cache.caretRow, 1u);
  EXPECT_EQ(f.cache.caretColumn, 2u);
  // The band covers both rows of the caret's line, not just the one the caret is in.
  EXPECT_EQ(f.cache.bandFirstRow, 0u);
  EXPECT_EQ(f.cache.bandLastRow, 1u);
  // The selection [3, 12) is cut at the row boundary and shifted to each row.
  EXPECT_EQ(f.cache.rows[0].highlights[0], (HighlightSpan{3, 10, kSelectionHighlight}));
  EXPECT_EQ(f.cache.rows[1].highlights[0], (HighlightSpan{0, 2, kSelectionHighlight}));
}

TEST(TailRowBuilderTest, ATopRowBeyondTheFirstLineShowsItsLastRowFirst) {
  RowsFixture f("aaaa bbbb cccc\nx\ny\nz\n");
  f.doc.wrapAt(10);
  f.doc.view.paused = true;
  f.doc.view.top = 0;
  f.doc.view.topValid = true;
  // The line at the top has two rows, 0 and 1, so a top row of 9 is held at 1, the last one.
  f.doc.view.topRow = 9;
  f.build(3);
  EXPECT_EQ(f.text(0), u"cccc");
  EXPECT_TRUE(f.cache.rows[0].continuation);
}

TEST(TailRowBuilderTest, AFollowingViewShowsTheLastPage) {
  RowsFixture f("1\n2\n3\n4\n5\n");
  f.build(2);
  ASSERT_EQ(f.cache.count, 2u);
  EXPECT_EQ(f.text(0), u"4");
  EXPECT_EQ(f.text(1), u"5");
  // The text has 10 bytes. The last two lines start at byte 6 and take 4, hence 0.6 and 0.4. The
  // feed after "5" opens no further row.
  EXPECT_DOUBLE_EQ(f.cache.topFraction, 0.6);
  EXPECT_DOUBLE_EQ(f.cache.visibleFraction, 0.4);
}

TEST(TailRowBuilderTest, StylesAreMappedThroughTheExpandedColumns) {
  RowsFixture f("\t{\"a\":1}\n");
  const FormatContext jsonl = makeFormatContext(kFormatJsonl, {}, {});
  f.document.format = &jsonl;
  f.build();
  const auto& styles = f.cache.rows[0].styles;
  ASSERT_FALSE(styles.empty());
  bool keyFound = false;
  for (const StyleSpan& span : styles) {
    if (span.style == static_cast<TextStyle>(JsonSpanKind::Key)) {
      keyFound = true;
      // In the source the key with its quotes is at 2 to 5; the tab grows from one column to four,
      // which moves both ends by 3.
      EXPECT_EQ(span.start, 5u);  // "\t{" takes columns 0 to 4
      EXPECT_EQ(span.end, 8u);
    }
  }
  EXPECT_TRUE(keyFound);
}

// A page built again takes its lines' texts from the last frame only while everything they came from
// stands: a new tab width, another format, and another format made at the very place of
// the one freed, are each shown at once.
TEST(TailRowBuilderTest, APageBuiltAgainShowsEveryChangeOfWhatItsTextsCameFrom) {
  RowsFixture f("\t{\"a\":1}\n\t{\"b\":2}\n");
  // Storage of its own, so that a second format can be made exactly where the first one was.
  alignas(FormatContext) unsigned char place[sizeof(FormatContext)];
  const auto formatAt = [&place](FormatKind kind) {
    auto* made = new (place) FormatContext(makeFormatContext(kind, {}, {}));
    // The deleter runs the destructor alone, since the storage belongs to the array above and must
    // not be freed.
    return std::shared_ptr<const FormatContext>(made,
                                                [](const FormatContext* gone) { gone->~FormatContext(); });
  };
  const auto keyStyled = [&f] {
    for (const StyleSpan& span : f.cache.rows[0].styles)
      if (span.style == static_cast<TextStyle>(JsonSpanKind::Key)) return true;
    return false;
  };
  std::shared_ptr<const FormatContext> format = formatAt(kFormatJsonl);
  f.document.format = format.get();
  f.document.formatOwner = format;
  f.build();
  ASSERT_EQ(f.text(0), u"    {\"a\":1}");
  EXPECT_TRUE(keyStyled());
  // Nothing has changed since the last build, so this one may take the texts it kept; they must
  // come with their styles.
  f.build();
  EXPECT_EQ(f.text(0), u"    {\"a\":1}");
  EXPECT_TRUE(keyStyled());

  f.doc.view.tabWidth = 2;
  f.build();
  EXPECT_EQ(f.text(0), u"  {\"a\":1}");

  const FormatContext* before = format.get();
  format.reset();
  format = formatAt(kFormatText);
  // Both formats have the same address, so comparing pointers could not tell them apart, and the
  // JSON key style would stay on a plain text row.
  ASSERT_EQ(format.get(), before);
  f.document.format = format.get();
  f.document.formatOwner = format;
  f.build();
  EXPECT_FALSE(keyStyled());

  format.reset();
  format = formatAt(kFormatJsonl);
  f.document.format = format.get();
  f.document.formatOwner = format;
  f.build();
  EXPECT_TRUE(keyStyled());
  f.document.formatOwner.reset();  // an owner not given: the text is made afresh, as it was
  f.build();
  EXPECT_TRUE(keyStyled());
  EXPECT_EQ(f.text(1), u"  {\"b\":2}");
  // The plain pointer is cleared before the format is let go, so that the next build does not read
  // a destroyed object.
  f.document.format = nullptr;
  format.reset();
  f.build();
  EXPECT_FALSE(keyStyled());
}

// A page that starts inside a comment opened lines above colours its first row as the comment, as the
// document's state at that line says; without the document's state the row starts outside it.
TEST(TailRowBuilderTest, TheFirstRowTakesTheMarkupStateOfTheLinesAbove) {
  test::TempFolder folder;
  const std::string path = folder.write("page.xml", "<a>\n<!-- start\nstill comment\n-->\n<b/>\n");
  DocumentOptions options;
  options.formatKind = kFormatXml;
  options.formatExplicit = true;
  auto session = createDocumentSession(1, utf8ToUtf16(path), options, nullptr, {});
  ASSERT_TRUE(session);
  DocumentSession& doc = **session;
  RowLayoutCache layouts;
  RowCountCache counts;
  RowDocument document;
  document.scanner = &doc.scanner();
  document.layouts = &layouts;
  document.counts = &counts;
  document.format = doc.format().get();
  document.markupStateAt = [&doc](std::uint64_t lineStart) { return doc.markupStateAt(lineStart); };
  // Builder and cache are new in each call, so the second answer cannot come from what the first
  // one kept.
  const auto firstRowIsComment = [&document] {
    TabView view;
    view.paused = true;
    view.topValid = true;
    // The first line takes bytes 0 to 3 and the second 4 to 14, feeds included.
    view.top = 15;  // "still comment"
    TailRowBuilder builder;
    TailRowCache cache;
    if (!builder.build(document, view, 2, 80, cache) || cache.count == 0) return false;
    EXPECT_EQ(cache.rows[0].text, u"still comment");
    const std::vector<StyleSpan>& styles = cache.rows[0].styles;
    return styles.size() == 1 && styles[0].style == TextStyle::Comment && styles[0].start == 0 &&
           styles[0].end == 13;
  };
  EXPECT_TRUE(firstRowIsComment());
  document.markupStateAt = nullptr;
  EXPECT_FALSE(firstRowIsComment());
}

TEST(TailRowBuilderTest, FixSeparatorsShowAsBars) {
  // The literal is split after the first separator because a hex escape takes in the hex digits
  // that follow: 35 would become part of it.
  RowsFixture f(
      "8=FIX.4.2\x01"
      "35=D\x01\n");
  const FormatContext fix = makeFormatContext(kFormatFix, {}, {});
  f.document.format = &fix;
  f.build();
  EXPECT_EQ(f.text(0), u"8=FIX.4.2|35=D|");
}

TEST(TailRowBuilderTest, ObservationTimesComeFromTheGrowthHistory) {
  RowsFixture f("old\nnew\n");
  // Bytes 4 to 8 are "new" and its feed. The line before them lies outside the recorded growth and
  // so has no time.
  f.growth.add(4, 8, 1'234'567);
  f.doc.view.showObservationTime = true;
  f.build();
  EXPECT_FALSE(f.cache.rows[0].observedAtKnown);
  EXPECT_TRUE(f.cache.rows[1].observedAtKnown);
  EXPECT_EQ(f.cache.rows[1].observedAt, 1'234'567);
}

TEST(TailRowBuilderTest, ALongLineShowsAWindowAroundTheHorizontalScroll) {
  std::string line;
  for (int i = 0; i < 20'000; ++i) line += "abcd";
  // The limit is raised from the default 1024 because the line has 80,000 characters.
  RowsFixture f("a\n" + line + "\n", 1 << 20);
  f.doc.view.hScroll = 1'000;
  f.doc.placeAt(2 + 1'004);
  f.build(10, 40);
  ASSERT_EQ(f.cache.count, 2u);
  const VisibleRow& row = f.cache.rows[1];
  // The window starts 8 columns before the scroll position of 1,000 and ends 8 after the 40
  // visible ones: 992 to 1,048, which is 56 characters. As 992 is a multiple of 4, it begins with
  // "abcd".
  EXPECT_EQ(row.startColumn, 992u);
  EXPECT_EQ(row.text.size(), 56u);
  EXPECT_EQ(row.text.substr(0, 4), u"abcd");
  EXPECT_TRUE(f.cache.followsScroll);
  EXPECT_EQ(f.cache.caretRow, 1u);
  EXPECT_EQ(f.cache.caretColumn, 1'004u);  // absolute in a long line
  EXPECT_EQ(f.cache.maxTextLength, 80'000u);
}

TEST(TailRowBuilderTest, RowEntriesAreReusedAndSwapped) {
  TailRowCache a;
  a.append().text = u"one";
  a.append().text = u"two";
  a.resetFrame(1);
  VisibleRow& reused = a.append();
  EXPECT_TRUE(reused.text.empty());
  // Entries outlive a reset and are filled again, so the size of rows can exceed the rows in use;
  // count tells how many those are.
  EXPECT_EQ(a.rows.size(), 2u);
  TailRowCache b;
  b.generation = 9;
  a.swap(b);
  EXPECT_EQ(a.generation, 9u);
  EXPECT_EQ(b.count, 1u);
}

}  // namespace
}  // namespace qv::app
