/*
 * Drives an AlertEngine with hand-made matches and chosen times, so no clock or log file is
 * involved. Definitions go in through setDefinitions and matches through onMatches; events come
 * back from that call or later from dueSummaries. The engine keeps trigger state between calls, so
 * the steps inside a test depend on their order and on times that move forward. The last test
 * looks at the step from definition to rule without an engine.
 */
#include "alerts/engine/AlertEngine.h"

#include <gtest/gtest.h>

#include "alerts/engine/AlertRuleFromDefinition.h"
#include "support/alerts/AlertDefinitions.h"

namespace qv {
namespace {

// Engine times count 10,000,000 units to a second, while intervals are given in milliseconds:
// 5,000 ms is 5 * kSecond, and 100 ms is 1,000,000.
constexpr std::int64_t kSecond = 10'000'000;

class RecordingAction : public IAlertAction {
 public:
  explicit RecordingAction(std::uint32_t kind) : kind_(kind) {}
  std::uint32_t kind() const override { return kind_; }
  // The sequence numbers tell both whether the action ran and for which events; an empty list
  // means it was not called.
  void onAlert(const AlertEvent& event, const AlertRule&) override { seen.push_back(event.sequence); }
  std::vector<std::uint64_t> seen;

 private:
  std::uint32_t kind_;
};

struct EngineFixture {
  std::vector<std::unique_ptr<IAlertAction>> actions;
  // The engine is built while actions is still empty and works on this same vector, which cannot
  // be copied because it holds unique_ptrs. So actions must be declared before engine, and the
  // engine sees what the constructor body adds afterwards.
  AlertEngine engine{actions, 100};

  explicit EngineFixture(TriggerKind kind, std::uint32_t intervalMs = 5'000) {
    actions.push_back(std::make_unique<RecordingAction>(kAlertActionNotify));
    actions.push_back(std::make_unique<RecordingAction>(kAlertActionSound));
    engine.setDefinitions({alert(kind, intervalMs)});
  }
  static AlertDefinition alert(TriggerKind kind, std::uint32_t intervalMs) {
    AlertDefinition definition = test::diskFullAlert(3, u"/var/log/app.log");
    definition.triggerKind = kind;
    definition.intervalMs = intervalMs;
    return definition;
  }
  // A batch of `count` matching lines; the first at offset 10 * start, the last at 10 * (start + count - 1).
  std::vector<AlertEvent> batch(std::uint64_t count, std::int64_t at, std::uint64_t start = 0) {
    AlertMatch match;
    // Matches find their rule by the alert's number, so this has to be the 3 that alert() passes
    // to diskFullAlert.
    match.rule = 3;
    match.count = count;
    match.first.docId = match.last.docId = 1;
    match.first.offset = 10 * start;
    // The count must be at least 1, since with 0 matches from start 0 the unsigned subtraction
    // wraps. Three matches from start 0 give offsets 0 and 20.
    match.last.offset = 10 * (start + count - 1);
    std::vector<AlertMatch> matches{match};
    // With false as the last argument the events come back unread; the dueSummaries calls below
    // pass true and get events that are not. The engine also empties the vector it is given.
    auto events = engine.onMatches(u"app.log", matches, at, false);
    EXPECT_TRUE(matches.empty());
    return events;
  }
  const RecordingAction& notify() const { return static_cast<const RecordingAction&>(*actions[0]); }
  const RecordingAction& sound() const { return static_cast<const RecordingAction&>(*actions[1]); }
};

std::vector<std::uint64_t> countsOf(const std::vector<AlertEvent>& events) {
  std::vector<std::uint64_t> counts;
  for (const auto& event : events) counts.push_back(event.count);
  return counts;
}

TEST(AlertEngineTest, EveryMatchAndFirstMatch) {
  EngineFixture every(TriggerKind::everyMatch);
  const auto events = every.batch(5, 0);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].count, 5u);
  EXPECT_TRUE(events[0].aggregated);
  EXPECT_EQ(events[0].file, u"app.log");
  EXPECT_EQ(events[0].ruleName, u"Disk full");
  EXPECT_TRUE(events[0].unread);
  EXPECT_EQ(every.notify().seen, std::vector<std::uint64_t>{1});  // only the alert's actions run
  EXPECT_TRUE(every.sound().seen.empty());

