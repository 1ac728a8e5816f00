#pragma once
// The tree of conditions of a search: all and any groups over text, regular-expression, field, time,
// source, metric and number conditions. One record type serves every kind; the fields of the other
// kinds keep their defaults.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/extraction/FieldCondition.h"
#include "formats/extraction/FieldExtraction.h"
#include "search/definition/ExtractionEquality.h"

namespace qv {

enum class PredicateKind : std::uint8_t {
  all = 0,
  any = 1,
  text = 2,
  regex = 3,
  field = 4,
  time = 5,
  source = 6,
  metric = 7,
  number = 8,
};

enum class TextScope : std::uint8_t {
  line = 0,    // each source line on its own
  record = 1,  // the whole logical record, lines joined with a line feed
};

// The operators of field conditions are the format side's.
using FieldOp = FieldConditionOp;
using Extractor = ExtractionMethod;

enum class CompareOp : std::uint8_t { gt = 0, ge = 1, lt = 2, le = 3, eq = 4, ne = 5 };

enum class MetricAggregate : std::uint8_t { latest = 0, avg = 1, min = 2, max = 3 };

// Whether the operator compares the field with `value` (eq to le); the others test presence or null.
bool fieldOpTakesValue(FieldOp op);

struct NumberCondition {
  FieldExtraction extraction;
  CompareOp op = CompareOp::ge;
  double value = 0;
  double scale = 1.0;  // the extracted number times this stands on the left; finite and above 0

  friend bool operator==(const NumberCondition&, const NumberCondition&) = default;
};

struct PredicateNode {
  PredicateKind kind = PredicateKind::all;
  std::u16string text;  // the literal text, or the pattern of a regex condition
  // Text and regex: letters compare with their case. Field: the condition's text comparisons keep case
  // (the format side's condition carries no flag of its own; `fromCondition` sets it).
  bool matchCase = false;
  TextScope scope = TextScope::line;
  FieldCondition field;
  std::optional<std::int64_t> from;  // ticks of local time, inclusive
  std::optional<std::int64_t> to;    // exclusive
  std::optional<std::int64_t> last;  // a relative span in ticks, resolved into `from` at the start
  std::uint32_t source = 0;          // a 0-based source index (source and metric conditions)
  CompareOp metricOp = CompareOp::gt;
  double metricValue = 0;
  MetricAggregate aggregate = MetricAggregate::latest;
  std::uint64_t windowMs = 0;  // 0 = no window
  std::uint64_t forMs = 0;     // 0 = at once
  std::vector<PredicateNode> children;
  NumberCondition number;
  std::u16string id;  // "C1".."C9999" or "G1".."G9999"; empty until assignConditionIds gives one

  static PredicateNode group(std::vector<PredicateNode> children);
  static PredicateNode anyGroup(std::vector<PredicateNode> children);
  static PredicateNode textNode(std::u16string text, bool matchCase, TextScope scope = TextScope::line);
  static PredicateNode regexNode(std::u16string pattern, bool matchCase, TextScope scope = TextScope::line);
  static PredicateNode fromCondition(FieldCondition condition, bool matchCase = true);
  static PredicateNode relativeTimeNode(std::int64_t last);
  static PredicateNode timeRangeNode(std::optional<std::int64_t> from, std::optional<std::int64_t> to);
  static PredicateNode numberNode(NumberCondition condition);

  bool isGroup() const { return kind == PredicateKind::all || kind == PredicateKind::any; }
  // A time condition with a relative window here or anywhere below.
  bool hasRelativeTime() const;

  friend bool operator==(const PredicateNode&, const PredicateNode&) = default;
};

}  // namespace qv
