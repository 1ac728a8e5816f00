#pragma once
// A tool call as the investigation trace records it: its client, tool and arguments (after the data
// protection), the paths it asked for and the access policy it was judged under; and the trace's hooks
// that the tool calls ask whether it records and hand each answered call.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ids/TraceOrigin.h"

namespace qv {
struct AiDataProtection;
}  // namespace qv
namespace qv::mcp {
struct ToolOutcome;
}  // namespace qv::mcp

namespace qv::app {

struct McpTraceCall {
  std::u16string investigationId;
  TraceOrigin origin;
  std::u16string tool;
  std::string arguments;  // after the data protection; empty without one
  std::vector<std::u16string> paths;
  std::int64_t started = 0;  // UTC ticks
  std::u16string accessPolicyIdentity;
  std::u16string accessSummary;
  std::shared_ptr<AiDataProtection> dataProtection;
  bool dataProtectionUnavailable = false;
};

// Set by the investigation trace while it records: whether it records now, and where an answered call's
// record goes. Unset, no call is traced.
struct McpTraceHooks {
  std::function<bool()> recording;
  std::function<void(const McpTraceCall&, const mcp::ToolOutcome&, const std::vector<std::uint64_t>&)> record;
};

}  // namespace qv::app
