/*
 * Compares encodeSearchText with the exact bytes expected for pairs of text and encoding, where
 * nullopt means the text has no exact form in that encoding.
 */
#include "search/matchers/SearchTextBytes.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

TEST(SearchTextBytesTest, TextBecomesTheSourcesBytesOrNothing) {
  using Bytes = std::vector<std::uint8_t>;
  struct Case {
    std::u16string_view text;
    TextEncoding encoding;
    std::optional<Bytes> expected;
  };
  const Case kCases[] = {
      {u"ab", {EncodingKind::Utf16Le}, Bytes{0x61, 0x00, 0x62, 0x00}},
      {u"ab", {EncodingKind::Utf16Be}, Bytes{0x00, 0x61, 0x00, 0x62}},
      {u"\u00E9", {EncodingKind::Utf8}, Bytes{0xC3, 0xA9}},
      {u"a\xD800", {EncodingKind::Utf8}, std::nullopt},  // a lone surrogate
      {u"", {EncodingKind::Utf8}, Bytes{}},
      {u"\u00E9", {EncodingKind::CodePage, 1252}, Bytes{0xE9}},
      {u"\u20AC", {EncodingKind::CodePage, 1252}, Bytes{0x80}},
      {u"\u0141", {EncodingKind::CodePage, 1252}, std::nullopt},  // not in the code page
      {u"\uFF21", {EncodingKind::CodePage, 1252}, std::nullopt},  // a full-width A has no best fit here
      {u"\u0141", {EncodingKind::CodePage, 1250}, Bytes{0xA3}},
      {u"\u00E9", {EncodingKind::CodePage, 65001}, Bytes{0xC3, 0xA9}},
      {u"a", {EncodingKind::CodePage, 4'000'000}, std::nullopt},  // no converter
  };
  for (const auto& c : kCases) {
    // Whole optionals are compared, so the empty text must give an empty byte list and not
    // nullopt. The trace names the encoding because one letter can differ by it: U+0141 is 0xA3 in
    // code page 1250 and has no byte in 1252.
    EXPECT_EQ(encodeSearchText(c.text, c.encoding), c.expected)
        << toUtf8(c.text) << " in " << toUtf8(encodingDisplayName(c.encoding));
  }
}

}  // namespace
}  // namespace qv
