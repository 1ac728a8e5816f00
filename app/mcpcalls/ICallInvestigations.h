#pragma once
// The AI investigations as the tool calls see them: the open investigation of a call's client, and the
// trace's members of the tools' environment. The investigation component implements it; it is here, not
// in app/investigation/, because the investigations read the calls' trace types.

#include <string>

#include "app/mcpcalls/McpTraceCall.h"
#include "mcp/env/InvestigationEnvironment.h"

namespace qv::app {

class ICallInvestigations {
 public:
  virtual ~ICallInvestigations() = default;

  // The client's open investigation, started when it has none; empty while the trace does not record.
  virtual std::u16string investigationOfCall(const TraceOrigin& origin) = 0;
  virtual void prepareTraceEnvironment(mcp::InvestigationEnvironment& environment, McpTraceCall& call) = 0;
};

}  // namespace qv::app
