/*
 * Builds evaluators from small hand-made condition trees and checks which lines raise a hit, with
 * what range, and which literal a line must contain before a condition can match. Helpers wrap a
 * predicate into a condition and conditions into an evaluator; the tests then inspect its entries
 * or feed it a candidate and collect hits through a callback. Compile failures, relative time
 * windows and the three-valued metric tree are tested separately, the last without an evaluator.
 * The closing randomised test compares full evaluation with the bare predicate, backing up the
 * literal rules that the first table pins down by example.
 */
#include "documents/alerts/LiveAlertEvaluator.h"

#include <gtest/gtest.h>

#include <random>

#include "core/text/Utf.h"
#include "documents/alerts/MetricConditionTree.h"

namespace qv {
namespace {

using Node = PredicateNode;

LiveAlertCondition condition(std::uint32_t id, Node predicate, std::uint32_t sources = 1) {
  return {id, std::move(predicate), 0, sources};
}

// The time passed as now matters only to conditions with a relative time, so the other tests leave
// it at 0.
std::unique_ptr<LiveAlertEvaluator> evaluatorOf(std::vector<LiveAlertCondition> conditions,
                                                std::int64_t now = 0) {
  return makeLiveAlertEvaluator(conditions, nullptr, now, {});
}

// Returns a copy, because the evaluator that holds the entry is destroyed on return. A predicate
// that fails to compile leaves no entry: the EXPECT records that, and the check below avoids
// indexing an empty vector.
std::optional<RequiredLiteral> literalOf(Node predicate) {
  auto evaluator = evaluatorOf({condition(1, std::move(predicate))});
  EXPECT_EQ(evaluator->entries.size(), 1u);
  if (evaluator->entries.empty() || evaluator->entries[0].leadingLiteral == nullptr) return std::nullopt;
  return *evaluator->entries[0].leadingLiteral;
}

Node negated(Node node) {
  node.negated = true;
  return node;
}

TEST(LiveAlertEvaluator, LeadingLiteralIsSoundForTextAndRegex) {
  struct Case {
    const char* label;
    Node predicate;
    std::optional<std::u16string> literal;
    bool matchCase;
  };
  // A literal is expected only where a matching line must contain it. For a regex it is the
  // longest run of characters that cannot be absent: in "ab{0,2}cd" the b may be missing, which
  // leaves "a" and "cd", so "cd" is chosen; "colou?rs" leaves "colo" and "rs", so "colo".
  // Alternation, negation, an inline option or a second child gives none. Without case the
  // expected text is in lower case.
  const Case cases[] = {
      {"case-sensitive text", Node::group({Node::textNode(u"timeout", true)}), u"timeout", true},
      {"text without case is folded", Node::group({Node::textNode(u"TimeOut", false)}), u"timeout", false},
      {"nested single groups", Node::group({Node::group({Node::textNode(u"disk", true)})}), u"disk", true},
      {"text beyond ASCII without case keeps its ASCII run", Node::group({Node::textNode(u"éCOLEx", false)}),
       u"colex", false},
      {"any group", Node::anyGroup({Node::textNode(u"a", true), Node::textNode(u"b", true)}), std::nullopt,
       true},
      {"two children", Node::group({Node::textNode(u"a", true), Node::textNode(u"b", true)}), std::nullopt,
       true},
      {"negated text", Node::group({negated(Node::textNode(u"timeout", true))}), std::nullopt, true},
      {"record scope", Node::group({Node::textNode(u"timeout", true, TextScope::record)}), std::nullopt,
       true},
      {"regex literal run", Node::group({Node::regexNode(u"err\\d+ code=", true)}), u" code=", true},
      {"optional characters", Node::group({Node::regexNode(u"colou?rs", true)}), u"colo", true},
      {"group skipped", Node::group({Node::regexNode(u"time(out)?x", true)}), u"time", true},
      {"counted repeat", Node::group({Node::regexNode(u"ab{0,2}cd", true)}), u"cd", true},
      {"escaped dot", Node::group({Node::regexNode(u"a\\.bc", true)}), u"a.bc", true},
      {"alternation", Node::group({Node::regexNode(u"timeout|refused", true)}), std::nullopt, true},
      {"inline option", Node::group({Node::regexNode(u"(?i)timeout", true)}), std::nullopt, true},
      {"regex without case", Node::group({Node::regexNode(u"Kill\\s+\\d", false)}), u"kill", false},
  };
  for (const Case& c : cases) {
    const auto literal = literalOf(c.predicate);
    // Must be an ASSERT: the lines below dereference both optionals. In rows without a literal the
    // matchCase value is a filler that is not compared.
    ASSERT_EQ(literal.has_value(), c.literal.has_value()) << c.label;
    if (!literal) continue;
    EXPECT_EQ(literal->text, *c.literal) << c.label;
    EXPECT_EQ(literal->matchCase, c.matchCase) << c.label;
  }
}

TEST(LiveAlertEvaluator, FoldedLiteralFindsEveryCaselessSpelling) {
  const auto literal = requiredLiteralOfText(u"kiss", false);
  ASSERT_TRUE(literal);
  // The spellings go beyond ASCII case: U+212A is the Kelvin sign standing for k, U+0130 the
  // dotted capital I, and U+017F the long s. A plain ASCII comparison would miss them and the line
  // would be skipped wrongly.
  for (std::u16string line : {u"KISS", u"\u212Aiss", u"k\u0130ss", u"ki\u017Fs", u"xx kIsS yy"})
    EXPECT_TRUE(literal->containedIn(line)) << toUtf8(line);
  EXPECT_FALSE(literal->containedIn(u"kis"));
}

TEST(LiveAlertEvaluator, ConditionThatDoesNotCompileIsLeftOut) {
  auto evaluator = evaluatorOf({condition(1, Node::group({Node::regexNode(u"(unclosed", true)})),
                                condition(2, Node::group({Node::textNode(u"ok", true)}))});
  // The broken condition costs only its own entry; the survivor keeps id 2, so hits must be
  // identified by id and not by position in the list.
  ASSERT_EQ(evaluator->entries.size(), 1u);
  EXPECT_EQ(evaluator->entries[0].id, 2u);

  // Compiling directly exposes the message. The metric node is the third child, and the text
  // counts from one, hence "Condition 3".
  std::u16string failure;
  Node metric;
  metric.kind = PredicateKind::metric;
  auto compiled = CompiledPredicate::compile(
      Node::group({Node::textNode(u"a", true), Node::textNode(u"b", true), metric}), {}, &failure);
  ASSERT_FALSE(compiled);
  EXPECT_STREQ(compiled.error().context, "invalid search predicate");
  EXPECT_EQ(failure,
            u"Condition 3: a metric condition is evaluated over metric samples, not over log records");
}

TEST(LiveAlertEvaluator, ReportsMatchesWithTheirRanges) {
  Node level = Node::fromCondition({u"level", FieldConditionOp::Equals, u"error"});
  Node source;
  source.kind = PredicateKind::source;
  source.source = 1;
  // Condition 9 asks for source 1 while its mask has only bit 0 set; the two hits expected below
  // leave it out.
  auto evaluator =
      evaluatorOf({condition(7, Node::group({Node::textNode(u"disk", false)})),
                   condition(8, Node::group({level})), condition(9, Node::group({source}), 0b01)});
  EXPECT_TRUE(evaluator->needsFields);
  EXPECT_FALSE(evaluator->needsTime);

  ParsedRecord parsed;
  const std::u16string text = u"level=error the DISK is full";
  // The offsets are half-open ranges into the text: the name "level" is 0 to 5, the equals sign
  // sits at 5, and the value "error" is 6 to 11.
  parsed.addField(text, u"level", 0, 5, 6, 11);
  std::vector<LiveAlertHit> hits;
  evaluator->evaluate({text, {}, &parsed, {}}, [&hits](const LiveAlertHit& hit) { hits.push_back(hit); });
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].alertId, 7u);
  // The condition was written as "disk" without case, but the range points at the line's own
  // spelling.
  EXPECT_EQ(text.substr(hits[0].begin, hits[0].end - hits[0].begin), u"DISK");
  EXPECT_EQ(hits[1].alertId, 8u);
  // A field condition has no matched text to point at, so its hit spans the entire line.
  EXPECT_EQ(hits[1].begin, 0u);
  EXPECT_EQ(hits[1].end, text.size());
}

