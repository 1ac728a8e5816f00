#include "documents/inspector/FieldConditionText.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"
#include "formats/extraction/FieldCondition.h"

namespace qv {
namespace {

TEST(FieldConditionTextTest, PlainValuesStayReadable) {
  EXPECT_EQ(fieldEqualsCondition(u"level", u"ERROR").value_or(u"?"), u"level = ERROR");
  EXPECT_EQ(fieldEqualsCondition(u"user.id", u"42").value_or(u"?"), u"user.id = 42");
  EXPECT_EQ(fieldExistsCondition(u"trace_id").value_or(u"?"), u"trace_id exists");
  EXPECT_EQ(fieldEqualsCondition(u"msg", u"").value_or(u"?"), u"msg = \"\"");
}

// Every value, however it is written, must read back as exactly "field equals value".
TEST(FieldConditionTextTest, AnyValueReadsBackWhole) {
  const std::u16string_view kValues[] = {
      u"a\"b",
      u"\"quoted\"",
      u"'single'",
      u"\"",
      u"'",
      u" padded ",
      u"\ttab",
      u"a = b",
      u"x >= 5",
      u"a!=b",
      u"<tag>",
      u"C:\\temp\\new",
      u"\\",
      u"ends\\",
      u"x exists",
      u"exists",
      u"y is not null",
      u"missing",
      u"a contains b",
      u"line1\nline2",
      u"\u00A0nbsp\u00A0",
      u"== twice",
      u"\"a\" and \"b\"",
      u"'mixed\"",
      u"-",
  };
  for (std::u16string_view value : kValues) {
    auto text = fieldEqualsCondition(u"field", value);
    ASSERT_TRUE(text) << toUtf8(value);
    auto parsed = parseFieldCondition(*text);
    ASSERT_TRUE(parsed) << toUtf8(*text);
    EXPECT_EQ(parsed->field, u"field") << toUtf8(*text);
    EXPECT_EQ(parsed->op, FieldConditionOp::Equals) << toUtf8(*text);
    EXPECT_EQ(parsed->value, value) << toUtf8(*text);
  }
}

// Field names cannot be quoted: a name that would change the condition is refused, never written.
TEST(FieldConditionTextTest, NamesThatWouldChangeTheConditionAreRefused) {
  struct Case {
    std::u16string_view name;
    bool equalsForm;
    bool existsForm;
  };
  const Case kCases[] = {
      {u"Order Id", true, true},  // blanks inside a name are fine
      {u"cs(User-Agent)", true, true},
      {u"", false, false},
      {u" lead", false, false},
      {u"trail ", false, false},
      {u"a=b", false, true},  // "a=b exists" still names the field a=b
      {u"a>b", false, true},
      {u"a!", true, true},
      {u"x contains", false, true},  // "x contains = v" would be a contains test
      {u"path startswith", false, true},
      {u"status is null", true, true},
      {u"flag not", true, false},  // "flag not exists" would test that "flag" is missing
  };
  for (const auto& c : kCases) {
    auto equals = fieldEqualsCondition(c.name, u"v");
    auto exists = fieldExistsCondition(c.name);
    if (equals) {
      auto parsed = parseFieldCondition(*equals);
      ASSERT_TRUE(parsed);
      EXPECT_EQ(parsed->field, c.name);
    }
    if (exists) {
      auto parsed = parseFieldCondition(*exists);
      ASSERT_TRUE(parsed);
      EXPECT_EQ(parsed->field, c.name);
      EXPECT_EQ(parsed->op, FieldConditionOp::Exists);
    }
    EXPECT_EQ(equals.has_value(), c.equalsForm) << toUtf8(c.name);
    EXPECT_EQ(exists.has_value(), c.existsForm) << toUtf8(c.name);
  }
}

}  // namespace
}  // namespace qv
