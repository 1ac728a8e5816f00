#pragma once
// A rule together with what a look-up of its path found now: where it really leads, or why it cannot be
// used. Made once per request; the decisions over it never touch the disk.

#include <string>
#include <string_view>
#include <vector>

#include "ai/access/AiAccessRule.h"

namespace qv {

struct AiAccessRuleState {
  AiAccessRule rule;
  std::u16string resolvedPath;  // the final path through links; empty when disabled or unusable now
  std::u16string displayPath;   // the written path normalised; the channel of an event-log rule
  std::u16string problem;       // why the rule cannot be used now

  // With the root `root` (resolved or written), does the rule take the file `path`?
  bool coversFile(std::u16string_view path, std::u16string_view root) const;
  bool coversChannel(std::u16string_view channel) const;
};

// One look-up of each enabled path rule.
std::vector<AiAccessRuleState> aiAccessRuleState(const std::vector<AiAccessRule>& rules);

}  // namespace qv
