/*
 * Checks the reading of one value mapping from JSON. readValueMapping takes a single extraction
 * object and the name of the member that holds it, and gives the extraction or a problem text that
 * begins with that name.
 */
#include "formats/extraction/ValueMapping.h"

#include <gtest/gtest.h>

#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "support/protocol/ParsedJson.h"

namespace qv {
namespace {

TEST(ValueMappingTest, ReadsOneExtractionObject) {
  auto mapping = readValueMapping(
      test::parsedJson(uR"({"input":"message","extract":"regex","pattern":"took (\\d+) ms","group":"1"})"),
      u"latency");
  ASSERT_TRUE(mapping);
  EXPECT_EQ(mapping->input, ExtractionInput::Message);
  EXPECT_EQ(mapping->extract, ExtractionMethod::Regex);
  EXPECT_EQ(mapping->pattern, u"took (\\d+) ms");
  // A capture can be chosen by its number, written as text, as well as by name.
  EXPECT_EQ(mapping->group, u"1");
}

TEST(ValueMappingTest, RefusalsCarryTheReadersMessageOrTheMembersName) {
  struct Case {
    std::u16string_view json;
    std::u16string_view message;
  };
  // The first two rows are objects and get the field reader's own message. The others are not
  // objects, and even a list of good extractions is refused, since a mapping is exactly one.
  const Case cases[] = {
      {uR"({"extract":"guess"})", u"latency: unknown extractor \"guess\""},
      {uR"({"index":-1})", u"latency: \"index\" must be a whole number from 0 to 1000000"},
      {u"42", u"latency: not a value mapping"},
      {u"[]", u"latency: not a value mapping"},  // the list reader would accept it and give nothing
      {uR"([{"field":"a"},{"field":"b"}])", u"latency: not a value mapping"},
  };
  for (const Case& c : cases) {
    auto mapping = readValueMapping(test::parsedJson(c.json), u"latency");
    ASSERT_FALSE(mapping) << toUtf8(c.json);
    EXPECT_EQ(mapping.problem(), c.message) << toUtf8(c.json);
  }
  EXPECT_FALSE(readValueMapping(test::parsedJson(u"true"), u"latency"));
}

}  // namespace
}  // namespace qv
