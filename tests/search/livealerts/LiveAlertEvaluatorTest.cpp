/*
 * Checks how an evaluator built from alert conditions picks the literal it can skip lines by,
 * which hits it reports with which ranges, and how it resolves time windows. The tests build
 * evaluators through one helper and read either the entries or the hits handed to the callback of
 * evaluate. The last test compares evaluate with a direct call of the same entry's predicate, so
 * the two paths must agree on thousands of random lines.
 */
#include "search/livealerts/LiveAlertEvaluator.h"

#include <gtest/gtest.h>

#include <random>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

using Node = PredicateNode;

// `sources` is a bit mask in which bit n stands for source n: a condition on source 1 is met with
// 0b10 and not with 0b01. The default of 1 sets the bit of source 0.
LiveAlertCondition alertCondition(std::uint32_t id, Node predicate, std::uint32_t sources = 1) {
  return {id, std::move(predicate), 0, sources};
}

// The null format means that no fields are parsed here; a test of a field condition passes its own
// ParsedRecord with the line. `now` matters only to conditions with a relative time.
std::unique_ptr<LiveAlertEvaluator> evaluatorOf(std::vector<LiveAlertCondition> conditions,
                                                std::int64_t now = 0) {
  return makeLiveAlertEvaluator(conditions, nullptr, now, {});
}

// Counts calls of the callback, so one condition that matches gives 1 and the ranges are ignored.
int hitsOf(const LiveAlertEvaluator& evaluator, const LiveAlertLine& line) {
  int hits = 0;
  evaluator.evaluate(line, [&hits](const LiveAlertHit&) { ++hits; });
  return hits;
}

TEST(LiveAlertEvaluatorTest, TheLeadingLiteralIsOneRequiredText) {
  // An empty `literal` means that the entry must have none; `matchCase` is then not compared.
  struct Case {
    const char* label;
    Node predicate;
    std::optional<std::u16string> literal;
    bool matchCase;
  };
  // A literal is expected only where each match must hold it: "err\d+ code=" cannot match without
  // "err", while "timeout|refused" can match without either word. Groups with a single child are
  // looked through, and a record-scope text gives none, since the line itself may lack it.
  const Case kCases[] = {
      {"text", Node::group({Node::textNode(u"timeout", true)}), u"timeout", true},
      {"text without case", Node::group({Node::textNode(u"TimeOut", false)}), u"TimeOut", false},
      {"nested single groups", Node::group({Node::group({Node::textNode(u"disk", true)})}), u"disk", true},
      {"any group", Node::anyGroup({Node::textNode(u"a", true), Node::textNode(u"b", true)}), std::nullopt,
       true},
      {"two children", Node::group({Node::textNode(u"a", true), Node::textNode(u"b", true)}), std::nullopt,
       true},
      {"record scope", Node::group({Node::textNode(u"timeout", true, TextScope::record)}), std::nullopt,
       true},
      {"regex prefix", Node::group({Node::regexNode(u"err\\d+ code=", true)}), u"err", true},
      {"regex without case", Node::group({Node::regexNode(u"timeout", false)}), std::nullopt, true},
      {"alternation", Node::group({Node::regexNode(u"timeout|refused", true)}), std::nullopt, true},
      {"field", Node::group({Node::fromCondition({u"a", FieldConditionOp::Equals, u""})}), std::nullopt,
       true},
  };
  for (const Case& c : kCases) {
    auto evaluator = evaluatorOf({alertCondition(1, c.predicate)});
    ASSERT_EQ(evaluator->entries.size(), 1u) << c.label;
    const auto& literal = evaluator->entries[0].leadingLiteral;
    ASSERT_EQ(literal.has_value(), c.literal.has_value()) << c.label;
    if (!literal) continue;
    EXPECT_EQ(literal->text, *c.literal) << c.label;
    EXPECT_EQ(literal->matchCase, c.matchCase) << c.label;
  }
}

// The entry left keeps its id, so hits must be tied to alerts by id and not by the position in the
// list of conditions.
TEST(LiveAlertEvaluatorTest, AConditionThatDoesNotCompileIsLeftOut) {
  auto evaluator = evaluatorOf({alertCondition(1, Node::group({Node::regexNode(u"(unclosed", true)})),
                                alertCondition(2, Node::group({Node::textNode(u"ok", true)}))});
  ASSERT_EQ(evaluator->entries.size(), 1u);
  EXPECT_EQ(evaluator->entries[0].id, 2u);
}

