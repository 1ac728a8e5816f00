/*
 * Fixes a pending tool's deadline at construction, counting its budget from then.
 */
#include "mcp/pending/PendingTool.h"

namespace qv::mcp {

PendingTool::PendingTool(std::uint32_t budgetMs)
    : deadline_(Clock::now() + std::chrono::milliseconds(budgetMs)) {}

PendingTool::~PendingTool() = default;

}  // namespace qv::mcp
