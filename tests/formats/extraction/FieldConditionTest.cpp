/*
 * Checks conditions on record fields, from their text to their answer. parseFieldCondition splits
 * a text into field, operator and value; the comparison helpers then judge one value, while
 * conditionMatchedField and test look up the field in a ParsedRecord first. Both lookups also
 * report the field that matched, but they differ when a condition holds because the field is
 * absent. The records are built by hand, with offsets into a line that must outlive the checks.
 */
#include "formats/extraction/FieldCondition.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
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
  // The first operator splits the text: "query = a=b&c=d" keeps the later signs in its value, and
  // "contains" wins over the = that follows it. A pair of quotes is taken off, so 'O Brien' loses
  // its quotes, but a lone quote has no partner and stays as the value.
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
    // Stops the test here, since the lines below read through the result.
    ASSERT_TRUE(condition) << toUtf8(c.text);
    EXPECT_EQ(condition->field, c.field) << toUtf8(c.text);
    EXPECT_EQ(condition->op, c.op) << toUtf8(c.text);
    EXPECT_EQ(condition->value, c.value) << toUtf8(c.text);
  }
  // Refused because a part is missing: "level" has no operator, while "= 5" and " is null" have no
  // field name. The word "exists" alone is not taken as an operator either.
  for (std::u16string_view text : {u"exists", u"= 5", u"level", u"", u"   ", u" is null"}) {
    EXPECT_FALSE(parseFieldCondition(text)) << toUtf8(text);
  }
}

TEST(FieldConditionTest, TextComparisonsAndNumbers) {
  EXPECT_TRUE(compareConditionText(FieldConditionOp::EndsWith, u"timeout", u"out"));
  EXPECT_FALSE(compareConditionText(FieldConditionOp::Contains, u"Timeout", u"time"));
  // Order operators do not hold on plain text, even where the characters would sort that way;
  // ordering needs the number reading checked below.
  EXPECT_FALSE(compareConditionText(FieldConditionOp::Greater, u"5", u"4"));

  EXPECT_EQ(parseConditionNumber(u" 500 "), 500);
  EXPECT_EQ(parseConditionNumber(u"1.5e3"), 1500);
  EXPECT_EQ(parseConditionNumber(u"-0.25"), -0.25);
  // Stricter than parseStrictNumber, which accepts a leading plus. A unit after the number, a
  // value beyond the range of a double and a digit outside ASCII are refused as well.
  for (std::u16string_view text : {u"5 ms", u"1e400", u"", u"+5", u"\u0665"}) {
    EXPECT_FALSE(parseConditionNumber(text)) << toUtf8(text);
  }
  // Sixty-five ones are about 1.1e64, well within a double, so it is the length of the text that
  // is refused and not its size.
  EXPECT_FALSE(parseConditionNumber(std::u16string(65, u'1')));

  // Equality without case lowers both sides unit by unit, past ASCII by the case library (the Kelvin sign
  // lowers to k); != is its opposite.
  struct Case {
    std::u16string_view value;
    std::u16string_view operand;
    bool equal;
  };
  // The last row guards the lowering: [ and { lie 32 apart, just as A and a do, so adding 32 to
  // units that are not letters would make them equal.
  const Case cases[] = {
      {u"ERROR", u"error", true},
      {u"Error", u"eRRor", true},
      {u"ERRORS", u"error", false},
      {u"\u00C9T\u00C9", u"\u00E9t\u00E9", true},
      {u"\u212Aafka", u"kafka", true},
      {u"kafka", u"\u212Aafka", true},
      {u"", u"", true},
      {u"x", u"", false},
      {u"[", u"{", false},
  };
  for (const Case& c : cases) {
    FieldCondition equals{u"level", FieldConditionOp::Equals, std::u16string(c.operand)};
    FieldCondition differs{u"level", FieldConditionOp::NotEquals, std::u16string(c.operand)};
    // The last argument is the case flag; false ignores case.
    EXPECT_EQ(conditionTextMatches(equals, c.value, false), c.equal) << toUtf8(c.value);
    EXPECT_EQ(conditionTextMatches(differs, c.value, false), !c.equal) << toUtf8(c.value);
  }
}

