#pragma once
// A search's condition tree compiled once for evaluation on every candidate (a line, a record or an
// event) with three-valued logic: a condition is true, false or not known (the text was only part of a
// record, or a regular expression gave up). Text conditions get their matchers, field conditions a
// number read once, time conditions their bounds in local time and UTC; groups run cheap children
// first. Copies share the tree and the failure counters. One thread at a time: matchers keep per-call
// state and the counters are plain.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"
#include "core/base/Result.h"
#include "core/time/TimeValue.h"
#include "formats/extraction/FieldCondition.h"
#include "formats/extraction/FieldExtraction.h"
#include "search/definition/PredicateNode.h"
#include "search/matchers/TextMatcher.h"
#include "search/predicates/TimeWindow.h"

namespace qv {

struct FormatContext;
struct ParsedRecord;
struct RecordByteFilter;

enum class Truth : std::uint8_t { False = 0, True = 1, Unknown = 2 };

// The results of the record-scope conditions for one record, kept so that a record of many lines runs
// each record-scope matcher once. The scan resets it for every record.
struct PredicateRecordCache {
  static constexpr std::uint8_t kNotComputed = 255;

  std::u16string_view text;  // the record's lines joined by line feeds
  bool partial = false;      // the record was read in parts: this is not all of it
  std::vector<std::uint8_t>
      slots;  // per record-scope condition: 0 absent, 1 found, 2 failed, 3 absent in a part

  void reset(std::u16string_view recordText, bool isPartial) {
    text = recordText;
    partial = isPartial;
    slots.clear();
  }
};

struct PredicateCandidate {
  std::span<const std::u16string_view> texts;  // one or more lines; line-scope conditions test each
  PredicateRecordCache* record = nullptr;
  bool partial = false;  // the texts are not all there is: text not found is not known to be absent
  std::function<const ParsedRecord*()> parse;  // called at most once per evaluation, only when needed
  RecordTime time;
  std::uint32_t sources = 0;  // bit i: the candidate came from the definition's source i
};

struct PredicateDecision {
  Truth truth = Truth::False;
  bool lineMatched = false;  // the first line-scope match: which text, and its span there
  std::uint64_t lineIndex = 0;
  std::uint64_t matchBegin = 0;
  std::uint64_t matchEnd = 0;
  bool fieldMatched = false;  // the value span of the first field that satisfied a field condition
  std::uint64_t fieldBegin = 0;
  std::uint64_t fieldEnd = 0;
  bool undated = false;           // a time condition met a candidate without a date
  bool recordIncomplete = false;  // a record-scope condition saw only part of the record
};

class CompiledPredicate {
 public:
  struct Node {
    PredicateKind kind = PredicateKind::all;
    std::uint64_t index = 0;   // pre-order among all nodes, from 0
    std::uint64_t number = 0;  // pre-order among conditions, from 1; 0 for a group
    std::shared_ptr<TextMatcher> matcher;
    std::u16string literal;  // text conditions: the text and its case flag as written
    bool literalMatchCase = false;
    bool recordScope = false;
    std::uint64_t recordSlot = 0;
    FieldCondition condition;
    std::optional<double> valueNumber;
    TimeWindow window;
    std::uint32_t sourceIndex = 0;
    std::shared_ptr<CompiledFieldExtraction> compiledValue;
    FieldExtraction extraction;
    CompareOp op = CompareOp::ge;
    double threshold = 0;
    double scale = 1.0;
    std::vector<Node> children;  // in evaluation order
  };

  struct NodeVerdict {
    Truth truth = Truth::Unknown;
    bool lineMatched = false;
    std::uint64_t matchBegin = 0;
    std::uint64_t matchEnd = 0;
    bool fieldMatched = false;
    std::uint64_t fieldBegin = 0;
    std::uint64_t fieldEnd = 0;
    bool undated = false;
    bool recordIncomplete = false;
    bool wholeRecord = false;  // record scope, and the candidate carried a record text
  };

  // The literal every line the predicate accepts contains (a case-sensitive text, or without case).
  struct LeadingLiteral {
    std::u16string_view text;
    bool matchCase = false;
  };

  // Refused with the sentence for people naming the first failing condition by its number. `localToUtc`
  // may be empty.
  static Checked<CompiledPredicate> compile(const PredicateNode& root, const LocalToUtc& localToUtc = {});

  // The record pass (`recordPass`) leaves line-scope text conditions false: the line pass decided them.
  PredicateDecision evaluate(const PredicateCandidate& candidate, bool recordPass = false) const;
  // Every node evaluated without short cuts, one verdict per node by index; counts no failures.
  std::vector<NodeVerdict> explain(const PredicateCandidate& candidate) const;

  // A filter that rejects lines from their raw bytes, or none when the predicate allows none.
  std::shared_ptr<const RecordByteFilter> byteFilter(const FormatContext& format) const;

  // Following all groups of one child from the root: a text condition, or the literal prefix of a
  // case-sensitive regular expression; none otherwise.
  std::optional<LeadingLiteral> leadingLiteral() const;

  std::shared_ptr<const Node> root;
  std::uint64_t conditionCount = 0;
  std::uint64_t lineTextCount = 0;
  std::uint64_t recordParseCount = 0;
  std::uint64_t timeCount = 0;
  std::uint64_t recordTextCount = 0;
  std::uint64_t nodeCount = 0;
  TimeWindow window;
  bool hasWindow = false;
  // Element n-1 counts the failed matches or extractions of condition n.
  std::shared_ptr<std::vector<std::uint64_t>> failures = std::make_shared<std::vector<std::uint64_t>>();
};

// A number as extraction writes it, read as number conditions read it: trimmed, at most 64 units, one
// leading plus sign dropped, and only digits, signs, points and exponents.
std::optional<double> readExtractedNumber(std::u16string_view text);

}  // namespace qv
