/*
 * Turns the JSON form of an analysis request into a typed one. The parser hands each known member
 * to a small reader that returns a value or nothing, and the first member that cannot be read ends
 * the parse with a refusal naming it. Absent members keep the defaults of the request type.
 */
#include "search/analysis/AnalysisRequest.h"

#include <array>
#include <utility>

#include "core/base/Format.h"
#include "core/text/find/CharClass.h"
#include "formats/extraction/ValueMapping.h"

namespace qv {

namespace {

constexpr std::size_t kAnalysisFieldNameMax = 256;
// Nineteen digits stay below 10^19, which fits an unsigned 64-bit number, so the sum in `readTop`
// cannot wrap before its range check.
constexpr std::size_t kAnalysisTopDigitsMax = 19;

struct BucketUnit {
  char16_t letter;
  std::int64_t ticks;
};
// Ticks are 100 ns long: one second is 10,000,000 of them.
constexpr std::array<BucketUnit, 4> kBucketUnits{{
    {u's', 10'000'000},
    {u'm', 600'000'000},
    {u'h', 36'000'000'000},
    {u'd', 864'000'000'000},
}};

// Pairs the sentence that explains the refusal with an invalid-data error, so that the refusals of
// `parseAnalysisRequest` share one error kind.
Refusal requestRefusal(std::u16string sentence) {
  return Refusal{std::move(sentence), makeError(ErrorKind::InvalidData, "analysis request")};
}

// A key or the number: a field name read whole, or a value mapping.
Checked<FieldExtraction> readAnalysisValue(const JsonNode& node, std::u16string_view context) {
  if (node.kind == JsonKind::String) {
    // The length is counted in UTF-16 units, so a character outside the basic plane takes two of
    // the 256.
    if (node.text.empty() || node.text.size() > kAnalysisFieldNameMax)
      return Refusal{format(u"{}: a field name of 1 to {} characters", context, kAnalysisFieldNameMax)};
    FieldExtraction whole;
    whole.input = ExtractionInput::Field;
    whole.field = node.text;
    return whole;
  }
  return readValueMapping(node, context);
}

std::optional<std::uint32_t> readTop(const JsonNode& node) {
  // Works on the number's source text: "1.5", "-3" and "1e2" hold something other than digits and
  // are refused, not rounded or converted.
  if (node.kind != JsonKind::Number || node.text.empty() || node.text.size() > kAnalysisTopDigitsMax ||
      !isAsciiDigits(node.text))
    return std::nullopt;
  std::uint64_t value = 0;
  for (char16_t c : node.text) value = value * 10 + static_cast<std::uint64_t>(c - u'0');
  if (value < 1 || value > kAnalysisMaxTop) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::optional<AnalysisOrder> readOrder(const JsonNode& node) {
  if (node.kind != JsonKind::String) return std::nullopt;
  constexpr std::array<std::pair<std::u16string_view, AnalysisOrder>, 5> kOrders{{
      {u"count", AnalysisOrder::count},
      {u"sum", AnalysisOrder::sum},
      {u"max", AnalysisOrder::max},
      {u"min", AnalysisOrder::min},
      {u"avg", AnalysisOrder::avg},
  }};
  for (const auto& [name, order] : kOrders) {
    // The match is exact, so "Count" is not accepted.
    if (node.text == name) return order;
  }
  return std::nullopt;
}

// "30s", "5m", "1440m": digits and one unit letter, 1 second to 1 day.
std::optional<std::int64_t> parseBucketDuration(std::u16string_view text) {
  // At least one digit and the unit; the upper bound leaves at most seven digits for the product
  // below.
  if (text.size() < 2 || text.size() > 8) return std::nullopt;
  const std::u16string_view digits = std::u16string_view(text).substr(0, text.size() - 1);
  if (!isAsciiDigits(digits)) return std::nullopt;
  std::int64_t unit = 0;
  for (const BucketUnit& u : kBucketUnits) {
    if (u.letter == text.back()) unit = u.ticks;
  }
  // Still zero when the last character is no known unit letter, as in "10x" or "10M".
  if (unit == 0) return std::nullopt;
  std::int64_t value = 0;  // at most 7 digits: value × a day stays within 64 bits
  for (char16_t c : digits) value = value * 10 + (c - u'0');
  if (value <= 0) return std::nullopt;
  const std::int64_t ticks = value * unit;
  // The limits apply to the product, not to the digits: "1440m" is 1440 × 600,000,000 =
  // 864,000,000,000 ticks, the same as "1d", while "25h" comes to 900,000,000,000 and is refused.
  if (ticks < kAnalysisMinBucket || ticks > kAnalysisMaxBucket) return std::nullopt;
  return ticks;
}

}  // namespace

// Members that are not looked up here are ignored without a refusal. An empty "groupBy" array is
// accepted and leaves the request without keys, as if it were absent.
Checked<AnalysisRequest> parseAnalysisRequest(const JsonNode& object) {
  AnalysisRequest request;
  if (object.kind != JsonKind::Object) return requestRefusal(u"an analysis request is a JSON object");
  if (const JsonNode* groupBy = JsonNode::find(&object, u"groupBy")) {
    if (groupBy->kind != JsonKind::Array || groupBy->children.size() > kAnalysisMaxKeys) {
      return requestRefusal(format(
          u"\"groupBy\": an array of at most {} keys - field names or value mappings", kAnalysisMaxKeys));
    }
    for (std::size_t i = 0; i < groupBy->children.size(); ++i) {
      // Counted from 1 in messages, so the first key is "groupBy 1".
      const std::u16string context = format(u"groupBy {}", i + 1);
      auto mapping = readAnalysisValue(groupBy->children[i], context);
      // The reader's own refusal is wrapped again, which keeps its sentence and gives it the error
      // used for the whole request.
      if (!mapping) return requestRefusal(mapping.problem());
      request.groupBy.push_back({{}, std::move(*mapping)});
    }
  }
  if (const JsonNode* number = JsonNode::find(&object, u"number")) {
    auto mapping = readAnalysisValue(*number, u"number");
    if (!mapping) return requestRefusal(mapping.problem());
    request.number = std::move(*mapping);
  }
  if (const JsonNode* top = JsonNode::find(&object, u"top")) {
    const auto value = readTop(*top);
    if (!value) return requestRefusal(format(u"\"top\": 1 to {}", kAnalysisMaxTop));
    request.top = *value;
  }
  if (const JsonNode* order = JsonNode::find(&object, u"order")) {
    const auto value = readOrder(*order);
    if (!value) return requestRefusal(u"\"order\": count, sum, max, min or avg");
    request.order = *value;
  }
  if (const JsonNode* bucket = JsonNode::find(&object, u"bucket")) {
    // A bucket that is not a string, such as the number 30, takes the same path as an unreadable
    // duration, because a bare number names no unit.
    const auto value =
        bucket->kind == JsonKind::String ? parseBucketDuration(bucket->text) : std::optional<std::int64_t>();
    if (!value) {
      return requestRefusal(
          u"\"bucket\": a histogram bucket of 1 second to 1 day - \"1s\", \"30s\", \"1m\", \"5m\", \"1h\", "
          u"\"1d\"");
    }
    request.bucket = *value;
  }
  return request;
}

}  // namespace qv
