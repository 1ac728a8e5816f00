#pragma once
// The seven condition kinds the builder offers, in the order of its kind combo and add-condition menu.

#include <array>
#include <cstdint>
#include <string_view>

#include "search/definition/PredicateNode.h"

namespace qv::app {

struct ConditionKindEntry {
  std::u16string_view text;
  PredicateKind kind;
  TextScope scope;
};

inline constexpr std::array<ConditionKindEntry, 7> kConditionKinds = {{
    {u"Text in a line", PredicateKind::text, TextScope::line},
    {u"Text in the whole record", PredicateKind::text, TextScope::record},
    {u"Regular expression in a line", PredicateKind::regex, TextScope::line},
    {u"Regular expression in the whole record", PredicateKind::regex, TextScope::record},
    {u"Field condition", PredicateKind::field, TextScope::line},
    {u"Time range", PredicateKind::time, TextScope::line},
    {u"From source", PredicateKind::source, TextScope::line},
}};
inline constexpr std::size_t kFromSourceEntry = 6;

// The entry a condition shows: kind and, for text and patterns, scope; the first entry when none fits.
inline std::size_t conditionKindEntry(PredicateKind kind, TextScope scope) {
  const bool scoped = kind == PredicateKind::text || kind == PredicateKind::regex;
  for (std::size_t i = 0; i < kConditionKinds.size(); ++i)
    if (kConditionKinds[i].kind == kind && (!scoped || kConditionKinds[i].scope == scope)) return i;
  return 0;
}

}  // namespace qv::app
