// The container scanner of content detection and the lexer of coloured views.

#include <gtest/gtest.h>

#include <string>

#include "core/json/JsonScanner.h"
#include "core/json/JsonTokenizer.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// The verdict covers the whole text, so a bare scalar, a second container or a stray closing
// bracket after the first one fails just like a syntax error. Line breaks pass behind the
// container but not before it. Nesting has a fixed bound: 64 open brackets pass and 65 fail, even
// when every one of them is closed.
TEST(JsonScannerTest, AcceptsExactlyOneCompleteContainer) {
  struct Case {
    std::u16string text;
    bool accepted;
  };
  const Case cases[] = {
      {u" \uFEFF{\"a\":[1,-0.5e+3,\"x\\u00e9\",true,false,null,{}]} \r\n\t", true},
      {u"[]", true},
      {u"[0]", true},
      {u"{}", true},
      {u"1", false},
      {u"\"text\"", false},
      {u"", false},
      {u"{", false},
      {u"{\"a\":tru", false},   // incomplete
      {u"{\"a\":tru}", false},  // invalid literal
      {u"[01]", false},         // a digit after a leading zero
      {u"[1.]", false},
      {u"[-]", false},
      {u"{\"a\":1,}", false},
      {u"[1,]", false},
      {u"{\"a\" 1}", false},
      {u"{1:1}", false},
      {u"[\"\\x\"]", false},
      {u"[\"\\u12g4\"]", false},
      {u"[\"a\tb\"]", false},
      {u"{} {}", false},
      {u"[1]]", false},
      {u"\n[1]", false},  // only spaces, tabs and U+FEFF lead
      {std::u16string(64, u'[') + std::u16string(64, u']'), true},
      {std::u16string(65, u'[') + std::u16string(65, u']'), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::isJsonContainerText(c.text), c.accepted) << toUtf8(c.text);
  }
}

// A cut-off value and a broken one must stay apart, because a sample may simply end too early.
// "[tr" is Incomplete, since more text could still make it "true", while "[trux]" is Invalid. The
// depth bound comes first: 65 unclosed brackets are Invalid, not Incomplete.
TEST(JsonScannerTest, TellsCompleteCutOffAndInvalidValuesApartWithTheirPositions) {
  using O = JsonScanOutcome;
  struct Case {
    std::u16string text;
    O outcome;
    // Depends on the outcome: the text length for Incomplete, the index of the offending unit for
    // Invalid, and for Complete the first unit that is not whitespace behind the value, or 0 if
    // there is none. In "[1] x" that is index 4, the x.
    std::size_t position;
    bool trailing;
  };
  const Case cases[] = {
      {u"{\"a\":[1,2]}", O::Complete, 0, false},
      {u"{\"a\":1} \r\n", O::Complete, 0, false},
      {u"[1] x", O::Complete, 4, true},
      {u"{\"a\":[1,2", O::Incomplete, 9, false},  // a sample cut inside the value
      {u"[\"ab", O::Incomplete, 4, false},
      {u"[\"\\u00", O::Incomplete, 6, false},
      {u"[tr", O::Incomplete, 3, false},
      {u"[1e", O::Incomplete, 3, false},
      {u"[trux]", O::Invalid, 4, false},       // the first unit that breaks the literal
      {u"[\"a\x01\"]", O::Invalid, 3, false},  // the control character itself
      {u"[\"\\x\"]", O::Invalid, 3, false},    // the escaped letter
      {u"[\"\\u12g4\"]", O::Invalid, 6, false},
      {u"[01]", O::Invalid, 2, false},
      {u"{\"a\" 1}", O::Invalid, 5, false},
      {u"[1;2]", O::Invalid, 2, false},
      {std::u16string(65, u'['), O::Invalid, 64, false},
  };
  for (const auto& c : cases) {
    const JsonValueScan scan = scanJsonValue(c.text);
    EXPECT_EQ(scan.outcome, c.outcome) << toUtf8(c.text);
    EXPECT_EQ(scan.position, c.position) << toUtf8(c.text);
    EXPECT_EQ(scan.trailingText, c.trailing) << toUtf8(c.text);
  }
}

// A string counts as a Key when a colon follows, even across blanks, as the quoted name at 1 to 7
// with its colon at 9 shows. Neighbours of one kind become one span.
TEST(JsonTokenizerTest, SplitsTextIntoMergedSpans) {
  using K = JsonSpanKind;
  struct Case {
    std::u16string_view text;
    // Each span holds its start, its exclusive end and its kind. Blanks between tokens usually
    // belong to no span, which is why "1 2" gives two Number spans with a gap at index 1.
    std::vector<JsonSpan> spans;
  };
  const Case cases[] = {
      {u"{\"k\":tru}",
       {{0, 1, K::Punctuation},
        {1, 4, K::Key},
        {4, 5, K::Punctuation},
        {5, 8, K::Other},
        {8, 9, K::Punctuation}}},
      {u"12ab", {{0, 4, K::Other}}},
      {u"[\"open", {{0, 1, K::Punctuation}, {1, 6, K::Other}}},
      {u"{\"a\\\"b\" \t: -1.5e+3, \"v\",null,nully}",
       {{0, 1, K::Punctuation},
        {1, 7, K::Key},
        {9, 10, K::Punctuation},
        {11, 18, K::Number},
        {18, 19, K::Punctuation},
        {20, 23, K::String},
        {23, 24, K::Punctuation},
        {24, 28, K::Keyword},
        {28, 29, K::Punctuation},
        {29, 34, K::Other},
        {34, 35, K::Punctuation}}},
      {u"[]{}", {{0, 4, K::Punctuation}}},
      {u"1.\n-", {{0, 4, K::Other}}},  // an empty fraction, a line break and a lone minus merge
      {u"1 2", {{0, 1, K::Number}, {2, 3, K::Number}}},
  };
  for (const auto& c : cases) {
    std::vector<JsonSpan> spans;
    json::tokenizeJson(c.text, spans);
    EXPECT_EQ(spans, c.spans) << toUtf8(c.text);
  }
}

}  // namespace
}  // namespace qv
