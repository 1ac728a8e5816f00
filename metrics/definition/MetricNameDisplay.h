#pragma once
// The user's choice of language for counter names (the setting metrics.counterNames).

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

enum class MetricNameDisplay : std::uint8_t {
  System = 0,  // the language of this system
  English = 1,
  Both = 2,  // the local name followed by the English one in brackets
};

// "system", "english" or "both".
std::u16string_view metricNameDisplayText(MetricNameDisplay mode);
// Those texts in any case; no value for any other text.
std::optional<MetricNameDisplay> parseMetricNameDisplay(std::u16string_view text);

}  // namespace qv