TEST(LiveAlertEvaluatorTest, ReportsMatchesWithTheirRanges) {
  Node level = Node::fromCondition({u"level", FieldConditionOp::Equals, u"error"});
  Node source;
  source.kind = PredicateKind::source;
  source.source = 1;
  // Three conditions, two hits: the mask 0b01 lacks the bit of source 1, so alert 9 stays silent.
  auto evaluator =
      evaluatorOf({alertCondition(7, Node::group({Node::textNode(u"disk", false)})),
                   alertCondition(8, Node::group({level})), alertCondition(9, Node::group({source}), 0b01)});
  EXPECT_TRUE(evaluator->needsFields);
  EXPECT_FALSE(evaluator->needsTime);

  ParsedRecord parsed;
  const std::u16string text = u"level=error the DISK is full";
  // Offsets are half-open into the line: the name "level" takes 0 to 5, the "=" stands at 5 and
  // the value "error" takes 6 to 11.
  parsed.addField(text, u"level", 0, 5, 6, 11);
  std::vector<LiveAlertHit> hits;
  evaluator->evaluate({text, {}, &parsed, {}}, [&hits](const LiveAlertHit& hit) { hits.push_back(hit); });
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].alertId, 7u);
  EXPECT_EQ(text.substr(hits[0].begin, hits[0].end - hits[0].begin), u"DISK");
  // A field condition marks the field's value.
  EXPECT_EQ(hits[1].alertId, 8u);
  EXPECT_EQ(text.substr(hits[1].begin, hits[1].end - hits[1].begin), u"error");

  // A hit without a text or field span marks the whole line.
  auto sourceOnly = evaluatorOf({alertCondition(1, Node::group({source}), 0b10)});
  std::vector<LiveAlertHit> whole;
  sourceOnly->evaluate({u"abc", {}, nullptr, {}},
                       [&whole](const LiveAlertHit& hit) { whole.push_back(hit); });
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].begin, 0u);
  EXPECT_EQ(whole[0].end, 3u);

  // A record-scope condition reads the record assembled so far.
  auto record =
      evaluatorOf({alertCondition(3, Node::group({Node::textNode(u"caused by", false, TextScope::record)}))});
  // The line "  at x" is the same in both calls and never holds the text; only the record's text
  // decides.
  EXPECT_EQ(hitsOf(*record, {u"  at x", u"Error\nCaused by: y\n  at x", nullptr, {}}), 1);
  EXPECT_EQ(hitsOf(*record, {u"  at x", u"Error\n  at x", nullptr, {}}), 0);
}

TEST(LiveAlertEvaluatorTest, RelativeTimesAreResolvedAtEveryBuild) {
  constexpr std::int64_t kNow = 1000 * kTicksPerSecond;
  const Node lastMinute =
      Node::group({Node::relativeTimeNode(60 * kTicksPerSecond), Node::textNode(u"x", true)});
  EXPECT_TRUE(lastMinute.hasRelativeTime());
  EXPECT_FALSE(Node::group({Node::textNode(u"x", true)}).hasRelativeTime());

  auto evaluator = evaluatorOf({alertCondition(1, lastMinute)}, kNow);
  EXPECT_TRUE(evaluator->needsTime);
  auto hitsAt = [&](std::int64_t ticks) {
    return hitsOf(*evaluator, {u"x", {}, nullptr, {TimeKind::local, ticks}});
  };
  // With now at 1000 s the window opens at 940 s, so a line of 970 s is in it and one of 910 s is
  // not.
  EXPECT_EQ(hitsAt(kNow - 30 * kTicksPerSecond), 1);
  EXPECT_EQ(hitsAt(kNow - 90 * kTicksPerSecond), 0);
  // Prepared again at 1100 s, the same evaluator opens its window at 1040 s: the line of 970 s
  // drops out and one of 1090 s comes in.
  evaluator->prepare(kNow + 100 * kTicksPerSecond, {});
  EXPECT_EQ(hitsAt(kNow - 30 * kTicksPerSecond), 0);
  EXPECT_EQ(hitsAt(kNow + 90 * kTicksPerSecond), 1);
  EXPECT_EQ(hitsOf(*evaluator, {u"x", {}, nullptr, {}}), 0);  // a line without a date meets no window
}

