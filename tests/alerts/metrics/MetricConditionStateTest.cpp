/*
 * Checks how metricConditionState decides a metric condition from a run of samples and a given
 * time of decision. The samples are built in memory one second apart, and a test then spoils some
 * of them, so each outcome (true, false or unknown with a reason) can be traced to the change
 * made. Times are in ticks of 100 ns, while windows and durations are in milliseconds. The
 * comparison of values and the names of the value states are checked on their own at the end.
 */
#include "alerts/metrics/MetricConditionState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv {
namespace {

constexpr std::int64_t kSampleSecond = 10'000'000;
constexpr std::int64_t kDecisionNow = 133'000'000'000'000'000;

// One sample a second, the newest at `now`, oldest first.
std::vector<MetricSample> everySecond(const std::vector<double>& values, std::int64_t newest = kDecisionNow) {
  std::vector<MetricSample> samples;
  for (std::size_t i = 0; i < values.size(); ++i) {
    MetricSample sample;
    // Counts back from the newest sample: of 31 values, index 0 lies 30 s before `newest` and
    // index 30 exactly on it.
    sample.time = newest - static_cast<std::int64_t>(values.size() - 1 - i) * kSampleSecond;
    sample.value = values[i];
    sample.quality = MetricQuality::Valid;
    samples.push_back(sample);
  }
  return samples;
}

MetricCondition above(double threshold, MetricAggregate aggregate, std::int64_t windowMs,
                      std::int64_t durationMs) {
  // The tests set a window for an aggregate or a duration for a condition that must hold, not both
  // at once.
  return MetricCondition{CompareOp::gt, threshold, aggregate, windowMs, durationMs};
}

TEST(MetricConditionStateTest, AConditionThatMustHoldTakesTheClosestValueOrTheNewestWhenItFails) {
  const MetricCondition cpu = above(90, MetricAggregate::latest, 0, 30'000);
  std::vector<double> values(31, 95.0);
  // 91 still passes the threshold of 90 but is the value nearest to it, so it is reported rather
  // than the 95 of the newest sample.
  values[10] = 91.0;
  MetricConditionResult held = metricConditionState(cpu, everySecond(values), kDecisionNow, 1000);
  EXPECT_EQ(held.result, kConditionTrue);
  EXPECT_TRUE(held.hasValue);
  EXPECT_EQ(held.value, 91.0);
  // The window is the last 30 s: samples after now - 30 s.
  EXPECT_EQ(held.first, 1u);
  // Index 0 is exactly 30 s old and falls out, which leaves 30 of the 31 samples.
  EXPECT_EQ(held.count, 30u);

  // One value under 90 is enough to fail the condition. The newest value becomes 96, so the result
  // shows that it reports the newest one and not the 89 that failed.
  values[20] = 89.0;
  values.back() = 96.0;
  const MetricConditionResult failed = metricConditionState(cpu, everySecond(values), kDecisionNow, 1000);
  EXPECT_EQ(failed.result, kConditionFalse);
  EXPECT_EQ(failed.value, 96.0);
  EXPECT_EQ(failed.reason, u"");
}

TEST(MetricConditionStateTest, SamplesThatCannotDecideGiveUnknownWithTheReason) {
  const MetricCondition cpu = above(90, MetricAggregate::latest, 0, 30'000);
  std::vector<MetricSample> restarted = everySecond(std::vector<double>(31, 95.0));
  // The values all pass the threshold here. The flag on one sample in the middle is what makes the
  // result unknown.
  restarted[15].flags = kSampleProcessRestarted;
  std::vector<MetricSample> flaggedGap = everySecond(std::vector<double>(31, 95.0));
  flaggedGap[15].flags = kSampleAfterGap;
  std::vector<MetricSample> holed = everySecond(std::vector<double>(31, 95.0));
  // Takes out indexes 10 to 13, so two neighbours are 5 s apart. No flag marks the hole, so it has
  // to be found from the sample times.
  holed.erase(holed.begin() + 10, holed.begin() + 14);
  std::vector<MetricSample> invalid = everySecond(std::vector<double>(31, 95.0));
  invalid[20].quality = MetricQuality::AccessDenied;
  std::vector<MetricSample> latestWarming = everySecond({95.0});
  latestWarming.back().quality = MetricQuality::WarmingUp;

  struct Case {
    const char* what;
    MetricCondition condition;
    std::vector<MetricSample> samples;
    std::u16string reason;
  };
  // The stalled sample is 4 s and 5,000 ticks (0.5 ms) old, and the reason gives whole seconds.
  // The young window has 21 samples, which span 20 s of the 30 s asked for.
  const Case cases[] = {
      {"none", cpu, {}, u"no samples yet"},
      {"stalled", cpu, everySecond({95.0}, kDecisionNow - 4 * kSampleSecond - 5'000),
       u"no sample for 4 s (collection stalled)"},
      {"young window", cpu, everySecond(std::vector<double>(21, 95.0)), u"only 20 s of samples for 30 s"},
      {"restart", cpu, restarted, u"the process restarted within the window"},
      {"flagged gap", cpu, flaggedGap, u"a gap in the samples within the window"},
      {"hole", cpu, holed, u"a gap in the samples within the window"},
      {"invalid sample", cpu, invalid, u"a sample in the window has no value (access denied)"},
      {"latest invalid", above(90, MetricAggregate::latest, 0, 0), latestWarming,
       u"the latest sample has no value (warming up)"},
      {"no valid sample", above(90, MetricAggregate::avg, 2'000, 0),
       [] {
         auto samples = everySecond({1.0, 2.0});
         // Both samples lie inside the 2 s window, so this is a window with samples but without a
         // single value, a different reason from having no samples.
         for (auto& sample : samples) sample.quality = MetricQuality::NotRunning;
         return samples;
       }(),
       u"no sample in the window has a value"},
  };
  for (const Case& c : cases) {
    const MetricConditionResult result = metricConditionState(c.condition, c.samples, kDecisionNow, 1000);
    EXPECT_EQ(result.result, kConditionUnknown) << c.what;
    EXPECT_EQ(result.reason, c.reason) << c.what;
  }
}

TEST(MetricConditionStateTest, AnAggregateLeavesOutInvalidSamplesAndSaysHowMany) {
  std::vector<double> values(60);
  // A value equals its index, so a result tells which samples were counted.
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i);
  // The 60 samples span 59 s, so they all lie within the 60 s window.
  std::vector<MetricSample> samples = everySecond(values);
  samples[0].quality = MetricQuality::Unavailable;
  samples[59].quality = MetricQuality::WarmingUp;
  const MetricConditionResult average =
      metricConditionState(above(20, MetricAggregate::avg, 60'000, 0), samples, kDecisionNow, 1000);
  EXPECT_EQ(average.result, kConditionTrue);
  EXPECT_DOUBLE_EQ(average.value, 29.5);  // 1..58
  EXPECT_EQ(average.reason, u"2 of 60 samples had no value (left out)");

  // The largest value left is 58, because 59 sits on a sample without a value. 58 < 50 is false,
  // and the samples left out do not turn that into unknown.
  const MetricConditionResult maximum = metricConditionState(
      MetricCondition{CompareOp::lt, 50, MetricAggregate::max, 60'000, 0}, samples, kDecisionNow, 1000);
  EXPECT_EQ(maximum.result, kConditionFalse);
  EXPECT_EQ(maximum.value, 58.0);
}

TEST(MetricConditionStateTest, ComparisonsTreatNotANumberAsNeverEqual) {
  const double nan = std::nan("");
  struct Case {
    CompareOp op;
    double value;
    bool holds;
  };
  // The right-hand side is 1.0 in every case. NaN follows the usual floating-point rule: equal and
  // greater are false, not equal is true.
  const Case cases[] = {{CompareOp::gt, 2, true},  {CompareOp::gt, 1, false},   {CompareOp::ge, 1, true},
                        {CompareOp::lt, 0, true},  {CompareOp::le, 1, true},    {CompareOp::le, 2, false},
                        {CompareOp::eq, 1, true},  {CompareOp::eq, nan, false}, {CompareOp::ne, nan, true},
                        {CompareOp::ne, 1, false}, {CompareOp::gt, nan, false}};
  for (const Case& c : cases)
    EXPECT_EQ(compareMetricValue(c.op, c.value, 1.0), c.holds) << static_cast<int>(c.op) << " " << c.value;
}

TEST(MetricConditionStateTest, StateNamesAndKeysGoBothWays) {
  EXPECT_EQ(metricValueStateName(3), u"access denied");
  // 9 is outside the states 0 to 4. Its name falls back to unavailable, but its key below falls
  // back to valid.
  EXPECT_EQ(metricValueStateName(9), u"unavailable");
  EXPECT_EQ(metricValueStateKey(1), "warmup");
  EXPECT_EQ(metricValueStateKey(9), "valid");
  for (std::uint8_t state = 0; state < 5; ++state)
    EXPECT_EQ(parseMetricValueStateKey(metricValueStateKey(state)), state);
  // Keys are matched with case, so the capital V makes this an unknown key.
  EXPECT_EQ(parseMetricValueStateKey("Valid"), std::nullopt);
}

}  // namespace
}  // namespace qv
