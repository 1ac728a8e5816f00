#pragma once
// Deciding one metric condition over the samples of its window, and the names of a sample's state.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "alerts/metrics/MetricConditionResult.h"

namespace qv {

// `samples` in time order, `now` in 100-ns ticks, `intervalMs` the series' sampling interval. True,
// false, or unknown with the reason why it cannot be decided (too few, stale, gapped or invalid samples).
MetricConditionResult metricConditionState(const MetricCondition& condition,
                                           std::span<const MetricSample> samples, std::int64_t now,
                                           std::int64_t intervalMs);

// "valid", "warming up", "not running", "access denied", anything else "unavailable".
std::u16string_view metricValueStateName(std::uint8_t state);
// The machine key of a state where samples are stored: "valid", "warmup", "missing", "denied", "error";
// "valid" for a state without a key.
std::string_view metricValueStateKey(std::uint8_t state);
std::optional<std::uint8_t> parseMetricValueStateKey(std::string_view text);

// The comparison of a condition; a value that is not a number is never equal and always different.
bool compareMetricValue(CompareOp op, double value, double threshold);

}  // namespace qv
