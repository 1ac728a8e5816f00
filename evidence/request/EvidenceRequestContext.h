#pragma once
// What the evidence service stamps into every request it builds: the names AI clients know sources by,
// the Metric Sets, the user's redaction rules, and which program instance made the package.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/redaction/RedactionRule.h"
#include "core/base/Checked.h"
#include "evidence/capture/EvidenceCaptureRequest.h"

namespace qv {

struct EvidenceRequestContext {
  // A document number to the "src-" text AI clients know it by.
  std::function<std::u16string(std::uint32_t documentId)> sourceId;
  // Empty: Metric Sets cannot be captured.
  std::function<EvidenceMetricsInput(std::u16string_view setId)> metricSet;
  // The user's rules, or the sentence that refuses them. Empty: no rules are loaded.
  std::function<Checked<std::vector<RedactionRule>>()> redactionRules;
  std::u16string nodeId, instanceId;
  std::u16string version, commit;
};

}  // namespace qv
