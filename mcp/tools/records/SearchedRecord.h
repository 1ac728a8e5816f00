#pragma once
// The record of a search result in a file that is not open, read again from the file the search read:
// under the AI access rules, on the background executor, refused when the file changed since.

#include <cstdint>
#include <optional>

#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/outcome/ToolOutcome.h"
#include "mcp/tools/blocks/EvidenceRef.h"
#include "mcp/tools/blocks/RecordWriters.h"

namespace qv {
class Workspace;
}

namespace qv::mcp::detail {

struct AroundCounts {
  std::uint32_t before = 0;
  std::uint32_t after = 0;
};

// Without counts only the record; with them the records before and after it too.
ToolStart searchedRecordAnswer(const InvestigationEnvironment& environment, Workspace& workspace,
                               const EvidenceLocator& locator, std::optional<AroundCounts> around,
                               const ContextLimits& limits);

}  // namespace qv::mcp::detail
