// The evaluation trace's own rules: the skeleton of a condition tree, its expression by ids, gaps, group
// results and contributions, and its stored form.

#include <gtest/gtest.h>

#include "core/text/Utf.h"
#include "incidents/model/OccurrenceJson.h"
#include "incidents/report/EvaluationTraceText.h"
#include "incidents/trace/TraceSkeleton.h"
#include "search/definition/ConditionIds.h"

namespace qv {
namespace {

PredicateNode text(std::u16string value) {
  return PredicateNode::textNode(std::move(value), false);
}

SearchDefinition withIds(PredicateNode root) {
  SearchDefinition definition;
  definition.predicate = std::move(root);
  std::uint32_t conditions = 0;
  std::uint32_t groups = 0;
  assignConditionIds(definition.predicate, conditions, groups);
  return definition;
}

TEST(TraceSkeletonTest, ExpressionsAndDescriptionsFollowTheTree) {
  struct Case {
    const char* name;
    PredicateNode root;
    std::u16string expression;
    std::u16string rootDescription;
    std::size_t conditions;
  };
  const Case cases[] = {
      {"nested any", PredicateNode::group({text(u"a"), PredicateNode::anyGroup({text(u"b"), text(u"c")})}),
       u"C1 AND (C2 OR C3)", u"ALL of C1 AND (C2 OR C3)", 5},
      {"empty all", PredicateNode::group({}), u"(always)", u"ALL (empty: always)", 1},
      {"empty any", PredicateNode::anyGroup({}), u"(never)", u"ANY (empty: never)", 1},
      {"group of one", PredicateNode::group({PredicateNode::anyGroup({text(u"a")}), text(u"b")}), u"C1 AND C2",
       u"ALL of C1 AND C2", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AlertEvaluationTrace trace = traceSkeleton(withIds(c.root), 42);
    EXPECT_EQ(trace.expression, c.expression);
    EXPECT_EQ(trace.activated, 42);
    EXPECT_TRUE(trace.complete);
    ASSERT_EQ(trace.conditions.size(), c.conditions);
    EXPECT_EQ(trace.conditions[0].description, c.rootDescription);
    for (const TraceCondition& condition : trace.conditions) EXPECT_EQ(condition.result, TraceResult::unknown);
  }
}

TEST(TraceSkeletonTest, KeepsTheFirst64ConditionsOfTheWalkWithTheirParents) {
  std::vector<PredicateNode> children;
  for (int i = 0; i < 69; ++i) children.push_back(text(u"t" + asciiToUtf16(std::to_string(i))));
  const AlertEvaluationTrace trace = traceSkeleton(withIds(PredicateNode::group(std::move(children))), 1);
  ASSERT_EQ(trace.conditions.size(), 64u);
  EXPECT_EQ(trace.conditions[0].parent, u"");
  EXPECT_EQ(trace.conditions[1].id, u"C1");
  EXPECT_EQ(trace.conditions[1].parent, trace.conditions[0].id);
  EXPECT_EQ(trace.conditions[1].ref, TraceReference::logRecord);
  EXPECT_EQ(trace.conditions[63].id, u"C63");
}

TEST(EvaluationTraceTest, GapsAreKeptOnceAmongSixteenAndCut) {
  AlertEvaluationTrace trace;
  trace.addGap(u"one");
  trace.addGap(u"one");
  trace.addGap(std::u16string(600, u'x'));
  EXPECT_FALSE(trace.complete);
  ASSERT_EQ(trace.gaps.size(), 2u);
  EXPECT_EQ(trace.gaps[1].size(), 512u);
  EXPECT_TRUE(trace.gaps[1].ends_with(u"x..."));
  for (int i = 0; i < 20; ++i) trace.addGap(u"gap " + asciiToUtf16(std::to_string(i)));
  EXPECT_EQ(trace.gaps.size(), 16u);
}

TEST(EvaluationTraceTest, GroupResultsAndContributionsFromTheLeaves) {
  // G1 = C1 AND G2, G2 = C2 OR C3.
  struct Case {
    const char* name;
    TraceResult c1, c2, c3;
    TraceResult g2, g1;
    bool c2Contributed;
  };
  using R = TraceResult;
  const Case cases[] = {
      {"held", R::trueResult, R::trueResult, R::falseResult, R::trueResult, R::trueResult, true},
      {"any unknown", R::trueResult, R::falseResult, R::unknown, R::unknown, R::unknown, false},
      {"all false", R::falseResult, R::trueResult, R::trueResult, R::trueResult, R::falseResult, false},
      {"any false", R::trueResult, R::falseResult, R::falseResult, R::falseResult, R::falseResult, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AlertEvaluationTrace trace = traceSkeleton(
        withIds(PredicateNode::group({text(u"a"), PredicateNode::anyGroup({text(u"b"), text(u"c")})})), 1);
    trace.conditions[1].result = c.c1;
    trace.conditions[3].result = c.c2;
    trace.conditions[4].result = c.c3;
    trace.computeGroupResults();
    trace.computeContributions();
    EXPECT_EQ(trace.conditions[2].result, c.g2);
    EXPECT_EQ(trace.conditions[0].result, c.g1);
    EXPECT_EQ(trace.conditions[3].contributed, c.c2Contributed);
    EXPECT_FALSE(trace.conditions[4].contributed);
  }
}

AlertOccurrence tracedOccurrence() {
  AlertOccurrence occurrence;
  occurrence.id = u"0123456789abcdef";
  occurrence.alertId = u"a1";
  occurrence.trace = traceSkeleton(
      withIds(PredicateNode::group({text(u"a"), PredicateNode::anyGroup({text(u"b"), text(u"c")})})), 1);
  AlertEvaluationTrace& trace = *occurrence.trace;
  trace.conditions[1].result = TraceResult::trueResult;
  trace.conditions[1].range = TraceRange{4, 5};
  trace.conditions[1].source = u"app.log";
  trace.conditions[4].reason = u"the matcher hit its resource limit on this line";
  trace.recordEvaluation = true;
  trace.evaluatedChars = 12;
  trace.addGap(u"something is missing");
  return occurrence;
}

TEST(EvaluationTraceTest, StoredFormReadsBackAndVersionOneRefusesIt) {
  const AlertOccurrence occurrence = tracedOccurrence();
  const std::u16string json = writeOccurrenceJson(occurrence);
  auto read = parseOccurrenceJson(json);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->trace, occurrence.trace);

  std::u16string versionOne = json;
  versionOne.replace(versionOne.find(u"\"schemaVersion\":2"), 17, u"\"schemaVersion\":1");
  std::u16string message;
  EXPECT_FALSE(parseOccurrenceJson(versionOne, &message));
  EXPECT_NE(message.find(u"trace"), std::u16string::npos) << utf16ToUtf8(message);

  std::u16string badRange = json;
  badRange.replace(badRange.find(u"[4,5]"), 5, u"[5,4]");
  message.clear();
  EXPECT_FALSE(parseOccurrenceJson(badRange, &message));
  EXPECT_EQ(message, u"trace condition: \"range\" ends before it begins");
}

TEST(EvaluationTraceTest, ConditionLinesIndentByGroupAndNameTheirProof) {
  const std::vector<std::u16string> lines = traceConditionLines(*tracedOccurrence().trace);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], u"G1 ALL of C1 AND (C2 OR C3) - undecided");
  EXPECT_EQ(lines[1], u"  C1 \"a\" in app.log - held [characters 4-5 of the trigger record]");
  EXPECT_EQ(lines[2], u"  G2 ANY of C2 OR C3 - undecided");
  EXPECT_EQ(lines[4], u"    C3 \"c\" - undecided (the matcher hit its resource limit on this line)");
  std::u16string section;
  evaluationTraceText(section, tracedOccurrence());
  EXPECT_NE(section.find(u"  condition: C1 AND (C2 OR C3)\r\n  activated: "), std::u16string::npos);
  EXPECT_NE(section.find(u"  proof: INCOMPLETE - the incident is Partial\r\n    missing: something is missing\r\n"),
            std::u16string::npos);
}

}  // namespace
}  // namespace qv
