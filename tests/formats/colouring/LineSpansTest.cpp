#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/JsonTokenizer.h"
#include "formats/colouring/MarkupLineColouring.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"

namespace qv {
namespace {

struct Span {
  std::u16string text;
  int kind;
  friend bool operator==(const Span&, const Span&) = default;
};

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
  for (Case c : {Case{u"warn", 7}, Case{u"info", 4}, Case{u"whatever", 7}, Case{u"crit", 6}}) {
    std::u16string line = u"level=" + std::u16string(c.level);
    EXPECT_EQ(spansOf(logfmt, line)[1], (Span{std::u16string(c.level), c.kind}));
  }
}

TEST(LineSpansTest, TimestampCoversTheDateAndTimeColumns) {
  FormatContext iis = makeFormatContext(kFormatIis, u"#Fields: date time c-ip sc-status\n", {});
  EXPECT_EQ(spansOf(iis, u"2024-03-11 08:00:00 10.0.0.1 404"),
            (std::vector<Span>{{u"2024-03-11 08:00:00", 15}, {u"10.0.0.1", 2}, {u"404", 3}}));
  EXPECT_EQ(spansOf(iis, u"#Fields: date time"), (std::vector<Span>{{u"#Fields: date time", 12}}));
}

TEST(LineSpansTest, LinesWithoutSpans) {
  FormatContext csv = makeFormatContext(kFormatCsv, u"a,b\n", {});
  EXPECT_TRUE(spansOf(csv, std::u16string(70'000, u'1')).empty());
  EXPECT_TRUE(spansOf(csv, u"").empty());
  EXPECT_TRUE(spansOf(makeFormatContext(kFormatText, {}, {}), u"level=error 5").empty());
}

TEST(LineSpansTest, HighlightersColourJsonYamlAndMarkup) {
  EXPECT_EQ(spansOf(makeFormatContext(kFormatJsonl, {}, {}), u"{\"a\":1}").at(1), (Span{u"\"a\"", 1}));
  EXPECT_EQ(spansOf(makeFormatContext(kFormatYaml, {}, {}), u"key: 12").at(0), (Span{u"key", 1}));
  EXPECT_EQ(spansOf(makeFormatContext(kFormatXml, {}, {}), u"<a x=\"1\">t</a>"),
            (std::vector<Span>{{u"<", 5},
                               {u"a", 1},
                               {u"x", 4},
                               {u"=", 5},
                               {u"\"1\"", 2},
                               {u">", 5},
                               {u"</", 5},
                               {u"a", 1},
                               {u">", 5}}));
}

std::vector<std::vector<Span>> markupLines(MarkupMode mode,
                                           std::initializer_list<std::u16string_view> lines) {
  MarkupState state;
  std::vector<std::vector<Span>> out;
  for (std::u16string_view line : lines) {
    std::vector<JsonSpan> spans;
    highlightMarkupLine(line, mode, state, spans);
    auto& row = out.emplace_back();
    for (const JsonSpan& s : spans)
      row.push_back({std::u16string(line.substr(s.start, s.end - s.start)), static_cast<int>(s.kind)});
  }
  return out;
}

TEST(LineSpansTest, MarkupStateCarriesOverLines) {
  auto xml =
      markupLines(MarkupMode::Xml, {u"a <!-- one", u"two --> <b", u"  c='x", u"y'>", u"<![CDATA[<p>]]>"});
  EXPECT_EQ(xml[0], (std::vector<Span>{{u"<!-- one", 12}}));
  EXPECT_EQ(xml[1], (std::vector<Span>{{u"two -->", 12}, {u"<", 5}, {u"b", 1}}));
  EXPECT_EQ(xml[2], (std::vector<Span>{{u"c", 4}, {u"=", 5}, {u"'x", 2}}));
  EXPECT_EQ(xml[3], (std::vector<Span>{{u"y'", 2}, {u">", 5}}));
  EXPECT_EQ(xml[4], (std::vector<Span>{{u"<![CDATA[<p>]]>", 6}}));

  // The content of an HTML script is raw text: its "<" opens no tag until the script's end tag.
  auto html = markupLines(MarkupMode::Html, {u"<SCRIPT>if (a<b) {", u"}</script><p>"});
  EXPECT_EQ(html[0], (std::vector<Span>{{u"<", 5}, {u"SCRIPT", 1}, {u">", 5}}));
  EXPECT_EQ(html[1],
            (std::vector<Span>{{u"</", 5}, {u"script", 1}, {u">", 5}, {u"<", 5}, {u"p", 1}, {u">", 5}}));
  auto asXml = markupLines(MarkupMode::Xml, {u"<script>a<b>"});
  EXPECT_EQ(asXml[0].size(), 6u);
}

}  // namespace
}  // namespace qv
