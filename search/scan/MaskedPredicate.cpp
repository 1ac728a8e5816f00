#include "search/scan/MaskedPredicate.h"

#include <array>

namespace qv::scan {

bool maskTextRanges(std::u16string_view text, const SearchHitGuard::Ranges& ranges, std::u16string& masked) {
  masked.clear();
  if (ranges.empty()) return false;
  std::size_t at = 0;
  for (const auto& [from, to] : ranges) {
    if (from < at) continue;
    masked.append(text.substr(at, from - at)).append(u"***");
    at = to;
  }
  if (at < text.size()) masked.append(text.substr(at));
  return true;
}

bool predicateMatchesMasked(const SearchHitGuard::Ranges& ranges, const CompiledPredicate& predicate,
                            const PredicateCandidate& candidate, std::u16string_view text,
                            PredicateRecordCache* maskedRecord, bool recordMasked) {
  if (ranges.empty() && !recordMasked) return true;
  // A line with a masked part is judged again by what the client sees: its masked text alone (and its
  // masked record), without the record's fields, which hold the masked values unmasked. Any condition
  // it then cannot decide does not count.
  std::u16string masked;
  if (!maskTextRanges(text, ranges, masked)) masked = text;
  const std::array<std::u16string_view, 1> texts{masked};
  PredicateCandidate seen;
  seen.texts = texts;
  seen.record = maskedRecord;
  seen.parse = [] { return static_cast<const ParsedRecord*>(nullptr); };
  seen.time = candidate.time;
  seen.sources = candidate.sources;
  return predicate.evaluate(seen).truth == Truth::True;
}

}  // namespace qv::scan
