#pragma once
// AI metric monitoring: a Metric Set the window collects for a bounded time, started and stopped by an
// AI client; and the background lookup of a running process by name or pid that a process set needs.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "alerts/aimonitoring/AiMetricMonitorings.h"
#include "core/base/Checked.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/outcome/ToolOutcome.h"
#include "mcp/pending/PendingTool.h"

namespace qv {
class IMetricProvider;
struct JsonNode;
class Workspace;
}  // namespace qv

namespace qv::mcp::detail {

// The name AI clients call the tools by.
inline constexpr std::string_view kSampleProcessTool = "varnek_sample_process";
inline constexpr std::string_view kStartMetricMonitoringTool = "varnek_start_metric_monitoring";

// Finds the running processes of a name or a pid on a worker; read by the window only once `done`.
struct ProcessLookup {
  std::shared_ptr<IMetricProvider> provider;
  std::u16string requestedName;  // empty when a pid was given
  std::uint32_t requestedPid = 0;
  std::function<void()> wake;
  std::atomic<bool> cancelled{false};
  std::atomic<bool> done{false};
  bool found = false;
  std::u16string foundName;
  std::uint32_t processesWithThisName = 0;
  std::u16string error;

  // One call on the worker; never runs again.
  bool run();
};

std::shared_ptr<ProcessLookup> makeProcessLookup();
// Sets what `lookup` looks for from "process" or "pid"; otherwise the refusal: `chooseOne` when neither or
// both are given, else a text that shows `example` as a process's name.
Checked<void> readProcessChoice(ProcessLookup& lookup, const JsonNode* process, const JsonNode* pid,
                                std::u16string_view chooseOne, std::u16string_view example);
// "chrome#3" is "chrome"; a number sign followed by anything but digits keeps the name whole.
std::u16string processBaseName(std::u16string_view instanceName);
// "busy": the processes were not listed in time.
ToolOutcome processLookupSlow();

// Process Diagnostics of one running process for 2 to 8 seconds; at most two at once.
ToolStart sampleProcess(std::string_view arguments, const InvestigationEnvironment& environment,
                        Workspace* workspace);
ToolStart startMetricMonitoring(std::string_view arguments, const InvestigationEnvironment& environment,
                                Workspace* workspace);
ToolOutcome stopMetricMonitoring(std::string_view arguments, const InvestigationEnvironment& environment,
                                 Workspace* workspace);

}  // namespace qv::mcp::detail
