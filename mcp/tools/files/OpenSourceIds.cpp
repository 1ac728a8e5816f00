/*
 * Finds the open document for a path and turns its number into a sourceId; when no document
 * matches, the result is empty, not an error.
 */
#include "mcp/tools/files/OpenSourceIds.h"

#include "mcp/tools/blocks/SourceIds.h"
#include "mcp/tools/files/DiskToolChecks.h"

namespace qv::mcp::detail {

std::optional<std::u16string> sourceIdOfOpenPath(const InvestigationEnvironment& environment,
                                                 const Workspace* workspace, std::u16string_view path) {
  const std::optional<std::uint32_t> document = openDocumentOfPath(workspace, path);
  if (!document) return std::nullopt;
  return sourceIdOf(environment, *document);
}

}  // namespace qv::mcp::detail