TEST(LiveAlertEvaluator, RelativeTimesAreResolvedAtEveryBuild) {
  constexpr std::int64_t kNow = 1000 * kTicksPerSecond;
  // The window is stored as a length, one minute back from whatever time the evaluator was last
  // prepared for.
  const Node lastMinute =
      Node::group({Node::relativeTimeNode(60 * kTicksPerSecond), Node::textNode(u"x", true)});
  EXPECT_TRUE(lastMinute.hasRelativeTime());
  EXPECT_FALSE(Node::group({Node::textNode(u"x", true)}).hasRelativeTime());

  auto evaluator = evaluatorOf({condition(1, lastMinute)}, kNow);
  EXPECT_TRUE(evaluator->needsTime);
  // Captures the evaluator by reference, so the same ticks can give another answer after prepare.
  auto hitsAt = [&](std::int64_t ticks) {
    int hits = 0;
    evaluator->evaluate({u"x", {}, nullptr, {TimeKind::local, ticks}},
                        [&hits](const LiveAlertHit&) { ++hits; });
    return hits;
  };
  // With now at 1000 s the window opens at 940 s: a line at 970 s is inside, one at 910 s is too
  // old.
  EXPECT_EQ(hitsAt(kNow - 30 * kTicksPerSecond), 1);
  EXPECT_EQ(hitsAt(kNow - 90 * kTicksPerSecond), 0);
  // Moves now to 1100 s without rebuilding the conditions. The window then opens at 1040 s, so the
  // line at 970 s drops out and one at 1090 s comes in.
  evaluator->prepare(kNow + 100 * kTicksPerSecond, {});
  EXPECT_EQ(hitsAt(kNow - 30 * kTicksPerSecond), 0);
  EXPECT_EQ(hitsAt(kNow + 90 * kTicksPerSecond), 1);
  // A line without a date never meets a time window.
  EXPECT_EQ(
      hitsAt(0) +
          [&] {
            int hits = 0;
            // The time is default-constructed here, unlike hitsAt(0), which passes a local time of
            // 0 ticks. Neither count can be negative, so a sum of 0 proves both.
            evaluator->evaluate({u"x", {}, nullptr, {}}, [&hits](const LiveAlertHit&) { ++hits; });
            return hits;
          }(),
      0);
}

