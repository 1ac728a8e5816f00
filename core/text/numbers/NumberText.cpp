/*
 * Writes and reads unsigned decimals by plain arithmetic on ASCII digits. Division yields the
 * lowest digit first, so formatThousands fills its buffer from the end and appendDecimal reads its
 * own backwards. Parsing goes through multiplyAdd, which refuses an overflow before it happens.
 */
#include "core/text/numbers/NumberText.h"

#include <limits>

#include "core/text/find/CharClass.h"

namespace qv {

namespace {}  // namespace

std::u16string formatThousands(std::uint64_t value) {
  char16_t buffer[32];  // 20 digits and 6 separators at most
  std::size_t pos = sizeof buffer / sizeof buffer[0];
  int digits = 0;
  // Runs at least once, so 0 gives "0". For 1234 the buffer receives 4, 3, 2, the comma and then
  // 1.
  do {
    if (digits > 0 && digits % 3 == 0) buffer[--pos] = u',';
    buffer[--pos] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
    ++digits;
  } while (value != 0);
  return std::u16string(buffer + pos, buffer + sizeof buffer / sizeof buffer[0]);
}

void appendDecimal(std::u16string& out, std::uint64_t value, std::size_t minDigits) {
  char16_t digits[20];  // the largest 64-bit value has 20
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (minDigits > count) out.append(minDigits - count, u'0');
  while (count > 0) out.push_back(digits[--count]);
}

bool multiplyAdd(std::uint64_t& value, std::uint64_t factor, std::uint64_t addend) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // Dividing keeps the test itself from overflowing. With factor 10, the value 1844674407370955161
  // passes with addend 5, which gives the 64-bit maximum, and is refused with addend 6.
  if (factor != 0 && value > (kMax - addend) / factor) return false;
  value = value * factor + addend;
  return true;
}

bool readDecimalDigits(std::u16string_view text, std::size_t& pos, std::uint64_t& value) {
  const std::size_t start = pos;
  std::uint64_t result = 0;
  while (pos < text.size() && isAsciiDigit(text[pos])) {
    // On overflow `pos` stays at the digit that did not fit and the caller's value is untouched.
    if (!multiplyAdd(result, 10, static_cast<std::uint64_t>(text[pos] - u'0'))) return false;
    ++pos;
  }
  value = result;
  return pos > start;
}

std::optional<std::uint64_t> parseDecimalU64(std::u16string_view text) {
  std::size_t pos = 0;
  std::uint64_t value = 0;
  if (!readDecimalDigits(text, pos, value) || pos != text.size()) return std::nullopt;
  return value;
}

std::u16string_view boolText(bool value) {
  return value ? u"true" : u"false";
}

}  // namespace qv
