#pragma once
// The status text after metrics were added to an open Metrics View.

#include <string>
#include <string_view>

#include "workspace/metricsdrop/MergeDroppedMetrics.h"

namespace qv::app {

std::u16string metricsAddedText(const MergedMetrics& report, std::u16string_view viewName);

}  // namespace qv::app
