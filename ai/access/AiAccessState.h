#pragma once
// The whole AI access state a tool call or a report is judged under, its short policy identity and its
// one-line summary. Two calls with the same identity ran under the same access.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ai/access/AiAccessRule.h"

namespace qv {

struct AiDataProtection;

struct AiAccessState {
  std::u16string generatedLocal;
  std::u16string generatedUtc;
  std::u16string version;
  std::u16string commit;
  std::u16string configuration;
  std::u16string nodeId;
  std::u16string instanceId;
  std::u16string windowLabel;
  bool aiAccess = false;
  bool safeMode = false;
  bool httpEnabled = false;
  bool httpOnNetwork = false;
  bool extended = false;
  std::vector<AiAccessRule> rules;
  std::u16string rulesBlocked;
  std::vector<std::pair<std::u16string, bool>> consents;  // the four consent settings, in order
  std::shared_ptr<AiDataProtection> dataProtection;       // null when the rules cannot be used
  std::u16string dataProtectionError;
  std::uint64_t openFiles = 0;
  std::uint64_t openEventLogs = 0;
  std::uint64_t openMetricsViews = 0;
  std::u16string outputMode = u"normal";
  std::u16string persistenceMode = u"normal";
  std::u16string outputRoot;
};

// "ap-" and 16 lower-case hex digits; empty when the hash cannot be computed.
std::u16string aiAccessPolicyId(const AiAccessState& state);
// The text the identity hashes; kept apart so that its items can be checked.
std::u16string aiAccessPolicyText(const AiAccessState& state);
std::u16string summarizeAiAccess(const AiAccessState& state);

}  // namespace qv
