/*
 * Decides whether a disk tool may run at all and which paths it may touch, and turns each refusal
 * into an answer for the client. A tool first asks for the preconditions, then takes the rule
 * states once and judges its paths against that copy. Work that moves to another thread gets its
 * own data: the access test owns its states, and the probe options hold a list made for them. The
 * remaining helpers tie paths and source ids to documents open in the workspace.
 */
#include "mcp/tools/files/DiskToolChecks.h"
#include "mcp/tools/records/FollowedSource.h"

#include <algorithm>

#include "ai/access/AiAccessDecision.h"
#include "ai/access/AiPathRequest.h"
#include "core/text/find/CaseText.h"
#include "documents/session/DocumentSession.h"
#include "formats/custom/CustomFormatStore.h"
#include "mcp/outcome/ToolErrors.h"
#include "mcp/tools/blocks/SourceIds.h"
#include "workspace/model/Workspace.h"

namespace qv {

const AiAccessRuleState* findAccessRuleStatus(const std::vector<AiAccessRuleState>& states,
                                              std::u16string_view id) {
  // The result points into the caller's vector, so it is valid only while that vector lives
  // unchanged.
  for (const AiAccessRuleState& state : states) {
    if (state.rule.id == id) return &state;
  }
  return nullptr;
}

}  // namespace qv

namespace qv::mcp::detail {

std::optional<ToolOutcome> requireExtendedInvestigation(const InvestigationEnvironment& environment,
                                                        const Workspace* workspace) {
  // A missing window is reported before safe mode, because without a window there are no rules to
  // speak of.
  if (!workspace) return makeToolError(ToolErrorCategory::Unavailable, std::u16string(kNoWindowForRules));
  if (!environment.extendedAvailable) {
    return makeToolError(ToolErrorCategory::CapabilityUnavailable,
                         u"Reading the files the user's AI access rules allow is not available here (safe "
                         u"mode). This Varnek investigates what is open in it (the Safe Workspace).");
  }
  return std::nullopt;
}

std::optional<ToolOutcome> requireDiskListing(const InvestigationEnvironment& environment,
                                              const Workspace* workspace) {
  if (!workspace) return makeToolError(ToolErrorCategory::Unavailable, std::u16string(kNoWindowForRules));
  if (!environment.extendedAvailable) {
    return makeToolError(
        ToolErrorCategory::CapabilityUnavailable,
        u"Archives and a log's history are read from disk, which is off while Varnek runs in safe mode (the "
        u"user's AI access rules apply again when it starts normally). Until then it investigates what is "
        u"open in it.");
  }
  // Comes after the window and safe mode tests, so the client hears of the more lasting obstacle
  // first.
  if (!environment.executor)
    return makeToolError(ToolErrorCategory::Unavailable, u"Varnek cannot list files now.");
  return std::nullopt;
}

std::optional<std::u16string> textArgument(const Arguments& arguments, std::string_view name) {
  const JsonNode* node = arguments.find(name);
  // Empty text and nullopt mean different things to callers: the first is "not given", the second
  // "given but unusable". A client that sends an empty string is treated as if it had left the
  // argument out.
  if (!node) return std::u16string();
  if (node->kind != JsonKind::String || node->text.size() > 1'024) return std::nullopt;
  return node->text;
}

std::function<bool(std::u16string_view path)> fileAccessTest(std::vector<AiAccessRuleState> states) {
  // The states are moved into the closure, so the test depends on nothing outside itself and keeps
  // judging by the rules as they stood when it was made.
  return [states = std::move(states)](std::u16string_view path) {
    return decideAiFileAccess(states, path, AiAllowRoots::ResolvedOnly).allowed;
  };
}

std::vector<AiAccessRuleState> ruleStatesOf(const InvestigationEnvironment& environment) {
  return aiAccessRuleState(environment.accessRules);
}

std::variant<NamedFile, ToolOutcome> checkNamedFile(const std::vector<AiAccessRuleState>& states,
                                                    std::u16string_view path) {
  auto decision = checkAiPathRequest(states, path);
  // The refusal's flag for "outside the rules" picks the error, and the added hint names the tool
  // that lists the roots the client may use.
  if (const auto* refusal = std::get_if<AiPathRefusal>(&decision)) {
    return toolErrorFromError(
        accessError(refusal->outside, refusal->message, u" (varnek_list_investigation_roots)"));
  }
  // Taken by non-const reference so that the path and rule id can be moved into the result instead
  // of copied.
  AiPathGrant& grant = std::get<AiPathGrant>(decision);
  if (grant.isFolder) {
    return makeToolError(ToolErrorCategory::InvalidArguments,
                         u"\"path\" names a folder - name the archive or log file (varnek_discover_files "
                         u"lists them).");
  }
  return NamedFile{std::move(grant.path), std::move(grant.ruleId)};
}

std::optional<std::uint32_t> openDocumentOfPath(const Workspace* workspace, std::u16string_view path) {
  if (!workspace) return std::nullopt;
  std::vector<std::uint32_t> ids = workspace->fileDocumentIds();
  // Sorting makes the answer independent of the order in which the workspace hands out its ids: if
  // documents 7 and 3 show the same file, 3 is returned.
  std::sort(ids.begin(), ids.end());
  for (const std::uint32_t id : ids) {
    const DocumentSession* session = workspace->findEntryById(id);
    if (session && equalsIgnoreCase(session->path(), path)) return id;
  }
  return std::nullopt;
}

std::optional<OpenFile> openFileOfSourceId(const InvestigationEnvironment& environment,
                                           const Workspace& workspace, std::u16string_view sourceId) {
  ToolError failure;
  const auto document = findReadableSource(environment, workspace, sourceId, failure);
  const DocumentSession* session = document ? workspace.findEntryById(*document) : nullptr;
  // The reason in failure is dropped on purpose of the return type: an unreadable source and one
  // without a document session both give nothing.
  if (!session) return std::nullopt;
  return OpenFile{*document, session->path()};
}

ProbeOptions probeOptionsOfWorkspace(const Workspace& workspace) {
  ProbeOptions options;
  // Without a store the custom formats stay null, and probing has to cope with that.
  if (const auto& store = workspace.customFormats())
    options.customFormats = std::make_shared<CustomProfileList>(store->profiles());
  options.folderConfiguration = workspace.folderConfigurations();
  return options;
}

}  // namespace qv::mcp::detail
