#pragma once
// A predicate tree compiled for evaluation over a document's lines and records, with three-valued
// logic: a condition is true, false or not known (its regular expression gave up). Text and regular-
// expression conditions get their matchers, time conditions their bounds; groups run their cheap
// children first. Used by one thread at a time: the matchers keep per-call state.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Result.h"
#include "core/time/TimeValue.h"
#include "documents/alerts/PredicateNode.h"
#include "documents/alerts/RequiredLiteral.h"
#include "documents/alerts/TextMatcher.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

enum class Truth : std::uint8_t { False = 0, True = 1, Unknown = 2 };

// Bounds of a time condition, `from` inclusive and `to` exclusive, as local wall-clock times and as UTC.
struct TimeWindow {
  std::optional<std::int64_t> fromLocal;
  std::optional<std::int64_t> toLocal;
  std::optional<std::int64_t> fromUtc;
  std::optional<std::int64_t> toUtc;
};

// Local wall-clock ticks to UTC ticks; nothing when the time cannot be converted.
using LocalToUtc = std::function<std::optional<std::int64_t>(std::int64_t)>;

// What one evaluation judges: a line, optionally the whole record it belongs to.
struct PredicateCandidate {
  std::u16string_view line;
  std::u16string_view recordText;  // empty: no record text; record-scope conditions then test the line
  std::function<const ParsedRecord*()> parse;  // the parsed record, or none; called at most once
  RecordTime time;
  std::uint32_t sources = 0;  // bit i: the candidate came from the definition's source i
};

struct PredicateDecision {
  Truth truth = Truth::False;
  bool lineMatched = false;  // the first text or regex match found in the line, and its span
  std::uint64_t matchBegin = 0;
  std::uint64_t matchEnd = 0;
  bool undated = false;  // a time condition met a candidate without a date
};

class CompiledPredicate {
 public:
  struct Node {
    PredicateKind kind = PredicateKind::all;
    bool negated = false;
    std::shared_ptr<TextMatcher> matcher;  // text and regex conditions
    std::u16string literal;                // the condition's text as written
    bool matchCase = false;
    bool recordScope = false;
    FieldCondition condition;
    TimeWindow window;
    std::uint32_t sourceIndex = 0;
    std::vector<Node> children;  // in evaluation order
  };

  // Fails with kind invalid argument and "invalid search predicate"; `failure` then receives the text
  // for people naming the first failing condition by its number.
  static Result<CompiledPredicate> compile(const PredicateNode& root, const LocalToUtc& localToUtc,
                                           std::u16string* failure = nullptr);

  PredicateDecision evaluate(const PredicateCandidate& candidate) const;

  bool needsFields() const { return fieldCount_ > 0; }
  bool needsTime() const { return timeCount_ > 0; }
  const Node* root() const { return root_.get(); }

  // A literal every line the predicate accepts contains, or none.
  const RequiredLiteral* leadingLiteral() const { return leadingLiteral_ ? &*leadingLiteral_ : nullptr; }

 private:
  std::shared_ptr<const Node> root_;
  std::uint64_t fieldCount_ = 0;
  std::uint64_t timeCount_ = 0;
  std::optional<RequiredLiteral> leadingLiteral_;
};

}  // namespace qv
