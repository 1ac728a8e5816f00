#pragma once
// The alert editor's controls as plain values: read from a definition when the dialog opens, and turned
// back into a definition on OK with the first problem and the control to fix. The dialog only shows it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "alerts/definitions/AlertDefinition.h"
#include "app/alerteditor/AlertEditorContext.h"

namespace qv::app {

// The controls a refusal sends the focus to.
enum class AlertEditorField : std::uint8_t { none, name, watchFor, chooseCounter, threshold };

// The levels choices of Windows events, in list order.
inline constexpr std::uint8_t kEventLevelMasks[] = {0x00, 0x06, 0x0E};

struct AlertEditorForm {
  std::u16string name;
  int severity = 1;  // list index; -1 none selected
  bool enabled = true;

  // What the loaded condition is.
  bool textCondition = false;
  bool metricCondition = false;
  bool isNew = false;
  bool keptCondition = false;  // neither: shown as a description and saved unchanged
  std::u16string keptConditionText;
  bool textAllowed = true;  // "Text in the file" can be chosen
  std::u16string fileLabel;

  bool counterChecked = false;  // "A performance counter" rather than "Text in the file"
  std::u16string watchFor;
  bool regex = false;
  bool matchCase = false;
  bool fieldCondition = false;
  bool wholeRecord = false;
  std::u16string filePath;  // the text condition's file, kept for saving

  std::optional<MetricDefinition> counter;
  int comparison = 0;  // ">" ... "!="; -1 none selected
  std::u16string threshold;
  std::u16string seconds = u"20";
  MetricAggregate aggregate = MetricAggregate::latest;
  std::uint64_t windowMs = 0;

  std::u16string recordsBefore = u"0";
  std::u16string recordsAfter = u"0";
  bool events = false;
  std::u16string channel = u"Journal";
  int levels = 1;
  std::u16string eventsBefore = u"5";
  std::u16string eventsAfter = u"5";
  bool metrics = false;
  int metricSet = -1;
  std::u16string metricsBefore = u"5";
  std::u16string metricsAfter = u"5";

  int notify = 0;
  std::u16string interval;
  std::u16string cooldown;
  bool notifyAction = false;
  bool trayAction = false;
  bool soundAction = false;
  bool foregroundAction = false;
  bool matchingText = false;

  // Evidence the dialog does not show, and the first shown item of each kind as loaded.
  std::optional<CaptureItem> keptFile;
  std::optional<CaptureItem> keptEvents;
  std::optional<CaptureItem> keptMetrics;
  std::vector<CaptureItem> otherItems;

  Activation activation;
  std::vector<OnFireActivation> onFire;
};

struct AlertEditorRefusal {
  std::u16string message;  // without the warning sign
  AlertEditorField focus = AlertEditorField::none;
};

AlertEditorForm loadAlertEditorForm(const AlertDefinition& definition, const AlertEditorContext& context);

// The evidence the form describes, as saving writes it.
std::vector<CaptureItem> formCaptureItems(const AlertEditorForm& form, const AlertEditorContext& context);

// "Keeps the trigger only.", "Keeps: ..." or the capture check's problem after a warning sign.
std::u16string evidenceSummary(const AlertEditorForm& form, const AlertEditorContext& context);

// The edited definition: `original` with the form's values, or the first problem.
struct AlertEditorOutcome {
  std::optional<AlertDefinition> definition;
  AlertEditorRefusal refusal;
};
AlertEditorOutcome applyAlertEditorForm(const AlertEditorForm& form, const AlertDefinition& original,
                                        const AlertEditorContext& context);

// An unsigned decimal box: its leading digits, 0 when it holds none, saturated at the type's maximum.
std::uint64_t boxNumber(std::u16string_view text);

// The counter's label or display name, as the editor's labels and an empty name show it.
std::u16string counterName(const MetricDefinition& counter);

}  // namespace qv::app
