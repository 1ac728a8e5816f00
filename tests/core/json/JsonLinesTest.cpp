/*
 * Tests the reader for flat JSON objects, its typed lookups, and the lenient decoder from UTF-8 to
 * UTF-16. parseFlatJsonObject turns one line into a map of scalars, and the jsonLine functions
 * fetch a member only if it has the kind asked for. parseFlatJsonLine reads the same form but
 * treats repeated keys differently.
 */
#include "core/json/JsonLines.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

TEST(JsonLinesTest, ReadsFlatObjectsOfScalars) {
  // One line with each scalar kind, blanks around the tokens and a line end behind the object. The
  // reader is looser than JSON in places: 007 is read as 7, and the bytes FF FE pass through
  // although they are not UTF-8. The escaped pair d83d de00 becomes one character of four bytes.
  const auto members = parseFlatJsonObject(
      " {\"t\":\"a\\\"b\\u00e9\\ud83d\\ude00\", \"n\" : 007 ,\"neg\":-9223372036854775808,"
      "\"on\":true,\"off\":false,\"none\":null,\"raw\":\"\xff\xfe\"}\r\n",
      true);
  ASSERT_TRUE(members) << members.error().context;
  EXPECT_EQ(members->size(), 7u);
  EXPECT_EQ(jsonLineText(*members, "t"), "a\"b\xc3\xa9\xf0\x9f\x98\x80");
  EXPECT_EQ(jsonLineInteger(*members, "n"), 7);
  EXPECT_EQ(jsonLineInteger(*members, "neg"), INT64_MIN);
  // A negative number is no answer here, even though the plain integer lookup returns it.
  EXPECT_EQ(jsonLineNonNegative(*members, "neg"), std::nullopt);
  EXPECT_EQ(jsonLineNonNegative(*members, "n"), 7);
  EXPECT_EQ(jsonLineText(*members, "n"), std::nullopt);  // wrong kind
  EXPECT_EQ(jsonLineInteger(*members, "t"), std::nullopt);
  EXPECT_EQ(jsonLineText(*members, "missing"), std::nullopt);
  EXPECT_TRUE(members->at("on").flag);
  EXPECT_EQ(members->at("off").kind, FlatJsonValue::Kind::Flag);
  EXPECT_FALSE(members->at("off").flag);
  EXPECT_EQ(members->at("none").kind, FlatJsonValue::Kind::Null);
  EXPECT_EQ(jsonLineText(*members, "raw"), "\xff\xfe");  // high bytes copied unchecked

  const auto empty = parseFlatJsonObject(" { } ", true);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(JsonLinesTest, RefusesWhatIsNotAFlatObject) {
  struct Case {
    const char* text;
    const char* context;
  };
  // The context tells how far the reader came: no opening brace, a bad member, a bad separator, or
  // text after the end. "trues" fails at the separator because true has already been read when the
  // s turns up. The two long numbers lie one step outside the range of int64_t on either side.
  constexpr Case kCases[] = {
      {"", "json: expected object"},
      {"[1]", "json: expected object"},
      {"{} x", "json: trailing data"},
      {"{\"a\":1} }", "json: trailing data"},
      {"{\"a\":1.5}", "json: malformed member"},
      {"{\"a\":1e3}", "json: malformed member"},
      {"{\"a\":9223372036854775808}", "json: malformed member"},
      {"{\"a\":-9223372036854775809}", "json: malformed member"},
      {"{\"a\":-}", "json: malformed member"},
      {"{\"a\":{}}", "json: malformed member"},
      {"{\"a\":[]}", "json: malformed member"},
      {"{\"a\":\"\\udc00\"}", "json: malformed member"},
      {"{\"a\":\"\\ud800\"}", "json: malformed member"},
      {"{\"a\":\"\\ud800\\u0041\"}", "json: malformed member"},
      {"{\"a\":\"\\x\"}", "json: malformed member"},
      {"{\"a\":\"tab\there\"}", "json: malformed member"},
      {"{\"a\":\"open", "json: malformed member"},
      {"{\"a\" 1}", "json: malformed member"},
      {"{a:1}", "json: malformed member"},
      {"{\"a\":1,}", "json: malformed member"},
      {"{\"a\":trues}", "json: expected , or }"},
      {"{\"a\":1 \"b\":2}", "json: expected , or }"},
      {"{\"a\":1", "json: expected , or }"},
      {"{\"a\":1,\"a\":2}", "json: duplicate key"},
  };
  for (const auto& c : kCases) {
    const auto result = parseFlatJsonObject(c.text, true);
    ASSERT_FALSE(result) << c.text;
    EXPECT_EQ(result.error().kind, ErrorKind::InvalidData) << c.text;
    EXPECT_EQ(result.error().code, 0u) << c.text;
    EXPECT_STREQ(result.error().context, c.context) << c.text;
  }
}

TEST(JsonLinesTest, JournalLinesKeepTheLastOfRepeatedKeys) {
  // The later value replaces the earlier one together with its kind: "a" ends as the text "two",
  // so the integer lookup finds nothing.
  const auto members = parseFlatJsonLine("{\"a\":1,\"b\":\"x\",\"a\":\"two\"}");
  ASSERT_TRUE(members);
  EXPECT_EQ(jsonLineText(*members, "a"), "two");
  EXPECT_EQ(jsonLineInteger(*members, "a"), std::nullopt);
}

TEST(JsonLinesTest, DecodesUtf8LenientlyByteByByte) {
  struct Case {
    const char* bytes;
    std::u16string_view text;
  };
  // Each byte that cannot be decoded gives one U+FFFD, and reading goes on at the very next byte.
  // So C3 28 gives U+FFFD and "(", and the cut-off E2 82 gives two.
  constexpr Case kCases[] = {
      {"plain", u"plain"},
      {"\xc3\xa9\xe4\xb8\xad", u"\u00e9\u4e2d"},
      {"\xf0\x9f\x98\x80", u"\U0001F600"},
      {"\xc3\x28", u"\xFFFD("},
      {"\xe2\x82", u"\xFFFD\xFFFD"},
      {"\xc0\x80", u"\xFFFD\xFFFD"},                      // overlong
      {"\xe0\x80\xaf", u"\xFFFD\xFFFD\xFFFD"},            // overlong
      {"\xed\xa0\x80", u"\xFFFD\xFFFD\xFFFD"},            // an encoded surrogate
      {"\xf4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},  // above U+10FFFF
      {"\xf8\x88\x80\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD"},
      {"\xe2\x28\xa1", u"\xFFFD(\xFFFD"},  // the bytes after a bad lead are read again
      {"a\x80z", u"a\xFFFDz"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(utf8ToWideLenient(c.bytes), c.text) << c.bytes;
  }
  // The length is passed explicitly because a plain C string would end at the zero byte, which
  // must come through as a character.
  EXPECT_EQ(utf8ToWideLenient(std::string_view("a\0b", 3)), std::u16string(u"a\0b", 3));
}

}  // namespace
}  // namespace qv
