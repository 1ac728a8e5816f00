/*
 * Reads single members of a metric definition, turning each into a value or a refusal that starts
 * with the caller's context. The word readers go through readTextMember, look the text up in a
 * word table and cast the index to the enumeration; the functions that give an enumerator's word
 * use the same tables in the other direction.
 */
#include "metrics/definition/MetricJsonMembers.h"

#include <array>
#include <charconv>
#include <cmath>

#include "core/base/Format.h"
#include "core/text/lists/TextAtOrFirst.h"

namespace qv {
namespace {

// The position of a word is the numeric value of its enumerator, so both orders have to change
// together: followName is at 1, as FollowName is.
constexpr std::array<std::u16string_view, 3> kMetricPolicyWords = {u"fixed", u"followName", u"pinPid"};
constexpr std::array<std::u16string_view, 6> kMetricUnitWords = {u"count",          u"percent",   u"bytes",
                                                                 u"bytesPerSecond", u"perSecond", u"seconds"};

template <std::size_t N>
std::optional<std::size_t> metricWordIndex(const std::array<std::u16string_view, N>& words,
                                           std::u16string_view text) {
  for (std::size_t i = 0; i < N; ++i) {
    if (words[i] == text) return i;
  }
  return std::nullopt;
}

// The member's text compared exactly with the words; an empty text (or none) is the first word when the
// member is optional.
template <std::size_t N>
Checked<std::size_t> readMetricWordMember(const JsonNode& node, std::u16string_view member,
                                          std::u16string_view context, bool required,
                                          const std::array<std::u16string_view, N>& words) {
  auto text = json::readTextMember(node, member, context, required);
  if (!text) return text.refusal();
  // A required member does not arrive here empty, as readTextMember has refused it; an empty text
  // therefore means the optional default at index 0.
  if (text->empty()) return std::size_t{0};
  const auto index = metricWordIndex(words, *text);
  if (!index) return Refusal{format(u"{}: unknown {} \"{}\"", context, member, *text)};
  return *index;
}

}  // namespace

namespace json {

Checked<std::u16string> readTextMember(const JsonNode& node, std::u16string_view member,
                                       std::u16string_view context, bool required) {
  const JsonNode* value = JsonNode::find(&node, member);
  if (value == nullptr) {
    if (!required) return std::u16string();
    return Refusal{format(u"{}: no \"{}\"", context, member)};
  }
  if (value->kind != JsonKind::String) return Refusal{format(u"{}: \"{}\" must be text", context, member)};
  // The length is counted in UTF-16 units: 1024 pass, 1025 do not. An optional text may be present
  // and empty.
  if ((required && value->text.empty()) || value->text.size() > kMetricTextMaxLength)
    return Refusal{format(u"{}: \"{}\" must be 1 to {} characters", context, member, kMetricTextMaxLength)};
  return value->text;
}

Checked<double> readNumberMember(const JsonNode& node, std::u16string_view context) {
  if (node.kind == JsonKind::Number) {
    std::string spelling;
    spelling.reserve(node.text.size());
    // A character outside ASCII becomes a question mark, at which from_chars stops, so the end
    // test below refuses the number instead of a narrowed character passing as a digit.
    for (const char16_t unit : node.text) spelling.push_back(unit > 127 ? '?' : static_cast<char>(unit));
    double value = 0;
    const auto [end, status] = std::from_chars(spelling.data(), spelling.data() + spelling.size(), value);
    // The end test refuses a spelling with a rest, such as 12x read as 12; 1e999 fails by its
    // status, as it exceeds the range of a double.
    if (status == std::errc() && end == spelling.data() + spelling.size() && std::isfinite(value))
      return value;
  }
  return Refusal{format(u"{}: a number expected", context)};
}

}  // namespace json

Checked<MetricPolicy> readPolicyMember(const JsonNode& node, std::u16string_view context) {
  const auto index = readMetricWordMember(node, u"policy", context, false, kMetricPolicyWords);
  if (!index) return index.refusal();
  return static_cast<MetricPolicy>(*index);
}

Checked<MetricUnit> readUnitMember(const JsonNode& node, std::u16string_view context) {
  const auto index = readMetricWordMember(node, u"unit", context, true, kMetricUnitWords);
  if (!index) return index.refusal();
  return static_cast<MetricUnit>(*index);
}

std::u16string_view metricPolicyWord(MetricPolicy policy) {
  const auto index = static_cast<std::size_t>(policy);
  return textAtOrFirst(kMetricPolicyWords, index);
}

std::u16string_view metricUnitWord(MetricUnit unit) {
  const auto index = static_cast<std::size_t>(unit);
  return textAtOrFirst(kMetricUnitWords, index);
}

}  // namespace qv
