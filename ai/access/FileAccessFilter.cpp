/*
 * Judges each file with decideAiFileAccess against rule states the filter owns and never changes,
 * so later rule edits do not affect it.
 */
#include "ai/access/FileAccessFilter.h"

#include "ai/access/AiAccessDecision.h"

namespace qv {

std::shared_ptr<const FileAccessFilter> AccessFilter::makeShared(std::vector<AiAccessRuleState> rules) {
  return std::make_shared<const AccessFilter>(std::move(rules));
}

bool AccessFilter::allows(std::u16string_view path) const {
  return decideAiFileAccess(rules_, path, AiAllowRoots::ResolvedOnly).allowed;
}

}  // namespace qv
