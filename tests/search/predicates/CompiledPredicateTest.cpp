/*
 * Builds small condition trees, compiles them and evaluates them against candidates whose time and
 * parsed record the test supplies by hand. Answers are three-valued: unknown stands for a matcher
 * that failed or for text that was not seen in full, and it gives way when another child settles
 * the group. Besides the truth, the cases check match spans, failure counters, the record and line
 * passes, the time window drawn from the tree and the messages of failed compiles.
 */
#include "search/predicates/CompiledPredicate.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "formats/record/ParsedRecord.h"

namespace qv {
namespace {

using Node = PredicateNode;

constexpr std::int64_t kHour = kTicksPerHour;
constexpr std::int64_t kDay = kTicksPerDay;

// A tree that does not compile fails the test with its message and yields a default predicate,
// which evaluates to false, so the test can run on.
CompiledPredicate compiled(const Node& root, const LocalToUtc& localToUtc = {}) {
  auto predicate = CompiledPredicate::compile(root, localToUtc);
  EXPECT_TRUE(predicate) << (predicate ? std::string() : toUtf8(predicate.problem()));
  return predicate ? std::move(*predicate) : CompiledPredicate();
}

// A pattern the engine gives up on for the line below.
Node overLimit() {
  return Node::regexNode(u"(a+)+$", true);
}
const std::u16string kCatastrophicPattern = std::u16string(30, u'a') + u"b";

Node timeNode(std::optional<std::int64_t> from, std::optional<std::int64_t> to) {
  return Node::timeRangeNode(from, to);
}

// The index is a bit position in the candidate's source mask, so 0 tests the lowest bit.
Node sourceNode(std::uint32_t index) {
  Node node;
  node.kind = PredicateKind::source;
  node.source = index;
  return node;
}

// The scale multiplies the value read from the line before it is compared: with 1000, "ms=0.5"
// becomes 500 and passes >= 500, while 0.4 becomes 400 and does not.
Node numberNode(std::u16string field, CompareOp op, double value, double scale = 1) {
  NumberCondition condition;
  condition.extraction.field = std::move(field);
  condition.op = op;
  condition.value = value;
  condition.scale = scale;
  return Node::numberNode(condition);
}

// The texts are views, so the strings behind them must outlive the line. By default a line has no
// time, is complete and comes from source 0 only, as the mask of 1 says.
struct Line {
  Line(std::vector<std::u16string_view> lineTexts, RecordTime lineTime = {}, bool isPartial = false,
       std::uint32_t sourceBits = 1)
      : texts(std::move(lineTexts)), time(lineTime), partial(isPartial), sources(sourceBits) {}

  std::vector<std::u16string_view> texts;
  RecordTime time;
  bool partial;
  std::uint32_t sources;

