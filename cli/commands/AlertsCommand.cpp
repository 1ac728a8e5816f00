/*
 * Builds the list of alerts for the command line. Definitions come from the store in the data
 * folder's Alerts folder and, until the settings say they were migrated, also from the older rules
 * in the settings. Each merged definition becomes a record of named fields, which is cut down to a
 * short row for text and CSV and then written out. Alerts the store could not load are reported on
 * the error output after the list.
 */
#include "cli/commands/AlertsCommand.h"

#include <algorithm>

#include "alerts/checks/LegacyAlertRule.h"
#include "alerts/definitions/CapturePolicy.h"
#include "alerts/engine/AlertRuleFromDefinition.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "cli/commands/SettingsCommands.h"
#include "core/base/Format.h"
#include "core/text/paths/PathText.h"
#include "search/checks/DefinitionChecks.h"
#include "search/describe/DefinitionDescription.h"
#include "search/launch/RequestDefinition.h"

namespace qv {

namespace {

// Every kind not named here is shown as an aggregate, so a new TriggerKind needs its own case to
// get its own word.
std::u16string_view triggerText(TriggerKind kind) {
  switch (kind) {
    case TriggerKind::everyMatch:
      return u"every-match";
    case TriggerKind::firstMatch:
      return u"first-match";
    case TriggerKind::oncePerInterval:
      return u"once-per-interval";
    default:
      return u"aggregate";
  }
}

// Names the set bits in table order, separated by spaces: 5 is 1 + 4 and gives "notify sound".
// Bits outside the table are ignored, and 0 gives an empty text.
std::u16string alertActionsText(std::uint32_t bits) {
  std::u16string out;
  constexpr std::pair<std::uint32_t, std::u16string_view> kNames[] = {
      {1, u"notify"}, {2, u"tray"}, {4, u"sound"}, {8, u"focus"}};
  for (const auto& [bit, name] : kNames) {
    if ((bits & bit) == 0) continue;
    if (!out.empty()) out += u' ';
    out += name;
  }
  return out;
}

// The evidence an alert keeps, in words.
std::u16string evidenceText(const std::vector<CaptureItem>& items) {
  if (items.empty()) return u"none";
  std::u16string out;
  for (const CaptureItem& item : items) {
    if (!out.empty()) out += u"; ";
    switch (item.kind) {
      case CaptureKind::file: {
        out += item.path.empty() ? std::u16string(u"the trigger's file") : item.path;
        // Record and time ranges are each left out when both of their sides are zero, so an item
        // with neither shows only its file.
        if (item.recordsBefore != 0 || item.recordsAfter != 0) {
          out += format(u": {} records before, {} after", item.recordsBefore, item.recordsAfter);
        }
        if (item.beforeMs != 0 || item.afterMs != 0) {
          // The separator depends on whether a record range was written first. With 5 records and
          // 1000 ms before, a.log reads "a.log: 5 records before, 0 after, 1000 ms before, 0 ms
          // after"; without the records it reads "a.log: 1000 ms before, 0 ms after".
          out += format(u"{} {} ms before, {} ms after",
                        item.recordsBefore != 0 || item.recordsAfter != 0 ? u"," : u":", item.beforeMs,
                        item.afterMs);
        }
        break;
      }
      case CaptureKind::eventLog:
        out += format(u"event log {}: {} ms before, {} ms after", item.path, item.beforeMs, item.afterMs);
        break;
      case CaptureKind::metrics:
        out += format(u"metrics {}: {} ms before, {} ms after",
                      item.set.empty() ? std::u16string(u"(chosen)") : item.set, item.beforeMs, item.afterMs);
        break;
    }
  }
  return out;
}

// The file, pattern and actions are read from the rule converted from the definition; the other
// fields come from the definition itself.
CliRecord rowOf(const AlertDefinition& definition) {
  const AlertRule rule = alertRuleFromDefinition(definition);
  // Problems of the condition and of the capture policy are judged together. An empty list means
  // "yes" in the "evaluated" field; otherwise only the first problem is shown.
  const auto problems = liveAlertProblems(definition.condition, checkCapturePolicy(definition.capture));
  return {{"id", std::uint64_t{definition.number}},
          {"name", definition.name},
          {"enabled", definition.enabled},
          {"kind", std::u16string(usesMetricSource(definition.condition) ? u"metric" : u"file")},
          {"severity", std::u16string(severityName(definition.severity))},
          {"version", std::uint64_t{definition.version}},
          {"condition", describeDefinition(definition.condition)},
          {"file", rule.path},
          {"pattern", rule.pattern},
          {"trigger", std::u16string(triggerText(definition.triggerKind))},
          {"intervalMs", std::uint64_t{definition.intervalMs}},
          {"cooldownMs", std::uint64_t{definition.cooldownMs}},
          {"actions", alertActionsText(rule.actions)},
          {"evidence", evidenceText(definition.capture)},
          {"evaluated", problems.empty() ? std::u16string(u"yes") : u"no - " + problems.front()}};
}

// The fields "id", "enabled", "name" and "condition" of a row, in that order.
CliRecord shortRowOf(const CliRecord& row) {
  CliRecord shortRow;
  // The order of these keys sets the order of the columns, whatever the order in the full row. A
  // key the row lacks is skipped without an error.
  for (const std::string_view key : {"id", "enabled", "name", "condition"}) {
    const auto field = std::find_if(row.begin(), row.end(), [&](const CliField& candidate) {
      return std::string_view(candidate.key) == key;
    });
    if (field != row.end()) shortRow.push_back(*field);
  }
  return shortRow;
}

}  // namespace

namespace {

// Joins stored definitions with settings rules not yet migrated, ordered by number. With 1 and 3
// in the store and rules 2 and 3 in the settings, the result is 1, 2, 3, where 3 is the stored
// one.
std::vector<AlertDefinition> mergedDefinitions(const AlertDefinitionStore& store, const Settings& settings) {
  std::vector<AlertDefinition> list = store.definitions();
  if (!settings.alerts.definitionsMigrated) {
    for (const AlertRule& rule : settings.alertRules) {
      // The check runs against the growing list, so a second settings rule with the same id is
      // dropped too.
      const bool taken = std::any_of(list.begin(), list.end(),
                                     [&](const AlertDefinition& d) { return d.number == rule.id; });
      if (!taken) list.push_back(alertDefinitionFromRule(rule));
    }
  }
  std::stable_sort(list.begin(), list.end(),
                   [](const AlertDefinition& a, const AlertDefinition& b) { return a.number < b.number; });
  return list;
}

}  // namespace

std::vector<AlertDefinition> loadAlertDefinitionsForCli(const DataPaths& paths) {
  AlertDefinitionStore store(joinPath(paths.dataFolder, u"Alerts"));
  store.load();
  return mergedDefinitions(store, loadSettingsForCli(paths).settings);
}

int runAlertsListCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                         CliOutput& out) {
  // The store is kept here, instead of calling loadAlertDefinitionsForCli, because its entries are
  // needed below to report the alerts that did not load.
  AlertDefinitionStore store(joinPath(environment.dataFolder.dataFolder, u"Alerts"));
  store.load();
  const std::vector<AlertDefinition> list =
      mergedDefinitions(store, loadSettingsForCli(environment.dataFolder).settings);
  std::vector<CliRecord> records;
  for (const AlertDefinition& definition : list) records.push_back(rowOf(definition));
  // JSON keeps every field; the text table and CSV show these four, in this order.
  if (parsed.global.output == cli::OutputFormat::Text || parsed.global.output == cli::OutputFormat::Csv) {
    for (CliRecord& record : records) record = shortRowOf(record);
  }
  out.jsonArray(parsed, "alerts", records, {});
  // Unreadable alerts go to the error output, apart from the listing, and do not change the exit
  // code: the command still returns Success.
  for (const AlertDefinitionEntry& entry : store.entries()) {
    if (!entry.loaded)
      out.writeErr(u"An alert cannot be read: " + entry.problem + u" (" + entry.path + u")\n");
  }
  return cli::Success;
}

}  // namespace qv
