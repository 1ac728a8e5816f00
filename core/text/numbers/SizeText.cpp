/*
 * Writes byte counts for people and reads typed sizes back, with 1024 as the step between units in
 * both directions. formatByteSize picks a unit by repeated division and formatMebibytes stays with
 * one unit in integer arithmetic. parseByteSize reads digits, an optional fraction and a unit name
 * that must match the whole rest of the text.
 */
#include "core/text/numbers/SizeText.h"

#include <limits>

#include "core/base/Format.h"
#include "core/text/find/CaseText.h"
#include "core/text/find/CharClass.h"
#include "core/text/numbers/NumberText.h"

namespace qv {

namespace {

constexpr std::uint64_t kKibi = 1024;
constexpr std::u16string_view kUnits[] = {u"KB", u"MB", u"GB", u"TB", u"PB"};
// Together with the first division in formatByteSize these reach the last entry of kUnits; a
// higher limit would index past it.
constexpr int kMostFurtherDivisions = 4;

struct UnitName {
  std::u16string_view name;
  std::uint64_t multiplier;
};
// The empty name makes a bare number a count of bytes. Names are in lower case because
// parseByteSize lowers the typed unit before comparing.
constexpr UnitName kParsedUnits[] = {
    {u"", 1},
    {u"b", 1},
    {u"k", kKibi},
    {u"kb", kKibi},
    {u"kib", kKibi},
    {u"m", kKibi* kKibi},
    {u"mb", kKibi* kKibi},
    {u"mib", kKibi* kKibi},
    {u"g", kKibi* kKibi* kKibi},
    {u"gb", kKibi* kKibi* kKibi},
    {u"gib", kKibi* kKibi* kKibi},
    {u"t", kKibi* kKibi* kKibi* kKibi},
    {u"tb", kKibi* kKibi* kKibi* kKibi},
    {u"tib", kKibi* kKibi* kKibi* kKibi},
};

// Digits beyond these change the result by less than a byte, even for the largest unit.
constexpr std::size_t kMostFractionDigits = 18;

// The whole bytes of "0.<digits>" times the unit, rounded down.
std::uint64_t fractionOf(std::u16string_view digits, std::uint64_t multiplier) {
  unsigned __int128 numerator = 0;
  unsigned __int128 denominator = 1;
  for (const char16_t digit : digits.substr(0, kMostFractionDigits)) {
    numerator = numerator * 10 + static_cast<unsigned>(digit - u'0');
    denominator *= 10;
  }
  // The numerator stays below 10^18 and the largest multiplier is 2^40, so the product fits in 128
  // bits. No digits give 0.
  return static_cast<std::uint64_t>(numerator * multiplier / denominator);
}

}  // namespace

std::u16string formatByteSize(std::uint64_t bytes) {
  if (bytes < kKibi) return format(u"{} B", bytes);
  double value = static_cast<double>(bytes) / kKibi;
  int unit = 0;
  while (value >= kKibi && unit < kMostFurtherDivisions) {
    value /= kKibi;
    ++unit;
  }
  // Fewer decimals as the number grows: 1,536 bytes give "1.50 KB", 15,360 give "15.0 KB" and
  // 153,600 give "150 KB".
  const int decimals = value < 10 ? 2 : value < 100 ? 1 : 0;
  return format(u"{:.{}f} {}", value, decimals, kUnits[unit]);
}

std::u16string formatMebibytes(std::uint64_t bytes) {
  constexpr std::uint64_t kMebi = kKibi * kKibi;
  // Whole and tenths apart, so that no product passes 64 bits.
  std::uint64_t whole = bytes / kMebi;
  // Adding half a unit rounds to the nearest tenth, which can reach 10: one byte less than a
  // mebibyte gives 10 tenths, carried below to "1.0 MiB".
  std::uint64_t tenths = ((bytes % kMebi) * 10 + kMebi / 2) / kMebi;
  if (tenths == 10) {
    ++whole;
    tenths = 0;
  }
  return format(u"{}.{} MiB", whole, tenths);
}

std::optional<std::uint64_t> parseByteSize(std::u16string_view text) {
  std::size_t pos = 0;
  std::uint64_t count = 0;
  if (!readDecimalDigits(text, pos, count)) return std::nullopt;
  std::u16string_view fraction;
  if (pos < text.size() && text[pos] == u'.') {
    const std::size_t start = ++pos;
    while (pos < text.size() && isAsciiDigit(text[pos])) ++pos;
    // A point needs at least one digit after it, so "5." is refused.
    if (pos == start) return std::nullopt;
    fraction = text.substr(start, pos - start);
  }
  const std::u16string unit = toLowerAscii(text.substr(pos));
  for (const auto& candidate : kParsedUnits) {
    if (candidate.name != unit) continue;
    if (count > std::numeric_limits<std::uint64_t>::max() / candidate.multiplier) return std::nullopt;
    const std::uint64_t whole = count * candidate.multiplier;
    // For "1.5k" the whole part is 1,024 and the fraction adds 512, giving 1,536.
    const std::uint64_t part = fractionOf(fraction, candidate.multiplier);
    if (part > std::numeric_limits<std::uint64_t>::max() - whole) return std::nullopt;
    return whole + part;
  }
  return std::nullopt;
}

}  // namespace qv
