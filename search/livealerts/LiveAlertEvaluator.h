#pragma once
// The live alert conditions of a document compiled once, for the document's job to run on every new
// line (and, where a condition needs it, the logical record the line belongs to). An entry whose
// predicate requires a literal skips lines without it before the predicate runs. Owned by the job and
// used on its worker only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/time/TimeValue.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"
#include "search/livealerts/LiveAlertCondition.h"
#include "search/matchers/TextMatcher.h"
#include "search/predicates/CompiledPredicate.h"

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
    std::optional<CompiledPredicate::LeadingLiteral> leadingLiteral;  // views into `predicate`
    std::shared_ptr<TextMatcher> literalMatcher;                      // finds the leading literal
  };

  std::vector<Entry> entries;
  std::shared_ptr<const FormatContext> format;
  bool needsFields = false;
  bool needsTime = false;
  ParsedRecord scratch[2];
  std::vector<LiveAlertHit> pending;  // filled by the job while it evaluates

  // Runs every entry whose leading literal the line holds and reports each entry that matches.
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
