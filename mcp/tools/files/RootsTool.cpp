// varnek_list_investigation_roots: the Allow rules an AI client may use, each with its state now.

#include "ai/access/AiAccessRule.h"
#include "ai/discovery/AllowCoverage.h"
#include "mcp/args/ToolArguments.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/files/DiskToolChecks.h"

namespace qv::mcp::detail {

namespace {

constexpr std::u16string_view kRulesNote =
    u"Default deny: only what these rules allow is read - from disk a folder (kind folder), one exact file "
    u"(file) or a folder's files matching masks (filter); a systemd journal channel (kind eventLog: "
    u"varnek_query_event_log, varnek_open_source with \"channel\" - the systemd journal only by a rule "
    u"that names it). The user may also exclude files and channels. Only the user adds, removes or changes "
    u"rules "
    u"(Varnek: the File Explorer's AI Access menu, Tools > AI Access Rules...) - no tool does. Inside the "
    u"rules: varnek_discover_files, varnek_search with a folder / file scope, varnek_open_source. A path or "
    u"channel outside them is refused as outside_investigation_access: ask the user to allow it.";
constexpr std::u16string_view kSafeWorkspaceNote =
    u"Search and read what is open in Varnek (varnek_list_sources) - files and event logs the user opened.";

// Writes one Allow rule as an object in the open "roots" array. Event log rules take the early
// return, since they have a channel where disk rules have a path, a kind and perhaps masks.
void writeRoot(JsonOut& out, const AiAccessRuleState& state) {
  const AiAccessRule& rule = state.rule;
  // A rule can be switched on and still not be usable, when its path did not resolve. Both values
  // are written, so a client can tell a disabled rule from one that leads nowhere.
  const bool usable = rule.enabled && !state.resolvedPath.empty();
  out.beginObject().member("rootId", rule.id);
  if (rule.eventLog) {
    out.textMember("kind", "eventLog").member("channel", rule.path);
    if (isChannelPattern(rule.path)) out.boolMember("pattern", true);
    if (!rule.label.empty()) out.member("label", rule.label);
    out.boolMember("enabled", rule.enabled).boolMember("usable", usable);
    if (rule.sessionOnly) out.boolMember("sessionOnly", true);
    out.endObject();
    return;
  }
  // Without a resolved path the rule's own text is shown, so the user can still recognise which
  // rule is meant; "usable" is false in that case.
  out.member("path", state.resolvedPath.empty() ? rule.path : state.resolvedPath);
  out.member("kind", aiAccessKindText(rule.kind));
  // Left out for a single file, where there are no subfolders to descend into.
  if (rule.kind != AiAccessRule::Kind::File) out.boolMember("recursive", rule.recursive);
  if (rule.kind == AiAccessRule::Kind::Filter) {
    out.key("masks").beginArray();
    for (const std::u16string& mask : rule.masks) out.string(mask);
    out.endArray();
  }
  if (!rule.label.empty()) out.member("label", rule.label);
  out.boolMember("enabled", rule.enabled).boolMember("usable", usable);
  if (rule.sessionOnly) out.boolMember("sessionOnly", true);
  if (!state.problem.empty()) out.member("problem", state.problem);
  out.endObject();
}

}  // namespace

// Answers successfully even when extended investigation is off: "roots" is then an empty array and
// the note points to the open sources. Only bad arguments or a missing workspace give an error.
ToolStart listInvestigationRoots(std::string_view arguments, const InvestigationEnvironment& environment,
                                 Workspace* workspace) {
  if (const auto checked = checkArguments(arguments, {}); !checked)
    return makeToolError(ToolErrorCategory::InvalidArguments, checked.problem());
  if (!workspace) return makeToolError(ToolErrorCategory::Unavailable, std::u16string(kNoWindowForRules));
  const bool available = environment.extendedAvailable;
  JsonOut out;
  out.beginObject().key("extendedInvestigation").beginObject().boolMember("available", available).endObject();
  out.key("roots").beginArray();
  bool someExcluded = false;
  if (available) {
    // Allow and deny rules arrive in one list. The whole list is kept because the coverage check
    // below compares an Allow rule with the exclusions, which are never written out themselves.
    const std::vector<AiAccessRuleState> states = ruleStatesOf(environment);
    for (const AiAccessRuleState& state : states) {
      if (state.rule.deny) {
        // Only an enabled exclusion counts. The client learns that something is excluded, not
        // which path or channel.
        someExcluded = someExcluded || state.rule.enabled;
        continue;
      }
      // Such a rule is dropped from the reply instead of being listed as unusable.
      if (allowRuleCoveredByExclusion(state, states)) continue;
      writeRoot(out, state);
    }
  }
  out.endArray();
  if (someExcluded) out.boolMember("someFilesExcluded", true);
  // Problems with the file rules and with the event log rules are reported separately, so one set
  // can be blocked while the other is not. With the feature off neither is mentioned.
  if (available && !environment.accessRulesProblem.empty()) {
    out.boolMember("rulesBlocked", true).member("rulesBlockedWhy", environment.accessRulesProblem);
  }
  if (available && !environment.eventLogRulesProblem.empty()) {
    out.boolMember("eventLogRulesBlocked", true)
        .member("eventLogRulesBlockedWhy", environment.eventLogRulesProblem);
  }
  out.member("note", available ? kRulesNote : kSafeWorkspaceNote).endObject();
  return setToolResult(std::move(out.text));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kListInvestigationRootsTool = "varnek_list_investigation_roots";

const ToolRegistration& listInvestigationRootsTool() {
  // Built on the first call and kept for the rest of the program, so callers may hold the returned
  // reference.
  static const ToolRegistration registration{
      toolRow(kListInvestigationRootsTool, "roots", "List AI access rules", kAreaFileDiscovery,
              "Lists the AI access rules the user set in Varnek - the folders, files and event logs AI "
              "clients may "
              "read beyond the open sources, with their filters and exclusions - and each rule's rootId for "
              "varnek_discover_files. Only the user changes them (Tools > AI Access Rules...). Takes no "
              "arguments. "
              "Read-only.",
              kNoArguments),
      &listInvestigationRoots, ToolTraceFamily::None, &areaActivityText};
  return registration;
}

}  // namespace qv::mcp::detail
