#pragma once
// One firing of an alert and where its match was found, and the actions that a firing runs.

#include <cstdint>
#include <memory>
#include <string>

#include "alerts/metrics/MetricConditionResult.h"
#include "core/files/FileIdentity.h"
#include "core/settings/records/AlertRule.h"

namespace qv {

struct AlertLocation {
  std::uint32_t docId = 0;
  std::uint32_t fileGeneration = 0;
  FileIdentity fileIdentity;
  std::uint64_t offset = 0;
  std::uint32_t length = 0;
  std::int64_t time = 0;  // when the batch of new lines was read, not a record's timestamp
  std::u16string text;    // the matching line as a display excerpt
  // Why a metric alert fired; null for a match in a log.
  std::shared_ptr<const AlertMetricHit> hit;
  // A record the alert could not test (too large to read as fields): `text` says which, no match.
  bool untested = false;

  friend bool operator==(const AlertLocation&, const AlertLocation&) = default;
};

// What a document found for one alert in one batch of new lines: each matching line counts once.
struct AlertMatch {
  std::uint32_t rule = 0;
  std::uint64_t count = 0;
  AlertLocation first;
  AlertLocation last;
};

struct AlertEvent {
  std::uint64_t sequence = 0;  // from 1 in this run
  std::uint32_t rule = 0;
  std::u16string ruleName;
  std::u16string file;  // the file name of the match's document; empty when unknown
  std::uint64_t count = 0;
  bool aggregated = false;
  AlertLocation location;  // of a summary: the first summarised match
  bool unread = false;     // the window was not in front when it fired

  friend bool operator==(const AlertEvent&, const AlertEvent&) = default;
};

// Bits of AlertRule::actions and the kinds of the actions.
inline constexpr std::uint32_t kAlertActionNotify = 1;
inline constexpr std::uint32_t kAlertActionTray = 2;
inline constexpr std::uint32_t kAlertActionSound = 4;
inline constexpr std::uint32_t kAlertActionForeground = 8;

class IAlertAction {
 public:
  virtual ~IAlertAction() = default;
  virtual std::uint32_t kind() const = 0;
  virtual void onAlert(const AlertEvent& event, const AlertRule& rule) = 0;
};

}  // namespace qv
