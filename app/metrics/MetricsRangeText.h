#pragma once
// What Copy puts on the clipboard from a Metrics View: the statistics of every series over the selected
// range with the gaps in it, or the value of every series at the cursor (at the present without one).
// Hidden series are listed too, in the document's order.

#include <cstddef>
#include <functional>
#include <string>

namespace qv {
class MetricService;
class MetricsDocument;
struct MetricsViewState;
}  // namespace qv

namespace qv::app {

// `label` names the series at a position of the document's metrics.
std::u16string metricsRangeText(const MetricService& service, const MetricsDocument& document,
                                const MetricsViewState& state,
                                const std::function<std::u16string(std::size_t)>& label);

}  // namespace qv::app
