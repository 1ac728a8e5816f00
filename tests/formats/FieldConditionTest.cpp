/*
 * Checks how the text of a condition is split into field, operator and value, and how its operands
 * are then compared as text or read as numbers. Both tests push literal inputs through free
 * functions and share no state. Unreadable input comes back as an empty result, so the accepting
 * loop asserts the result before it looks inside.
 */
#include "formats/FieldCondition.h"

#include <gtest/gtest.h>

#include "core/Utf.h"

namespace qv {
namespace {

TEST(FieldConditionTest, ParsesOperatorsAndValues) {
  using Op = FieldConditionOp;
  struct Case {
    std::u16string_view text;
    std::u16string_view field;
    Op op;
    std::u16string_view value;
  };
  // The first operator ends the field and the rest is the value, so "query = a=b&c=d" keeps its
  // later equals signs. A matching pair of quotes is dropped, while a lone quote stays as the
  // value.
  const Case kCases[] = {
      {u"level = ERROR", u"level", Op::Equals, u"ERROR"},
      {u"level=ERROR", u"level", Op::Equals, u"ERROR"},
      {u"  level  ==  ERROR ", u"level", Op::Equals, u"ERROR"},
      {u"status >= 500", u"status", Op::GreaterOrEqual, u"500"},
      {u"a<b", u"a", Op::Less, u"b"},
      {u"a != b", u"a", Op::NotEquals, u"b"},
      {u"query = a=b&c=d", u"query", Op::Equals, u"a=b&c=d"},
      {u"message CONTAINS time out", u"message", Op::Contains, u"time out"},
      {u"message contains a=b", u"message", Op::Contains, u"a=b"},
      {u"path StartsWith /api", u"path", Op::StartsWith, u"/api"},
      {u"name = 'O Brien'", u"name", Op::Equals, u"O Brien"},
      {u"name = '", u"name", Op::Equals, u"'"},
      {u"name = \"\"", u"name", Op::Equals, u""},
      {u"user.id exists", u"user.id", Op::Exists, u""},
      {u"user.id EXISTS", u"user.id", Op::Exists, u""},
      {u"trace is not null", u"trace", Op::IsNotNull, u""},
      {u"trace is null", u"trace", Op::IsNull, u""},
      {u"trace missing", u"trace", Op::NotExists, u""},
      {u"trace not exists", u"trace", Op::NotExists, u""},
      {u"trace does not exist", u"trace", Op::NotExists, u""},
  };
  for (const auto& c : kCases) {
    auto condition = parseFieldCondition(c.text);
    ASSERT_TRUE(condition) << toUtf8(c.text);
    EXPECT_EQ(condition->field, c.field) << toUtf8(c.text);
    EXPECT_EQ(condition->op, c.op) << toUtf8(c.text);
    EXPECT_EQ(condition->value, c.value) << toUtf8(c.text);
  }
  // Each text lacks a field, an operator or both; a bare "exists" does not count as an operator
  // without a field before it.
  for (std::u16string_view text : {u"exists", u"= 5", u"level", u"", u"   ", u" is null"}) {
    EXPECT_FALSE(parseFieldCondition(text)) << toUtf8(text);
  }
}

TEST(FieldConditionTest, TextComparisonsAndNumbers) {
  EXPECT_TRUE(compareConditionText(FieldConditionOp::EndsWith, u"timeout", u"out"));
  EXPECT_FALSE(compareConditionText(FieldConditionOp::Contains, u"Timeout", u"time"));
  // Greater does not hold between texts, even for "5" against "4".
  EXPECT_FALSE(compareConditionText(FieldConditionOp::Greater, u"5", u"4"));

  EXPECT_EQ(parseConditionNumber(u" 500 "), 500);
  EXPECT_EQ(parseConditionNumber(u"1.5e3"), 1500);
  EXPECT_EQ(parseConditionNumber(u"-0.25"), -0.25);
  // 1e400 is beyond the range of a double, and U+0665 is a digit outside ASCII.
  for (std::u16string_view text : {u"5 ms", u"1e400", u"", u"+5", u"\u0665"}) {
    EXPECT_FALSE(parseConditionNumber(text)) << toUtf8(text);
  }
  // The value, about 1.1e64, would fit a double, so it is the length of 65 digits that is refused.
  EXPECT_FALSE(parseConditionNumber(std::u16string(65, u'1')));
}

}  // namespace
}  // namespace qv
