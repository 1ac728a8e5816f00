/*
 * Sorts rows into groups by their key values and into time buckets, and summarises a number read
 * from them. A row passes through the value guard, if there is one, then the number is read, the
 * histogram is fed and the group is found. Groups and buckets are appended to vectors and never
 * moved within them, because the index maps and the last-used bucket refer to them by position.
 * Ranking and sorting therefore work on copies when the result is made, and rows can still be
 * added afterwards.
 */
#include "search/analysis/Aggregation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <utility>

#include "core/text/hash/TextHash.h"
#include "search/predicates/CompiledPredicate.h"

namespace qv {

namespace {

// The start of the bucket of `time`: the multiple of `width` at or below it; none where that multiple
// lies below the smallest tick count.
std::optional<std::int64_t> bucketStartOf(std::int64_t time, std::int64_t width) {
  // The remainder of a negative time is negative in C++, so it is shifted into 0 to width - 1. For
  // time -3 and width 10: -3, then 7, then 7, which gives the start -10 and not 0.
  const std::int64_t rest = ((time % width) + width) % width;
  std::int64_t start = 0;
  if (__builtin_sub_overflow(time, rest, &start)) return std::nullopt;
  return start;
}

bool readsParsedRecord(const FieldExtraction& mapping) {
  return mapping.input == ExtractionInput::Field || mapping.input == ExtractionInput::Message;
}

}  // namespace

std::size_t Aggregation::KeyTextHash::operator()(std::u16string_view text) const {
  return static_cast<std::size_t>(hashText(text));
}

// Members are initialised in the order the class declares them, not the order written here. The
// two vectors sized from `keys_` depend on it being declared before them.
Aggregation::Aggregation(const AnalysisRequest& request, std::vector<CompiledFieldExtraction> keys,
                         std::vector<std::u16string> keyNames, std::optional<CompiledFieldExtraction> number)
    : top_(request.top),
      order_(request.order),
      bucket_(request.bucket),
      keys_(std::move(keys)),
      keyNames_(std::move(keyNames)),
      number_(std::move(number)),
      guard_(request.valueGuard),
      keyValues_(keys_.size()),
      rowsMissingEachKey_(keys_.size(), 0) {}

// The number and the histogram come before the group, so a row that lacks a key or meets the group
// limit still counts in the overall summary and in its bucket. A request without keys stops after
// the histogram.
bool Aggregation::add(const ParsedRecord* record, std::u16string_view text, std::optional<std::int64_t> time,
                      std::uint64_t row) {
  ++rowsSeen_;
  ExtractionContext context;
  context.record = record;
  context.text = text;
  if (guard_) {
    // Extraction must read the guard's record and text for this row, so both are replaced before
    // the number or a key is read.
    guard_->beginRow(text, record);
    context.record = guard_->rowRecord();
    context.text = guard_->rowText();
  }
  const std::optional<double> value = number_ ? readNumber(context) : std::nullopt;
  if (bucket_ > 0) addToHistogram(time, value);
  if (keys_.empty()) return false;

  bool created = false;
  const std::optional<std::size_t> index = groupOf(context, row, created);
  if (!index) return false;
  AnalysisGroup& group = groups_[*index];
  ++group.count;
  if (value) {
    group.number.add(*value);
  } else if (number_) {
    // Covers any reason for having no number, including text that is not numeric, which the
    // overall summary counts apart as `notNumber`.
    ++group.number.missing;
  }
  return created;
}

// Each call adds the row to `overall_` once: as a number, as missing or as not a number. The group
// and the bucket reuse the returned value, so the extraction runs once per row.
std::optional<double> Aggregation::readNumber(const ExtractionContext& context) {
  std::u16string value;
  switch (extractReferencedValue(*number_, KeyComparison::Exact, context, &value)) {
    case ExtractionResult::ExtractorFailed:
      ++valuesOverRegexLimit_;
      ++overall_.missing;
      return std::nullopt;
    case ExtractionResult::NoValue:
      ++overall_.missing;
      return std::nullopt;
    case ExtractionResult::Value:
      break;
  }
  // A secret read as a number would be shown by the sum, the minimum or the maximum.
  if (guard_ && guard_->mask(value)) {
    ++valuesWithSecrets_;
    ++overall_.missing;
    return std::nullopt;
  }
  const std::optional<double> read = readExtractedNumber(value);
  if (!read) {
    ++overall_.notNumber;
    return std::nullopt;
  }
  overall_.add(*read);
  return read;
}

void Aggregation::addToHistogram(std::optional<std::int64_t> time, std::optional<double> number) {
  const std::optional<std::int64_t> start = time ? bucketStartOf(*time, bucket_) : std::nullopt;
  if (!start) {
    ++rowsWithoutTime_;
    return;
  }
  // Rows come in time order, so the bucket used last is nearly always the one.
  if (!lastBucket_ || buckets_[*lastBucket_].start != *start) {
    const auto found = bucketIndex_.find(*start);
    if (found != bucketIndex_.end()) {
      lastBucket_ = found->second;
    } else if (buckets_.size() < kMaxBuckets) {
      // The size before the append is the position of the new bucket, so the index entry has to be
      // made first.
      bucketIndex_.emplace(*start, static_cast<std::uint32_t>(buckets_.size()));
      lastBucket_ = buckets_.size();
      buckets_.push_back({*start, 0, {}});
    } else {
      // A full histogram refuses only new starts; rows of buckets that already exist are still
      // counted. The last-used bucket is left as it was.
      bucketLimitReached_ = true;
      ++rowsOverBucketLimit_;
      return;
    }
  }
  HistogramBucket& bucket = buckets_[*lastBucket_];
  ++bucket.count;
  if (number) bucket.number.add(*number);
}

std::optional<std::size_t> Aggregation::groupOf(const ExtractionContext& context, std::uint64_t row,
                                                bool& created) {
  keyText_.clear();
  bool truncated = false;
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    std::u16string& value = keyValues_[k];
    value.clear();
    const ExtractionResult read = extractReferencedValue(keys_[k], KeyComparison::Exact, context, &value);
    if (read != ExtractionResult::Value) {
      if (read == ExtractionResult::ExtractorFailed) ++valuesOverRegexLimit_;
      ++rowsMissingKey_;
      // The first missing key ends the row, so a row lacking both keys 1 and 2 is counted under
      // key 1 alone. The counts per key thus add up to `rowsMissingKey_`.
      ++rowsMissingEachKey_[k];
      return std::nullopt;
    }
    // Masked before the cut below, so that the guard sees the whole value, and before the key text
    // is built, so that rows are grouped by the masked form.
    if (guard_ && guard_->mask(value)) ++valuesWithSecrets_;
    if (value.size() > kAnalysisKeyValueMax) {
      value.resize(kAnalysisKeyValueMax);
      truncated = true;
    }
    // Length-prefixed, so that no two lists of values make the same key text.
    for (char c : std::to_string(value.size())) keyText_ += static_cast<char16_t>(c);
    // The values "ab" and "c" make "2:ab1:c", while "a" and "bc" make "1:a2:bc".
    keyText_ += u':';
    keyText_ += value;
  }
  const auto found = groupIndex_.find(std::u16string_view(keyText_));
  if (found != groupIndex_.end()) return found->second;
  // Checked after the lookup, so groups made earlier go on counting once the limit is reached.
  if (groups_.size() >= kMaxGroups) {
    groupLimitReached_ = true;
    ++rowsOverGroupLimit_;
    return std::nullopt;
  }
  const std::size_t index = groups_.size();
  groupIndex_.emplace(keyText_, static_cast<std::uint32_t>(index));
  AnalysisGroup group;
  // A copy, since `keyValues_` is overwritten by the next row.
  group.keyValues = keyValues_;
  group.firstRow = row;
  group.truncated = truncated;
  groups_.push_back(std::move(group));
  created = true;
  return index;
}

