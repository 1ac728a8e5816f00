/*
 * Checks which columns of a delimited file have to be read for a compiled predicate. Each case
 * compiles a predicate, makes the plans for a format and compares them, written as column lists,
 * for the conditions alone and with the record's time added. Where the columns can't be narrowed
 * down, the plan is off and stands for every field.
 */
#include "search/filescan/FieldParsePlans.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "formats/profile/FormatContext.h"
#include "search/definition/PredicateNode.h"
#include "search/predicates/CompiledPredicate.h"

namespace qv::scan {
namespace {

constexpr std::u16string_view kPlansCsv =
    u"time,level,status,message\n"
    u"2024-05-01 10:00:00,INFO,200,fine\n"
    u"2024-05-01 10:00:01,ERROR,503,broken\n";

// The wanted columns of a plan as "0,2", or "all" for a plan that is off.
std::string wantedColumns(const ColumnSelection& plan, std::size_t columns) {
  // An off plan must read differently from one that wants no column, which gives an empty string.
  if (plan.off) return "all";
  std::string out;
  for (std::size_t i = 0; i < columns; ++i) {
    if (plan.wants(i)) out += (out.empty() ? "" : ",") + std::to_string(i);
  }
  return out;
}

FieldCondition plansCondition(std::u16string field, std::u16string value) {
  FieldCondition c;
  c.field = std::move(field);
  c.op = FieldConditionOp::Equals;
  c.value = std::move(value);
  return c;
}

TEST(FieldParsePlansTest, PlansNameTheColumnsTheConditionsRead) {
  // The column names come from the header row: time is 0, level 1, status 2 and message 3.
  const FormatContext csv = makeFormatContext(kFormatCsv, kPlansCsv, FormatContextOptions{});
  ASSERT_EQ(csv.columnNames.size(), 4u);
  // The same text taken as plain text, which has no columns to choose from.
  const FormatContext text = makeFormatContext(kFormatText, kPlansCsv, FormatContextOptions{});
  struct Case {
    const char* label;
    PredicateNode node;
    const FormatContext& format;
    std::string conditions, timed;
  };
  // The timed plan adds column 0 to what the conditions read, so status alone gives 2 and then
  // 0,2. An unknown name can't be tied to a column, so nothing may be left out.
  const Case cases[] = {
      {"a column by name, any case", PredicateNode::fromCondition(plansCondition(u"STATUS", u"503")), csv,
       "2", "0,2"},
      {"two columns",
       PredicateNode::group({PredicateNode::fromCondition(plansCondition(u"level", u"ERROR")),
                             PredicateNode::fromCondition(plansCondition(u"message", u"x"))}),
       csv, "1,3", "0,1,3"},
      {"text only: no column but the time's", PredicateNode::textNode(u"broken", false), csv, "", "0"},
      {"an unknown name: every field", PredicateNode::fromCondition(plansCondition(u"nothere", u"1")), csv,
       "all", "all"},
      {"not delimited: every field", PredicateNode::fromCondition(plansCondition(u"level", u"1")), text,
       "all", "all"},
  };
  for (const Case& c : cases) {
    const auto predicate = CompiledPredicate::compile(c.node);
    ASSERT_TRUE(predicate) << c.label;
    const FieldParsePlans plans = makeFieldParsePlans(&*predicate, c.format);
    EXPECT_EQ(wantedColumns(plans.conditions, 4), c.conditions) << c.label;
    EXPECT_EQ(wantedColumns(plans.timed, 4), c.timed) << c.label;
  }
  // Without a predicate there are no conditions to go by, so that plan is off.
  EXPECT_TRUE(makeFieldParsePlans(nullptr, csv).conditions.off);
}

}  // namespace
}  // namespace qv::scan