TEST(FieldConditionTest, ConditionsHoldOverRecordFields) {
  ParsedRecord record;
  std::u16string_view text = u"ERROR 503 Timeout";
  // The first pair of offsets is the name's and is empty here, because the line holds no names;
  // the second pair marks the value, so 0 to 5 is "ERROR".
  record.addField(text, u"level", 0, 0, 0, 5);
  record.addField(text, u"status", 0, 0, 6, 9);
  record.addField(text, u"message", 0, 0, 10, 17);
  // This value stands nowhere in the line, so the record has to own it. The Null type set next is
  // what "is null" asks about.
  record.addOwnedField(u"trace", u"null");
  record.fields.back().type = ValueType::Null;
  record.fields[0].note = u"failure";  // the value's meaning

  struct Case {
    std::u16string_view condition;
    bool holds;
  };
  // An absent field satisfies no comparison, not even !=, and it is not "not null" either. Of the
  // rows that name an absent field, only "not exists" holds.
  const Case kCases[] = {
      {u"level = error", true},    // ignoring case
      {u"level = failure", true},  // by the value's meaning
      {u"level != error", false},       {u"level != WARN", true},           {u"missing != x", false},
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
  // The condition holds, but there is no field to point at. The answer is a field without a name,
  // so that null can keep meaning "does not hold". The parsed condition is a temporary that is
  // gone after this line, so the pointer must not lead into it.
  const RecordField* none = conditionMatchedField(*parseFieldCondition(u"other missing"), record);
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->name.empty());

  FieldCondition exact{u"level", FieldConditionOp::Equals, u"error"};
  EXPECT_FALSE(conditionTextMatches(exact, u"ERROR", true));
  EXPECT_TRUE(conditionTextMatches(exact, u"ERROR", false));
  // Ending without regard to case must work beyond ASCII, both at the end of a long value and
  // where the value is exactly as long as the operand.
  FieldCondition tail{u"m", FieldConditionOp::EndsWith, u"\u00C9T\u00C9"};
  EXPECT_TRUE(conditionTextMatches(tail, std::u16string(5'000, u'x') + u"\u00E9t\u00E9", false));
  EXPECT_TRUE(conditionTextMatches(tail, u"\u00E9t\u00E9", false));
}

TEST(FieldConditionTest, SearchTestFindsTheFieldAndComparesAsTheSearchDoes) {
  ParsedRecord record;
  std::u16string_view text = u"Level=ERROR lvl=CRITICAL code= 503  severity=WARN x=b";
  record.addField(text, u"Level", 0, 5, 6, 11);
  record.addField(text, u"lvl", 12, 15, 16, 24, SemanticRole::Severity);
  // The range 30 to 35 takes in a blank on both sides of 503, which the number comparison has to
  // trim.
  record.addField(text, u"code", 25, 29, 30, 35);
  record.addField(text, u"severity", 36, 44, 45, 49);
  record.addField(text, u"x", 50, 51, 52, 53);
  record.fields.back().note = u"a";  // a second rendering of the value
  ParsedRecord severityOnly;
  std::u16string_view other = u"lvl=ERROR";
  // Here only the role makes the field a severity; no field bears that name.
  severityOnly.addField(other, u"lvl", 0, 3, 4, 9, SemanticRole::Severity);

  struct Case {
    std::u16string_view condition;
    bool matchCase;
    const ParsedRecord* record;
    bool holds;
  };
  // Ordering a severity compares ranks in which a lower number is graver: CRITICAL at 2 passes
  // "lvl <= error", and ERROR passes "severity <= 3". An operand that is no number, such as abc,
  // fails on an ordinary field.
  const Case kCases[] = {
      {u"level = error", false, &record, true},
      {u"level = error", true, &record, false},
      {u"level = ERROR", true, &record, true},
      {u"code >= 500", false, &record, true},  // blanks around the value are trimmed
      {u"code >= abc", false, &record, false},
      {u"severity = ERROR", false, &severityOnly, true},  // by role
      {u"severity <= error", false, &severityOnly, true},
      {u"severity <= 3", false, &severityOnly, true},
      {u"severity = WARN", false, &record, true},  // a field named severity wins over the role
      {u"lvl <= error", false, &record, true},     // CRITICAL is 2
      {u"x != a", false, &record, false},          // the second text equals
      {u"x = a", false, &record, true},
      {u"user != bob", false, &record, false},  // no field
      {u"user missing", false, &record, true},
  };
  for (const auto& c : kCases) {
    auto condition = parseFieldCondition(c.condition);
    ASSERT_TRUE(condition) << toUtf8(c.condition);
    // In this path the case flag travels inside the condition, where conditionTextMatches takes it
    // as an argument.
    condition->matchCase = c.matchCase;
    // Starts at a real field so that the null expected below proves test cleared the pointer;
    // starting from null would hide a pointer left untouched.
    const RecordField* matched = &record.fields[0];
    EXPECT_EQ(condition->test(*c.record, &matched), c.holds) << toUtf8(c.condition);
    // Unlike conditionMatchedField, test reports an absent field as null, so callers must go by
    // the returned bool and not by the pointer.
    if (condition->op == FieldConditionOp::NotExists || !c.holds) {
      EXPECT_EQ(matched, nullptr) << toUtf8(c.condition);
    }
  }
  const RecordField* matched = nullptr;
  ASSERT_TRUE(parseFieldCondition(u"code >= 500")->test(record, &matched));
  EXPECT_EQ(matched, &record.fields[2]);
  // A number read beforehand stands in for the condition's own value.
  EXPECT_FALSE(parseFieldCondition(u"code >= 500")->test(record, nullptr, 600.0));
}

TEST(FieldConditionTest, NullIsAValueKindNotAnEmptyText) {
  ParsedRecord record;
  record.addOwnedField(u"user", u"null");
  record.fields.back().type = ValueType::Null;
  // An empty text keeps the type addOwnedField gave it, so it counts as present and not null.
  record.addOwnedField(u"name", u"");
  EXPECT_TRUE(parseFieldCondition(u"user is null")->test(record));
  EXPECT_FALSE(parseFieldCondition(u"name is null")->test(record));
  EXPECT_TRUE(parseFieldCondition(u"name is not null")->test(record));
}

}  // namespace
}  // namespace qv
