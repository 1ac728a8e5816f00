#pragma once
// The live alert conditions of a document compiled once, for the document's job to run on every new
// line (and, where a condition needs it, the logical record the line belongs to). Each entry knows a
// literal every match must contain, so that lines without it are skipped before any matcher runs.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "core/time/TimeValue.h"
#include "documents/alerts/CompiledPredicate.h"
#include "documents/alerts/LiveAlertCondition.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

// One match of one alert: its id and the matched range in the line (the whole line when the match was
// not a text match of the line).
struct LiveAlertHit {
  std::uint32_t alertId = 0;
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};

// What the job hands over for one line.
struct LiveAlertLine {
  std::u16string_view text;
  std::u16string_view recordText;        // the record assembled so far, empty when not assembled
  const ParsedRecord* parsed = nullptr;  // the record parsed, when the evaluator needs fields
  RecordTime time;
};

using LiveAlertReport = std::function<void(const LiveAlertHit&)>;

class LiveAlertEvaluator {
 public:
  struct Entry {
    std::uint32_t id = 0;
    PredicateNode tree;
    std::uint32_t flags = 0;
    std::uint32_t sourceMask = 0;
    bool hasRelativeTime = false;
    std::shared_ptr<CompiledPredicate> predicate;
    const RequiredLiteral* leadingLiteral = nullptr;  // inside `predicate`, or none
  };

  std::vector<Entry> entries;
  std::shared_ptr<const FormatContext> format;
  bool needsFields = false;
  bool needsTime = false;
  ParsedRecord scratch[2];
  std::vector<LiveAlertHit> pending;  // filled by the job while it evaluates

  // Runs every entry whose literal the line holds and reports each entry that matches.
  void evaluate(const LiveAlertLine& line, const LiveAlertReport& report) const;

  // Resolves the relative time windows against `now` again; an entry whose tree no longer compiles keeps
  // its previous predicate.
  void prepare(std::int64_t now, const LocalToUtc& localToUtc);
};

// Conditions that do not compile are left out without a message; the evaluator may have no entries.
// Relative time windows are resolved against `now` (local wall-clock ticks).
std::unique_ptr<LiveAlertEvaluator> makeLiveAlertEvaluator(const std::vector<LiveAlertCondition>& conditions,
                                                           std::shared_ptr<const FormatContext> format,
                                                           std::int64_t now, const LocalToUtc& localToUtc);

}  // namespace qv