TEST(LiveAlertEvaluator, MetricOutcomesEvaluateThreeValued) {
  Node metric;
  metric.kind = PredicateKind::metric;
  struct Case {
    Node tree;
    std::vector<std::uint8_t> outcomes;
    std::uint8_t expected;
    std::size_t cursor;
  };
  // Outcomes are 0 for false, 1 for true and 2 for unknown. A false decides a group and a true
  // decides an any-group even beside an unknown; otherwise the unknown wins. Three metrics with
  // two outcomes give unknown with the cursor at 2, so a missing outcome is not consumed. The text
  // node is unknown too and takes no outcome. Empty groups give true, empty any-groups false.
  const Case cases[] = {
      {Node::group({metric, metric}), {1, 2}, kMetricUnknown, 2},
      {Node::anyGroup({metric, metric}), {1, 2}, kMetricTrue, 2},
      {Node::group({metric, metric}), {0, 2}, kMetricFalse, 2},
      {Node::group({metric, metric, metric}), {1, 1}, kMetricUnknown, 2},
      {Node::group({}), {}, kMetricTrue, 0},
      {Node::anyGroup({}), {}, kMetricFalse, 0},
      {Node::group({metric, Node::textNode(u"a", true)}), {1}, kMetricUnknown, 1},
  };
  for (const Case& c : cases) {
    // The cursor is advanced through a reference, so it has to start at 0 for each tree.
    std::size_t cursor = 0;
    EXPECT_EQ(evaluateMetricConditionTree(c.tree, c.outcomes, cursor), c.expected);
    EXPECT_EQ(cursor, c.cursor);
  }
}

