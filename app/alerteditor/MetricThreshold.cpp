#include "app/alerteditor/MetricThreshold.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace qv::app {
namespace {

struct UnitSuffix {
  std::u16string_view text;
  double factor;
};

constexpr double kKibi = 1'024.0;
constexpr std::array<UnitSuffix, 11> kByteSuffixes{{
    {u"b", 1.0},
    {u"kib", kKibi},
    {u"kb", kKibi},
    {u"mib", kKibi* kKibi},
    {u"mb", kKibi* kKibi},
    {u"gib", kKibi* kKibi* kKibi},
    {u"gb", kKibi* kKibi* kKibi},
    {u"tib", kKibi* kKibi* kKibi* kKibi},
    {u"tb", kKibi* kKibi* kKibi* kKibi},
    {u"pib", kKibi* kKibi* kKibi* kKibi* kKibi},
    {u"pb", kKibi* kKibi* kKibi* kKibi* kKibi},
}};
constexpr std::array<UnitSuffix, 4> kSecondSuffixes{{
    {u"s", 1.0},
    {u"ms", 0.001},
    {u"\u00b5s", 0.000'001},
    {u"min", 60.0},
}};

std::u16string lowered(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return out;
}

bool isBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\u00a0';
}

std::u16string_view trimmed(std::u16string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The factor of a suffix that belongs to the unit; nothing for one that does not.
std::optional<double> suffixFactor(std::u16string_view suffix, MetricUnit unit) {
  const std::u16string text = lowered(trimmed(suffix));
  if (text.empty()) return 1.0;
  const auto findIn = [&text](const auto& table, std::u16string_view tail) -> std::optional<double> {
    for (const UnitSuffix& entry : table)
      if (text == std::u16string(entry.text) + std::u16string(tail)) return entry.factor;
    return std::nullopt;
  };
  switch (unit) {
    case MetricUnit::Percent:
      return text == u"%" ? std::optional<double>(1.0) : std::nullopt;
    case MetricUnit::Bytes:
      return findIn(kByteSuffixes, u"");
    case MetricUnit::BytesPerSecond:
      if (auto factor = findIn(kByteSuffixes, u"/s")) return factor;
      return findIn(kByteSuffixes, u"");
    case MetricUnit::PerSecond:
      return text == u"/s" ? std::optional<double>(1.0) : std::nullopt;
    case MetricUnit::Seconds:
      return findIn(kSecondSuffixes, u"");
    case MetricUnit::Count:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> parseMetricThreshold(std::u16string_view text, MetricUnit unit) {
  text = trimmed(text);
  // The number: digits, one sign, one point, thousands separators as formatMetricValue writes them.
  std::string number;
  std::size_t end = 0;
  for (; end < text.size(); ++end) {
    const char16_t c = text[end];
    if (c == u',') continue;
    if ((c >= u'0' && c <= u'9') || c == u'.' || (end == 0 && (c == u'-' || c == u'+')))
      number += static_cast<char>(c);
    else
      break;
  }
  if (!number.empty() && number.front() == '+') number.erase(0, 1);
  double value = 0;
  const auto [rest, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (number.empty() || error != std::errc() || rest != number.data() + number.size() ||
      !std::isfinite(value))
    return std::nullopt;
  const std::optional<double> factor = suffixFactor(text.substr(end), unit);
  if (!factor) return std::nullopt;
  return value * *factor;
}

std::u16string_view metricUnitSymbol(MetricUnit unit) {
  switch (unit) {
    case MetricUnit::Percent:
      return u"%";
    case MetricUnit::Bytes:
      return u"B";
    case MetricUnit::BytesPerSecond:
      return u"B/s";
    case MetricUnit::PerSecond:
      return u"/s";
    case MetricUnit::Seconds:
      return u"s";
    case MetricUnit::Count:
      return u"";
  }
  return u"";
}

}  // namespace qv::app
