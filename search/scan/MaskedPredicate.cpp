#include "search/scan/MaskedPredicate.h"

#include <array>
#include <string>

namespace qv::scan {

bool predicateMatchesMasked(const SearchHitGuard& guard, const CompiledPredicate& predicate,
                            const PredicateCandidate& candidate, std::u16string_view text) {
  SearchHitGuard::Ranges ranges;
  guard.maskedRanges(text, ranges);
  if (ranges.empty()) return true;
  // A line with a masked part is judged again by what the client sees: its masked text alone, without
  // the record's fields, which hold the masked values unmasked. Any condition it then cannot decide
  // does not count.
  std::u16string masked;
  std::size_t at = 0;
  for (const auto& [from, to] : ranges) {
    if (from < at) continue;
    masked.append(text.substr(at, from - at)).append(u"***");
    at = to;
  }
  if (at < text.size()) masked.append(text.substr(at));
  const std::array<std::u16string_view, 1> texts{masked};
  PredicateCandidate seen;
  seen.texts = texts;
  seen.parse = [] { return static_cast<const ParsedRecord*>(nullptr); };
  seen.time = candidate.time;
  seen.sources = candidate.sources;
  return predicate.evaluate(seen).truth == Truth::True;
}

}  // namespace qv::scan
