/*
 * Checks which parts of a line are coloured and with which kind of span. One route goes through a
 * format context, which colours a single line by its fields or by a highlighter; the other calls
 * the markup colouring directly and carries its state from line to line. Both turn spans into
 * pairs of text and kind number, so expectations read as the coloured words in order. Text that is
 * missing from an expected list must have no span.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/JsonTokenizer.h"
#include "formats/colouring/MarkupLineColouring.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"

namespace qv {
namespace {

// Holds the covered text in place of offsets, so a failed comparison shows words and not
// positions. The text is a copy and does not depend on the line it was cut from.
struct Span {
  std::u16string text;
  int kind;
  friend bool operator==(const Span&, const Span&) = default;
};

// Starts each call with a fresh markup state, which suits a line that stands alone. Lines that
// depend on the ones before go through markupLines instead.
std::vector<Span> spansOf(const FormatContext& context, std::u16string_view line) {
  MarkupState markup;
  ParsedRecord scratch;
  std::vector<JsonSpan> spans;
  context.lineSpans(line, markup, scratch, spans);
  std::vector<Span> out;
  for (const JsonSpan& s : spans)
    out.push_back({std::u16string(line.substr(s.start, s.end - s.start)), static_cast<int>(s.kind)});
  return out;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Span.
// The text is narrowed unit by unit, which is readable only for ASCII.
void PrintTo(const Span& span, std::ostream* os) {
  *os << '{' << std::string(span.text.begin(), span.text.end()) << ',' << span.kind << '}';
}

TEST(LineSpansTest, FieldsGiveKeysValuesAndSeverityColours) {
  FormatContext logfmt = makeFormatContext(kFormatLogfmt, {}, {});
  // The message value stays uncoloured; numbers, literals and other strings each have their colour.
  EXPECT_EQ(spansOf(logfmt, u"level=error n=5 ok=true host=web msg=hi"), (std::vector<Span>{{u"level", 1},
                                                                                            {u"error", 6},
                                                                                            {u"n", 1},
                                                                                            {u"5", 3},
                                                                                            {u"ok", 1},
                                                                                            {u"true", 4},
                                                                                            {u"host", 1},
                                                                                            {u"web", 2},
                                                                                            {u"msg", 1}}));
  struct Case {
    std::u16string_view level;
    int kind;
  };
  // An unknown level word gets the same colour as "warn", not that of an ordinary string.
  for (Case c : {Case{u"warn", 7}, Case{u"info", 4}, Case{u"whatever", 7}, Case{u"crit", 6}}) {
    std::u16string line = u"level=" + std::u16string(c.level);
    // Index 1 is the value, since the key "level" is the first span.
    EXPECT_EQ(spansOf(logfmt, line)[1], (Span{std::u16string(c.level), c.kind}));
  }
}

TEST(LineSpansTest, TimestampCoversTheDateAndTimeColumns) {
  FormatContext iis = makeFormatContext(kFormatIis, u"#Fields: date time c-ip sc-status\n", {});
  // The date and time columns are joined into one span, with the space between them included.
  EXPECT_EQ(spansOf(iis, u"2024-03-11 08:00:00 10.0.0.1 404"),
            (std::vector<Span>{{u"2024-03-11 08:00:00", 15}, {u"10.0.0.1", 2}, {u"404", 3}}));
  // A directive line is coloured whole and not split into columns.
  EXPECT_EQ(spansOf(iis, u"#Fields: date time"), (std::vector<Span>{{u"#Fields: date time", 12}}));
}

TEST(LineSpansTest, LinesWithoutSpans) {
  FormatContext csv = makeFormatContext(kFormatCsv, u"a,b\n", {});
  // An overlong line gets no spans at all, though its digits would read as a number.
  EXPECT_TRUE(spansOf(csv, std::u16string(70'000, u'1')).empty());
  EXPECT_TRUE(spansOf(csv, u"").empty());
  // Plain text stays uncoloured even where it looks like logfmt.
  EXPECT_TRUE(spansOf(makeFormatContext(kFormatText, {}, {}), u"level=error 5").empty());
}

TEST(LineSpansTest, HighlightersColourJsonYamlAndMarkup) {
  // The key is the second span because the brace before it has one of its own.
  EXPECT_EQ(spansOf(makeFormatContext(kFormatJsonl, {}, {}), u"{\"a\":1}").at(1), (Span{u"\"a\"", 1}));
  EXPECT_EQ(spansOf(makeFormatContext(kFormatYaml, {}, {}), u"key: 12").at(0), (Span{u"key", 1}));
  EXPECT_EQ(spansOf(makeFormatContext(kFormatXml, {}, {}), u"<a x=\"1\">t</a>"),
            (std::vector<Span>{{u"<", 8},
                               {u"a", 9},
                               {u"x", 10},
                               {u"=", 5},
                               {u"\"1\"", 11},
                               {u">", 8},
                               {u"</", 8},
                               {u"a", 9},
                               {u">", 8}}));
}

// Colours consecutive lines with one shared state and returns one row for each line, empty rows
// included, so a row's index equals its line's index.
std::vector<std::vector<Span>> markupLines(MarkupMode mode,
                                           std::initializer_list<std::u16string_view> lines) {
  // Declared outside the loop on purpose: a fresh state for each line would lose an open comment,
  // tag or quote.
  MarkupState state;
  std::vector<std::vector<Span>> out;
  for (std::u16string_view line : lines) {
    std::vector<JsonSpan> spans;
    colorizeMarkup(line, mode, state, spans);
    // The reference is used only until the end of this pass, because the next emplace_back may
    // move the rows.
    auto& row = out.emplace_back();
    for (const JsonSpan& s : spans)
      row.push_back({std::u16string(line.substr(s.start, s.end - s.start)), static_cast<int>(s.kind)});
  }
  return out;
}

TEST(LineSpansTest, MarkupStateCarriesOverLines) {
  // Three constructs stay open across a line end, one after the other: a comment over the first
  // three lines, the tag "<b" from the third on, and a quoted value from the fourth to the fifth.
  auto xml = markupLines(MarkupMode::Xml, {u"a <!-- one", u"two", u"three --> <b", u"  c='x", u"y' d=e>",
                                           u"<![CDATA[<p>]]><?pi x?>"});
  EXPECT_EQ(xml[0], (std::vector<Span>{{u"<!-- one", 12}}));
  EXPECT_EQ(xml[1], (std::vector<Span>{{u"two", 12}}));
  EXPECT_EQ(xml[2], (std::vector<Span>{{u"three -->", 12}, {u"<", 8}, {u"b", 9}}));
  // The unfinished value is coloured up to the end of the line, and its quote stays open for the
  // next one.
  EXPECT_EQ(xml[3], (std::vector<Span>{{u"c", 10}, {u"=", 5}, {u"'x", 11}}));
  EXPECT_EQ(xml[4], (std::vector<Span>{{u"y'", 11}, {u"d", 10}, {u"=", 5}, {u"e", 11}, {u">", 8}}));
  // A CDATA section is one span, so the "<p>" inside opens no tag.
  EXPECT_EQ(xml[5], (std::vector<Span>{{u"<![CDATA[<p>]]>", 14}, {u"<?pi x?>", 15}}));

  // The content of an HTML script is raw text: its "<" opens no tag until the script's end tag.
  auto html = markupLines(MarkupMode::Html, {u"<SCRIPT>if (a<b) {", u"}</script><p>"});
  // Three spans only: the code after the tag has none.
  EXPECT_EQ(html[0], (std::vector<Span>{{u"<", 8}, {u"SCRIPT", 9}, {u">", 8}}));
  EXPECT_EQ(html[1],
            (std::vector<Span>{{u"</", 8}, {u"script", 9}, {u">", 8}, {u"<", 8}, {u"p", 9}, {u">", 8}}));
  auto asXml = markupLines(MarkupMode::Xml, {u"<script>a<b>"});
  // XML knows no raw script content, so "<b>" is a tag here too, and two tags of three spans each
  // make six.
  EXPECT_EQ(asXml[0].size(), 6u);
}

// A "<" that opens nothing is an error in XML and plain text in HTML; entity references have a style
// of their own, a long or unfinished one none; a "<" inside a tag is an error in both.
TEST(LineSpansTest, MarkupStrayAngleBracketsAndEntities) {
  EXPECT_EQ(markupLines(MarkupMode::Xml, {u"a < b &amp; &#160; &x"})[0],
            (std::vector<Span>{{u"<", 6}, {u"&amp;", 13}, {u"&#160;", 13}}));
  EXPECT_EQ(markupLines(MarkupMode::Html, {u"a < b &lt;"})[0], (std::vector<Span>{{u"&lt;", 13}}));
  EXPECT_TRUE(markupLines(MarkupMode::Xml, {u"&" + std::u16string(32, u'a') + u";"})[0].empty());
  // The stray bracket does not end the open tag, so "b" is coloured as an attribute name (10) and
  // not as a tag name (9).
  EXPECT_EQ(markupLines(MarkupMode::Xml, {u"<a <b>"})[0],
            (std::vector<Span>{{u"<", 8}, {u"a", 9}, {u"<", 6}, {u"b", 10}, {u">", 8}}));
}

}  // namespace
}  // namespace qv
