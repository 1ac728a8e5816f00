#pragma once
// What an AI client's investigation records of a call to the evidence tools: the package saved or read,
// the search it preserves, the arguments worth auditing and the capture's state and verdict.

#include <string_view>

namespace qv {
struct TraceEvent;
}

namespace qv::mcp {

// For varnek_save_evidence, varnek_get_evidence, varnek_list_evidence, varnek_verify_evidence and
// varnek_delete_evidence; `answer` is empty for a refusal.
void describeEvidenceCall(std::u16string_view tool, std::string_view arguments, std::string_view answer,
                          TraceEvent& event);
// Whether the tool is one of those.
bool isEvidenceTool(std::u16string_view tool);

}  // namespace qv::mcp
