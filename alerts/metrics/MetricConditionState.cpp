/*
 * Decides a single metric condition as true, false or unknown from its samples, and translates
 * sample states to names and keys. The decision rules out missing or stale data first, then
 * answers at once if the newest sample alone counts. Otherwise it cuts out the window, requires it
 * to be covered without gaps, and either tests every sample or compares one aggregate figure.
 * Samples must be ordered oldest first, since the last is taken as the newest.
 */
#include "alerts/metrics/MetricConditionState.h"

#include <algorithm>
#include <array>

#include "core/base/Format.h"
#include "core/text/numbers/DurationText.h"

namespace qv {
namespace {

constexpr std::int64_t kConditionTicksPerMs = 10'000;

std::u16string durationText(std::int64_t ticks) {
  // Whole milliseconds, never negative.
  return formatShortDuration(std::max<std::int64_t>(ticks, 0) / kConditionTicksPerMs * kConditionTicksPerMs);
}

bool isValid(const MetricSample& sample) {
  return sample.quality == MetricQuality::Valid;
}

std::u16string_view stateNameOf(const MetricSample& sample) {
  return metricValueStateName(static_cast<std::uint8_t>(sample.quality));
}

MetricConditionResult unknown(std::u16string reason) {
  MetricConditionResult result;
  result.result = kConditionUnknown;
  result.reason = std::move(reason);
  return result;
}

std::uint8_t decided(bool holds) {
  return holds ? kConditionTrue : kConditionFalse;
}

}  // namespace

MetricCondition MetricCondition::fromNode(const PredicateNode& node) {
  MetricCondition condition;
  condition.op = node.metricOp;
  condition.threshold = node.metricValue;
  condition.aggregate = node.aggregate;
  // Capped so that multiplying by the ticks per millisecond later cannot overflow a signed 64-bit
  // value.
  condition.windowMs =
      static_cast<std::int64_t>(std::min<std::uint64_t>(node.windowMs, INT64_MAX / kConditionTicksPerMs));
  condition.durationMs =
      static_cast<std::int64_t>(std::min<std::uint64_t>(node.forMs, INT64_MAX / kConditionTicksPerMs));
  return condition;
}

bool compareMetricValue(CompareOp op, double value, double threshold) {
  switch (op) {
    case CompareOp::gt:
      return value > threshold;
    case CompareOp::ge:
      return value >= threshold;
    case CompareOp::lt:
      return value < threshold;
    case CompareOp::le:
      return value <= threshold;
    case CompareOp::eq:
      return value == threshold;
    case CompareOp::ne:
      // A value that is not a number equals nothing, so it counts as not equal, while the five
      // other operators give false for it.
      return !(value == threshold);
  }
  return false;
}

MetricConditionResult metricConditionState(const MetricCondition& condition,
                                           std::span<const MetricSample> samples, std::int64_t now,
                                           std::int64_t intervalMs) {
  // At least 1 ms, so that the limits derived from it never shrink to zero.
  const std::int64_t interval = std::max<std::int64_t>(intervalMs, 1);
  if (samples.empty()) return unknown(u"no samples yet");
  const MetricSample& newest = samples.back();
  // The factor turns milliseconds into ticks and allows three intervals: at 1000 ms the limit is
  // 30,000,000 ticks, or 3 seconds. Exactly 3 seconds still passes.
  if (now - newest.time > interval * 30'000)
    return unknown(u"no sample for " + durationText(now - newest.time) + u" (collection stalled)");

  if (condition.aggregate == MetricAggregate::latest && condition.durationMs == 0) {
    MetricConditionResult result;
    result.first = samples.size() - 1;
    result.count = 1;
    // The result is unknown from its initial value, so only the reason has to be set.
    if (!isValid(newest)) {
      result.reason = format(u"the latest sample has no value ({})", stateNameOf(newest));
      return result;
    }
    result.hasValue = true;
    result.value = newest.value;
    result.result = decided(compareMetricValue(condition.op, newest.value, condition.threshold));
    return result;
  }

  const std::int64_t windowMs =
      condition.aggregate != MetricAggregate::latest ? condition.windowMs : condition.durationMs;
  const std::int64_t window = windowMs * kConditionTicksPerMs;
  const std::int64_t start = now - window;
  // The start itself is excluded. Earlier samples, such as those fetched as slack, are skipped
  // here.
  const auto firstIt = std::find_if(samples.begin(), samples.end(),
                                    [start](const MetricSample& sample) { return sample.time > start; });
  MetricConditionResult result;
  result.first = static_cast<std::size_t>(firstIt - samples.begin());
  result.count = samples.size() - result.first;
  const std::span<const MetricSample> inWindow = samples.subspan(result.first);
  // An unknown answer still carries the window's position, so a proof can show the samples that
  // left it undecided.
  const auto withWindow = [&](std::u16string reason) {
    MetricConditionResult answer = unknown(std::move(reason));
    answer.first = result.first;
    answer.count = result.count;
    return answer;
  };
  if (inWindow.empty()) return withWindow(u"no samples in the window");
  // Up to one and a half intervals may be missing at the start. With a 60-second window sampled
  // each second, a first sample 1.4 seconds in passes, and one 2 seconds in leaves the condition
  // unknown.
  if (inWindow.front().time - start > interval * 15'000)
    return withWindow(format(u"only {} of samples for {}", durationText(now - inWindow.front().time),
                             durationText(window)));
  // Starts at the second sample: a restart or gap flagged on the first lies between it and a
  // sample outside the window.
  for (std::size_t i = 1; i < inWindow.size(); ++i) {
    if ((inWindow[i].flags & kSampleProcessRestarted) != 0)
      return withWindow(u"the process restarted within the window");
    if ((inWindow[i].flags & kSampleAfterGap) != 0 ||
        inWindow[i].time - inWindow[i - 1].time > interval * 30'000)
      return withWindow(u"a gap in the samples within the window");
  }

  if (condition.aggregate == MetricAggregate::latest) {
    // Every sample must hold: the value shown is the one that came closest to failing.
    bool holds = true;
    double closest = inWindow.front().value;
    // The loop goes on after a failing sample, because a later one without a value still makes the
    // result unknown.
    for (const MetricSample& sample : inWindow) {
      if (!isValid(sample))
        return withWindow(format(u"a sample in the window has no value ({})", stateNameOf(sample)));
      holds = holds && compareMetricValue(condition.op, sample.value, condition.threshold);
      switch (condition.op) {
        case CompareOp::gt:
        case CompareOp::ge:
          closest = std::min(closest, sample.value);
          break;
        case CompareOp::lt:
        case CompareOp::le:
          closest = std::max(closest, sample.value);
          break;
        case CompareOp::eq:
        case CompareOp::ne:
          closest = sample.value;
          break;
      }
    }
    result.result = decided(holds);
    result.hasValue = true;
    // For "greater than 90", samples 95, 91 and 97 hold and show 91. Samples 95, 80 and 97 fail
    // and show the newest, 97.
    result.value = holds ? closest : inWindow.back().value;
    return result;
  }

  std::size_t valid = 0;
  double sum = 0;
  double minimum = 0;
  double maximum = 0;
  for (const MetricSample& sample : inWindow) {
    // Samples without a value are left out rather than making the result unknown. With 10, none
    // and 30 the average is 20, and the reason tells that 1 of 3 was left out.
    if (!isValid(sample)) continue;
    minimum = valid == 0 ? sample.value : std::min(minimum, sample.value);
    maximum = valid == 0 ? sample.value : std::max(maximum, sample.value);
    sum += sample.value;
    ++valid;
  }
  if (valid == 0) return withWindow(u"no sample in the window has a value");
  // latest has returned above, so whatever is neither avg nor min is taken as the maximum.
  const double figure = condition.aggregate == MetricAggregate::avg   ? sum / static_cast<double>(valid)
                        : condition.aggregate == MetricAggregate::min ? minimum
                                                                      : maximum;
  result.hasValue = true;
  result.value = figure;
  result.result = decided(compareMetricValue(condition.op, figure, condition.threshold));
  if (valid < inWindow.size())
    result.reason =
        format(u"{} of {} samples had no value (left out)", inWindow.size() - valid, inWindow.size());
  return result;
}

// The position in the table is the state number; 4 and above share the last name.
std::u16string_view metricValueStateName(std::uint8_t state) {
  static constexpr std::array<std::u16string_view, 4> kNames{u"valid", u"warming up", u"not running",
                                                             u"access denied"};
  return state < kNames.size() ? kNames[state] : u"unavailable";
}

std::string_view metricValueStateKey(std::uint8_t state) {
  static constexpr std::array<std::string_view, 5> kKeys{"valid", "warmup", "missing", "denied", "error"};
  return state < kKeys.size() ? kKeys[state] : kKeys[0];
}

// Inverts metricValueStateKey by trying each state, so the bound must match the length of its
// table. The match is exact: "denied" gives 3, and other spellings give nothing.
std::optional<std::uint8_t> parseMetricValueStateKey(std::string_view text) {
  for (std::uint8_t state = 0; state < 5; ++state)
    if (metricValueStateKey(state) == text) return state;
  return std::nullopt;
}

}  // namespace qv
