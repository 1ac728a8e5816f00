// varnek_set_alert_enabled and varnek_delete_alert: an AI client changes one of the user's alerts, with
// the user's permission and only while it is still the version the client read.

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "alerts/checks/AlertChecks.h"
#include "alerts/definitions/CapturePolicy.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "core/text/utf/Utf.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/json/JsonOut.h"
#include "mcp/outcome/ToolErrors.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/alerts/AlertAnswers.h"
#include "mcp/tools/alerts/AlertBlocks.h"
#include "mcp/tools/alerts/AlertProposal.h"
#include "mcp/tools/savedsearch/SavedSearchArguments.h"
#include "mcp/tools/search/SearchScope.h"
#include "search/checks/DefinitionChecks.h"

namespace qv::mcp::detail {

namespace {

// The gate of the tools that write: an outcome means stop, nullopt means go on. Callers
// dereference alertDefinitionsToChange right after it, so the null test has to stay here. It also
// comes before the permission, so a window without the store answers Unavailable even when
// managing alerts is off.
std::optional<ToolOutcome> refuseChange(const InvestigationEnvironment& environment) {
  if (!environment.alertDefinitionsToChange)
    return makeToolError(ToolErrorCategory::Unavailable,
                         u"Alerts belong to the main Varnek window - none answers here.");
  if (!environment.allowAlertManage) return alertManageRefused();
  return std::nullopt;
}

// Callers reach this only after the store has accepted the change, so a refused call announces
// nothing. The callback is optional; without one the message is dropped.
void notify(const InvestigationEnvironment& environment, const std::string& message) {
  if (environment.alertsChanged) environment.alertsChanged(utf8ToUtf16(message));
}

// The alert and the version the client read, or the refusal.
std::optional<AlertDefinition> alertAtVersion(const Arguments& arguments, const AlertDefinitionStore& store,
                                              std::string_view conflictTail, ToolOutcome& outcome) {
  // findAlertToChange reports through a ToolError, which is converted here, while
  // expectedVersionArgument gets the outcome itself. Callers return `outcome` as it is whenever
  // this function gives nullopt, so a new way out has to fill it too.
  ToolError error;
  const std::optional<AlertDefinition> alert = findAlertToChange(arguments, store, error);
  if (!alert) {
    outcome = toolErrorFromError(error);
    return std::nullopt;
  }
  const std::optional<std::uint32_t> expected = expectedVersionArgument(arguments, outcome);
  if (!expected) return std::nullopt;
  // If the client read version 3 and the user has saved since, the alert is at 4, and 4 != 3
  // answers Conflict with "The alert is version 4 now, not 3" and the caller's tail. A number that
  // is too high is refused as well.
  if (alert->version != *expected) {
    outcome = makeToolError(ToolErrorCategory::Conflict,
                            utf8ToUtf16(fmt::format("The alert is version {} now, not {}{}", alert->version,
                                                    *expected, conflictTail)));
    return std::nullopt;
  }
  // The caller gets its own copy, so it can still use the name and number after the store has
  // changed or removed the alert.
  return alert;
}

// Whether the rule of one of the alert's roots is gone or off: an AI-made alert then no longer reads
// what the user allows.
bool rootNoLongerAllowed(const AlertDefinition& alert, const InvestigationEnvironment& environment) {
  // Rules that are not in force, or that have a problem, make this true before a single root is
  // looked at. An alert without roots would then be reported too, which is why the caller tests
  // for empty roots first.
  if (!accessRulesInForce(environment) || !environment.accessRulesProblem.empty()) return true;
  // One lost root is enough: with roots r1 and r2 and only r1 still enabled, the result is true.
  return std::any_of(
      alert.provenance.roots.begin(), alert.provenance.roots.end(), [&](const std::u16string& root) {
        // A rule keeps a root alive only while it is enabled and allows access; a deny rule with
        // the same id does not count.
        return std::none_of(
            environment.accessRules.begin(), environment.accessRules.end(),
            [&](const AiAccessRule& rule) { return rule.id == root && rule.enabled && !rule.deny; });
      });
}

}  // namespace

// The settings key must stay the same as the one the tool registrations below pass to writingTool.
ToolOutcome alertManageRefused() {
  return permissionError(
      "mcp.allowAlertManage",
      u"Managing alerts is off for AI clients. The user can allow it in Varnek: Settings > AI Access > Allow "
      u"AI to manage alerts - or create the alert in Tools > Manage Alerts (give the user the definition "
      u"varnek_validate_alert checked). varnek_validate_alert still checks a proposal; an AI client cannot "
      u"turn the permission on.");
}

// The id is tried first and wins when both are given; the number is not compared with it. An id
// that finds nothing, or is not a string, falls through to the number.
std::optional<AlertDefinition> findAlertToChange(const Arguments& arguments,
                                                 const AlertDefinitionStore& store, ToolError& error) {
  const JsonNode* id = arguments.find("alertId");
  const JsonNode* number = arguments.find("alertNumber");
  if (id && id->kind == JsonKind::String) {
    if (auto alert = store.find(id->text)) return alert;
  }
  // The range test has to come before the cast: 4294967297 would become 1 as a 32-bit value and
  // pick alert #1.
  if (const auto value = parseDigits(number); value && *value <= std::numeric_limits<std::uint32_t>::max()) {
    if (auto alert = store.findByNumber(static_cast<std::uint32_t>(*value))) return alert;
  }
  // A name that was given but matched nothing, even a malformed one, answers NotFound.
  // InvalidArguments is kept for a call that names no alert at all.
  error = id || number
              ? toolError(ToolErrorCategory::NotFound, u"There is no such alert (varnek_list_alerts).")
              : toolError(ToolErrorCategory::InvalidArguments,
                          u"Name the alert: \"alertId\" or \"alertNumber\" (varnek_list_alerts).");
  return std::nullopt;
}

// The proposal is read before the saved alert is looked up, so an invalid definition is reported
// ahead of a version conflict. Every refusal up to the store call leaves the store as it was.
ToolOutcome saveAlert(std::string_view text, const InvestigationEnvironment& environment,
                      Workspace* workspace) {
  const auto arguments = checkArguments(text, {"alert", "alertId", "alertNumber", "expectedVersion"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  if (!workspace)
    return makeToolError(ToolErrorCategory::Unavailable,
                         u"Alerts belong to the main Varnek window - none answers here.");
  if (auto refused = refuseChange(environment)) return std::move(*refused);
  AlertDefinitionStore& store = *environment.alertDefinitionsToChange;
  ToolError refusal;
  // The proposal's nodes are cut from the UTF-16 form of the arguments. That temporary lives until
  // the end of this statement, which is enough because the proposal owns its strings.
  auto proposal =
      readAlertProposal(arguments->find("alert"), utf8ToUtf16(text), environment, workspace, refusal);
  if (!proposal) return toolErrorFromError(refusal);
  ToolOutcome outcome;
  AlertDefinition definition = std::move(proposal->definition);
  // Provenance is cleared and filled here, not taken from the client. The roots stored now are the
  // ones setAlertEnabled compares with the access rules when the alert is to be enabled again.
  definition.provenance = {};
  definition.provenance.author = u"ai";
  definition.provenance.roots = proposal->roots;

  // Naming an alert in either way makes this a change. A name that matches nothing is refused
  // below and never turns into a new alert.
  const bool change = arguments->find("alertId") || arguments->find("alertNumber");
  // Only a starting value; both branches replace it before it is read.
  Checked<AlertDefinition> stored = Refusal{};
  if (change) {
    const auto alert =
        alertAtVersion(*arguments, store,
                       " - it changed since it was read. Read it again (varnek_get_alert). Nothing "
                       "was saved.",
                       outcome);
    if (!alert) return outcome;
    // Until here the definition carries the template's id and number. The saved alert's identity
    // and version have to be in place before update gets it.
    definition.id = alert->id;
    definition.number = alert->number;
    definition.version = alert->version;
    // With a different condition these fields stay as the reset above left them, so the alert
    // loses its link to the Saved Search.
    if (sameSearchConditions(definition.condition, alert->condition)) {
      // The alert still says what the Saved Search it was made from says.
      definition.provenance.savedSearchId = alert->provenance.savedSearchId;
      definition.provenance.savedSearchVersion = alert->provenance.savedSearchVersion;
      definition.provenance.pinnedUtc = alert->provenance.pinnedUtc;
    }
    stored = store.update(std::move(definition));
  } else {
    stored = store.save(std::move(definition));
  }
  // `definition` has been moved from by now. Everything reported below, such as the number and
  // version, comes from what the store returned.
  if (!stored)
    return makeToolError(storeRefusalCategory(stored.hasCause(), ToolErrorCategory::InvalidArguments),
                         u"Varnek did not save the alert: " + stored.problem());
  notify(environment,
         fmt::format("An AI client {} the alert \"{}\" (#{}, version {}).", change ? "changed" : "created",
                     toUtf8(stored->name), stored->number, stored->version));
  JsonOut out;
  out.beginObject().boolMember("saved", true).boolMember("created", !change);
  // The problems are worked out again from the stored definition, this time with its evidence
  // policy, instead of reusing those of the proposal.
  writeSavedAlertJson(out, *stored,
                      liveAlertProblems(stored->condition, checkCapturePolicy(stored->capture)));
  out.endObject();
  return setToolResult(std::move(out.text));
}

ToolOutcome setAlertEnabled(std::string_view text, const InvestigationEnvironment& environment) {
  const auto arguments = checkArguments(text, {"alertId", "alertNumber", "enabled", "expectedVersion"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  // A missing value or the string "true" is refused; there is no default that could switch an
  // alert the wrong way.
  const JsonNode* enabledNode = arguments->find("enabled");
  if (!enabledNode || enabledNode->kind != JsonKind::Boolean)
    return makeToolError(ToolErrorCategory::InvalidArguments, u"\"enabled\" is true or false.");
  const bool enabled = enabledNode->text == u"true";
  if (auto refused = refuseChange(environment)) return std::move(*refused);
  AlertDefinitionStore& store = *environment.alertDefinitionsToChange;
  ToolOutcome outcome;
  const auto alert = alertAtVersion(*arguments, store, " - read it again (varnek_get_alert).", outcome);
  if (!alert) return outcome;
  // Checked only when enabling, so an alert can be disabled even after its rule is gone. An alert
  // without roots skips the test, because rootNoLongerAllowed would report it whenever the rules
  // are not in force.
  if (enabled && !alert->provenance.roots.empty() && rootNoLongerAllowed(*alert, environment))
    return makeToolError(
        ToolErrorCategory::ScopeNotAllowed,
        u"This alert reads files the user's AI access rules no longer allow - the user can edit "
        u"it in Manage Alerts, or approve the root again.");
  const Checked<AlertDefinition> stored = store.setEnabled(alert->id, enabled);
  if (!stored)
    return makeToolError(storeRefusalCategory(stored.hasCause(), ToolErrorCategory::NotFound),
                         u"Varnek could not change the alert: " + stored.problem());
  notify(environment, fmt::format("An AI client {} the alert \"{}\" (#{}).", enabled ? "enabled" : "disabled",
                                  toUtf8(stored->name), stored->number));
  JsonOut out;
  out.beginObject().boolMember("saved", true);
  // Problems do not stop the switch: an alert can be enabled and still be listed here with reasons
  // why it would not run live.
  writeSavedAlertJson(out, *stored,
                      liveAlertProblems(stored->condition, checkCapturePolicy(stored->capture)));
  out.endObject();
  return setToolResult(std::move(out.text));
}

// Takes the same path as the other changes, so knowing the id or number is not enough: the client
// must also give the current version.
ToolOutcome deleteAlert(std::string_view text, const InvestigationEnvironment& environment) {
  const auto arguments = checkArguments(text, {"alertId", "alertNumber", "expectedVersion"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  if (auto refused = refuseChange(environment)) return std::move(*refused);
  AlertDefinitionStore& store = *environment.alertDefinitionsToChange;
  ToolOutcome outcome;
  const auto alert =
      alertAtVersion(*arguments, store, " - read it again (varnek_get_alert). Nothing was deleted.", outcome);
  if (!alert) return outcome;
  if (auto removed = store.remove(alert->id); !removed)
    return makeToolError(storeRefusalCategory(removed.hasCause(), ToolErrorCategory::NotFound),
                         u"Varnek could not delete the alert: " + removed.problem());
  // The name and number come from the copy made before the removal, since the store no longer
  // holds the alert.
  notify(environment, fmt::format("An AI client deleted the alert \"{}\" (#{}). Its incidents stay.",
                                  toUtf8(alert->name), alert->number));
  JsonOut out;
  out.beginObject().boolMember("deleted", true).member("alertId", alert->id);
  out.numberMember("alertNumber", alert->number)
      .textMember("note", "Its incidents and the alert history stay.");
  out.endObject();
  return setToolResult(std::move(out.text));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kSetAlertEnabledTool = "varnek_set_alert_enabled";
constexpr std::string_view kDeleteAlertTool = "varnek_delete_alert";

// The registration is built on the first call and lives until the program ends, so the returned
// reference stays valid. The schema's property names must match the list saveAlert gives
// checkArguments. VARNEK_ALERT_DEFS stands between two commas inside the JSON, so it has to expand
// to a string literal with members and no comma at either end. The schema requires only "alert";
// that a change also needs expectedVersion is enforced in alertAtVersion.
const ToolRegistration& saveAlertTool() {
  static const ToolRegistration registration{
      writingTool(
          toolRow(
              kSaveAlertTool, "alert_save", "Create or change an alert", kAreaConfiguration,
              "Creates an alert, or changes one (alertId or alertNumber with expectedVersion = the version "
              "you "
              "read). Needs Allow AI to manage alerts; otherwise not_allowed. A changed definition replaces "
              "the "
              "old one at once; its incidents stay. Check it first with varnek_validate_alert, and ask the "
              "user "
              "before saving.",
              R"({"type":"object","properties":{)"
              R"("alert":{"$ref":"#/$defs/alert"},)"
              R"("alertId":{"type":"string","description":"The alert to change (absent: a new alert)."},)"
              R"("alertNumber":{"type":"integer","minimum":1},)"
              R"("expectedVersion":{"type":"integer","minimum":1,"description":"The version you read."})"
              R"(},"required":["alert"],"additionalProperties":false,)" VARNEK_ALERT_DEFS
              R"(,"examples":[{"alert":{"name":"Disk errors","severity":"error","condition":{"query":"I/O error","mode":"text"}}}]})"),
          "mcp.allowAlertManage"),
      &toolHandler<&saveAlert>, ToolTraceFamily::Configuration, &areaActivityText};
  return registration;
}

// The schema cannot tell that one of alertId and alertNumber is needed, as it lists both as
// optional; findAlertToChange refuses a call with neither. A property added here must also join
// the list in setAlertEnabled.
const ToolRegistration& setAlertEnabledTool() {
  static const ToolRegistration registration{
      writingTool(
          toolRow(kSetAlertEnabledTool, "alert_enable", "Enable or disable an alert", kAreaConfiguration,
                  "Enables or disables an alert (alertId or alertNumber, expectedVersion = the version you "
                  "read). "
                  "Needs Allow AI to manage alerts. Disabling stops it at once; its incidents stay.",
                  R"({"type":"object","properties":{)"
                  R"("enabled":{"type":"boolean"},)"
                  R"("expectedVersion":{"type":"integer","minimum":1},)"
                  R"("alertId":{"type":"string"},)"
                  R"("alertNumber":{"type":"integer","minimum":1})"
                  R"(},"required":["enabled","expectedVersion"],"additionalProperties":false})"),
          "mcp.allowAlertManage"),
      &toolHandler<&setAlertEnabled>, ToolTraceFamily::Configuration, &areaActivityText};
  return registration;
}

// expectedVersion is required by the schema and compared again in alertAtVersion. The property
// names must stay the same as those deleteAlert passes to checkArguments.
const ToolRegistration& deleteAlertTool() {
  static const ToolRegistration registration{
      writingTool(toolRow(kDeleteAlertTool, "alert_delete", "Delete an alert", kAreaConfiguration,
                          "Deletes an alert (alertId or alertNumber, expectedVersion = the version you "
                          "read); conflict when "
                          "it changed since. Needs Allow AI to manage alerts; otherwise not_allowed. The "
                          "alert's incidents "
                          "stay in the history. Ask the user before deleting.",
                          R"({"type":"object","properties":{)"
                          R"("expectedVersion":{"type":"integer","minimum":1},)"
                          R"("alertId":{"type":"string"},)"
                          R"("alertNumber":{"type":"integer","minimum":1})"
                          R"(},"required":["expectedVersion"],"additionalProperties":false})"),
                  "mcp.allowAlertManage"),
      &toolHandler<&deleteAlert>, ToolTraceFamily::Configuration, &areaActivityText};
  return registration;
}

}  // namespace qv::mcp::detail
