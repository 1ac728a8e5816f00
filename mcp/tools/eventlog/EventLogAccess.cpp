/*
 * Decides whether an AI client may read an event log, and returns an EventLogAccess that shows
 * why: an open tab sets documentId, an allowing rule sets rootId. namesEventLogPath sorts the
 * client's text first, so that paths go to checkSavedEventLogAccess and channel names to
 * checkEventLogAccess. Both look for an open tab before they consult the access rules, so a log
 * the user has open needs no rule. Nothing is kept between calls; the answer comes from the
 * workspace and environment passed in.
 */
#include "mcp/tools/eventlog/EventLogAccess.h"

#include "ai/access/AccessMasks.h"
#include "ai/access/AiAccessDecision.h"
#include "ai/access/AiAccessRule.h"
#include "ai/access/AiAccessRuleState.h"
#include "ai/access/AiPathRequest.h"
#include "core/text/find/CaseText.h"
#include "eventlog/history/EventSourceNames.h"
#include "eventlog/session/EventLogSession.h"
#include "mcp/outcome/ToolErrors.h"
#include "mcp/tools/files/DiskToolChecks.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

constexpr std::u16string_view kNotOneChannel =
    u"\"channel\" is one event-log channel by name (\"Journal\": the systemd journal) - no wildcard; a "
    u"saved log or a folder of journal files is named by its absolute path.";

// The first event-log tab of a channel of this computer with that name, case ignored.
std::uint32_t openChannelDocument(const Workspace* workspace, std::u16string_view channel) {
  // 0 also means "no such tab", so callers treat a missing window and a channel that is not open
  // alike.
  if (workspace == nullptr) return 0;
  for (const std::uint32_t id : workspace->eventDocumentIds()) {
    const EventLogSession* session = workspace->findEntry(id);
    if (session == nullptr) continue;
    const EventLogSource& source = session->source();
    // A tab on the same channel of another computer must not open up the local one, so a source
    // that names a computer is passed over.
    if (source.kind == EventLogSourceKind::Channel && source.computer.empty() &&
        equalsIgnoreCase(source.channel, channel))
      return id;
  }
  return 0;
}

}  // namespace

namespace {

// A folder named with a closing "/" is the same folder.
std::u16string_view withoutClosingSlashes(std::u16string_view path) {
  while (path.size() > 1 && path.ends_with(u'/')) path.remove_suffix(1);
  // "/logs/journal//" becomes "/logs/journal", while "/" alone stays, because the loop stops at
  // one character.
  return path;
}

}  // namespace

// Paths are compared with case, unlike channel names; only closing slashes are ignored, on both
// sides.
std::uint32_t openSavedLogDocument(const Workspace& workspace, std::u16string_view path) {
  for (const std::uint32_t id : workspace.eventDocumentIds()) {
    const EventLogSession* session = workspace.findEntry(id);
    if (session != nullptr && session->source().kind == EventLogSourceKind::LogFile &&
        withoutClosingSlashes(session->source().path) == withoutClosingSlashes(path))
      return id;
  }
  return 0;
}

bool namesEventLogPath(const InvestigationEnvironment& environment, const Workspace* workspace,
                       std::u16string_view named) {
  if (named.starts_with(u'/') || named.starts_with(u"./") || named.starts_with(u"../") ||
      isSavedEventLogPath(named))
    return true;
  // From here the text has no path shape. Without a slash it is a channel name whether or not a
  // tab or rule knows it.
  if (named.find(u'/') == std::u16string_view::npos || openChannelDocument(workspace, named) != 0)
    return false;
  // With an event-log rule for "App/Operational" that text is a channel; with neither rule nor tab
  // it falls through to true and is handled as a path.
  for (const AiAccessRule& rule : environment.accessRules) {
    if (rule.eventLog && equalsIgnoreCase(rule.path, named)) return false;
  }
  return true;
}

