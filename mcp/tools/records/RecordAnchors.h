#pragma once
// How a record is named in a tool call - an evidenceRef, a sourceId with a position, or the user's
// current record - turned into one position in one open document, and the heads of record answers.

#include <cstdint>
#include <optional>
#include <string_view>

#include "mcp/args/ToolArguments.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/outcome/ToolOutcome.h"
#include "mcp/tools/blocks/EvidenceRef.h"
#include "mcp/tools/blocks/RecordWriters.h"

namespace qv {
class DocumentSession;
class EventLogSession;
class Workspace;
}  // namespace qv

namespace qv::mcp {
struct JsonOut;
}

namespace qv::mcp::detail {

struct RecordAnchor {
  std::uint32_t documentId = 0;
  bool isEvent = false;
  std::uint64_t position = 0;  // a file's byte position
  std::uint64_t line = 0;
  bool lineKnown = false;
  std::uint64_t sequence = 0;  // an event's sequence number in its tab
  std::string_view by;         // "evidenceRef", "current", "line", "byteOffset", "recordId", "time"
  bool foundAgainByRecordId = false;
};

// A file reference made before the file changed, or an event no longer loaded: "stale_source".
std::optional<RecordAnchor> anchorFromEvidenceRef(const EvidenceLocator& locator, Workspace& workspace,
                                                  ToolError& error);
// "sourceId" with one of "line", "byteOffset" or "recordId".
std::optional<RecordAnchor> anchorFromSourceId(const Arguments& arguments,
                                               const InvestigationEnvironment& environment,
                                               Workspace& workspace, ToolError& error);
// The record or event the user is on in the tab in front.
std::optional<RecordAnchor> currentAnchor(Workspace& workspace, ToolError& error);

ToolOutcome noWindowForRecords();

// "evidenceKind" "record", sourceId, name, path, format and the document's current generations.
void writeFileRecordHeader(JsonOut& out, const InvestigationEnvironment& environment,
                           DocumentSession& session, const Workspace& workspace);
// sourceId, name, URI, path or channel and generation of an event-log tab.
void writeEventSourceNames(JsonOut& out, const InvestigationEnvironment& environment,
                           const EventLogSession& document);
// "evidenceKind" "event", sourceId, name, URI, path or channel and generation.
void writeEventSourceHeader(JsonOut& out, const InvestigationEnvironment& environment,
                            const EventLogSession& document);

// The answer of varnek_get_record for an anchor.
ToolOutcome writeRecordAnswer(const InvestigationEnvironment& environment, Workspace& workspace,
                              const RecordAnchor& anchor, const ContextLimits& limits);

}  // namespace qv::mcp::detail
