#pragma once
// The engine of a result analysis: a compiled request and the groups, buckets and counters built from
// the rows added to it. One thread at a time adds rows or reads the result.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/extraction/FieldExtraction.h"
#include "search/analysis/AnalysisRequest.h"
#include "search/analysis/AnalysisResult.h"

namespace qv {

struct ParsedRecord;

class Aggregation {
 public:
  static constexpr std::size_t kMaxGroups = 10'000;
  static constexpr std::size_t kMaxBuckets = 10'000;

  // Made by `validateAnalysisRequest` from a request it accepted and the mappings it compiled.
  Aggregation(const AnalysisRequest& request, std::vector<CompiledFieldExtraction> keys,
              std::vector<std::u16string> keyNames, std::optional<CompiledFieldExtraction> number);

  // One row: its parsed record (or none) and its text, its time in UTC ticks (or none) and its running
  // row number. True when the row created a new group.
  bool add(const ParsedRecord* record, std::u16string_view text, std::optional<std::int64_t> time,
           std::uint64_t row);
  AnalysisResult result() const;

  // A key or the number reads a field or the message, so rows need their parsed record.
  bool needsFields() const;
  // The field names the mappings read; false when one reads the parsed record other than by a name.
  bool fieldNames(std::vector<std::u16string>& names) const;

  const std::vector<std::u16string>& keyNames() const { return keyNames_; }
  bool hasNumber() const { return number_.has_value(); }
  std::int64_t bucket() const { return bucket_; }
  std::uint32_t top() const { return top_; }
  AnalysisOrder order() const { return order_; }

 private:
  struct KeyTextHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view text) const;
  };

  // The number of the row: none without a value, a value over the limit or a value that is not a number.
  std::optional<double> readNumber(const ExtractionContext& context);
  void addToHistogram(std::optional<std::int64_t> time, std::optional<double> number);
  // The group of the row, or none when a key value is missing or the group limit left it out.
  std::optional<std::size_t> groupOf(const ExtractionContext& context, std::uint64_t row, bool& created);
  double rankValue(const AnalysisGroup& group) const;

  std::uint32_t top_ = kAnalysisDefaultTop;
  AnalysisOrder order_ = AnalysisOrder::count;
  std::int64_t bucket_ = 0;
  std::vector<CompiledFieldExtraction> keys_;
  std::vector<std::u16string> keyNames_;
  std::optional<CompiledFieldExtraction> number_;
  std::shared_ptr<AnalysisValueGuard> guard_;

  std::unordered_map<std::u16string, std::uint32_t, KeyTextHash, std::equal_to<>> groupIndex_;
  std::unordered_map<std::int64_t, std::uint32_t> bucketIndex_;
  std::vector<AnalysisGroup> groups_;
  std::vector<HistogramBucket> buckets_;
  std::optional<std::size_t> lastBucket_;
  std::vector<std::u16string> keyValues_;  // scratch, one per key
  std::u16string keyText_;

  std::uint64_t rowsSeen_ = 0;
  std::uint64_t rowsMissingKey_ = 0;
  std::vector<std::uint64_t> rowsMissingEachKey_;
  std::uint64_t valuesOverRegexLimit_ = 0;
  std::uint64_t valuesWithSecrets_ = 0;
  bool groupLimitReached_ = false;
  std::uint64_t rowsOverGroupLimit_ = 0;
  std::uint64_t rowsWithoutTime_ = 0;
  bool bucketLimitReached_ = false;
  std::uint64_t rowsOverBucketLimit_ = 0;
  NumberSummary overall_;
};

}  // namespace qv
