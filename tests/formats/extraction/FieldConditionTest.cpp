#include "formats/extraction/FieldCondition.h"

#include <gtest/gtest.h>

#include "core/text/Utf.h"
#include "formats/record/ParsedRecord.h"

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
  for (std::u16string_view text : {u"exists", u"= 5", u"level", u"", u"   ", u" is null"}) {
    EXPECT_FALSE(parseFieldCondition(text)) << toUtf8(text);
  }
}

TEST(FieldConditionTest, TextComparisonsAndNumbers) {
  EXPECT_TRUE(compareConditionText(FieldConditionOp::EndsWith, u"timeout", u"out"));
  EXPECT_FALSE(compareConditionText(FieldConditionOp::Contains, u"Timeout", u"time"));
  EXPECT_FALSE(compareConditionText(FieldConditionOp::Greater, u"5", u"4"));

  EXPECT_EQ(parseConditionNumber(u" 500 "), 500);
  EXPECT_EQ(parseConditionNumber(u"1.5e3"), 1500);
  EXPECT_EQ(parseConditionNumber(u"-0.25"), -0.25);
  for (std::u16string_view text : {u"5 ms", u"1e400", u"", u"+5", u"\u0665"}) {
    EXPECT_FALSE(parseConditionNumber(text)) << toUtf8(text);
  }
  EXPECT_FALSE(parseConditionNumber(std::u16string(65, u'1')));
}

TEST(FieldConditionTest, ConditionsHoldOverRecordFields) {
  ParsedRecord record;
  std::u16string_view text = u"ERROR 503 Timeout";
  record.addField(text, u"level", 0, 0, 0, 5);
  record.addField(text, u"status", 0, 0, 6, 9);
  record.addField(text, u"message", 0, 0, 10, 17);
  record.addOwnedField(u"trace", u"null");
  record.fields.back().type = ValueType::Null;
  record.fields[0].note = u"failure";  // the value's meaning

  struct Case {
    std::u16string_view condition;
    bool holds;
  };
  const Case kCases[] = {
      {u"level = error", true},    // ignoring case
      {u"level = failure", true},  // by the value's meaning
      {u"level != error", false},       {u"level != WARN", true},           {u"missing != x", true},
      {u"missing = x", false},          {u"status >= 500", true},           {u"status < 500", false},
      {u"message > 5", false},  // not a number
      {u"message contains TIME", true}, {u"message startswith out", false}, {u"message endswith OUT", true},
      {u"severity = ERROR", true},  // a role key finds the field
      {u"status exists", true},         {u"status missing", false},         {u"missing not exists", true},
      {u"trace is null", true},         {u"trace is not null", false},      {u"missing is not null", false},
  };
  for (const auto& c : kCases) {
    auto condition = parseFieldCondition(c.condition);
    ASSERT_TRUE(condition) << toUtf8(c.condition);
    EXPECT_EQ(conditionMatchedField(*condition, record) != nullptr, c.holds) << toUtf8(c.condition);
  }
  EXPECT_EQ(conditionMatchedField(*parseFieldCondition(u"status = 503"), record), &record.fields[1]);
  const RecordField* none = conditionMatchedField(*parseFieldCondition(u"other missing"), record);
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->name.empty());

  FieldCondition exact{u"level", FieldConditionOp::Equals, u"error"};
  EXPECT_FALSE(conditionTextMatches(exact, u"ERROR", true));
  EXPECT_TRUE(conditionTextMatches(exact, u"ERROR", false));
  FieldCondition tail{u"m", FieldConditionOp::EndsWith, u"\u00C9T\u00C9"};
  EXPECT_TRUE(conditionTextMatches(tail, std::u16string(5'000, u'x') + u"\u00E9t\u00E9", false));
  EXPECT_TRUE(conditionTextMatches(tail, u"\u00E9t\u00E9", false));
}

}  // namespace
}  // namespace qv
