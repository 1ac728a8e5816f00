/*
 * Turns a gathered StatusStripState into the list of fields the strip shows, without reading any
 * service. The message comes first, then the forensic and paused notices where they apply, then
 * the fields of the active tab's kind, and last the alerts and problems. Fields of one tab kind
 * are built by their own append functions, while those common to all tabs are built here.
 */
#include "app/status/StatusComposition.h"

#include "app/alertsnotify/TrayTooltip.h"
#include "core/base/Format.h"

namespace qv::app {

namespace {

// Indexed by severity level, 0 to 3, in the same order as the counts in state.incidents; the two
// have to stay aligned.
constexpr const char16_t* kSeverityNames[] = {u"Info", u"Warning", u"Error", u"Critical"};

StatusField forensicField(const ForensicStatus& forensic, const StatusColours& colours) {
  StatusField field;
  field.id = kFieldForensic;
  field.text = forensic.banner;
  field.tooltip = forensic.statusText;
  field.clickable = true;
  field.chevron = true;
  field.colour = colours.error;
  field.compactText = forensic.restrictedOutput ? u"FORENSIC — RESTRICTED OUTPUT" : u"FORENSIC — MEMORY ONLY";
  field.maxWidthSample =
      u"FORENSIC MODE (RESTRICTED OUTPUT) — OUTPUT RESTRICTED TO /XXXXXXXXXXXXXXXXXXXXXXXXXX";
  return field;
}

// One field for three facts, the most pressing first: unread alerts, then new incidents, then the
// number of active rules. "No alerts" remains when all three are 0.
StatusField alertsField(const StatusStripState& state, const StatusColours& colours) {
  std::uint64_t incidents = 0;
  for (const std::uint64_t count : state.incidents) incidents += count;
  const std::optional<std::size_t> highest = highestNonZero(state.incidents);
  // The severity comes from the incidents even when the text counts alerts. Without any incident
  // it is empty and the text ends after the count.
  const std::u16string severity = highest ? format(u" · {}", kSeverityNames[*highest]) : u"";
  StatusField field;
  field.id = kFieldAlerts;
  if (state.unreadAlerts > 0) {
    field.text =
        format(u"⚠ {} new alert{}{}", state.unreadAlerts, pluralSuffix(state.unreadAlerts), severity);
  } else if (incidents > 0) {
    field.text = format(u"⚠ {} new incident{}{}", incidents, pluralSuffix(incidents), severity);
  } else if (state.activeRules > 0) {
    field.text = format(u"Alerts: {} rule{}", state.activeRules, pluralSuffix(state.activeRules));
  } else {
    field.text = u"No alerts";
  }
  field.tooltip = u"Alerts - click for actions";
  if (incidents > 0) {
    std::u16string breakdown;
    // Runs from the highest level down and skips empty ones: counts of 0, 1, 2, 0 give "2 Error, 1
    // Warning" with a total of 3.
    for (int level = 3; level >= 0; --level) {
      if (state.incidents[level] == 0) continue;
      breakdown +=
          format(u"{}{} {}", breakdown.empty() ? u"" : u", ", state.incidents[level], kSeverityNames[level]);
    }
    field.tooltip += format(u"\nNew incidents: {} ({}) - the Incidents tab", incidents, breakdown);
  }
  // Active rules alone leave the default colour; only something new turns the field to the error
  // colour.
  field.colour = state.unreadAlerts > 0 || incidents > 0 ? colours.error : kDefaultStatusColour;
  field.clickable = true;
  field.chevron = true;
  return field;
}

void appendProblemsField(std::vector<StatusField>& fields, const StatusStripState& state,
                         const StatusColours& colours) {
  // Errors and warnings share one count, and a single error decides colour and tooltip: 1 error
  // and 4 warnings show "5 problems" in the error colour, 4 warnings alone the warning colour.
  const std::uint64_t total = state.problemErrors + state.problemWarnings;
  if (total == 0) return;
  appendStatusField(fields, kFieldProblems, format(u"⚠ {} problem{}", total, pluralSuffix(total)),
                    state.problemErrors > 0
                        ? format(u"{} error{}, {} warning{} - click to show Problems", state.problemErrors,
                                 pluralSuffix(state.problemErrors), state.problemWarnings,
                                 pluralSuffix(state.problemWarnings))
                        : u"Warnings - click to show Problems",
                    true, false, state.problemErrors > 0 ? colours.error : colours.warning);
}

}  // namespace

std::vector<StatusField> composeStatusFields(const StatusStripState& state, const StatusColours& colours) {
  std::vector<StatusField> fields;
  // The message field is added even without a message, with "Ready" as its text, so the list is
  // never empty.
  appendStatusField(fields, kFieldMessage, state.message.empty() ? u"Ready" : state.message, {}, false, false,
                    state.messageIsProblem ? colours.error : kDefaultStatusColour);
  if (state.forensic) fields.push_back(forensicField(*state.forensic, colours));
  if (state.monitoringPaused) {
    appendStatusField(fields, kFieldMonitoringPaused, u"Monitoring paused",
                      u"All monitoring is paused - click to resume (Tools > Pause All Monitoring)", true,
                      false, colours.warning);
  }
  // A tab of another kind, or no tab, adds nothing here and gets just the common fields.
  switch (state.tab) {
    case StatusTabKind::File:
      appendFileTabFields(fields, state, colours);
      break;
    case StatusTabKind::EventLog:
      appendEventLogFields(fields, state.eventLog, colours);
      break;
    case StatusTabKind::Metrics:
      appendMetricsFields(fields, state.metrics, colours);
      break;
    case StatusTabKind::None:
    case StatusTabKind::Other:
      break;
  }
  // The alerts field is added in every state, the problems field only when there is at least one
  // problem.
  fields.push_back(alertsField(state, colours));
  appendProblemsField(fields, state, colours);
  return fields;
}

}  // namespace qv::app