// Random conditions over random lines rich in case traps (the Kelvin sign, the long s, dotted and
// dotless i): skipping lines by the leading literal must never lose a match that evaluating every line
// finds.
TEST(LiveAlertEvaluator, LiteralSkipNeverLosesAMatch) {
  const std::u16string texts[] = {u"time",   u"OUT", u"Kit", u"\u017Fs", u"\u0130i",
                                  u"\u00E9", u"x.y", u"(a)", u"k"};
  const std::u16string patterns[] = {u"time(out)?", u"t.me",    u"kit+",      u"S+\u017F", u"[ab]c",
                                     u"x{0,2}y",    u"err\\d",  u"(?i)TIME",  u"a|time",   u"\\.x",
                                     u"\u00E9+",    u"K{1}i",   u"ti?me",     u"\\x{41}B", u"(time|out)s",
                                     u"^time",      u"out$",    u"\\Qa.b\\E", u"[\\]]x",   u"colou?r",
                                     u"SKI",        u"\\bkiss", u"e\\u0301",  u"i{2,}s"};
  const std::u16string samples[] = {u"timeout",   u"TIMEOUT",  u"t\u0131me", u"\u212AIT", u"kit",
                                    u"Ss\u017F",  u"err7",     u"xxy",       u"\u00C9",   u"colour",
                                    u"a.b",       u"]x",       u"Ab",        u"outs",     u"\u017FKI",
                                    u"K\u0130SS", u"ii\u017F", u"SKi"};
  const char16_t alphabet[] = {u't',   u'i',   u'm', u'e', u'o',   u'u',   u'T',   u'I',
                               u'K',   u'k',   u's', u'S', 0x017F, 0x212A, 0x0130, 0x0131,
                               0x00E9, 0x00C9, u' ', u'1', u'.',   u'x',   u'y'};
  // A fixed seed lets a failing round be reproduced by running the same build again.
  std::mt19937 random(2024);
  auto pick = [&random](const auto& list) { return list[random() % std::size(list)]; };
  auto leaf = [&]() {
    Node node = random() % 2 ? Node::textNode(pick(texts) + (random() % 2 ? pick(texts) : u""), random() % 2)
                             : Node::regexNode(pick(patterns), random() % 2);
    node.negated = random() % 6 == 0;
    return node;
  };
  std::size_t withLiteral = 0;
  std::size_t matches = 0;
  for (int round = 0; round < 400; ++round) {
    Node predicate;
    // The two single-child shapes are the ones that can yield a leading literal; the two-child
    // shapes keep the path without a literal covered.
    switch (random() % 4) {
      case 0:
        predicate = Node::group({leaf()});
        break;
      case 1:
        predicate = Node::group({Node::group({leaf()})});
        break;
      case 2:
        predicate = Node::group({leaf(), leaf()});
        break;
      default:
        predicate = Node::anyGroup({leaf(), leaf()});
        break;
    }
    auto evaluator = evaluatorOf({condition(1, predicate)});
    if (evaluator->entries.empty()) continue;
    const LiveAlertEvaluator::Entry& entry = evaluator->entries[0];
    if (entry.leadingLiteral != nullptr) ++withLiteral;
    for (int n = 0; n < 60; ++n) {
      std::u16string line;
      const int length = static_cast<int>(random() % 12);
      for (int i = 0; i < length; ++i) line.push_back(pick(alphabet));
      // Purely random lines would seldom match, so half of them get a known fragment. Adding 1 to
      // the size allows insertion at the end and avoids a modulo by zero for an empty line.
      if (random() % 2) line.insert(random() % (line.size() + 1), random() % 2 ? pick(samples) : pick(texts));
      PredicateCandidate candidate;
      candidate.line = line;
      // Asking the predicate directly bypasses the literal check and gives the reference answer.
      const bool matched = entry.predicate->evaluate(candidate).truth == Truth::True;
      // The rule runs one way only: a line may contain the literal and still not match, so lines
      // without a match prove nothing here.
      if (!matched) continue;
      ++matches;
      if (entry.leadingLiteral != nullptr) {
        EXPECT_TRUE(entry.leadingLiteral->containedIn(line))
            << "line " << toUtf8(line) << " literal " << toUtf8(entry.leadingLiteral->text);
      }
      int reported = 0;
      // The same line now goes through the full path, where the literal may cause a skip. One hit
      // is expected per condition, however often the line matches.
      evaluator->evaluate({line, {}, nullptr, {}}, [&reported](const LiveAlertHit&) { ++reported; });
      EXPECT_EQ(reported, 1) << toUtf8(line);
    }
  }
  // The test means something only when literals and matches were many.
  EXPECT_GT(withLiteral, 100u);
  EXPECT_GT(matches, 1000u);
}

}  // namespace
}  // namespace qv
