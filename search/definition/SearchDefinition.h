#pragma once
// The whole question of a search, independent of any window or session: where to look, what a record
// must satisfy and, for a temporal search, the sequence of steps. A plain value, copied into the jobs
// that run it.

#include <cstdint>
#include <optional>
#include <vector>

#include "search/definition/PredicateNode.h"
#include "search/definition/SearchSource.h"
#include "search/definition/SequenceDefinition.h"

namespace qv {

// Structural limits, held by the JSON reader and by the checks.
inline constexpr std::size_t kMaxDefinitionSources = 16;
inline constexpr std::size_t kMaxPredicateNodes = 32;
inline constexpr std::size_t kMaxSequenceNodes = 96;
inline constexpr std::size_t kMaxGroupDepth = 4;
inline constexpr std::size_t kMinSequenceSteps = 2;
inline constexpr std::size_t kMaxSequenceSteps = 8;
inline constexpr std::size_t kMaxCorrelationParts = 4;
inline constexpr std::size_t kMaxSourceFormats = 16;
inline constexpr std::size_t kMaxMasksPerList = 32;
inline constexpr std::size_t kMaxEntryNameLength = 1'024;
inline constexpr std::int64_t kMaxRelativeSpanTicks = 345'600'000'000'000;  // 400 days
inline constexpr std::int64_t kMaxStepDelayTicks = 864'000'000'000;         // 1 day

// The one dialect of every pattern in a definition.
inline constexpr std::u16string_view kRegexDialect = u"varnek-regex-1";

struct SearchDefinition {
  std::vector<SearchSource> sources;  // referred to elsewhere by 0-based index
  PredicateNode predicate;            // always an all or any group; the default matches everything
  std::optional<SequenceDefinition> sequence;

  friend bool operator==(const SearchDefinition&, const SearchDefinition&) = default;
};

// `now` is local time in ticks: every relative time condition of the root and step predicates becomes
// a start time `now` - `last`, so that the range stays fixed while the search runs.
SearchDefinition resolveRelativeTimes(SearchDefinition definition, std::int64_t now);

// A regex condition anywhere, or a correlation mapping with the regex extractor (a number condition's
// regex extractor does not count).
bool definitionHasRegex(const SearchDefinition& definition);

// 1 to 4: the lowest JSON schema version that holds every feature of the definition.
int definitionSchemaVersion(const SearchDefinition& definition);

}  // namespace qv
