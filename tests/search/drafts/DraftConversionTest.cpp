/*
 * Checks the conversion between a stored SearchDefinition and the SearchDraft that holds its
 * times, delays and field conditions as typed text. draftOf writes the texts, and definitionOf
 * parses them again with a given day for times without a date. It returns either a definition or a
 * DefinitionProblem that says where the fault is. The tests cover the round trip, the texts
 * themselves, trimming, and the place and wording of problems. The builders below make the
 * definitions and drafts for them.
 */
#include "search/drafts/DraftConversion.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "search/checks/DefinitionChecks.h"
#include "search/drafts/DraftEditing.h"

namespace qv {
namespace {

// A day far from the 2026 dates used elsewhere, so a result shows whether the date came from the
// typed text or from today.
const std::int64_t kConversionToday = *ticksFromParts(2030, 1, 2, 0, 0, 0, 0);

std::int64_t conversionLocal(int hour, int minute, int second = 0) {
  return *ticksFromParts(2026, 10, 6, hour, minute, second, 0);
}

PredicateNode draftedText(std::u16string text) {
  return PredicateNode::textNode(std::move(text), false);
}

// Letter case matters by default here; one round-trip case passes false so that the flag is seen
// to survive the draft.
PredicateNode draftedField(std::u16string name, FieldOp op, std::u16string value, bool matchCase = true) {
  return PredicateNode::fromCondition({std::move(name), op, std::move(value)}, matchCase);
}

SearchSource draftedFile(std::u16string path) {
  SearchSource source;
  source.kind = SourceKind::source;
  source.path = std::move(path);
  return source;
}

// Two sources, so that index 1 is valid wherever a condition or a step names a source.
SearchDefinition recordsDefinition(std::vector<PredicateNode> conditions) {
  SearchDefinition definition;
  definition.sources = {SearchSource{}, draftedFile(u"/var/log/app.log")};
  definition.predicate = PredicateNode::group(std::move(conditions));
  return definition;
}

// Three steps whose delays need different units as text: 5,000,000 ticks are 500 ms, 15,000,000
// are 1.5 s, 1,200,000,000 are 2 min and 36,000,000,000 are 1 h. The first step has no delays, as
// nothing comes before it. The sshd condition lies outside the steps and becomes the draft's
// every-step tree.
SearchDefinition sequenceDefinition() {
  SearchDefinition definition = recordsDefinition({draftedText(u"sshd")});
  SequenceDefinition sequence;
  sequence.steps.resize(3);
  sequence.steps[0].predicate = PredicateNode::group({draftedText(u"login failed")});
  sequence.steps[1].predicate =
      PredicateNode::anyGroup({draftedText(u"locked"), draftedField(u"user", FieldOp::Exists, u"")});
  sequence.steps[1].sources = {1};
  sequence.steps[1].earliest = 5'000'000;
  sequence.steps[1].latest = 15'000'000;
  sequence.steps[2].predicate = PredicateNode::group({draftedText(u"x")});
  sequence.steps[2].earliest = 1'200'000'000;
  sequence.steps[2].latest = 36'000'000'000;
  CorrelationPart part;
  part.name = u"user";
  // A single mapping for all three steps, not one for each step.
  part.mappings.resize(1);
  part.mappings[0].field = u"user";
  sequence.correlation = {part};
  definition.sequence = sequence;
  return definition;
}

// Converts a draft that should be valid. A problem is reported as a test failure with its message,
// and the empty definition returned lets the caller go on without reading the wrong alternative of
// the variant.
SearchDefinition definitionOrFail(const SearchDraft& draft) {
  auto converted = definitionOf(draft, kConversionToday);
  if (const auto* problem = std::get_if<DefinitionProblem>(&converted)) {
    ADD_FAILURE() << toUtf8(problem->message);
    return {};
  }
  return std::get<SearchDefinition>(converted);
}

// Every kind of condition used here goes into a draft and back. Since times, delays and field
// conditions pass through text on the way, equality shows that writing and parsing agree.
TEST(DraftConversion, DefinitionsComeBackUnchanged) {
  NumberCondition number;
  number.extraction.field = u"duration";
  number.op = CompareOp::lt;
  number.value = 2.5;
  number.scale = 0.001;
  PredicateNode sourceNode;
  sourceNode.kind = PredicateKind::source;
  sourceNode.source = 1;

  const SearchDefinition kDefinitions[] = {
      recordsDefinition({draftedField(u"sc-status", FieldOp::GreaterOrEqual, u"500")}),
      recordsDefinition({draftedField(u"level", FieldOp::Equals, u"error", false),
                         draftedField(u"user", FieldOp::IsNotNull, u""),
                         draftedField(u"path", FieldOp::StartsWith, u"/api")}),
      recordsDefinition(
          {PredicateNode::textNode(u"timeout", true, TextScope::record),
           PredicateNode::regexNode(u"ERR\\d+", false),
           PredicateNode::anyGroup({draftedText(u"a"), PredicateNode::group({draftedText(u"b")})}),
           sourceNode, PredicateNode::numberNode(number)}),
      recordsDefinition({draftedText(u"a"), PredicateNode::relativeTimeNode(72'000'000'000)}),
      recordsDefinition({draftedText(u"a"),
                         PredicateNode::timeRangeNode(conversionLocal(10, 0), conversionLocal(12, 0, 30))}),
      recordsDefinition(
          {draftedText(u"a"), PredicateNode::timeRangeNode(conversionLocal(10, 0), std::nullopt)}),
      recordsDefinition(
          {draftedText(u"a"), PredicateNode::timeRangeNode(std::nullopt, conversionLocal(9, 30))}),
      sequenceDefinition(),
  };
  for (const auto& definition : kDefinitions) {
    // A definition that is itself invalid stops the test here, so a later mismatch points at the
    // conversion. The message is only evaluated on failure, when the optional holds a problem.
    ASSERT_FALSE(validateDefinition(definition)) << toUtf8(validateDefinition(definition)->message);
    EXPECT_EQ(definitionOrFail(draftOf(definition)), definition);
  }
}

TEST(DraftConversion, DraftsShowTypedTexts) {
  const SearchDraft records = draftOf(
      recordsDefinition({draftedField(u"sc-status", FieldOp::GreaterOrEqual, u"500"),
                         PredicateNode::relativeTimeNode(72'000'000'000),
                         PredicateNode::timeRangeNode(conversionLocal(10, 0), conversionLocal(12, 0, 30))}));
  // A relative time goes into the From text alone, while a range fills both From and To.
  ASSERT_EQ(records.condition.children.size(), 3u);
  EXPECT_EQ(records.condition.children[0].text, u"sc-status >= 500");
  EXPECT_EQ(records.condition.children[1].fromText, u"last 2 hours");
  EXPECT_EQ(records.condition.children[2].fromText, u"2026-10-06 10:00");
  EXPECT_EQ(records.condition.children[2].toText, u"2026-10-06 12:00:30");

  const SearchDraft sequence = draftOf(sequenceDefinition());
  ASSERT_TRUE(sequence.isSequence);
  ASSERT_EQ(sequence.steps.size(), 3u);
  // The first step has no window, so both texts are empty rather than a zero delay.
  EXPECT_EQ(sequence.steps[0].earliestText, u"");
  EXPECT_EQ(sequence.steps[0].latestText, u"");
  EXPECT_EQ(sequence.steps[1].earliestText, u"500 ms");
  EXPECT_EQ(sequence.steps[1].latestText, u"1.5 s");
  EXPECT_EQ(sequence.steps[2].earliestText, u"2 min");
  EXPECT_EQ(sequence.steps[2].latestText, u"1 h");
  EXPECT_EQ(sequence.everyStep.children.at(0).text, u"sshd");

  PredicateNode metric;
  metric.kind = PredicateKind::metric;
  // Sources count from 0 in the definition but from 1 in the text, so source 1 reads "metric 2".
  metric.source = 1;
  metric.metricOp = CompareOp::ge;
  metric.metricValue = 90;
  EXPECT_EQ(conditionOfPredicate(metric).text, u"metric 2 >= 90");
}

// Spaces and tabs around typed paths, delays, names, mappings and conditions must vanish.
// Comparing with the whole untouched definition also shows that nothing else changed.
TEST(DraftConversion, TypedTextsAreTrimmed) {
  SearchDraft draft = draftOf(sequenceDefinition());
  draft.sources[1].path = u" \t/var/log/app.log ";
  draft.steps[1].earliestText = u" 500 ms\t";
  draft.steps[1].sources = {1};
  draft.correlation[0].name = u"  user ";
  draft.correlation[0].mappings[0].field = u"\tuser ";
  draft.steps[1].condition.children[1].text = u"  user exists ";
  EXPECT_EQ(definitionOrFail(draft), sequenceDefinition());
}

TEST(DraftConversion, TimesAndDelaysAsTyped) {
  SearchDraft draft;
  draft.sources.resize(1);
  DraftCondition time;
  time.kind = PredicateKind::time;
  time.fromText = u" 10:00 ";
  draft.condition.children = {time};
  SearchDefinition definition = definitionOrFail(draft);
  // A time without a date falls on the day passed in: 10:00 is today's midnight plus 10 hours of
  // ticks.
  EXPECT_EQ(definition.predicate.children.at(0).from, kConversionToday + 10 * kTicksPerHour);
  EXPECT_FALSE(definition.predicate.children.at(0).to);

  draft.condition.children[0].fromText = u"last 2 hours";
  // A blank To counts as empty, which matters because a relative From together with a real To is a
  // problem.
  draft.condition.children[0].toText = u" ";
  definition = definitionOrFail(draft);
  EXPECT_EQ(definition.predicate.children.at(0).last, 72'000'000'000);
  EXPECT_FALSE(definition.predicate.children.at(0).from);

  // An empty Earliest is no delay and no problem.
  SearchDraft sequence = draftOf(sequenceDefinition());
  sequence.steps[1].earliestText = u"";
  definition = definitionOrFail(sequence);
  EXPECT_EQ(definition.sequence->steps[1].earliest, 0);
}

// One faulty draft and the problem expected from it. The path starts below the root of the tree
// concerned. The step counts from 0 and is -1 for a records draft and for the every-step tree. The
// window flag marks a problem in a step's delays; such a case has an empty path and keeps the
// number 0.
struct ProblemCase {
  const char* label;
  SearchDraft draft;
  std::u16string message;
  DraftPath path;
  std::int32_t step;
  bool window;
  std::uint32_t number = 0;  // of the condition in the message
};

DraftCondition typedCondition(PredicateKind kind, std::u16string text) {
  DraftCondition condition;
  condition.kind = kind;
  condition.text = std::move(text);
  return condition;
}

DraftCondition typedTime(std::u16string from, std::u16string to) {
  DraftCondition condition;
  condition.kind = PredicateKind::time;
  condition.fromText = std::move(from);
  condition.toText = std::move(to);
  return condition;
}

// A draft without steps and with one default source, so the problem found is that of the
// conditions.
SearchDraft recordsDraftOf(std::vector<DraftCondition> conditions) {
  SearchDraft draft;
  draft.sources.resize(1);
  draft.condition.children = std::move(conditions);
  return draft;
}

TEST(DraftConversion, ProblemsNameTheirPlace) {
  const DraftCondition text = typedCondition(PredicateKind::text, u"a");
  // The text is a single space: it is trimmed first and then reported as empty.
  const DraftCondition emptyField = typedCondition(PredicateKind::field, u" ");
  // Placed after one text, this group's second child has the path {1, 1} but is condition 3,
  // because groups are not numbered.
  DraftCondition nested;
  nested.kind = PredicateKind::any;
  nested.children = {text, emptyField};

  // The tree already holds the sshd condition, so the added one is the second.
  SearchDraft everyStep = draftOf(sequenceDefinition());
  everyStep.everyStep.children.push_back(emptyField);
  SearchDraft inStep = draftOf(sequenceDefinition());
  inStep.steps[1].condition.children.push_back(emptyField);
  inStep.steps[1].latestText.clear();  // a condition's problem comes first
  SearchDraft noLatest = draftOf(sequenceDefinition());
  // Whitespace alone counts as no Latest and gets the message for a missing delay, not the one for
  // an unreadable delay.
  noLatest.steps[1].latestText = u" \t";
  SearchDraft badEarliest = draftOf(sequenceDefinition());
  badEarliest.steps[1].earliestText = u"abc";
  SearchDraft badLatest = draftOf(sequenceDefinition());
  badLatest.steps[2].latestText = u"soon";

  const std::u16string fieldReason(kEmptyFieldConditionReason);
  const std::u16string notTime = u"not a date and time (e.g. 2026-10-06 10:00, 2026-10-06, 10:00)";
  const ProblemCase kCases[] = {
      {"empty field", recordsDraftOf({text, emptyField}), u"Condition 2: " + fieldReason, {1}, -1, false, 2},
      {"unreadable field",
       recordsDraftOf({typedCondition(PredicateKind::field, u"level")}),
       u"Condition 1: not a field condition - a field, an operator and a value (level = ERROR, sc-status >= "
       u"500, "
       u"user exists)",
       {0},
       -1,
       false,
       1},
      {"relative with To",
       recordsDraftOf({typedTime(u"last 2 hours", u"12:00")}),
       u"Condition 1: a relative From (last ...) has no To",
       {0},
       -1,
       false,
       1},
      {"bad From",
       recordsDraftOf({typedTime(u"tomorrow", u"")}),
       u"Condition 1: From: " + notTime,
       {0},
       -1,
       false,
       1},
      {"bad To",
       recordsDraftOf({text, typedTime(u"10:00", u"later")}),
       u"Condition 2: To: " + notTime,
       {1},
       -1,
       false,
       2},
      {"metric",
       recordsDraftOf({typedCondition(PredicateKind::metric, u"metric 1 > 90")}),
       u"Condition 1: a metric condition is edited in the alert editor, not in Advanced Search",
       {0},
       -1,
       false,
       1},
      {"nested", recordsDraftOf({text, nested}), u"Condition 3: " + fieldReason, {1, 1}, -1, false, 3},
      {"every step", everyStep, u"Every step, condition 2: " + fieldReason, {1}, -1, false, 2},
      {"step condition", inStep, u"Step 2, condition 3: " + fieldReason, {2}, 1, false, 3},
      {"no Latest", noLatest, u"Step 2: set Latest - the longest delay after step 1", {}, 1, true},
      {"bad Earliest",
       badEarliest,
       u"Step 2: Earliest is not a delay - write 10 s, 1.5 s, 500 ms, 2 min or 1 h",
       {},
       1,
       true},
      {"bad Latest",
       badLatest,
       u"Step 3: Latest is not a delay - write 10 s, 1.5 s, 500 ms, 2 min or 1 h",
       {},
       2,
       true},
  };
  for (const auto& c : kCases) {
    // Any fixed day would do, as the problems do not depend on it.
    auto converted = definitionOf(c.draft, kConversionToday);
    ASSERT_TRUE(std::holds_alternative<DefinitionProblem>(converted)) << c.label;
    const auto& problem = std::get<DefinitionProblem>(converted);
    EXPECT_EQ(problem.message, c.message) << c.label;
    EXPECT_EQ(problem.path, c.path) << c.label;
    EXPECT_EQ(problem.step, c.step) << c.label;
    EXPECT_EQ(problem.window, c.window) << c.label;
    // These cases are about conditions and delays, so the fields for a source and a key must keep
    // -1.
    EXPECT_EQ(problem.source, -1) << c.label;
    EXPECT_EQ(problem.key, -1) << c.label;
    // The builder numbers its rows as the messages do.
    DraftPath rowPath = c.path;
    if (c.draft.isSequence && !c.window) {
      // In a sequence, a draft path begins with the tree: the step's index or kEveryStepTree. The
      // problem carries the step separately, so it is put in front here: step 1 with path {2}
      // becomes {1, 2}, which is condition 3.
      rowPath.insert(rowPath.begin(), c.step < 0 ? kEveryStepTree : static_cast<std::uint16_t>(c.step));
    }
    // A delay problem belongs to no condition, so there is no row number to compare.
    if (!c.window) {
      EXPECT_EQ(conditionNumber(c.draft, rowPath), c.number) << c.label;
    }
  }
}

// Faults that need no parsing, such as missing sources or an empty text condition, must give the
// same problem as validateDefinition gives for the equivalent definition.
TEST(DraftConversion, OtherProblemsComeFromTheChecks) {
  SearchDraft noSources = recordsDraftOf({typedCondition(PredicateKind::text, u"a")});
  noSources.sources.clear();
  SearchDraft emptyText = recordsDraftOf({typedCondition(PredicateKind::text, u"")});
  for (const auto* draft : {&noSources, &emptyText}) {
    auto converted = definitionOf(*draft, kConversionToday);
    ASSERT_TRUE(std::holds_alternative<DefinitionProblem>(converted));
    SearchDefinition expected;
    expected.sources = draft->sources;
    expected.predicate = PredicateNode::group({draftedText(draft->condition.children[0].text)});
    // validateDefinition returns an optional. If it found nothing, the comparison would fail, so
    // this also proves that the expected definition is invalid.
    EXPECT_EQ(std::get<DefinitionProblem>(converted), validateDefinition(expected));
  }
}

}  // namespace
}  // namespace qv