// Random conditions over random lines rich in case traps (the Kelvin sign, the long s, dotted and
// dotless i): skipping lines by the leading literal must never lose a match that the predicate finds.
TEST(LiveAlertEvaluatorTest, TheLiteralSkipNeverLosesAMatch) {
  const std::u16string texts[] = {u"time",   u"OUT", u"Kit", u"\u017Fs", u"\u0130i",
                                  u"\u00E9", u"x.y", u"(a)", u"k"};
  const std::u16string patterns[] = {
      u"time(out)?", u"t.me",    u"kit+",    u"S+\u017F",  u"[ab]c",    u"x{0,2}y",  u"err\\d", u"(?i)TIME",
      u"a|time",     u"\\.x",    u"\u00E9+", u"K{1}i",     u"ti?me",    u"\\x{41}B", u"^time",  u"out$",
      u"\\Qa.b\\E",  u"colou?r", u"SKI",     u"timeout+s", u"e\\u0301", u"i{2,}s"};
  const std::u16string samples[] = {u"timeout", u"TIMEOUT",  u"t\u0131me", u"\u212AIT", u"kit", u"Ss\u017F",
                                    u"err7",    u"xxy",      u"\u00C9",    u"colour",   u"a.b", u"Ab",
                                    u"outs",    u"\u017FKI", u"K\u0130SS", u"ii\u017F", u"SKi", u"timeoutts"};
  const char16_t alphabet[] = {u't',   u'i',   u'm', u'e', u'o',   u'u',   u'T',   u'I',
                               u'K',   u'k',   u's', u'S', 0x017F, 0x212A, 0x0130, 0x0131,
                               0x00E9, 0x00C9, u' ', u'1', u'.',   u'x',   u'y'};
  // The fixed seed lets a failing round be repeated by the same build.
  std::mt19937 random(2024);
  auto pick = [&random](const auto& list) { return list[random() % std::size(list)]; };
  auto leaf = [&]() {
    return random() % 2 ? Node::textNode(pick(texts) + (random() % 2 ? pick(texts) : u""), random() % 2)
                        : Node::regexNode(pick(patterns), random() % 2);
  };
  std::size_t withLiteral = 0;
  std::size_t matches = 0;
  for (int round = 0; round < 400; ++round) {
    Node predicate;
    // The first two shapes hold one leaf and can yield a leading literal; the other two hold two
    // leaves, for which the table above expects none. They check the path without a skip.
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
    auto evaluator = evaluatorOf({alertCondition(1, predicate)});
    // A predicate that does not compile has no entry, so there is nothing to compare.
    if (evaluator->entries.empty()) continue;
    const LiveAlertEvaluator::Entry& entry = evaluator->entries[0];
    if (entry.leadingLiteral) ++withLiteral;
    for (int n = 0; n < 60; ++n) {
      std::u16string line;
      const int length = static_cast<int>(random() % 12);
      for (int i = 0; i < length; ++i) line.push_back(pick(alphabet));
      // The size plus one allows an insertion at the end and keeps the modulo from being zero for
      // an empty line.
      if (random() % 2) line.insert(random() % (line.size() + 1), random() % 2 ? pick(samples) : pick(texts));
      const std::u16string_view lines[] = {line};
      PredicateCandidate candidate;
      candidate.texts = lines;
      // Asking the predicate directly goes round the literal skip, which makes this the expected
      // answer for evaluate below.
      const bool matched = entry.predicate->evaluate(candidate).truth == Truth::True;
      matches += matched ? 1 : 0;
      EXPECT_EQ(hitsOf(*evaluator, {line, {}, nullptr, {}}), matched ? 1 : 0) << toUtf8(line);
    }
  }
  // The test means something only when literals and matches were many.
  EXPECT_GT(withLiteral, 100u);
  // Out of at most 400 rounds of 60 lines, 24,000 in all.
  EXPECT_GT(matches, 1000u);
}

}  // namespace
}  // namespace qv
