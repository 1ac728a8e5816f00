/*
 * Flattens an alert definition into the AlertRule that the rest of the alert code reads, and gives
 * the display texts for a rule's name and severity. A rule holds one pattern and one path, so a
 * condition with several parts or sources is only partly carried over.
 */
#include "alerts/engine/AlertRuleFromDefinition.h"

#include "alerts/definitions/CapturePolicy.h"
#include "search/checks/DefinitionChecks.h"
#include "search/describe/DescriptionTexts.h"

namespace qv {

namespace {

bool isEventLogPath(std::u16string_view path) {
  return path.starts_with(u"eventlog://") || path.starts_with(u"evtx://");
}

}  // namespace

AlertRule alertRuleFromDefinition(const AlertDefinition& definition) {
  AlertRule rule;
  rule.id = definition.number;
  rule.name = definition.name;
  rule.pattern.clear();
  rule.regex = rule.matchCase = rule.structured = false;
  const PredicateNode& root = definition.condition.predicate;
  // With no child, or with several, the pattern stays empty and all three flags stay false.
  if (root.children.size() == 1) {
    const PredicateNode& only = root.children.front();
    switch (only.kind) {
      case PredicateKind::text:
      case PredicateKind::regex:
        rule.pattern = only.text;
        rule.regex = only.kind == PredicateKind::regex;
        rule.matchCase = only.matchCase;
        break;
      case PredicateKind::field:
        rule.pattern = operatorText(only.field);
        rule.structured = true;
        rule.matchCase = only.matchCase;
        break;
      default:
        break;
    }
  }
  rule.enabled = definition.enabled &&
                 liveAlertProblems(definition.condition, checkCapturePolicy(definition.capture)).empty();
  rule.path.clear();
  // The first file source wins. Event log sources are passed over, and with no file source the
  // path stays empty.
  for (const SearchSource& source : definition.condition.sources) {
    if (source.kind == SourceKind::source && !isEventLogPath(source.path)) {
      rule.path = source.path;
      break;
    }
  }
  rule.trigger = static_cast<std::uint8_t>(definition.triggerKind);
  rule.intervalMs = definition.intervalMs;
  rule.actions = 0;
  for (AlertActionKind action : definition.actions) {
    // The action's value is its bit position: 2 gives 1u << 2 = 4, which is kAlertActionSound.
    // Values from 4 up have no bit here and are left out.
    if (static_cast<unsigned>(action) < 4) rule.actions |= 1u << static_cast<unsigned>(action);
  }
  rule.detail = static_cast<std::uint8_t>(definition.detail);
  return rule;
}

std::u16string alertRuleDisplayName(const AlertRule& rule) {
  return rule.name.empty() ? rule.pattern : rule.name;
}

std::u16string_view severityName(AlertSeverity severity) {
  switch (severity) {
    case AlertSeverity::info:
      return u"Info";
    case AlertSeverity::error:
      return u"Error";
    case AlertSeverity::critical:
      return u"Critical";
    default:
      return u"Warning";
  }
}

}  // namespace qv
