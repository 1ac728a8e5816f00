#pragma once
// What an AI client's investigation records of a call to the metric monitoring tools and of a saved
// format profile: the arguments worth auditing, bounded facts of the answer and references to what the
// call started, changed or read. Never the answer itself.

#include <string_view>

namespace qv {
struct TraceEvent;
}

namespace qv::mcp {

// For varnek_start_metric_monitoring and varnek_stop_metric_monitoring; `answer` is empty for a refusal.
void describeMetricMonitoring(std::u16string_view tool, std::string_view arguments, std::string_view answer,
                              TraceEvent& event);
// A configuration change's references ("changed") and its saved / deleted results.
void describeConfigurationChange(std::string_view answer, TraceEvent& event);
// The describer of the tool's family, when this file has one.
void describeToolFamily(std::u16string_view tool, std::string_view arguments, std::string_view answer,
                        TraceEvent& event);

}  // namespace qv::mcp
