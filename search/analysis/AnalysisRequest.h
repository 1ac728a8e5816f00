#pragma once
// What a result analysis is asked for: up to 4 keys to group rows by, a number to summarize, how many
// groups to list and by what they are ranked, and the width of a time histogram's buckets.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Checked.h"
#include "core/json/JsonNode.h"
#include "formats/extraction/FieldExtraction.h"
#include "search/analysis/AnalysisValueGuard.h"

namespace qv {

inline constexpr std::size_t kAnalysisMaxKeys = 4;
inline constexpr std::uint32_t kAnalysisMaxTop = 1'000;
inline constexpr std::uint32_t kAnalysisDefaultTop = 10;
inline constexpr std::int64_t kAnalysisMinBucket = 10'000'000;       // 1 second in 100-ns ticks
inline constexpr std::int64_t kAnalysisMaxBucket = 864'000'000'000;  // 1 day

enum class AnalysisOrder : std::uint8_t { count = 0, sum = 1, max = 2, min = 3, avg = 4 };

struct AnalysisKey {
  std::u16string name;  // may be empty
  FieldExtraction mapping;
};

struct AnalysisRequest {
  std::vector<AnalysisKey> groupBy;
  std::optional<FieldExtraction> number;
  std::uint32_t top = kAnalysisDefaultTop;
  AnalysisOrder order = AnalysisOrder::count;
  std::int64_t bucket = 0;  // 0: no histogram
  // Set for an AI client's analysis: key and number values holding a secret of their row are masked.
  std::shared_ptr<AnalysisValueGuard> valueGuard;
};

// Reads the JSON object of an analysis request. A refusal holds the sentence of the first problem, with
// {invalid data, "analysis request"} as its cause.
Checked<AnalysisRequest> parseAnalysisRequest(const JsonNode& object);

}  // namespace qv