  // Nothing is really parsed: the callback hands back the given record, which must outlive the
  // candidate, or null when a case needs no fields.
  PredicateCandidate candidate(const ParsedRecord* record = nullptr) const {
    PredicateCandidate c;
    c.texts = texts;
    c.time = time;
    c.partial = partial;
    c.sources = sources;
    c.parse = [record] { return record; };
    return c;
  }
};

const char* truthText(Truth truth) {
  return truth == Truth::True ? "true" : truth == Truth::False ? "false" : "unknown";
}

TEST(CompiledPredicateTest, ThreeValuedLogicOverTheTree) {
  const std::int64_t noon = 100 * kDay + 12 * kHour;
  struct Case {
    const char* label;
    Node tree;
    Line line;
    Truth expected;
  };
  // In an all group one false child decides even beside an unknown one, so the time range makes
  // the over-limit regex irrelevant in either order. In an any group, unknown and false stay
  // unknown. Text or a field absent from a partial line is unknown, since the rest may hold it.
  // Source 32 lies outside the 32-bit mask and must be false even with each bit set. A value that
  // is not a number fails every comparison, so "abc" != 1 is false as well.
  const Case kCases[] = {
      {"empty all", Node::group({}), {{u"x"}}, Truth::True},
      {"empty any", Node::anyGroup({}), {{u"x"}}, Truth::False},
      {"time decides first",
       Node::group({overLimit(), timeNode(noon + kHour, {})}),
       {{kCatastrophicPattern}, {TimeKind::local, noon}},
       Truth::False},
      {"time decides first, either order",
       Node::group({timeNode(noon + kHour, {}), overLimit()}),
       {{kCatastrophicPattern}, {TimeKind::local, noon}},
       Truth::False},
      {"a failed regex is not known",
       Node::anyGroup({overLimit(), Node::textNode(u"zzz", false)}),
       {{kCatastrophicPattern}},
       Truth::Unknown},
      {"absent from a part",
       Node::group({Node::textNode(u"zzz", false)}),
       {{u"abc"}, {}, true},
       Truth::Unknown},
      {"found in the second text", Node::group({Node::textNode(u"B", true)}), {{u"a", u"b B"}}, Truth::True},
      {"source 0", Node::group({sourceNode(0)}), {{u"x"}, {}, false, 0b01}, Truth::True},
      {"source 1", Node::group({sourceNode(1)}), {{u"x"}, {}, false, 0b01}, Truth::False},
      {"source 32", Node::group({sourceNode(32)}), {{u"x"}, {}, false, 0xFFFF'FFFF}, Truth::False},
      {"time of day only",
       Node::group({timeNode(noon, {})}),
       {{u"x"}, {TimeKind::timeOfDay, kHour}},
       Truth::False},
      {"no time, no local bound", Node::group({timeNode({}, {})}), {{u"x"}}, Truth::True},
      {"number not a number",
       Node::group({numberNode(u"ms", CompareOp::ne, 1)}),
       {{u"ms=abc"}},
       Truth::False},
      {"number scaled",
       Node::group({numberNode(u"ms", CompareOp::ge, 500, 1000)}),
       {{u"ms=0.5"}},
       Truth::True},
      {"number below",
       Node::group({numberNode(u"ms", CompareOp::ge, 500, 1000)}),
       {{u"ms=0.4"}},
       Truth::False},
      {"number missing in a part",
       Node::group({numberNode(u"other", CompareOp::ge, 1)}),
       {{u"ms=1"}, {}, true},
       Truth::Unknown},
      {"field",
       Node::group({Node::fromCondition({u"ms", FieldConditionOp::Greater, u"0.1"})}),
       {{u"ms=0.5"}},
       Truth::True},
  };
  for (const auto& c : kCases) {
    CompiledPredicate predicate = compiled(c.tree);
    // The record is parsed from the first text: "name=value".
    ParsedRecord record;
    const std::u16string_view first = c.line.texts.front();
    const std::size_t eq = first.find(u'=');
    if (eq != std::u16string_view::npos) {
      // The offsets are half-open: for "ms=0.5" the name is [0,2) and the value [3,6). A text
      // without "=" leaves the record without fields.
      record.addField(first, first.substr(0, eq), 0, static_cast<std::uint32_t>(eq),
                      static_cast<std::uint32_t>(eq + 1), static_cast<std::uint32_t>(first.size()));
    }
    const PredicateDecision decision = predicate.evaluate(c.line.candidate(&record));
    EXPECT_STREQ(truthText(decision.truth), truthText(c.expected)) << c.label;
  }
}

TEST(CompiledPredicateTest, DecisionsNameTheirMatchesAndCountFailures) {
  CompiledPredicate predicate = compiled(Node::anyGroup({overLimit(), Node::textNode(u"zzz", false)}));
  EXPECT_EQ(predicate.evaluate(Line{{kCatastrophicPattern}}.candidate()).truth, Truth::Unknown);
  // There is one counter for each condition, in the order of the definition: the regex failed
  // once, the literal never.
  EXPECT_EQ(*predicate.failures, (std::vector<std::uint64_t>{1, 0}));
  CompiledPredicate copy = predicate;  // copies share the counters
  copy.evaluate(Line{{kCatastrophicPattern}}.candidate());
  EXPECT_EQ((*predicate.failures)[0], 2u);

  CompiledPredicate text = compiled(Node::group({Node::textNode(u"b", true)}));
  PredicateDecision found = text.evaluate(Line{{u"a", u"xxb"}}.candidate());
  EXPECT_TRUE(found.lineMatched);
  // The index picks the text and the offsets count within it: "b" is missing from "a" and stands
  // at [2,3) in "xxb".
  EXPECT_EQ(found.lineIndex, 1u);
  EXPECT_EQ(found.matchBegin, 2u);
  EXPECT_EQ(found.matchEnd, 3u);
  // A decision that is not true names no match.
  CompiledPredicate both = compiled(Node::group({Node::textNode(u"b", true), Node::textNode(u"q", true)}));
  EXPECT_FALSE(both.evaluate(Line{{u"b"}}.candidate()).lineMatched);

  ParsedRecord record;
  const std::u16string_view line = u"level=ERROR";
  record.addField(line, u"level", 0, 5, 6, 11);
  CompiledPredicate field =
      compiled(Node::group({Node::fromCondition({u"level", FieldConditionOp::Equals, u"error"}, false)}));
  PredicateDecision decision = field.evaluate(Line{{line}}.candidate(&record));
  EXPECT_EQ(decision.truth, Truth::True);
  EXPECT_TRUE(decision.fieldMatched);
  EXPECT_EQ(decision.fieldBegin, 6u);
  EXPECT_EQ(decision.fieldEnd, 11u);
  CompiledPredicate withCase =
      compiled(Node::group({Node::fromCondition({u"level", FieldConditionOp::Equals, u"error"}, true)}));
  EXPECT_EQ(withCase.evaluate(Line{{line}}.candidate(&record)).truth, Truth::False);
}

TEST(CompiledPredicateTest, RecordScopeIsDecidedOncePerRecord) {
  CompiledPredicate predicate = compiled(Node::group({Node::textNode(u"disk", false, TextScope::record)}));
  EXPECT_EQ(predicate.recordTextCount, 1u);
  PredicateRecordCache cache;
  // The second argument marks the record text as incomplete. "disk" is not in the part given, but
  // might be in the rest, so the answer is unknown and not false.
  cache.reset(u"first line\nsecond", true);
  PredicateCandidate candidate = Line{{u"first line"}}.candidate();
  candidate.record = &cache;
  PredicateDecision decision = predicate.evaluate(candidate);
  EXPECT_EQ(decision.truth, Truth::Unknown);
  EXPECT_TRUE(decision.recordIncomplete);

  // A failing matcher runs once for the record, however often the record is evaluated.
  CompiledPredicate failing = compiled(Node::group({Node::regexNode(u"(a+)+$", true, TextScope::record)}));
  // The reset replaces the record's text, this time complete, so the unknown below comes from the
  // failing regex and not from a cut record.
  cache.reset(kCatastrophicPattern, false);
  candidate.record = &cache;
  EXPECT_EQ(failing.evaluate(candidate).truth, Truth::Unknown);
  EXPECT_EQ(failing.evaluate(candidate, true).truth, Truth::Unknown);
  // Two evaluations, one of them in the record pass, add a single failure because the cache keeps
  // the outcome.
  EXPECT_EQ((*failing.failures)[0], 1u);

  // Without a record cache a record-scope condition tests the texts.
  candidate.record = nullptr;
  EXPECT_EQ(predicate.evaluate(Line{{u"DISK"}}.candidate()).truth, Truth::True);
}

TEST(CompiledPredicateTest, TheRecordPassLeavesLineTextToTheLinePass) {
  CompiledPredicate predicate =
      compiled(Node::anyGroup({Node::textNode(u"a", true), Node::regexNode(u"b", true)}));
  // With true as the second argument the line-scope conditions count as false, although "ab" holds
  // both letters. A false answer from that pass therefore does not rule the line out.
  EXPECT_EQ(predicate.evaluate(Line{{u"ab"}}.candidate(), true).truth, Truth::False);
  EXPECT_EQ(predicate.evaluate(Line{{u"ab"}}.candidate(), false).truth, Truth::True);
}

TEST(CompiledPredicateTest, TimesCompareWithTheBoundsOfTheirKind) {
  const std::int64_t from = 100 * kDay;
  const std::int64_t to = 101 * kDay;
  // The zone is two hours ahead of UTC.
  LocalToUtc toUtc = [](std::int64_t local) { return std::optional<std::int64_t>(local - 2 * kHour); };
  CompiledPredicate predicate = compiled(Node::group({timeNode(from, to)}), toUtc);
  struct Case {
    RecordTime time;
    Truth truth;
    bool undated;
  };
  // Local times meet the local bounds, and instants meet the bounds converted to UTC. One hour
  // before `to`, an instant is 01:00 local time on the next day and so outside; compared with the
  // local bound it would wrongly pass. A bare time of day, or no time, is false and flagged
  // undated.
  const Case kCases[] = {
      {{TimeKind::local, from}, Truth::True, false},
      {{TimeKind::local, to}, Truth::False, false},  // `to` is exclusive
      {{TimeKind::local, from - 1}, Truth::False, false},
      {{TimeKind::instant, from - 2 * kHour}, Truth::True, false},
      {{TimeKind::instant, to - kHour}, Truth::False, false},
      {{TimeKind::timeOfDay, kHour}, Truth::False, true},
      {{TimeKind::none, 0}, Truth::False, true},
  };
  for (const auto& c : kCases) {
    Line line{{u"x"}, c.time};
    PredicateDecision decision = predicate.evaluate(line.candidate());
    EXPECT_EQ(decision.truth, c.truth) << c.time.ticks;
    EXPECT_EQ(decision.undated, c.undated) << c.time.ticks;
  }
}

TEST(CompiledPredicateTest, CompilingSortsCountsAndTakesTheWindowFromTheTopOnly) {
  const Node tree = Node::group({
      Node::regexNode(u"x", true),
      Node::anyGroup({timeNode(5, 50), Node::textNode(u"t", false)}),
      Node::textNode(u"y", false, TextScope::record),
      timeNode(10, 100),
      sourceNode(0),
      timeNode(20, {}),
  });
  // Shifting by a single tick makes the converted bounds differ visibly from the local ones.
  CompiledPredicate predicate =
      compiled(tree, [](std::int64_t t) { return std::optional<std::int64_t>(t + 1); });
  // Nine nodes are the two groups and seven conditions. The regex counts as line text, and the
  // time range inside the any group counts among the three times.
  EXPECT_EQ(predicate.nodeCount, 9u);
  EXPECT_EQ(predicate.conditionCount, 7u);
  EXPECT_EQ(predicate.lineTextCount, 2u);
  EXPECT_EQ(predicate.recordTextCount, 1u);
  EXPECT_EQ(predicate.timeCount, 3u);
  EXPECT_TRUE(predicate.hasWindow);
  // The top-level ranges intersect: the later start, 20, and the only end, 100, followed by both
  // in UTC, 21 and 101. The range 5 to 50 must stay out, because the other branch of its any group
  // can hold outside it; using it would cut the end to 50.
  EXPECT_EQ(predicate.window, (TimeWindow{20, 100, 21, 101}));
  std::vector<PredicateKind> order;
  for (const auto& child : predicate.root->children) order.push_back(child.kind);
  EXPECT_EQ(order,
            (std::vector<PredicateKind>{PredicateKind::source, PredicateKind::time, PredicateKind::time,
                                        PredicateKind::text, PredicateKind::regex, PredicateKind::any}));
  // Numbers and indexes follow the definition, not the evaluation order.
  EXPECT_EQ(predicate.root->children[0].number, 6u);
  // Indexes count each node from 0 with the root first, and numbers count conditions from 1 and
  // skip groups. The source comes after two groups and five conditions, which makes it index 7 and
  // number 6.
  EXPECT_EQ(predicate.root->children[0].index, 7u);
}

TEST(CompiledPredicateTest, CompileFailuresNameTheCondition) {
  Node metric;
  metric.kind = PredicateKind::metric;
  struct Case {
    Node tree;
    std::u16string_view failure;
  };
  // The number is the condition's place counted from 1, followed by the matcher's own message
  // where the matcher refused the text. A relative range must be turned into a fixed one before
  // compiling.
  const Case kCases[] = {
      {Node::group({Node::textNode(u"a", true), Node::textNode(u"b", true), metric}),
       u"Condition 3: a metric condition is evaluated over metric samples, not over log records"},
      {Node::group({Node::textNode(u"a", true), Node::regexNode(u"(x", true)}),
       u"Condition 2: Invalid regular expression at position 2: missing closing parenthesis"},
      {Node::group({Node::relativeTimeNode(kHour)}),
       u"Condition 1: a relative time range is resolved when the search starts"},
      {Node::group({Node::textNode(u"", true)}), u"Condition 1: Empty search text"},
  };
  for (const auto& c : kCases) {
    auto predicate = CompiledPredicate::compile(c.tree, {});
    ASSERT_FALSE(predicate) << toUtf8(c.failure);
    EXPECT_EQ(predicate.problem(), c.failure);
  }
}

TEST(CompiledPredicateTest, ExplainReportsEveryNode) {
  // A default predicate has no tree, so it explains nothing and matches nothing.
  EXPECT_TRUE(CompiledPredicate().explain(Line{{u"x"}}.candidate()).empty());
  EXPECT_EQ(CompiledPredicate().evaluate(Line{{u"x"}}.candidate()).truth, Truth::False);

  CompiledPredicate predicate =
      compiled(Node::anyGroup({Node::textNode(u"abc", false), overLimit(), Node::textNode(u"q", true)}));
  const std::u16string line = u"xABC" + kCatastrophicPattern;
  auto verdicts = predicate.explain(Line{{line}}.candidate());
  // One verdict for the group comes first, then one for each of its three children in the order of
  // the definition.
  ASSERT_EQ(verdicts.size(), 4u);
  EXPECT_EQ(verdicts[0].truth, Truth::True);
  EXPECT_EQ(verdicts[1].truth, Truth::True);
  EXPECT_TRUE(verdicts[1].lineMatched);
  EXPECT_EQ(verdicts[1].matchBegin, 1u);
  EXPECT_EQ(verdicts[2].truth, Truth::Unknown);  // evaluated although the group was already decided
  EXPECT_EQ(verdicts[3].truth, Truth::False);
  EXPECT_EQ(*predicate.failures, (std::vector<std::uint64_t>{0, 0, 0}));  // explaining counts nothing
}

}  // namespace
}  // namespace qv
