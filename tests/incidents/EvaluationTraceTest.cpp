// The evaluation trace's own rules: the skeleton of a condition tree, its expression by ids, gaps, group
// results and contributions, and its stored form.

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "incidents/model/OccurrenceJson.h"
#include "incidents/report/EvaluationTraceText.h"
#include "incidents/trace/MetricDecisions.h"
#include "incidents/trace/TraceSkeleton.h"
#include "search/definition/ConditionIds.h"
#include "support/base/CheckedProblem.h"

namespace qv {
namespace {

PredicateNode textCondition(std::u16string value) {
  return PredicateNode::textNode(std::move(value), false);
}

// The skeleton refers to conditions by id, so the ids must be assigned before traceSkeleton sees
// the tree. Conditions and groups are counted apart, which gives C1, C2 and so on beside G1, G2.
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
    // Counts the groups too: `nested any` has G1, C1, G2, C2 and C3, hence 5.
    std::size_t conditions;
  };
  // An empty ALL holds and an empty ANY cannot, and the texts say so instead of showing an empty
  // list. A group of one is written without parentheses, as its operator joins nothing.
  const Case cases[] = {
      {"nested any",
       PredicateNode::group(
           {textCondition(u"a"), PredicateNode::anyGroup({textCondition(u"b"), textCondition(u"c")})}),
       u"C1 AND (C2 OR C3)", u"ALL of C1 AND (C2 OR C3)", 5},
      {"empty all", PredicateNode::group({}), u"(always)", u"ALL (empty: always)", 1},
      {"empty any", PredicateNode::anyGroup({}), u"(never)", u"ANY (empty: never)", 1},
      {"group of one",
       PredicateNode::group({PredicateNode::anyGroup({textCondition(u"a")}), textCondition(u"b")}),
       u"C1 AND C2", u"ALL of C1 AND C2", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The skeleton is built before anything is decided: it carries the activation time it was
    // given, counts as complete until a gap is added, and leaves the results unknown.
    const AlertEvaluationTrace trace = traceSkeleton(withIds(c.root), 42);
    EXPECT_EQ(trace.expression, c.expression);
    EXPECT_EQ(trace.activated, 42);
    EXPECT_TRUE(trace.complete);
    ASSERT_EQ(trace.conditions.size(), c.conditions);
    EXPECT_EQ(trace.conditions[0].description, c.rootDescription);
    for (const TraceCondition& condition : trace.conditions)
      EXPECT_EQ(condition.result, TraceResult::unknown);
  }
}

TEST(TraceSkeletonTest, KeepsTheFirst64ConditionsOfTheWalkWithTheirParents) {
  std::vector<PredicateNode> children;
  // 69 conditions and their root make 70 nodes. The root takes one of the 64 places, so C1 to C63
  // stay and C64 to C69 are cut.
  for (int i = 0; i < 69; ++i) children.push_back(textCondition(u"t" + asciiToUtf16(std::to_string(i))));
  const AlertEvaluationTrace trace = traceSkeleton(withIds(PredicateNode::group(std::move(children))), 1);
  ASSERT_EQ(trace.conditions.size(), 64u);
  // An empty parent marks the root; the other nodes name their group by id, not by index.
  EXPECT_EQ(trace.conditions[0].parent, u"");
  EXPECT_EQ(trace.conditions[1].id, u"C1");
  EXPECT_EQ(trace.conditions[1].parent, trace.conditions[0].id);
  EXPECT_EQ(trace.conditions[1].ref, TraceReference::logRecord);
  EXPECT_EQ(trace.conditions[63].id, u"C63");
}

TEST(EvaluationTraceTest, GapsAreKeptOnceAmongSixteenAndCut) {
  AlertEvaluationTrace trace;
  // Adding a gap also clears `complete`. The repeated text is stored once.
  trace.addGap(u"one");
  trace.addGap(u"one");
  trace.addGap(std::u16string(600, u'x'));
  EXPECT_FALSE(trace.complete);
  ASSERT_EQ(trace.gaps.size(), 2u);
  // The dots count toward the limit: 509 characters and three dots make 512.
  EXPECT_EQ(trace.gaps[1].size(), 512u);
  EXPECT_TRUE(trace.gaps[1].ends_with(u"x..."));
  // 2 gaps and 20 new ones would make 22; the list stops at 16.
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
  // An unknown passes upward unless another member settles the group. In `any unknown` a false C2
  // cannot settle the ANY while C3 is open, so G2 and then G1 are unknown. In `all false` the
  // false C1 settles the ALL although G2 is true.
  const Case cases[] = {
      {"held", R::trueResult, R::trueResult, R::falseResult, R::trueResult, R::trueResult, true},
      {"any unknown", R::trueResult, R::falseResult, R::unknown, R::unknown, R::unknown, false},
      {"all false", R::falseResult, R::trueResult, R::trueResult, R::trueResult, R::falseResult, false},
      {"any false", R::trueResult, R::falseResult, R::falseResult, R::falseResult, R::falseResult, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AlertEvaluationTrace trace = traceSkeleton(
        withIds(PredicateNode::group(
            {textCondition(u"a"), PredicateNode::anyGroup({textCondition(u"b"), textCondition(u"c")})})),
        1);
    // Indexes follow the walk: 0 is G1, 1 is C1, 2 is G2, 3 is C2 and 4 is C3. The leaves are set
    // here and the groups are left to be computed.
    trace.conditions[1].result = c.c1;
    trace.conditions[3].result = c.c2;
    trace.conditions[4].result = c.c3;
    trace.computeGroupResults();
    // Comes after the group results because it depends on them: a true leaf contributes just when
    // the groups above it held. In `all false` C2 and C3 are both true, yet neither contributes,
    // since G1 is false.
    trace.computeContributions();
    EXPECT_EQ(trace.conditions[2].result, c.g2);
    EXPECT_EQ(trace.conditions[0].result, c.g1);
    EXPECT_EQ(trace.conditions[3].contributed, c.c2Contributed);
    EXPECT_FALSE(trace.conditions[4].contributed);
  }
}

// A half-filled trace for the storage and text tests. C1 is held with a range and a source, and C3
// stays undecided with a reason. The group results are not computed, so both groups remain
// undecided, and the gap makes the trace incomplete.
AlertOccurrence tracedOccurrence() {
  AlertOccurrence occurrence;
  occurrence.id = u"0123456789abcdef";
  occurrence.alertId = u"a1";
  occurrence.trace = traceSkeleton(
      withIds(PredicateNode::group(
          {textCondition(u"a"), PredicateNode::anyGroup({textCondition(u"b"), textCondition(u"c")})})),
      1);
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

AlertOccurrence activatedOccurrence() {
  AlertOccurrence occurrence;
  occurrence.id = u"00000000000000ff";
  occurrence.alertId = u"a";
  occurrence.trigger.record.lines = 1;
  OccurrenceActivation& activation = occurrence.activation.emplace();
  const std::int64_t since = 133'000'000'000'000'000;
  // One reason with an end and two without, where an end of 0 stands for none. The last one also
  // carries the id of the incident that caused it.
  activation.activeBecause = {
      {ActivationReasonKind::window,
       u"Scheduled window Mon 09:00-17:00",
       since,
       since + 36'000'000'000,
       {},
       {}},
      {ActivationReasonKind::lease, u"Started by the user", since, 0, u"l0000000000000001", {}},
      {ActivationReasonKind::lease, u"Alert \"Disk\" (#1) incident 0000000000000abc", since, 0,
       u"l0000000000000002", u"0000000000000abc"},
  };
  // The three outcomes of starting something: with an end, without an end, and not started. The
  // second has no name, so the report must fall back to its id; the third has no lease id but a
  // text that says why it was not started.
  activation.started = {
      {u"l0000000000000003", ActivationTarget::monitor, u"m1", u"Disk metrics", since + 6'000'000'000, {}},
      {u"l0000000000000004", ActivationTarget::alert, u"a2", {}, 0, {}},
      {{}, ActivationTarget::alert, u"a3", u"Fan", 0, u"a cycle: Fan is already in the chain"},
  };
  return occurrence;
}

TEST(EvaluationTraceTest, StoredFormReadsBackAndVersionOneRefusesIt) {
  const AlertOccurrence occurrence = tracedOccurrence();
  const std::u16string json = writeOccurrenceJson(occurrence);
  auto read = parseOccurrenceJson(json);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->trace, occurrence.trace);

  std::u16string versionOne = json;
  // The 17 characters are the quoted key, the colon and the digit. If the writer stopped writing
  // version 2, find would give npos and replace would throw, so the edit cannot silently do
  // nothing.
  versionOne.replace(versionOne.find(u"\"schemaVersion\":2"), 17, u"\"schemaVersion\":1");
  std::u16string message = test::problemOf(parseOccurrenceJson(versionOne));
  // The stored trace is refused by name under version 1, not dropped in silence.
  EXPECT_NE(message.find(u"trace"), std::u16string::npos) << utf16ToUtf8(message);
  // Version 1 records kept no activation either.
  const std::u16string activated = writeOccurrenceJson(activatedOccurrence());
  std::u16string activatedOne = activated;
  activatedOne.replace(activatedOne.find(u"\"schemaVersion\":2"), 17, u"\"schemaVersion\":1");
  message = test::problemOf(parseOccurrenceJson(activatedOne));
  EXPECT_NE(message.find(u"activation"), std::u16string::npos) << utf16ToUtf8(message);

  std::u16string badRange = json;
  // A range is stored as a pair in order, so swapping the two numbers leaves valid JSON that
  // breaks only the order rule.
  badRange.replace(badRange.find(u"[4,5]"), 5, u"[5,4]");
  EXPECT_EQ(test::problemOf(parseOccurrenceJson(badRange)),
            u"trace condition: \"range\" ends before it begins");
}

TEST(EvaluationTraceTest, ConditionLinesIndentByGroupAndNameTheirProof) {
  // Two spaces are added per level, so C3, two groups deep, has four. A held condition shows the
  // characters that prove it, and an undecided one shows its reason if it has one.
  const std::vector<std::u16string> lines = traceConditionLines(*tracedOccurrence().trace);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], u"G1 ALL of C1 AND (C2 OR C3) - undecided");
  EXPECT_EQ(lines[1], u"  C1 \"a\" in app.log - held [characters 4-5 of the trigger record]");
  EXPECT_EQ(lines[2], u"  G2 ANY of C2 OR C3 - undecided");
  EXPECT_EQ(lines[4], u"    C3 \"c\" - undecided (the matcher hit its resource limit on this line)");
  std::u16string section;
  // Appends to the string it is given. The single gap is enough to turn the proof line to
  // INCOMPLETE, and it is listed beneath.
  evaluationTraceText(section, tracedOccurrence());
  EXPECT_NE(section.find(u"  condition: C1 AND (C2 OR C3)\r\n  activated: "), std::u16string::npos);
  EXPECT_NE(
      section.find(u"  proof: INCOMPLETE - the incident is Partial\r\n    missing: something is missing\r\n"),
      std::u16string::npos);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A metric leaf as it stands before a decision: it has a threshold and a window but no result. Its
// parent is G1, so a test has to place it in a trace whose root has that id.
TraceCondition decidedMetric(std::u16string id) {
  TraceCondition condition;
  condition.id = std::move(id);
  condition.parent = u"G1";
  condition.kind = kTraceKindMetric;
  condition.ref = TraceReference::metricWindow;
  condition.metric.object = u"Memory";
  condition.metric.counter = u"Available Bytes";
  condition.metric.name = u"Available memory";
  condition.label = u"Available memory";
  condition.threshold = 100;
  condition.windowMs = 60'000;
  return condition;
}

// Builds a decision that held, with a value of 120 over the threshold of 100. When truncated, the
// window claims 10 samples more than are handed over, so 3'000 kept samples stand for 3'010.
MetricConditionProof proofOf(std::u16string id, std::size_t samples, bool truncated) {
  MetricConditionProof proof;
  proof.id = std::move(id);
  proof.result = kConditionTrue;
  proof.hasValue = true;
  proof.value = 120;
  proof.samplesInWindow = samples + (truncated ? 10 : 0);
  proof.truncated = truncated;
  proof.statistics = {
      static_cast<std::uint32_t>(samples), static_cast<std::uint32_t>(samples), 100, 140, 120, 130};
  for (std::size_t i = 0; i < samples; ++i)
    proof.samples.push_back({static_cast<std::int64_t>(134'000'000'000'000'000 + i * 10'000'000), 120.0,
                             static_cast<std::uint32_t>(i + 1), MetricQuality::Valid, 0});
  return proof;
}

TEST(MetricDecisionsTest, DecisionsFillTheTraceWithinTheSampleBudget) {
  AlertEvaluationTrace trace;
  TraceCondition root;
  root.id = u"G1";
  trace.conditions = {root, decidedMetric(u"C1"), decidedMetric(u"C2")};
  AlertMetricHit hit;
  hit.decisionTime = 77;
  // C1 and C2 bring 3'000 samples each against a budget of 4'800, and C9 has no condition in the
  // trace.
  hit.conditions = {proofOf(u"C1", 3'000, false), proofOf(u"C2", 3'000, true), proofOf(u"C9", 1, false)};
  fillTraceFromMetricDecisions(trace, hit);
  ASSERT_EQ(trace.series.size(), 1u);
  // Series are numbered from 1, and 0 means none. After C1, 1'800 places are left; C2 needs 3'000,
  // so its samples are dropped whole rather than cut to fit.
  EXPECT_EQ(trace.conditions[1].series, 1u);
  EXPECT_EQ(trace.conditions[2].series, 0u);
  EXPECT_EQ(trace.conditions[1].evaluated, 77);
  // The root was given no result; it follows from its two true leaves. C2 still contributes,
  // because losing its samples does not change what was decided.
  EXPECT_EQ(trace.conditions[0].result, TraceResult::trueResult);
  EXPECT_TRUE(trace.conditions[2].contributed);
  EXPECT_FALSE(trace.complete);
  // Gaps keep the order in which the decisions were handled. C2 has two: its samples found no
  // room, and they were already fewer than those that decided it.
  const std::vector<std::u16string> gaps = {
      u"C2: its samples were not kept (the trace keeps at most 4,800 samples)",
      u"C2: 3010 samples decided it - the newest 3000 are kept (its summary covers all of them)",
      u"a decided metric condition (C9) is not in the condition that fired"};
  EXPECT_EQ(trace.gaps, gaps);
}

TEST(MetricDecisionsTest, AMetricTraceAndTriggerReadBack) {
  AlertOccurrence occurrence = tracedOccurrence();
  AlertEvaluationTrace& trace = *occurrence.trace;
  // The metric condition goes to the end of the list, so back() finds it here and again after
  // reading.
  trace.conditions.push_back(decidedMetric(u"C9"));
  AlertMetricHit hit;
  hit.conditions = {proofOf(u"C9", 5, false)};
  fillTraceFromMetricDecisions(trace, hit);
  occurrence.trigger.metric = true;
  occurrence.trigger.metricEntry.definition = trace.conditions.back().metric;
  occurrence.trigger.metricEntry.label = u"Available memory";
  occurrence.trigger.observed = 120;
  // A copy of the series: the changes below affect the trigger's window and leave the trace's own
  // samples valid. They put a sample that is not Valid, with a value of 0, through storage too.
  occurrence.trigger.window = trace.series.front().samples;
  occurrence.trigger.window[1].quality = MetricQuality::NotRunning;
  occurrence.trigger.window[1].value = 0;
  const std::u16string json = writeOccurrenceJson(occurrence);
  auto read = parseOccurrenceJson(json);
  ASSERT_TRUE(read) << utf16ToUtf8(test::problemOf(read));
  // The test sets no metric key on its side, so the keys that were read are cleared before the
  // rest is compared.
  read->trigger.metricEntry.definition.key.clear();
  read->trace->conditions.back().metric.key.clear();
  EXPECT_EQ(read->trigger, occurrence.trigger);
  EXPECT_EQ(read->trace->series, occurrence.trace->series);
  EXPECT_EQ(read->trace->conditions.back(), occurrence.trace->conditions.back());

  std::u16string tooLong = json;
  // One millisecond more than 24 hours, where the written window was one minute. The refusal uses
  // the general message for a bad metric condition, which does not mention the window.
  tooLong.replace(tooLong.find(u"\"windowMs\":60000"), 16, u"\"windowMs\":86400001");
  EXPECT_EQ(test::problemOf(parseOccurrenceJson(tooLong)),
            u"trace condition: unknown \"op\" / \"aggregate\", or no \"threshold\"");
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(OccurrenceActivationTest, TheTraceSectionNamesEveryReasonAndStart) {
  const AlertOccurrence occurrence = activatedOccurrence();
  // Without a trace the section still follows the not-recorded line.
  std::u16string text;
  evaluationTraceText(text, occurrence);
  const std::int64_t since = occurrence.activation->activeBecause.front().since;
  // The report shows local time, so the expected text is built with the same formatter and holds
  // in whatever time zone the test runs.
  const auto local = [](std::int64_t ticks) { return formatLocalTime(ticks, true, true); };
  // A missing end reads `no end` for a reason but `until revoked` for something that was started.
  // The incident id appears twice in the third reason: once in its own text and once added from
  // the incident field.
  const std::u16string expected =
      u"\r\nEVALUATION TRACE\r\n"
      u"  (not recorded: this incident was captured by a Varnek that kept no evaluation trace)\r\n"
      u"\r\nACTIVATION\r\n  running because:\r\n"
      u"    Scheduled window Mon 09:00-17:00 - since " +
      local(since) + u", until " + local(since + 36'000'000'000) + u"\r\n" +
      u"    Started by the user - since " + local(since) + u", no end\r\n" +
      u"    Alert \"Disk\" (#1) incident 0000000000000abc - since " + local(since) +
      u", no end (incident 0000000000000abc)\r\n" + u"  activated: monitor \"Disk metrics\" until " +
      local(since + 6'000'000'000) + u"\r\n" + u"  activated: alert \"a2\" until revoked\r\n" +
      u"  not activated: alert \"Fan\" - a cycle: Fan is already in the chain\r\n";
  EXPECT_EQ(text, expected) << utf16ToUtf8(text);
}

}  // namespace
}  // namespace qv
