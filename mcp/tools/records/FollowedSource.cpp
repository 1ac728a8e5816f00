#include "mcp/tools/records/FollowedSource.h"

#include <variant>

#include "ai/access/AiAccessRuleState.h"
#include "ai/access/AiPathRequest.h"
#include "ai/access/VarnekDataFolders.h"
#include "core/forensic/ForensicSession.h"
#include "documents/live/CompareFileIdentity.h"
#include "documents/session/DocumentSession.h"
#include "mcp/outcome/ToolErrors.h"
#include "mcp/tools/blocks/SourceIds.h"
#include "sources/file/FileIdentity.h"
#include "sources/file/PathHelpers.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

constexpr std::u16string_view kDataFolderMessage =
    u"This source is a file of a Varnek data folder (its settings, stores and token), which AI clients "
    u"never read.";
constexpr std::u16string_view kFollowedNote =
    u" The tab now follows another file at this name; nothing of that file is given.";

ToolError withheld(std::u16string_view message) {
  return toolError(ToolErrorCategory::OutsideInvestigationAccess,
                   std::u16string(message) + std::u16string(kFollowedNote));
}

}  // namespace

std::optional<ToolError> refuseFollowedFile(const InvestigationEnvironment& environment,
                                            const DocumentSession& session) {
  // Archive entries are read from the archive the tab opened; only plain files follow a name.
  const OpenedFile& opened = session.openedFile();
  if (!session.isOpen() || session.sequential() || isEmptyIdentity(opened.identity)) return std::nullopt;
  const std::u16string reading = session.currentRealPath();
  const auto inDataFolder = [](const std::u16string& path) {
    return !path.empty() && (leadsIntoDataFolder(path) || liesInVarnekDataFolder(path));
  };
  if (inDataFolder(reading) || inDataFolder(opened.realPath)) {
    return toolError(ToolErrorCategory::OutsideInvestigationAccess, std::u16string(kDataFolderMessage));
  }
  const bool reopened = !(session.identity() == opened.identity);
  // The same on open and on every reopen: a file with another name may be one outside the rules.
  if (!reading.empty() && hasOtherNames(reading)) {
    return toolError(ToolErrorCategory::OutsideInvestigationAccess,
                     std::u16string(kHardLinkMessage) + (reopened ? std::u16string(kFollowedNote) : u""));
  }
  if (!reopened) return std::nullopt;

  // Reopened: what is at the name now must be the file the tab reads, so that what is judged is what
  // would be given.
  const PathObservation atName = fileIdentityOf(session.path());
  auto named = canonicalPath(session.path());
  if (!atName.exists || !atName.regular || !(atName.identity == session.identity()) || !named ||
      named->path != reading) {
    return withheld(u"The file this source reads is no longer the one at its name.");
  }
  // The folder the tab was opened in, reached the way it was then: its next generations (a rotation, a
  // dated series) are the logs the user chose. A name there holds the folder owner's own file, never
  // one it points elsewhere.
  if ((!named->isReparsePoint || opened.throughLink) && !opened.realPath.empty() &&
      parentFolder(named->path) == parentFolder(opened.realPath))
    return std::nullopt;
  // Anywhere else only as the AI access rules allow it now, links refused as at open.
  const std::vector<AiAccessRuleState> states = environment.extendedAvailable
                                                    ? aiAccessRuleState(environment.accessRules)
                                                    : std::vector<AiAccessRuleState>();
  const auto decision = checkAiPathRequest(states, session.path());
  if (const auto* refusal = std::get_if<AiPathRefusal>(&decision)) {
    ToolError failure = accessError(refusal->outside, refusal->message, kFollowedNote);
    if (!refusal->outside)
      failure.category = toolErrorCategoryName(ToolErrorCategory::OutsideInvestigationAccess);
    return failure;
  }
  const AiPathGrant& grant = std::get<AiPathGrant>(decision);
  if (grant.isFolder || grant.path != reading) {
    return withheld(u"The file this source reads is no longer the one at its name.");
  }
  return std::nullopt;
}

std::optional<ToolError> refuseFollowedSource(const InvestigationEnvironment& environment,
                                              const Workspace& workspace, std::uint32_t documentId) {
  const DocumentSession* session = workspace.findEntryById(documentId);
  if (session == nullptr) return std::nullopt;
  return refuseFollowedFile(environment, *session);
}

std::optional<std::uint32_t> findReadableSource(const InvestigationEnvironment& environment,
                                                const Workspace& workspace, std::u16string_view sourceId,
                                                ToolError& error) {
  const std::optional<std::uint32_t> documentId = findSource(environment, workspace, sourceId, error);
  if (!documentId) return std::nullopt;
  if (std::optional<ToolError> refused = refuseFollowedSource(environment, workspace, *documentId)) {
    error = std::move(*refused);
    return std::nullopt;
  }
  return documentId;
}

std::optional<EvidenceLocator> parseReadableEvidenceRef(const JsonNode* value,
                                                        const InvestigationEnvironment& environment,
                                                        Workspace& workspace, ToolError& error) {
  std::optional<EvidenceLocator> locator = parseEvidenceRef(value, environment, workspace, error);
  if (!locator || locator->isSearchedFile()) return locator;
  if (std::optional<ToolError> refused = refuseFollowedSource(environment, workspace, locator->documentId)) {
    error = std::move(*refused);
    return std::nullopt;
  }
  return locator;
}

}  // namespace qv::mcp::detail
