#include "metrics/definition/MetricJsonMembers.h"

#include <array>
#include <charconv>
#include <cmath>

#include "core/base/Format.h"

namespace qv {
namespace {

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
std::optional<std::size_t> readMetricWordMember(const JsonNode& node, std::u16string_view member,
                                                std::u16string_view context, bool required,
                                                const std::array<std::u16string_view, N>& words,
                                                std::u16string& error) {
  const auto text = json::readTextMember(node, member, context, required, error);
  if (!text) return std::nullopt;
  if (text->empty()) return std::size_t{0};
  const auto index = metricWordIndex(words, *text);
  if (!index) json::noteFirstError(error, format(u"{}: unknown {} \"{}\"", context, member, *text));
  return index;
}

}  // namespace

namespace json {

bool noteFirstError(std::u16string& error, std::u16string message) {
  if (error.empty()) error = std::move(message);
  return false;
}

std::optional<std::u16string> readTextMember(const JsonNode& node, std::u16string_view member,
                                             std::u16string_view context, bool required,
                                             std::u16string& error) {
  const JsonNode* value = JsonNode::find(&node, member);
  if (value == nullptr) {
    if (!required) return std::u16string();
    noteFirstError(error, format(u"{}: no \"{}\"", context, member));
    return std::nullopt;
  }
  if (value->kind != JsonKind::String) {
    noteFirstError(error, format(u"{}: \"{}\" must be text", context, member));
    return std::nullopt;
  }
  if ((required && value->text.empty()) || value->text.size() > kMetricTextMaxLength) {
    noteFirstError(error,
                   format(u"{}: \"{}\" must be 1 to {} characters", context, member, kMetricTextMaxLength));
    return std::nullopt;
  }
  return value->text;
}

std::optional<double> readNumberMember(const JsonNode& node, std::u16string_view context,
                                       std::u16string& error) {
  if (node.kind == JsonKind::Number) {
    std::string spelling;
    spelling.reserve(node.text.size());
    for (const char16_t unit : node.text) spelling.push_back(unit > 127 ? '?' : static_cast<char>(unit));
    double value = 0;
    const auto [end, status] = std::from_chars(spelling.data(), spelling.data() + spelling.size(), value);
    if (status == std::errc() && end == spelling.data() + spelling.size() && std::isfinite(value))
      return value;
  }
  noteFirstError(error, format(u"{}: a number expected", context));
  return std::nullopt;
}

}  // namespace json

std::optional<MetricPolicy> readPolicyMember(const JsonNode& node, std::u16string_view context,
                                             std::u16string& error) {
  const auto index = readMetricWordMember(node, u"policy", context, false, kMetricPolicyWords, error);
  if (!index) return std::nullopt;
  return static_cast<MetricPolicy>(*index);
}

std::optional<MetricUnit> readUnitMember(const JsonNode& node, std::u16string_view context,
                                         std::u16string& error) {
  const auto index = readMetricWordMember(node, u"unit", context, true, kMetricUnitWords, error);
  if (!index) return std::nullopt;
  return static_cast<MetricUnit>(*index);
}

std::u16string_view metricPolicyWord(MetricPolicy policy) {
  const auto index = static_cast<std::size_t>(policy);
  return index < kMetricPolicyWords.size() ? kMetricPolicyWords[index] : kMetricPolicyWords[0];
}

std::u16string_view metricUnitWord(MetricUnit unit) {
  const auto index = static_cast<std::size_t>(unit);
  return index < kMetricUnitWords.size() ? kMetricUnitWords[index] : kMetricUnitWords[0];
}

}  // namespace qv