std::variant<EventLogAccess, ToolOutcome> checkSavedEventLogAccess(
    const InvestigationEnvironment& environment, const Workspace* workspace, std::u16string_view path) {
  EventLogAccess access;
  if (workspace != nullptr) access.documentId = openSavedLogDocument(*workspace, path);
  if (access.documentId != 0) {
    // The tab's own spelling of the path is kept, and rootId stays empty, which marks the access
    // as coming from the tab.
    access.channel = workspace->findEntry(access.documentId)->source().path;
    return access;
  }
  // Not open: a saved log is a file, and the file rules decide it as for any file an AI client names. A
  // folder is read as the journal files in it, as the window opens it.
  if (auto refused = requireExtendedInvestigation(environment, workspace)) return std::move(*refused);
  auto decision = checkAiPathRequest(ruleStatesOf(environment), path);
  if (const auto* refusal = std::get_if<AiPathRefusal>(&decision)) {
    return toolErrorFromError(
        accessError(refusal->outside, refusal->message, u" (varnek_list_investigation_roots)"));
  }
  AiPathGrant& grant = std::get<AiPathGrant>(decision);
  NamedFile file{std::move(grant.path), std::move(grant.ruleId)};
  // A granted folder has no file name to test, so only files must look like a saved log. The test
  // runs on the granted path, not on the text the client sent.
  if (!grant.isFolder && !isSavedEventLogPath(file.path)) {
    return makeToolError(ToolErrorCategory::InvalidArguments,
                         u"\"channel\" names a file that is not a saved event log (.evtx, or .journal for "
                         u"the journal).");
  }
  // The first lookup used the client's spelling. The granted path can differ from it, so a tab is
  // looked for once more, and the rule is recorded only if none turns up.
  access.documentId = openSavedLogDocument(*workspace, file.path);
  access.channel = std::move(file.path);
  if (access.documentId == 0) access.rootId = std::move(file.rootId);
  return access;
}

std::optional<EventLogAccess> checkEventLogAccess(const InvestigationEnvironment& environment,
                                                  const Workspace* workspace, std::u16string_view channel,
                                                  ToolError& error) {
  const auto name = checkEventChannelName(channel);
  if (!name || name->find_first_of(u"*?") != std::u16string::npos || name->starts_with(u'/')) {
    error = toolError(ToolErrorCategory::InvalidArguments, std::u16string(kNotOneChannel));
    return std::nullopt;
  }
  EventLogAccess access;
  access.channel = *name;
  access.documentId = openChannelDocument(workspace, *name);
  // An open tab answers before the checks below, so neither missing extended access nor a problem
  // with the rules refuses a channel the user has open.
  if (access.documentId != 0) return access;
  if (!environment.extendedAvailable) {
    error = toolError(ToolErrorCategory::ScopeNotAllowed,
                      u"\"" + *name +
                          u"\" is not open in Varnek. Reading an event log that is not open needs an AI "
                          u"access rule of the user (not in safe mode); the user can also open it in "
                          u"Varnek (Explorer > Event Logs).",
                      R"({"code":"event_log_not_open"})");
    return std::nullopt;
  }
  // A problem with the event-log rules refuses every channel that is not open, before any single
  // rule is weighed.
  if (!environment.eventLogRulesProblem.empty()) {
    error = toolError(ToolErrorCategory::ScopeNotAllowed, environment.eventLogRulesProblem,
                      R"({"code":"event_log_rules_blocked","operatorAction":"In Varnek: Tools > AI Access )"
                      R"(Rules... - review the rules"})");
    return std::nullopt;
  }
  const std::vector<AiAccessRuleState> states = aiAccessRuleState(environment.accessRules);
  const AiChannelDecision decision = decideEventLogAccess(states, *name);
  if (decision.allowed) {
    access.rootId = decision.allowingRule->rule.id;
    return access;
  }
  error = toolError(
      ToolErrorCategory::OutsideInvestigationAccess,
      u"The event log \"" + *name +
          u"\" is not available to AI clients: no AI access rule of the user allows it. Only the user can "
          u"allow it, in Varnek: Tools > AI Access Rules... > Add Event Log..." +
          (isSecurityChannel(*name) ? u" (the systemd journal only by a rule that names it)." : u"."),
      R"({"code":"event_log_not_allowed","operatorAction":"In Varnek: Tools > AI Access Rules... > Add Event )"
      R"(Log... - allow the channel"})");
  return std::nullopt;
}

}  // namespace qv::mcp::detail