// Gives a value where larger always ranks first, whatever the order asked for. Groups without a
// number get minus infinity and so fall behind those with a finite one.
double Aggregation::rankValue(const AnalysisGroup& group) const {
  constexpr double kNone = -std::numeric_limits<double>::infinity();
  const NumberSummary& n = group.number;
  double value = kNone;
  switch (order_) {
    case AnalysisOrder::count:
      return static_cast<double>(group.count);
    case AnalysisOrder::sum:
      value = n.count > 0 ? n.sum : kNone;
      break;
    case AnalysisOrder::max:
      value = n.count > 0 ? n.max : kNone;
      break;
    case AnalysisOrder::min:
      // Negated so that the smallest minimum leads: minimums 3 and 8 rank as -3 and -8.
      value = n.count > 0 ? -n.min : kNone;
      break;
    case AnalysisOrder::avg:
      value = n.count > 0 ? *n.average() : kNone;
      break;
  }
  // Infinite numbers can sum to NaN, which has no place in an ordering: it ranks as no number.
  return std::isnan(value) ? kNone : value;
}

AnalysisResult Aggregation::result() const {
  AnalysisResult out;
  out.rowsSeen = rowsSeen_;
  out.rowsMissingKey = rowsMissingKey_;
  out.rowsMissingEachKey = rowsMissingEachKey_;
  out.valuesOverRegexLimit = valuesOverRegexLimit_;
  out.valuesWithSecrets = valuesWithSecrets_;
  out.groupCount = groups_.size();
  out.groupLimitReached = groupLimitReached_;
  out.rowsOverGroupLimit = rowsOverGroupLimit_;
  out.rowsWithoutTime = rowsWithoutTime_;
  out.bucketLimitReached = bucketLimitReached_;
  out.rowsOverBucketLimit = rowsOverBucketLimit_;
  out.number = overall_;

  std::vector<double> values(groups_.size());
  for (std::size_t i = 0; i < groups_.size(); ++i) values[i] = rankValue(groups_[i]);
  std::vector<std::size_t> order(groups_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  const std::size_t listed = std::min<std::size_t>(top_, order.size());
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(listed), order.end(),
                    [&](std::size_t a, std::size_t b) {
                      // Ties go to the larger group, then to the one created first. The last step
                      // leaves no two groups equal, which keeps the list repeatable although a
                      // partial sort is not stable.
                      if (values[a] != values[b]) return values[a] > values[b];
                      if (groups_[a].count != groups_[b].count) return groups_[a].count > groups_[b].count;
                      return a < b;
                    });
  std::uint64_t allRows = 0;
  for (const AnalysisGroup& group : groups_) allRows += group.count;
  std::uint64_t listedRows = 0;
  for (std::size_t i = 0; i < listed; ++i) {
    out.groups.push_back(groups_[order[i]]);
    listedRows += groups_[order[i]].count;
  }
  // With group counts 5, 3 and 2 and a top of 2, this is 10 - 8 = 2. Rows that reached no group
  // are not part of it; they have their own counters.
  out.rowsOutsideTop = allRows - listedRows;

  // The copy is sorted, not `buckets_`, whose positions `bucketIndex_` holds.
  out.buckets = buckets_;
  std::sort(out.buckets.begin(), out.buckets.end(),
            [](const HistogramBucket& a, const HistogramBucket& b) { return a.start < b.start; });
  return out;
}

bool Aggregation::needsFields() const {
  if (number_ && readsParsedRecord(number_->definition)) return true;
  return std::any_of(keys_.begin(), keys_.end(),
                     [](const CompiledFieldExtraction& key) { return readsParsedRecord(key.definition); });
}

// On false, `names` may already hold some entries and is not a full list. A field used by two
// mappings is listed twice.
bool Aggregation::fieldNames(std::vector<std::u16string>& names) const {
  auto take = [&](const FieldExtraction& mapping) {
    if (mapping.input == ExtractionInput::Message) return false;
    if (mapping.input == ExtractionInput::Field) names.push_back(mapping.field);
    return true;
  };
  for (const CompiledFieldExtraction& key : keys_) {
    if (!take(key.definition)) return false;
  }
  return !number_ || take(number_->definition);
}

}  // namespace qv
