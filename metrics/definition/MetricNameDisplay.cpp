/*
 * Converts the name display mode to its word and back through one table.
 */
#include "metrics/definition/MetricNameDisplay.h"

#include <array>

#include "core/text/find/CaseText.h"
#include "core/text/lists/TextAtOrFirst.h"

namespace qv {
namespace {

// The order must follow the values of MetricNameDisplay, since positions are cast to it and back.
constexpr std::array<std::u16string_view, 3> kMetricNameDisplayTexts = {u"system", u"english", u"both"};

}  // namespace

std::u16string_view metricNameDisplayText(MetricNameDisplay mode) {
  const auto index = static_cast<std::size_t>(mode);
  return textAtOrFirst(kMetricNameDisplayTexts, index);
}

std::optional<MetricNameDisplay> parseMetricNameDisplay(std::u16string_view text) {
  for (std::size_t i = 0; i < kMetricNameDisplayTexts.size(); ++i) {
    // Case is ignored, so "English" is accepted; an unknown text leaves the fallback to the
    // caller.
    if (equalsIgnoreCase(text, kMetricNameDisplayTexts[i])) return static_cast<MetricNameDisplay>(i);
  }
  return std::nullopt;
}

}  // namespace qv
