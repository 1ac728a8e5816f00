#pragma once
// Source names and references of tool answers that the search tools need: the sourceId of an open
// document and back, the references of results, and the answer for a search number no session holds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/time/TimeValue.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/json/JsonOut.h"
#include "mcp/outcome/ToolOutcome.h"

namespace qv {
class Workspace;
}

namespace qv::mcp::detail {

// "src-", the first 8 characters of the window's instance id, "-" and the document id.
std::u16string sourceIdOf(const InvestigationEnvironment& environment, std::uint32_t documentId);
// The document a sourceId names; none with `outcome` filled (invalid_arguments or source_not_found).
std::optional<std::uint32_t> findSource(const InvestigationEnvironment& environment, Workspace* workspace,
                                        std::u16string_view sourceId, ToolOutcome& outcome);
void writeRecordRef(JsonOut& out, const InvestigationEnvironment& environment, std::uint32_t documentId,
                    std::uint64_t generation, std::uint64_t recordStart, std::uint64_t lineStart);
void writeSearchedRecordRef(JsonOut& out, std::uint64_t searchId, std::int32_t source,
                            std::uint64_t recordStart, std::uint64_t lineStart);
void writeEventRef(JsonOut& out, const InvestigationEnvironment& environment, std::uint32_t documentId,
                   std::uint64_t generation, std::uint64_t recordId, std::uint64_t sequence);
// {"kind", "value"}; the caller has written the key.
void writeTimeTarget(JsonOut& out, const RecordTime& time);
// The not_found answer for a number that no session holds, with why it is gone.
void searchByNumber(ToolOutcome& outcome, Workspace& workspace, std::uint64_t number);

}  // namespace qv::mcp::detail
