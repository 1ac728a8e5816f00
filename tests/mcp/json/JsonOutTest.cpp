#include "mcp/json/JsonOut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/json/JsonEscape.h"

namespace qv::mcp {
namespace {

TEST(JsonOutTest, SeparatesValuesAndMembersAtEachLevel) {
  JsonOut empty;
  empty.beginObject().endObject().beginArray().endArray();
  // Two values at the top level of one writer are separated too.
  EXPECT_EQ(empty.text, "{},[]");

  JsonOut out;
  out.beginObject()
      .intMember("a", -1)
      .key("list")
      .beginArray()
      .textValue("x")
      .beginObject()
      .endObject()
      .null()
      .endArray()
      .boolMember("b", false)
      .key("o")
      .beginObject()
      .numberMember("n", 0)
      .endObject()
      .textMember("t", "v")
      .member("w", u"\u00e9")
      .key("r")
      .raw("{\"ready\":[1]}")
      .key("d")
      .real(2.5)
      .endObject();
  EXPECT_EQ(out.text,
            "{\"a\":-1,\"list\":[\"x\",{},null],\"b\":false,\"o\":{\"n\":0},\"t\":\"v\",\"w\":\"\xc3\xa9\","
            "\"r\":{\"ready\":[1]},\"d\":2.5}");
}

TEST(JsonOutTest, WritesNumbersInFull) {
  JsonOut out;
  out.intValue(std::numeric_limits<std::int64_t>::min()).number(std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(out.text, "-9223372036854775808,18446744073709551615");
}

TEST(JsonOutTest, RealIsShortestRoundTripOrNull) {
  struct Case {
    double value;
    const char* text;
  };
  const Case kCases[] = {
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
      {0.1, "0.1"},
      {1, "1"},
      {2.5, "2.5"},
      {1e20, "1e+20"},
      {1e21, "1e+21"},
      {123456, "123456"},
      {1.0 / 3, "0.3333333333333333"},
      {5e-324, "5e-324"},
      {0.001, "0.001"},     // a tie with 1e-03 keeps the plain form
      {-0.0001, "-1e-04"},  // shorter than -0.0001
  };
  for (const Case& c : kCases) {
    JsonOut out;
    out.real(c.value);
    EXPECT_EQ(out.text, c.text) << c.text;
  }
}

TEST(JsonOutTest, EscapesTextForReadersOfAnswers) {
  JsonOut out;
  out.textValue(std::string("\t\r\f\b\"\\/\x1b\x7f") + '\0' + "\xe2\x80\xa8\xe2\x80\xa9");
  EXPECT_EQ(out.text, "\"\\t\\r\\f\\b\\\"\\\\/\\u001b\x7f\\u0000\\u2028\\u2029\"");
}

TEST(JsonOutTest, RepairsBrokenText) {
  struct Case {
    std::string utf8;
    std::string escaped;
  };
  const std::string kBad = "\xef\xbf\xbd";
  const Case kCases[] = {
      {"\xc0\xaf", kBad + kBad},                        // overlong "/"
      {"\xed\xa0\x80", kBad + kBad + kBad},             // encoded surrogate
      {"\xe2\x82", kBad + kBad},                        // cut short
      {"\xc3(", kBad + "("},                            // a lead byte without its continuation
      {"\xf4\x90\x80\x80", kBad + kBad + kBad + kBad},  // above U+10FFFF
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},         // a whole four-byte sequence
  };
  for (const Case& c : kCases) {
    std::string out;
    jsonEscapeUtf8(c.utf8, out);
    EXPECT_EQ(out, c.escaped);
  }

  std::string wide;
  jsonEscapeUtf16(std::u16string(u"a") + char16_t(0xDE00) + u"b" + char16_t(0xD83D) + u"c\U0001F600", wide);
  EXPECT_EQ(wide, "a" + kBad + "b" + kBad + "c\xf0\x9f\x98\x80");

  std::string quoted;
  appendJsonString(quoted, std::u16string_view(u"\u2029"));
  EXPECT_EQ(quoted, "\"\\u2029\"");
}

}  // namespace
}  // namespace qv::mcp
