#pragma once
// The evidenceRef objects that name one record or event and that AI clients hand back unchanged: the
// record of an open file, the record of a file a search read, or an event of an event-log tab.

#include <cstdint>
#include <optional>

#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/outcome/ToolOutcome.h"

namespace qv {
class Workspace;
struct JsonNode;
}  // namespace qv

namespace qv::mcp {
struct JsonOut;
}

namespace qv::mcp::detail {

struct EvidenceLocator {
  enum class Kind : std::uint8_t { record, event };

  Kind kind = Kind::record;
  std::uint32_t documentId = 0;  // 0 for a searched file
  std::uint64_t generation = 0;
  std::uint64_t recordStart = 0;
  std::uint64_t lineStart = 0;  // recordStart when the reference had none
  std::uint64_t recordId = 0;
  std::uint64_t sequence = 0;
  std::uint64_t searchId = 0;     // 0 unless a searched file
  std::uint32_t sourceIndex = 0;  // the file among the search's sources

  bool isSearchedFile() const { return searchId != 0; }
};

// Checks the form, the sourceId or search number and that the kind fits the source; the positions are
// checked against the document's state by the tools that read the record.
std::optional<EvidenceLocator> parseEvidenceRef(const JsonNode* value,
                                                const InvestigationEnvironment& environment,
                                                Workspace& workspace, ToolError& error);

// Each writes one complete object, members in their fixed order.
void writeRecordRef(JsonOut& out, const InvestigationEnvironment& environment, std::uint32_t documentId,
                    std::uint64_t generation, std::uint64_t recordStart, std::uint64_t lineStart);
void writeSearchedRecordRef(JsonOut& out, std::uint64_t searchId, std::uint32_t sourceIndex,
                            std::uint64_t recordStart, std::uint64_t lineStart);
void writeEventRef(JsonOut& out, const InvestigationEnvironment& environment, std::uint32_t documentId,
                   std::uint64_t generation, std::uint64_t recordId, std::uint64_t sequence);

}  // namespace qv::mcp::detail
