#pragma once
// What an AI client's investigation records of a call to the evidence tools: the package saved or read,
// the search it preserves, the arguments worth auditing and the capture's state and verdict.

#include <string_view>

namespace qv {
struct TraceEvent;
}

namespace qv::mcp {

// For the evidence tools: `save` for the one that saves a package, else one that reads or deletes one;
// `answer` is empty for a refusal.
void describeEvidenceCall(bool save, std::string_view arguments, std::string_view answer, TraceEvent& event);

}  // namespace qv::mcp
