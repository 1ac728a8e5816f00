#pragma once
// The tool calls as the investigation trace hooks itself around them. The tool calls implement it.

#include "app/mcpcalls/McpTraceCall.h"

namespace qv::app {

class ICallTraceHooks {
 public:
  virtual ~ICallTraceHooks() = default;

  // Each call asks the hooks whether the trace records and hands them its outcome.
  virtual void setTraceHooks(McpTraceHooks hooks) = 0;
};

}  // namespace qv::app