  EngineFixture first(TriggerKind::firstMatch);
  EXPECT_EQ(countsOf(first.batch(3, 0)), std::vector<std::uint64_t>{1});
  EXPECT_TRUE(first.batch(1, kSecond).empty());
  // A name change keeps the state; a new version re-arms it.
  AlertDefinition renamed = EngineFixture::alert(TriggerKind::firstMatch, 5'000);
  renamed.name = u"Disk really full";
  first.engine.setDefinitions({renamed});
  EXPECT_TRUE(first.batch(1, 2 * kSecond).empty());
  renamed.version = 2;
  first.engine.setDefinitions({renamed});
  EXPECT_EQ(countsOf(first.batch(1, 3 * kSecond)), std::vector<std::uint64_t>{1});
}

TEST(AlertEngineTest, OncePerIntervalHoldsMatchesBack) {
  EngineFixture fixture(TriggerKind::oncePerInterval);
  std::vector<std::uint64_t> counts;
  // With an interval of 5 s the match at 0 s fires at once, the 3 at 2 s are held back, and the
  // one at 6 s releases them: 3 + 1 = 4.
  for (const auto& [count, at] : {std::pair{1, 0}, {3, 2}, {1, 6}}) {
    for (const auto& event : fixture.batch(count, at * kSecond)) counts.push_back(event.count);
  }
  EXPECT_EQ(counts, (std::vector<std::uint64_t>{1, 4}));
}

TEST(AlertEngineTest, AggregateFiresFirstThenOneSummaryPerInterval) {
  EngineFixture fixture(TriggerKind::aggregate);
  EXPECT_EQ(countsOf(fixture.batch(3, 0)), std::vector<std::uint64_t>{1});
  // One of the three matches fired at once. The other two wait for the summary, so asking at 4 s
  // yields nothing and asking at 5 s yields a count of 2.
  EXPECT_EQ(fixture.engine.nextSummaryDue(), 5 * kSecond);
  EXPECT_TRUE(fixture.engine.dueSummaries(4 * kSecond, true).empty());
  const auto summary = fixture.engine.dueSummaries(5 * kSecond, true);
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_EQ(summary[0].count, 2u);
  EXPECT_TRUE(summary[0].aggregated);
  EXPECT_EQ(summary[0].location.offset, 20u);  // the batch's last match
  EXPECT_FALSE(summary[0].unread);
  EXPECT_TRUE(fixture.batch(1, 7 * kSecond, 9).empty());  // joins the summary due at 10 s
  EXPECT_EQ(countsOf(fixture.engine.dueSummaries(10 * kSecond, true)), std::vector<std::uint64_t>{1});
  EXPECT_TRUE(fixture.engine.dueSummaries(15 * kSecond, true).empty());  // nothing new: it closes
  EXPECT_FALSE(fixture.engine.nextSummaryDue());
  // Once the interval has closed the engine starts over: this match fires at once and does not
  // wait for a summary.
  EXPECT_EQ(countsOf(fixture.batch(1, 16 * kSecond)), std::vector<std::uint64_t>{1});
}

TEST(AlertEngineTest, IntervalsBelowTheFloorAndTheRingOfRecentEvents) {
  EngineFixture fixture(TriggerKind::aggregate, 10);
  fixture.batch(2, 0);
  EXPECT_EQ(fixture.engine.nextSummaryDue(), 1'000'000);  // 100 ms, not 10
  EngineFixture every(TriggerKind::everyMatch);
  // The ring holds 100 events, so the 101st pushes out sequence 1 and leaves 2 to 101.
  for (int i = 0; i < 101; ++i) every.batch(1, i);
  EXPECT_EQ(every.engine.recentEvents().size(), 100u);
  EXPECT_EQ(every.engine.recentEvents().front().sequence, 2u);
  EXPECT_EQ(every.engine.recentEvents().back().sequence, 101u);
}

TEST(AlertEngineTest, DisabledOrUnknownRulesFireNothing) {
  EngineFixture fixture(TriggerKind::everyMatch);
  AlertDefinition off = EngineFixture::alert(TriggerKind::everyMatch, 5'000);
  off.enabled = false;
  fixture.engine.setDefinitions({off});
  EXPECT_TRUE(fixture.batch(1, 0).empty());
  EXPECT_EQ(fixture.engine.liveRuleCount(), 0u);
  fixture.engine.setDefinitions({});
  EXPECT_TRUE(fixture.batch(1, 0).empty());
}

// The Inspector lists a file's rules, switched off ones too; another file or a folder of the same name
// is not the file.
TEST(AlertEngineTest, AlertsWatchingPathAreTheFileBoundOnesInOrder) {
  EngineFixture fixture(TriggerKind::everyMatch);
  AlertDefinition off = test::diskFullAlert(5, u"/var/log/app.log");
  off.enabled = false;
  AlertDefinition second = test::diskFullAlert(6, u"eventlog://System");
  second.condition.sources.push_back(test::alertFileSource(u"/var/log/app.log"));
  // File names differ by case here: APP.log is another file.
  fixture.engine.setDefinitions({test::diskFullAlert(7, u"/var/log/other.log"), off, second,
                                 test::diskFullAlert(8, u"/var/log/app.log/"),
                                 test::diskFullAlert(9, u"/var/log/APP.log")});
  // Alert 6 is found through its second source, so every source has to be looked at and not just
  // the first. Alert 8 has a trailing slash and 9 another case, so neither counts as the same
  // path.
  std::vector<std::uint32_t> numbers;
  for (const AlertDefinition& definition : fixture.engine.alertsWatchingPath(u"/var/log/app.log"))
    numbers.push_back(definition.number);
  EXPECT_EQ(numbers, (std::vector<std::uint32_t>{5, 6}));
  EXPECT_TRUE(fixture.engine.alertsWatchingPath(u"/var/log").empty());
}

TEST(AlertRuleFromDefinitionTest, PatternPathAndActions) {
  AlertDefinition alert = test::diskFullAlert(4, u"eventlog://System");
  alert.condition.sources.push_back(test::alertFileSource(u"/var/log/app.log"));
  alert.actions = {AlertActionKind::notify, AlertActionKind::foreground};
  AlertRule rule = alertRuleFromDefinition(alert);
  EXPECT_EQ(rule.pattern, u"disk full");
  EXPECT_EQ(rule.path, u"/var/log/app.log");
  EXPECT_EQ(rule.actions, kAlertActionNotify | kAlertActionForeground);
  EXPECT_TRUE(alertRuleFromDefinition(test::diskFullAlert(4, u"/var/log/app.log")).enabled);
  // A dated time range cannot run live: the rule exists but is not enabled.
  AlertDefinition dated = test::diskFullAlert(4, u"/var/log/app.log");
  dated.condition.predicate.children.push_back(PredicateNode::timeRangeNode(1, 2));
  EXPECT_FALSE(alertRuleFromDefinition(dated).enabled);
  // A second text leaves no single phrase for the rule, so its pattern is empty. It is popped
  // again below because the display name of an unnamed rule falls back to the pattern.
  alert.condition.predicate.children.push_back(PredicateNode::textNode(u"sda", false));
  EXPECT_EQ(alertRuleFromDefinition(alert).pattern, u"");
  alert.name.clear();
  alert.condition.predicate.children.pop_back();
  EXPECT_EQ(alertRuleDisplayName(alertRuleFromDefinition(alert)), u"disk full");
}

}  // namespace
}  // namespace qv
