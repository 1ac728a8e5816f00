#pragma once
// The per-file test an AI client's search carries: the user's AI access rules as they stood when the
// search started, shared read-only by its scans.

#include <memory>
#include <vector>

#include "ai/access/AiAccessRuleState.h"
#include "search/scan/FileAccessFilter.h"

namespace qv::mcp {
struct InvestigationEnvironment;
}

namespace qv::mcp::detail {

class AiRulesFileFilter final : public FileAccessFilter {
 public:
  explicit AiRulesFileFilter(std::vector<AiAccessRuleState> rules) : rules_(std::move(rules)) {}
  // Judged by where the path really leads; without rules nothing may be read, nor a file with another
  // name (a hard link).
  bool mayRead(std::u16string_view path) const override;

 private:
  const std::vector<AiAccessRuleState> rules_;
};

// The filter of the rules in force for this call; none in force (safe mode, unusable rules) reads nothing.
std::shared_ptr<const FileAccessFilter> aiAccessFilter(const InvestigationEnvironment& environment);

}  // namespace qv::mcp::detail
