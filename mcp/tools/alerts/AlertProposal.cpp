/*
 * Turns the alert object an AI client sends into a parsed and checked definition, or into one
 * error. readAlertProposal lays the client's members over the JSON of a new alert, joins them into
 * one text and has the definition parser read that text. Source ids become paths while the text is
 * built. Access is checked afterwards on the parsed definition, where a granted evidence path may
 * still be replaced. The ids of the rules that granted access gather in one list of roots without
 * repeats. Nothing is stored here; that is the caller's step.
 */
#include "mcp/tools/alerts/AlertProposal.h"
#include "mcp/tools/records/FollowedSource.h"

#include <algorithm>
#include <utility>

#include "ai/access/AiAccessRuleState.h"
#include "ai/access/AiPathRequest.h"
#include "alerts/definitions/AlertDefinitionFile.h"
#include "alerts/definitions/CapturePolicy.h"
#include "core/json/JsonParser.h"
#include "core/text/find/CaseText.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "eventlog/session/EventLogSession.h"
#include "mcp/tools/blocks/MetricBlocks.h"
#include "mcp/tools/blocks/SourceIds.h"
#include "mcp/tools/eventlog/EventLogAccess.h"
#include "mcp/tools/search/DefinitionArgument.h"
#include "mcp/tools/search/SearchScope.h"
#include "mcp/tools/search/SourceIdsOnly.h"
#include "metrics/sets/MetricSetStore.h"
#include "search/checks/DefinitionChecks.h"
#include "search/definitionjson/SearchDefinitionJson.h"
#include "sources/descriptor/EventLogSource.h"
#include "workspace/model/Workspace.h"

namespace qv {

// Only a leading slash rules a name out, so "Vendor-App/Operational" is a channel, while
// "/var/a.evtx" and "C:\a.evtx" are not. Empty text is not a channel either.
bool isEventLogChannelName(std::u16string_view text) {
  // A Linux path begins with "/": a saved log, never a channel.
  if (text.empty() || text.starts_with(u'/') || text.find_first_of(u"\\:") != std::u16string_view::npos)
    return false;
  // The length test must come first: size() - 5 would wrap around for a shorter text.
  return text.size() <= 5 || !equalsIgnoreCase(text.substr(text.size() - 5), u".evtx");
}

}  // namespace qv

