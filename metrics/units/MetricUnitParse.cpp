#include "metrics/units/MetricUnitParse.h"

#include <charconv>
#include <cmath>
#include <span>
#include <string>

#include "core/text/find/CaseText.h"
#include "core/text/find/CharClass.h"

namespace qv {
namespace {

struct UnitSuffix {
  std::u16string_view text;
  double factor;
};

// Decimal prefixes are decimal and binary ones binary, so "10 MB" is not "10 MiB".
constexpr UnitSuffix kByteSuffixes[] = {
    {u"", 1.0},     {u"B", 1.0},
    {u"byte", 1.0}, {u"bytes", 1.0},
    {u"KB", 1e3},   {u"KiB", 1024.0},
    {u"MB", 1e6},   {u"MiB", 1048576.0},
    {u"GB", 1e9},   {u"GiB", 1073741824.0},
    {u"TB", 1e12},  {u"TiB", 1099511627776.0},
};
constexpr UnitSuffix kSecondSuffixes[] = {
    {u"", 1.0},     {u"s", 1.0}, {u"sec", 1.0}, {u"ms", 0.001}, {u"us", 0.000001}, {u"\u00b5s", 0.000001},
    {u"min", 60.0},
};
constexpr UnitSuffix kPercentSuffixes[] = {{u"", 1.0}, {u"%", 1.0}};
constexpr UnitSuffix kRateSuffixes[] = {{u"", 1.0}, {u"/s", 1.0}, {u"/sec", 1.0}};
constexpr UnitSuffix kCountSuffixes[] = {{u"", 1.0}};

bool isBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u00a0';
}

std::u16string_view trimmedStart(std::u16string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::u16string_view trimmed(std::u16string_view text) {
  text = trimmedStart(text);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool endsWithNoCase(std::u16string_view text, std::u16string_view tail) {
  return text.size() >= tail.size() && equalsIgnoreCase(text.substr(text.size() - tail.size()), tail);
}

std::span<const UnitSuffix> suffixesOf(MetricUnit unit) {
  switch (unit) {
    case MetricUnit::Count:
      return kCountSuffixes;
    case MetricUnit::Percent:
      return kPercentSuffixes;
    case MetricUnit::Bytes:
    case MetricUnit::BytesPerSecond:
      return kByteSuffixes;
    case MetricUnit::PerSecond:
      return kRateSuffixes;
    case MetricUnit::Seconds:
      return kSecondSuffixes;
  }
  return {};
}

// Reads the sign, the digits (with "," between groups of three) and the fraction at the start of
// `text` into `number`; returns where the number ends, or nothing when it is malformed.
std::optional<std::size_t> readNumber(std::u16string_view text, std::string& number) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
    if (text[at] == u'-') number += '-';
    ++at;
  }
  std::size_t digits = 0;
  std::size_t group = 0;  // digits since the last ","
  bool grouped = false;
  for (; at < text.size(); ++at) {
    const char16_t c = text[at];
    if (isAsciiDigit(c)) {
      number += static_cast<char>(c);
      ++digits;
      ++group;
    } else if (c == u',') {
      if (group == 0 || (grouped && group != 3)) return std::nullopt;
      grouped = true;
      group = 0;
    } else {
      break;
    }
  }
  if (digits == 0 || (grouped && group != 3)) return std::nullopt;
  if (at < text.size() && text[at] == u'.') {
    number += '.';
    ++at;
    const std::size_t fractionStart = at;
    for (; at < text.size() && isAsciiDigit(text[at]); ++at) number += static_cast<char>(text[at]);
    if (at == fractionStart) return std::nullopt;
  }
  return at;
}

}  // namespace

std::optional<double> parseMetricUnit(std::u16string_view text, MetricUnit unit) {
  text = trimmed(text);
  std::string number;
  const std::optional<std::size_t> end = readNumber(text, number);
  if (!end) return std::nullopt;
  double value = 0;
  const auto [rest, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || rest != number.data() + number.size() || !std::isfinite(value))
    return std::nullopt;
  std::u16string_view suffix = trimmedStart(text.substr(*end));
  if (unit == MetricUnit::BytesPerSecond) {
    if (endsWithNoCase(suffix, u"/s"))
      suffix.remove_suffix(2);
    else if (endsWithNoCase(suffix, u"/sec"))
      suffix.remove_suffix(4);
    suffix = trimmed(suffix);
  }
  for (const UnitSuffix& entry : suffixesOf(unit))
    if (equalsIgnoreCase(suffix, entry.text)) return value * entry.factor;
  return std::nullopt;
}

std::optional<double> parseMetricThreshold(std::u16string_view text, const MetricDefinition& counter) {
  if (counter.scale != 1.0)
    if (const std::optional<double> bare = parseMetricUnit(text, MetricUnit::Count))
      return *bare * counter.scale;
  return parseMetricUnit(text, counter.unit);
}

}  // namespace qv
