#pragma once
// What one alert is doing right now, as the window answers it: whether it runs, why not, which files it
// reads and how far, the dated series it follows and why it is active.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "alerts/activation/ActivationStatus.h"

namespace qv {

enum class AlertRuntimeState : std::uint32_t {
  disabled = 0,
  notEvaluated = 1,
  watching = 2,
  waitingForFile = 3,
  collecting = 4,
  dormant = 5,
};

// One file an alert reads.
struct AlertWatchedFile {
  std::u16string path;
  std::u16string fileIdentity;  // empty when the document has no file id
  std::u16string via;           // "tab", "background" or "previous"
  std::int64_t position = 0;
  std::int64_t size = 0;
  std::int64_t armedAtOffset = 0;
  std::int64_t armedAt = 0;
  std::int64_t lastEvaluationAt = 0;
  std::int64_t lastAppendAt = 0;
  std::int64_t lastCheckAt = 0;
  std::uint64_t linesEvaluated = 0;
  std::u16string fileState;  // "ok", "missing", "accessLost", "unavailable"
  std::u16string lastError;
  std::uint32_t failedChecks = 0;
};

struct AlertSeriesRuntime {
  std::u16string state;  // empty: the alert reads no followed series
  std::u16string livePath;
  std::u16string previousPath;
  std::uint64_t switches = 0;
  std::int64_t lastSwitchAt = 0;
  std::uint32_t failedOpens = 0;
};

struct AlertRuntimeStatus {
  std::uint32_t number = 0;
  AlertRuntimeState state = AlertRuntimeState::disabled;
  std::u16string reason;
  std::u16string path;  // the alert's first file source
  std::u16string seriesPattern;
  std::vector<AlertWatchedFile> watches;
  AlertSeriesRuntime series;
  std::int64_t lastTriggerAt = 0;
  std::u16string lastError;
  std::uint32_t consecutiveFailures = 0;
  bool hasActivation = false;
  std::vector<ActivationReason> reasons;
  std::int64_t nextStart = 0;
  std::u16string activationText;
};

// "disabled", "notEvaluated", "watching", "waitingForFile", "collecting", "dormant".
std::u16string_view alertRuntimeStateName(AlertRuntimeState state);
// "ok", "missing", "accessLost", and "unavailable" for any other document file state.
std::u16string_view watchedFileStateName(std::uint8_t state);

}  // namespace qv
