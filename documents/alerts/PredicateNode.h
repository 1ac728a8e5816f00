#pragma once
// The tree of conditions an alert watches for, in the part live alerts evaluate on a document's lines:
// groups, text and regular-expression conditions, field, time and source conditions (metric and number
// conditions are carried but not evaluated over lines).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/extraction/FieldCondition.h"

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

enum class TextScope : std::uint8_t { line = 0, record = 1 };

struct PredicateNode {
  PredicateKind kind = PredicateKind::all;
  std::u16string text;  // the literal text, or the pattern of a regex condition
  bool matchCase = false;
  TextScope scope = TextScope::line;
  FieldCondition field;
  std::optional<std::int64_t> from;  // local wall-clock ticks, inclusive
  std::optional<std::int64_t> to;    // exclusive
  std::optional<std::int64_t> last;  // a relative window of this many ticks up to the present
  std::uint32_t source = 0;
  std::vector<PredicateNode> children;
  bool negated = false;  // the condition must not hold
  std::u16string id;

  static PredicateNode group(std::vector<PredicateNode> children);
  static PredicateNode anyGroup(std::vector<PredicateNode> children);
  static PredicateNode textNode(std::u16string text, bool matchCase, TextScope scope = TextScope::line);
  static PredicateNode regexNode(std::u16string pattern, bool matchCase, TextScope scope = TextScope::line);
  static PredicateNode fromCondition(FieldCondition condition);
  static PredicateNode relativeTimeNode(std::int64_t last);

  // Whether the tree holds a time condition with a relative window.
  bool hasRelativeTime() const;
};

// A copy whose relative windows are fixed: `from` becomes `now` minus the window.
PredicateNode resolveRelativeTimes(const PredicateNode& tree, std::int64_t now);

}  // namespace qv
