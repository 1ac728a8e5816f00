#pragma once
// One alert rule: a search condition evaluated on the new data of the files and metrics it names, with
// its severity, how often it notifies, what it does and the evidence it keeps.

#include <cstdint>
#include <string>
#include <vector>

#include "alerts/activation/Activation.h"
#include "alerts/definitions/CaptureItem.h"
#include "search/definition/SearchDefinition.h"

namespace qv {

// The bounds of an alert's interval, in milliseconds.
inline constexpr std::uint32_t kMinAlertIntervalMs = 100;
inline constexpr std::uint32_t kMaxAlertIntervalMs = 3'600'000;

enum class AlertSeverity : std::uint8_t { info = 0, warning = 1, error = 2, critical = 3 };
enum class TriggerKind : std::uint8_t { everyMatch = 0, firstMatch = 1, oncePerInterval = 2, aggregate = 3 };
enum class AlertActionKind : std::uint8_t { notify = 0, tray = 1, sound = 2, foreground = 3 };
enum class NotificationDetail : std::uint8_t { matchingText = 0, ruleNameOnly = 1 };
enum class EvaluationMode : std::uint8_t { newData = 0 };

// Where an alert came from. The saved-search fields are set together or not at all.
struct AlertProvenance {
  std::u16string savedSearchId;
  std::uint32_t savedSearchVersion = 0;
  std::int64_t pinnedUtc = 0;
  std::u16string author;              // empty, or "ai"
  std::vector<std::u16string> roots;  // Investigation Root ids, at most 32

  friend bool operator==(const AlertProvenance&, const AlertProvenance&) = default;
};

struct AlertDefinition {
  std::u16string id;
  std::uint32_t number = 0;  // "#7" for people; never 0 for a stored alert
  std::uint32_t version = 1;
  std::u16string name;
  bool enabled = true;
  AlertSeverity severity = AlertSeverity::warning;
  SearchDefinition condition;
  EvaluationMode evaluationMode = EvaluationMode::newData;
  TriggerKind triggerKind = TriggerKind::aggregate;
  std::uint32_t intervalMs = 5'000;
  std::uint32_t cooldownMs = 60'000;
  std::vector<AlertActionKind> actions{AlertActionKind::notify, AlertActionKind::tray};
  NotificationDetail detail = NotificationDetail::matchingText;
  AlertProvenance provenance;
  std::vector<CaptureItem> capture;
  std::uint32_t conditionSeq = 0;  // highest condition number ever given; never lowered
  std::uint32_t groupSeq = 0;
  Activation activation;                 // when the alert runs; by default always
  std::vector<OnFireActivation> onFire;  // what it activates when it fires

  friend bool operator==(const AlertDefinition&, const AlertDefinition&) = default;
};

}  // namespace qv
