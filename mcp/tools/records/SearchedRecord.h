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

// The index of the search's stored result with that source and positions, read page by page from the
// start; nothing when no stored result has them.
std::optional<std::uint64_t> findSearchedResultIndex(Workspace& workspace, std::uint64_t searchId,
                                                     std::uint32_t sourceIndex, std::uint64_t recordStart,
                                                     std::uint64_t lineStart);

}  // namespace qv::mcp::detail
