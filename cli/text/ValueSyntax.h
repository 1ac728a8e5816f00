#pragma once
// Times ("24h", "2026-10-03", "2026-10-03T10:00:00Z") and the quoting of one
// argument for a command line the program builds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

struct ParsedTimeValue {
  enum class Kind : std::uint8_t { Duration = 0, Instant = 1, Date = 2 };
  Kind kind = Kind::Duration;
  std::uint64_t durationMs = 0;  // that long ago
  std::int64_t instant = 0;      // 100-ns ticks since 1601 UTC
  std::int32_t year = 0;         // a date means local midnight of that day
  std::int32_t month = 0;
  std::int32_t day = 0;

  friend bool operator==(const ParsedTimeValue&, const ParsedTimeValue&) = default;
};

std::optional<ParsedTimeValue> parseTimeValue(std::u16string_view text);

// The inverse of the usual command-line splitting rules (backslashes doubled before a quote).
std::u16string quoteCommandLineArgument(std::u16string_view argument);

}  // namespace qv
