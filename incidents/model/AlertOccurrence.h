#pragma once
// One incident as it is kept: the occurrence record of a fired alert, with its trigger record and the
// evidence items its capture policy asked for, and the summary that lists of incidents hold.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "alerts/definitions/AlertDefinition.h"
#include "alerts/definitions/CaptureItem.h"
#include "core/files/FileIdentity.h"
#include "core/time/TimeValue.h"
#include "incidents/model/IncidentOrigin.h"
#include "incidents/model/OccurrenceActivation.h"
#include "incidents/model/SampleJson.h"
#include "incidents/trace/EvaluationTrace.h"

namespace qv {

enum class IncidentState : std::uint8_t {
  triggered = 0,
  capturing = 1,
  complete = 2,
  partial = 3,
  failed = 4
};
enum class ItemState : std::uint8_t {
  pending = 0,
  capturing = 1,
  complete = 2,
  partial = 3,
  unavailable = 4,
  failed = 5,
};

inline bool isFinishedState(IncidentState state) {
  return state == IncidentState::complete || state == IncidentState::partial ||
         state == IncidentState::failed;
}

// A file whose records were kept.
struct SourceReference {
  std::u16string name;
  std::u16string path;
  FileIdentity identity;
  std::uint32_t generation = 0;
  std::u16string formatId;
  std::u16string encoding;

  friend bool operator==(const SourceReference&, const SourceReference&) = default;
};

struct MatchRange {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;

  friend bool operator==(const MatchRange&, const MatchRange&) = default;
};

// One kept log record, placed against the trigger: rel -1, -2, ... before it, 0 the trigger, 1, 2, ...
// after it.
struct KeptRecord {
  std::int32_t rel = 0;
  std::uint64_t start = 0;
  std::uint32_t lines = 0;
  RecordTime time;
  std::u16string text;
  bool cut = false;
  bool trigger = false;
  std::vector<MatchRange> match;
  std::uint32_t gen = 0;  // 1 the trigger's file, 2, 3, ... files that followed it, 0 the previous file
  bool hit = false;
  std::vector<std::pair<std::u16string, std::u16string>> fields;

  friend bool operator==(const KeptRecord&, const KeptRecord&) = default;
};

// One kept event of an event log. `hit` marks an evidence package's hit events; an incident leaves it false.
struct KeptEvent {
  std::uint64_t recordId = 0;
  std::int64_t time = 0;   // UTC ticks; 0 when the event has none
  std::uint8_t level = 0;  // 1 Critical, 2 Error, 3 Warning, 4 Information, 5 Verbose
  std::uint32_t eventId = 0;
  std::uint16_t task = 0;
  std::u16string provider;
  std::u16string message;
  bool cut = false;  // the message was cut
  bool hit = false;

  friend bool operator==(const KeptEvent&, const KeptEvent&) = default;
};

struct OccurrenceItem {
  std::uint32_t index = 0;  // from 1; names the item files
  CaptureItem request;
  std::u16string label;
  ItemState state = ItemState::pending;
  std::u16string reason;
  SourceReference source;
  std::int64_t from = 0;
  std::int64_t to = 0;
  std::uint32_t records = 0;
  std::uint32_t events = 0;
  std::uint32_t samples = 0;
  std::uint64_t bytes = 0;
  std::vector<std::u16string> notes;
  std::vector<MetricEntry> metrics;  // a metrics item's metrics, by their place in its "smp" lines
  std::u16string payload;            // file name of the item's lines in the incident's folder
  std::uint64_t resume = 0;

  friend bool operator==(const OccurrenceItem&, const OccurrenceItem&) = default;
};

// What fired the alert: a record that matched in a file, or a metric condition that held.
struct OccurrenceTrigger {
  bool metric = false;  // a metric trigger: the members below the record's are set instead
  std::u16string description;
  SourceReference source;
  KeptRecord record;
  std::uint64_t matchBegin = 0;
  std::uint64_t matchEnd = 0;
  std::uint64_t line = 0;
  std::u16string readProblem;
  bool withheld = false;
  MetricEntry metricEntry;
  std::optional<double> observed;
  std::vector<MetricSample> window;  // the samples that decided it, at most 600

  friend bool operator==(const OccurrenceTrigger&, const OccurrenceTrigger&) = default;
};

struct AlertOccurrence {
  std::u16string id;  // 16 lower-case hex digits
  std::u16string alertId;
  std::uint32_t alertNumber = 0;
  std::uint32_t alertVersion = 0;
  std::u16string alertName;
  AlertSeverity severity = AlertSeverity::info;
  std::int64_t triggered = 0;
  std::int64_t lastMatch = 0;
  std::uint64_t matchCount = 0;
  std::int64_t completed = 0;
  IncidentState state = IncidentState::triggered;
  bool acknowledged = false;
  std::int64_t acknowledgedAt = 0;
  bool pinned = false;
  std::uint64_t historyRecord = 0;
  std::u16string conditionText;
  std::u16string condition;  // search-definition JSON
  std::u16string capture;    // capture-policy JSON
  OccurrenceTrigger trigger;
  std::vector<OccurrenceItem> items;
  std::vector<std::u16string> diagnostics;
  std::uint64_t totalBytes = 0;
  IncidentOrigin origin;
  std::optional<AlertEvaluationTrace> trace;
  std::optional<OccurrenceActivation> activation;  // why it ran, when it took part in activation

  friend bool operator==(const AlertOccurrence&, const AlertOccurrence&) = default;
};

inline constexpr std::size_t kMaxOccurrenceItems = 16;
inline constexpr std::size_t kMaxItemNotes = 64;
inline constexpr std::size_t kMaxDiagnosticsRead = 51;

// What every list of incidents holds of one.
struct OccurrenceSummary {
  std::u16string id;
  std::u16string alertId;
  std::u16string alertName;
  std::u16string trigger;
  std::uint32_t alertNumber = 0;
  std::uint32_t alertVersion = 0;
  AlertSeverity severity = AlertSeverity::info;
  IncidentState state = IncidentState::triggered;
  std::int64_t triggered = 0;
  std::int64_t lastMatch = 0;
  std::int64_t completed = 0;
  std::int64_t acknowledgedAt = 0;
  std::uint64_t matchCount = 0;
  std::uint64_t bytes = 0;
  std::uint64_t historyRecord = 0;
  bool acknowledged = false;
  bool pinned = false;
  std::uint8_t items = 0;
  std::uint8_t itemsComplete = 0;
  std::u16string node;
  std::u16string instance;

  friend bool operator==(const OccurrenceSummary&, const OccurrenceSummary&) = default;
};

// The trigger's one-line text: the first line of the trigger record (cut at 200 characters), or the
// description when that line is empty.
std::u16string occurrenceTriggerText(const AlertOccurrence& occurrence);
OccurrenceSummary summarizeOccurrence(const AlertOccurrence& occurrence);

// A text longer than `limit` is cut to limit - 3 characters and "...".
std::u16string cutText(std::u16string_view text, std::size_t limit);

// One diagnostic line: cut to 512 characters, after its UTC time and two blanks when the time is set.
std::u16string diagnosticLine(std::u16string_view text, std::int64_t time);

// 16 lower-case hex digits.
bool isOccurrenceId(std::u16string_view text);
// "item-" with 1 to 3 digits and ".jsonl" or ".pre.jsonl".
bool isPayloadName(std::u16string_view name);

}  // namespace qv
