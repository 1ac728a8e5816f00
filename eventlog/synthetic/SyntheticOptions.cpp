/*
 * Reads generator settings out of a channel name, as in the name followed by /rate=2.5/burst=10.
 * Each segment is split at its first equals sign, its value is checked as a number and then stored
 * under its key. One bad segment rejects the whole name, so no half-read settings come out.
 */
#include "eventlog/synthetic/SyntheticOptions.h"

#include <charconv>
#include <cmath>
#include <string>

#include "core/text/find/CaseText.h"

namespace qv {
namespace {

constexpr double kMaxSyntheticValue = 1'000'000'000'000.0;
constexpr std::uint32_t kMaxSynthetic32 = 4'000'000'000u;

std::optional<double> syntheticValue(std::u16string_view text) {
  if (text.empty()) return std::nullopt;
  std::string ascii;
  for (char16_t c : text) {
    // A cast to char would keep the low byte only and turn U+0131 into the digit 1.
    if (c > 0x7F) return std::nullopt;
    ascii += static_cast<char>(c);
  }
  double value = 0;
  const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  // The whole text must be used up: 1e3 is 1000, but 5ms is refused.
  if (error != std::errc() || end != ascii.data() + ascii.size()) return std::nullopt;
  if (!(value >= 0 && value <= kMaxSyntheticValue)) return std::nullopt;  // NaN fails too
  return value;
}

std::uint64_t whole64(double value) {
  // The range check in syntheticValue keeps the value within what the cast can hold; 2.9 becomes
  // 2.
  return static_cast<std::uint64_t>(std::floor(value));
}

std::uint32_t whole32(double value) {
  const std::uint64_t whole = whole64(value);
  // Caps instead of wrapping: 5,000,000,000 becomes 4,000,000,000.
  return static_cast<std::uint32_t>(whole > kMaxSynthetic32 ? kMaxSynthetic32 : whole);
}

bool applySyntheticSetting(SyntheticOptions& options, std::u16string_view key, double value) {
  if (key == u"rate")
    options.rate = value;
  else if (key == u"burst")
    options.burst = whole64(value);
  else if (key == u"history")
    options.history = whole64(value);
  else if (key == u"log-capacity")
    options.logCapacity = whole64(value);
  else if (key == u"render-us")
    options.renderUs = whole32(value);
  else if (key == u"message-us")
    options.messageUs = whole32(value);
  else if (key == u"message-chars")
    options.messageChars = whole32(value);
  else if (key == u"fail-every")
    options.failEvery = whole32(value);
  else if (key == u"gone-every")
    options.goneEvery = whole32(value);
  else if (key == u"providers")
    options.providers = whole32(value);
  else if (key == u"age-ms")
    options.ageMs = whole32(value);
  else if (key == u"subscribe-fails")
    options.subscribeFails = value != 0;
  else if (key == u"access-denied")
    options.accessDenied = value != 0;
  else
    return false;
  return true;
}

}  // namespace

std::optional<SyntheticOptions> parseSyntheticSpec(std::u16string_view channelName) {
  // The prefix ignores case, the keys do not. With nothing after it, the defaults apply.
  if (!startsWithNoCase(channelName, kSyntheticChannelName)) return std::nullopt;
  std::u16string_view rest = channelName.substr(kSyntheticChannelName.size());
  SyntheticOptions options;
  while (!rest.empty()) {
    if (rest.front() != u'/') return std::nullopt;
    rest.remove_prefix(1);
    const std::size_t end = rest.find(u'/');
    const std::u16string_view segment = rest.substr(0, end);
    // Keeps the slash at the front for the next round's check. A trailing slash leaves an empty
    // segment, which has no equals sign and fails.
    rest = end == std::u16string_view::npos ? std::u16string_view{} : rest.substr(end);
    const std::size_t equals = segment.find(u'=');
    if (equals == std::u16string_view::npos) return std::nullopt;
    const auto value = syntheticValue(segment.substr(equals + 1));
    if (!value || !applySyntheticSetting(options, segment.substr(0, equals), *value)) return std::nullopt;
  }
  return options;
}

}  // namespace qv