namespace qv::mcp::detail {

namespace {

// Limits how much of a refused path the error message repeats, in UTF-16 units.
constexpr std::size_t kQuotedPathUnits = 260;
constexpr std::size_t kMaxNameCharacters = 100;
// Fills the id of the template. A client's own "id" is skipped, so this one reaches the parser; a
// change puts the saved alert's id in its place afterwards.
constexpr std::u16string_view kTemplateId = u"a0000000000000000";

using MemberList = std::vector<std::pair<std::u16string, std::u16string>>;

// The node holds offsets, not text, so `source` must be exactly the text it was parsed from. The
// result is a view into `source` and lives no longer than it.
std::u16string_view jsonTextOf(const JsonNode& node, std::u16string_view source) {
  return source.substr(node.valueStart, node.valueEnd - node.valueStart);
}

void addRoot(std::vector<std::u16string>& roots, const std::u16string& root) {
  if (!root.empty() && std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
}

// Replaces a value in place, so a template member keeps its position and the finished object holds
// each key once. A key the template lacks goes to the end.
void setMember(MemberList& members, std::u16string_view key, std::u16string value) {
  for (auto& [name, text] : members) {
    if (name == key) {
      text = std::move(value);
      return;
    }
  }
  members.emplace_back(key, std::move(value));
}

// The "capture" object with every item's "path" resolved and its metrics in their canonical form.
std::u16string rewriteCapture(const JsonNode& capture, std::u16string_view source,
                              const InvestigationEnvironment& environment, const Workspace* workspace) {
  // Members this function does not handle are copied as raw text, wrong types included, so that
  // the definition parser judges them.
  std::u16string out = u"{";
  for (const JsonNode& member : capture.children) {
    if (member.key != u"items" || member.kind != JsonKind::Array) {
      appendJsonMember(out, member.key, jsonTextOf(member, source));
      continue;
    }
    // The opening bracket has size 1, so a size above 1 means an element was already written and a
    // comma is due.
    std::u16string items = u"[";
    for (const JsonNode& item : member.children) {
      if (items.size() > 1) items += u',';
      if (item.kind != JsonKind::Object) {
        items += jsonTextOf(item, source);
        continue;
      }
      std::u16string object = u"{";
      for (const JsonNode& field : item.children) {
        // This turns a source id into a path but grants nothing: the access check runs later, on
        // the parsed items.
        if (field.key == u"path" && field.kind == JsonKind::String) {
          std::u16string path;
          appendJsonString(path, resolveEvidencePath(field, environment, workspace));
          appendJsonMember(object, field.key, path);
        } else if (field.key == u"metrics" && field.kind == JsonKind::Array) {
          std::u16string metrics = u"[";
          for (const JsonNode& metric : field.children) {
            if (metrics.size() > 1) metrics += u',';
            metrics += metricDefinitionJson(metric);
          }
          appendJsonMember(object, field.key, metrics + u']');
        } else {
          appendJsonMember(object, field.key, jsonTextOf(field, source));
        }
      }
      items += object + u'}';
    }
    appendJsonMember(out, member.key, items + u']');
  }
  return out + u'}';
}

// The refusal of a step that answers with an outcome, passed on as the error record.
ToolError errorOf(const ToolOutcome& outcome) {
  return {outcome.category, outcome.message, outcome.details};
}

// Only the boolean true counts, so a client may send back a definition that holds "heavyApproved":
// false.
bool holdsHeavyApproval(const JsonNode& activation) {
  if (activation.kind != JsonKind::Object) return false;
  const JsonNode* approved = JsonNode::find(&activation, u"heavyApproved");
  return approved && approved->kind == JsonKind::Boolean && approved->text == u"true";
}

// The evidence items' sources: files and saved event logs by the path check, channels by the event-log
// access check, Metric Sets by the store.
bool checkEvidenceItems(std::vector<CaptureItem>& items, const InvestigationEnvironment& environment,
                        const Workspace* workspace, std::vector<std::u16string>& roots, ToolError& error) {
  // The items are taken by reference because checkEvidencePath may rewrite item.path to the path
  // the rule granted.
  for (CaptureItem& item : items) {
    if (item.kind == CaptureKind::file) {
      // A file item without a path means the trigger's own file, so there is no path to check.
      if (!item.path.empty() && !checkEvidencePath(item.path, environment, workspace, roots, error))
        return false;
    } else if (item.kind == CaptureKind::eventLog) {
      // An empty event-log path has no such exception: it is no channel name and goes on to the
      // path check.
      if (isEventLogChannelName(item.path)) {
        const auto access = checkEventLogAccess(environment, workspace, item.path, error);
        if (!access) return false;
        addRoot(roots, access->rootId);
      } else if (!checkEvidencePath(item.path, environment, workspace, roots, error)) {
        return false;
      }
    } else if (!item.set.empty() && (!environment.metricSets || !environment.metricSets->find(item.set))) {
      // An item without a set name passes this check. A named set is refused both when the store
      // lacks it and when there is no store.
      error = toolError(ToolErrorCategory::InvalidArguments,
                        u"There is no Metric Set \"" + item.set + u"\" (varnek_list_metric_sets).");
      return false;
    }
  }
  return true;
}

}  // namespace

void appendJsonString(std::u16string& text, std::u16string_view value) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  text += u'"';
  for (const char16_t unit : value) {
    if (unit == u'"' || unit == u'\\') {
      text += u'\\';
      text += unit;
    } else if (unit < 0x20) {
      text += u"\\u00";
      text += kHex[unit >> 4];
      text += kHex[unit & 0xF];
    } else {
      text += unit;
    }
  }
  text += u'"';
}

// `object` must be an object text still open, starting as exactly "{", since that comparison
// decides the comma. `valueJson` goes in unquoted and must already be valid JSON.
void appendJsonMember(std::u16string& object, std::u16string_view key, std::u16string_view valueJson) {
  if (object != u"{") object += u',';
  appendJsonString(object, key);
  object += u':';
  object += valueJson;
}

// {"a":1,"b":2} merged with {"b":3,"c":4} gives {"a":1,"b":3,"c":4}. Each node is cut from its own
// source; swapping the two texts would copy the wrong characters.
std::u16string mergeJsonObjects(const JsonNode& first, std::u16string_view firstSource,
                                const JsonNode& second, std::u16string_view secondSource) {
  std::u16string out = u"{";
  for (const JsonNode& member : first.children) {
    const JsonNode* replaced = JsonNode::find(&second, member.key);
    appendJsonMember(out, member.key,
                     replaced ? jsonTextOf(*replaced, secondSource) : jsonTextOf(member, firstSource));
  }
  for (const JsonNode& member : second.children)
    if (!JsonNode::find(&first, member.key))
      appendJsonMember(out, member.key, jsonTextOf(member, secondSource));
  return out + u'}';
}

// False can also mean that the file is open but refused to AI clients. checkEvidencePath then
// still tries the access rules.
bool isOpenPath(std::u16string_view path, const InvestigationEnvironment& environment,
                const Workspace* workspace) {
  if (!workspace) return false;
  // Linux file names are case-sensitive: an open file matches only its exact path, and only while the
  // file its tab follows may be given.
  for (const std::uint32_t id : workspace->fileDocumentIds()) {
    const DocumentSession* file = workspace->findEntryById(id);
    if (file && file->path() == path) return !refuseFollowedFile(environment, *file);
  }
  return false;
}

// Compares with the same URI form that resolveEvidencePath stores, so an event log named by its
// source id is recognised here later.
bool isOpenEventLog(std::u16string_view text, const Workspace* workspace) {
  if (!workspace) return false;
  for (const std::uint32_t id : workspace->eventDocumentIds()) {
    const EventLogSession* events = workspace->findEntry(id);
    if (events && eventLogSourceUri(events->source()) == text) return true;
  }
  return false;
}

std::u16string resolveEvidencePath(const JsonNode& value, const InvestigationEnvironment& environment,
                                   const Workspace* workspace) {
  if (!value.text.starts_with(u"src-") || !workspace) return value.text;
  // A failed lookup is not reported here. The "src-" text stays as the path, and the later access
  // check decides on it.
  ToolError ignored;
  const auto document = findReadableSource(environment, *workspace, value.text, ignored);
  if (!document) return value.text;
  if (const DocumentSession* file = workspace->findEntryById(*document)) return file->path();
  if (const EventLogSession* events = workspace->findEntry(*document))
    return eventLogSourceUri(events->source());
  return value.text;
}

// An open source is accepted first and adds no root, because no rule was needed for it. `path` and
// `roots` change only when a rule grants the file.
bool checkEvidencePath(std::u16string& path, const InvestigationEnvironment& environment,
                       const Workspace* workspace, std::vector<std::u16string>& roots, ToolError& error) {
  if (isOpenPath(path, environment, workspace) || isOpenEventLog(path, workspace)) return true;
  // Rules with a problem count as not in force: they grant nothing, and the refusal gets the other
  // category.
  const bool inForce = accessRulesInForce(environment) && environment.accessRulesProblem.empty();
  if (inForce) {
    const auto decision = checkAiPathRequest(aiAccessRuleState(environment.accessRules), path);
    // A grant for a folder is not enough, because an evidence item names one file.
    if (const auto* grant = std::get_if<AiPathGrant>(&decision); grant && !grant->isFolder) {
      path = grant->path;
      addRoot(roots, grant->ruleId);
      return true;
    }
  }
  error =
      toolError(inForce ? ToolErrorCategory::OutsideInvestigationAccess : ToolErrorCategory::ScopeNotAllowed,
                u"\"" + path.substr(0, kQuotedPathUnits) +
                    u"\" is neither open in Varnek nor a file the user's AI access rules allow - "
                    u"evidence may come only from those (or the trigger's own file: leave \"path\" "
                    u"out).");
  return false;
}

std::optional<AlertProposal> readAlertProposal(const JsonNode* alert, std::u16string_view source,
                                               const InvestigationEnvironment& environment,
                                               Workspace* workspace, ToolError& error) {
  if (!alert || alert->kind != JsonKind::Object) {
    error = toolError(ToolErrorCategory::InvalidArguments,
                      u"\"alert\" is an alert definition object: "
                      u"{\"name\":...,\"severity\":\"error\",\"condition\":{search "
                      u"definition},\"trigger\":{...},\"capture\":{\"items\":[...]}} (varnek_get_alert "
                      u"shows a saved one as "
                      u"\"alert\").");
    return std::nullopt;
  }
  // The base is a new alert even when the client changes a saved one, so a member left out takes
  // the new alert's value, not the saved one.
  AlertDefinition fresh;
  fresh.id = kTemplateId;
  fresh.number = 1;
  // Must outlive the loops below: the template's nodes only point into this text.
  const std::u16string templateText = writeAlertDefinitionJson(fresh);
  const JsonParseResult parsed = parseJson(templateText, kDefaultJsonLimits);
  if (!parsed.node || parsed.node->kind != JsonKind::Object) {
    error = toolError(ToolErrorCategory::Internal, u"The alert template could not be read.");
    return std::nullopt;
  }
  const JsonNode& base = *parsed.node;
  MemberList members;
  for (const JsonNode& member : base.children)
    members.emplace_back(member.key, jsonTextOf(member, templateText));

  for (const JsonNode& member : alert->children) {
    const std::u16string& key = member.key;
    // Skipped without an error, so a client can send back a definition as it read it.
    if (key == u"id" || key == u"number" || key == u"version" || key == u"kind" || key == u"schemaVersion" ||
        key == u"conditionSeq" || key == u"groupSeq")
      continue;
    if (key == u"provenance") {
      error = toolError(ToolErrorCategory::InvalidArguments,
                        u"\"provenance\" is Varnek's (it records that an AI client saved the alert) - "
                        u"leave it out.");
      return std::nullopt;
    }
    if (key == u"activation" && holdsHeavyApproval(member)) {
      error = toolError(ToolErrorCategory::PermissionDenied,
                        u"Approving a Heavy resource class is the user's decision in Varnek - leave "
                        u"\"heavyApproved\" out.");
      return std::nullopt;
    }
    if (key == u"condition") {
      // The condition is read and written out again, and replaces the template's condition as a
      // whole instead of being merged into it.
      std::optional<SearchDefinition> condition;
      {
        // A rule's condition is kept as a saved search's definition is: its paths as given.
        const SourcePathsAccepted paths;
        ToolOutcome refused;
        condition = readDefinitionArgument(member, environment, workspace, refused);
        if (!condition) error = errorOf(refused);
      }
      if (!condition) return std::nullopt;
      setMember(members, key, writeSearchDefinitionJson(*condition));
      continue;
    }
    if (key == u"capture" && member.kind == JsonKind::Object) {
      setMember(members, key, rewriteCapture(member, source, environment, workspace));
      continue;
    }
    // When both sides are objects they are merged, so a client that gives one member of "trigger"
    // keeps the template's others. Anything else goes in as given, for the parser to accept or
    // refuse.
    const JsonNode* own = JsonNode::find(&base, key);
    if (own && own->kind == JsonKind::Object && member.kind == JsonKind::Object)
      setMember(members, key, mergeJsonObjects(*own, templateText, member, source));
    else
      setMember(members, key, std::u16string(jsonTextOf(member, source)));
  }
  // Set after the loop, which skips the client's own value.
  setMember(members, u"schemaVersion", u"2");
  std::u16string text = u"{";
  for (const auto& [key, value] : members) appendJsonMember(text, key, value);
  text += u'}';

  auto definition = parseAlertDefinition(text);
  if (!definition) {
    error =
        toolError(ToolErrorCategory::InvalidArguments, u"The alert is not valid: " + definition.problem());
    return std::nullopt;
  }
  if (definition->name.empty() || definition->name.size() > kMaxNameCharacters) {
    error = toolError(ToolErrorCategory::InvalidArguments, u"\"name\" is 1 to 100 characters.");
    return std::nullopt;
  }
  AlertProposal proposal;
  std::vector<std::u16string> paths;
  if (ToolOutcome refused;
      !checkSavedScope(definition->condition, environment, workspace, true, paths, refused)) {
    error = errorOf(refused);
    return std::nullopt;
  }
  // checkSavedScope has already accepted these paths; this pass only collects the rules behind
  // them. A path without a grant adds no root and is not refused, and folder grants count here.
  if (!paths.empty()) {
    const auto rules = aiAccessRuleState(environment.accessRules);
    for (const std::u16string& path : paths) {
      const auto decision = checkAiPathRequest(rules, path);
      if (const auto* grant = std::get_if<AiPathGrant>(&decision)) addRoot(proposal.roots, grant->ruleId);
    }
  }
  if (!checkEvidenceItems(definition->capture, environment, workspace, proposal.roots, error))
    return std::nullopt;
  if (const Checked<void> policy = checkCapturePolicy(definition->capture); !policy) {
    error = toolError(ToolErrorCategory::InvalidArguments,
                      u"The evidence policy is not valid: " + policy.problem());
    return std::nullopt;
  }
  // The policy passed just above: only the condition can keep the alert from running live.
  proposal.problems = liveAlertProblems(definition->condition);
  // The move comes last because the lines above still read the definition. Problems do not refuse
  // the proposal; they travel with it.
  proposal.definition = std::move(*definition);
  return proposal;
}

}  // namespace qv::mcp::detail
