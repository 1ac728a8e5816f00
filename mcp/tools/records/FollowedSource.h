#pragma once
// What an AI client may get of an open file source now. A tab follows its name (rotation, replacement,
// recreation), so the file it reads can change under it: that file is judged again, every time, before
// anything of it reaches a client. The window goes on showing it whatever the answer.

#include <cstdint>
#include <optional>
#include <string_view>

#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/outcome/ToolOutcome.h"
#include "mcp/tools/blocks/EvidenceRef.h"

namespace qv {
class DocumentSession;
class Workspace;
}  // namespace qv

namespace qv::mcp::detail {

// None when the file the session reads now may be given: the one it was opened on, or a file now at
// its name that is what it reads, is no symbolic link it did not use to be, and lies where the tab was
// opened or where the AI access rules allow. Nothing in Varnek's own data folder is ever given.
std::optional<ToolError> refuseFollowedFile(const InvestigationEnvironment& environment,
                                            const DocumentSession& session);

// The same for any document: only file sources are judged.
std::optional<ToolError> refuseFollowedSource(const InvestigationEnvironment& environment,
                                              const Workspace& workspace, std::uint32_t documentId);

// The document a sourceId names (findSource), when what it reads now may be given.
std::optional<std::uint32_t> findReadableSource(const InvestigationEnvironment& environment,
                                                const Workspace& workspace, std::u16string_view sourceId,
                                                ToolError& error);

// The evidenceRef's record or event (parseEvidenceRef), when the open source it names may be given now.
std::optional<EvidenceLocator> parseReadableEvidenceRef(const JsonNode* value,
                                                        const InvestigationEnvironment& environment,
                                                        Workspace& workspace, ToolError& error);

}  // namespace qv::mcp::detail
