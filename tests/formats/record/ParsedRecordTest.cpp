/*
 * Covers the record that parsers fill: typing and converting values, adding fields, finding them
 * again and clearing the record for reuse. Fields added with addField refer to ranges of the
 * source text, while addOwnedField and keep store text in a pool inside the record. That pool ties
 * the later tests together, because views into it must survive its growth and clear decides
 * whether its memory stays.
 */
#include "formats/record/ParsedRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

TEST(ParsedRecordTest, ClassifiesValues) {
  struct Case {
    std::u16string_view text;
    ValueType type;
  };
  // Words are matched by exact spelling: True and false are booleans, but TRUE and NULL stay
  // strings. Leading zeros are allowed in integers, a point needs a digit on just one side, and
  // exponents are not read as numbers.
  constexpr Case kCases[] = {
      {u"", ValueType::String},       {u"-", ValueType::String},     {u"+", ValueType::String},
      {u".", ValueType::String},      {u"1.2.3", ValueType::String}, {u"1e5", ValueType::String},
      {u"TRUE", ValueType::String},   {u"NULL", ValueType::String},  {u"1 000", ValueType::String},
      {u"007", ValueType::Integer},   {u"-12", ValueType::Integer},  {u"+3.5", ValueType::Number},
      {u"1.", ValueType::Number},     {u".5", ValueType::Number},    {u"True", ValueType::Boolean},
      {u"false", ValueType::Boolean}, {u"null", ValueType::Null},
  };
  for (const auto& c : kCases) EXPECT_EQ(classifyValue(c.text), c.type) << toUtf8(c.text);
}

TEST(ParsedRecordTest, ConvertsNumbers) {
  EXPECT_EQ(numberFromText(u"-42"), -42);
  EXPECT_EQ(numberFromText(u"+7"), 7);
  EXPECT_EQ(numberFromText(u"999999999999999"), 999999999999999.0);
  EXPECT_EQ(numberFromText(u"0.1"), 0.1);
  // Above 2^53 a double cannot hold every integer, so the result has to equal the nearest double,
  // as the literal does.
  EXPECT_EQ(numberFromText(u"12345678901234567890"), 12345678901234567890.0);
  // Text that is no number gives 0, the same as a real zero, so the result alone cannot tell them
  // apart.
  EXPECT_EQ(numberFromText(u"abc"), 0);
  EXPECT_EQ(numberFromText(u""), 0);
}

TEST(ParsedRecordTest, AddsFieldsWithTypesRolesAndClampedRanges) {
  std::u16string text = u"level=warn took=15 msg=hi";
  ParsedRecord record;
  // The four offsets are half-open ranges of name and value: 0 to 5 is level, 6 to 10 is warn. No
  // role is passed, so it follows from the name.
  record.addField(text, u"level", 0, 5, 6, 10);
  record.addField(text, u"took", 11, 15, 16, 18);
  record.addField(text, u"msg", 19, 22, 23, 999);  // past the end: clamped
  record.addOwnedField(u"lvl2", u"3.25", SemanticRole::Status, 1);

  ASSERT_EQ(record.fields.size(), 4u);
  EXPECT_EQ(record.fields[0].role, SemanticRole::Severity);
  EXPECT_EQ(record.fields[1].role, SemanticRole::Duration);
  EXPECT_EQ(record.fields[1].type, ValueType::Integer);
  EXPECT_TRUE(record.fields[1].hasNumber);
  EXPECT_EQ(record.fields[1].number, 15);
  EXPECT_EQ(record.fields[2].value, u"hi");
  EXPECT_EQ(record.fields[2].valueEnd, text.size());
  const RecordField& owned = record.fields[3];
  EXPECT_EQ(owned.name, u"lvl2");
  EXPECT_EQ(owned.role, SemanticRole::Status);
  EXPECT_EQ(owned.depth, 1);
  EXPECT_EQ(owned.number, 3.25);
  // An owned value has no place in the source text, so both ends of its range are 0.
  EXPECT_EQ(owned.valueBegin + owned.valueEnd, 0u);
}

TEST(ParsedRecordTest, OwnedTextsSurviveGrowthOfTheTextPool) {
  ParsedRecord record;
  // The text is short on purpose: common string types keep such text inside the string object, so
  // a pool that moved its strings while growing would leave this view dangling.
  std::u16string_view first = record.keep(u"first");
  for (int i = 0; i < 200; ++i) record.keep(u"filler text that is long enough to need its own heap block");
  EXPECT_EQ(first, u"first");
}

TEST(ParsedRecordTest, FindsFieldsByNameAliasAndRole) {
  std::u16string text = u"Level=info lvl=warn 35=D";
  ParsedRecord record;
  // Passing None suppresses the role from the name, so the lookups below succeed through name or
  // alias, ignoring case.
  record.addField(text, u"Level", 0, 5, 6, 10, SemanticRole::None);
  record.addField(text, u"35", 20, 22, 23, 24, SemanticRole::None);
  record.fields.back().name = u"MsgType";
  record.fields.back().alias = u"35";

  EXPECT_EQ(record.fieldByName(u"level"), &record.fields[0]);
  EXPECT_EQ(record.fieldByName(u"35"), &record.fields[1]);
  EXPECT_EQ(record.fieldByName(u"msgtype"), &record.fields[1]);
  EXPECT_EQ(record.fieldByName(u"missing"), nullptr);

  ParsedRecord other;
  other.addField(text, u"lvl", 11, 14, 15, 19);
  // The field is called lvl, yet asking for severity finds it as well.
  EXPECT_EQ(other.fieldByName(u"severity"), &other.fields[0]);
  EXPECT_EQ(other.fieldByRole(SemanticRole::Severity), &other.fields[0]);
  EXPECT_EQ(other.fieldByRole(SemanticRole::Message), nullptr);
}

TEST(ParsedRecordTest, ClearKeepsSmallPoolsAndReleasesLargeOnes) {
  ParsedRecord record;
  for (int i = 0; i < 10; ++i) record.addOwnedField(u"k", u"v");
  record.parsed = true;
  record.message = u"note";
  record.problemPosition = 4;
  record.clear();
  EXPECT_FALSE(record.parsed);
  EXPECT_TRUE(record.message.empty());
  EXPECT_EQ(record.problemPosition, 0u);
  EXPECT_TRUE(record.fields.empty());
  // Ten fields with a name and a value each took 20 pool entries. They stay allocated while the
  // used count returns to 0, so later texts can overwrite them; views from before clear must not
  // be used afterwards.
  EXPECT_EQ(record.storage.size(), 20u);
  EXPECT_EQ(record.storageUsed, 0u);

  // 600 entries are too many to keep, however short they are, so clear releases the pool.
  for (int i = 0; i < 600; ++i) record.keep(u"x");
  record.clear();
  EXPECT_TRUE(record.storage.empty());

  // A single entry is released too, this time because of its length.
  record.keep(std::u16string(40000, u'a'));
  record.clear();
  EXPECT_TRUE(record.storage.empty());
}

}  // namespace
}  // namespace qv
