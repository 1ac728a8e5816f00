#pragma once
// The blocks the evidence tools share: what a package's manifest says of its scope and its completeness.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {
struct AiAccessRuleState;
struct ScopeCounts;
struct EvidenceManifest;
struct EvidenceEntry;
struct EvidenceJobStatus;
}  // namespace qv

namespace qv::mcp {
struct JsonOut;
}

namespace qv::mcp::detail {

// The member "scope": every source the search's declared scope reached, by outcome.
void writeScopeCounts(JsonOut& out, const ScopeCounts& counts, std::u16string_view inventory);
// "schemaVersion", "sourceCount", the completeness (or "notRecorded") and, when kept, the scope.
void writeManifestBlocks(JsonOut& out, const EvidenceManifest& manifest);
// The member "timeRange": "from" and "to" as ISO texts, each only when positive.
void writeTimeRange(JsonOut& out, std::int64_t from, std::int64_t to);
// One catalogue entry as a whole object.
void writeEvidenceEntry(JsonOut& out, const EvidenceEntry& entry);
// A capture's state and what goes with it, into an object the caller opened and closes.
void writeCaptureStatus(JsonOut& out, const EvidenceJobStatus& status);
// An enabled Allow of the folder itself, without a file filter, or of an ancestor with its subfolders.
bool isWholeFolderAllowed(const std::vector<AiAccessRuleState>& states, std::u16string_view folder);
// An enabled exclusion of the folder, of a folder holding it, or of anything inside it.
bool touchesExclusion(const std::vector<AiAccessRuleState>& states, std::u16string_view folder);
// ISO 8601 UTC text of the ticks; empty for 0 or a negative time.
std::u16string isoTimeOrEmpty(std::int64_t ticks);

}  // namespace qv::mcp::detail
