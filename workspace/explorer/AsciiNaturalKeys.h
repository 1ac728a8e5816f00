#pragma once
// Natural-order keys made without the collator for names of printable ASCII characters, which are
// nearly all the names of a large folder of logs. A character stands for its rank in the collator's
// order, a digit run for its number; comparing two such keys with `<` orders the names as the collator
// does. The ranks are read from the collator once, and only when its rules make every printable ASCII
// character one element of its own: a locale that contracts or expands any of them, a case level or
// ignorable punctuation leave the table unusable, and every name then goes to the collator.

#include <unicode/uversion.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

namespace qv {

class AsciiNaturalKeys {
 public:
  // Longer digit runs are left to the collator, which splits very long numbers its own way.
  static constexpr std::size_t kMaxDigitRun = 100;

  // A table that is never usable, for a program without collation data.
  AsciiNaturalKeys() = default;
  // `collator` compares at secondary strength with digit runs as numbers.
  explicit AsciiNaturalKeys(const icu::Collator& collator);

  bool usable() const { return usable_; }

  // The most bytes the key of a name of `length` units takes: a digit run of k digits gives at most
  // k + 2 bytes, and there is at most one run in every two units.
  static constexpr std::size_t maxKeyLength(std::size_t length) { return 2 * length + 2; }
  // Writes the key of `name` at `out`, which has room for maxKeyLength(name.size()) bytes, and gives its
  // length; gives std::string::npos when the table is unusable or the name has a unit outside printable
  // ASCII or a digit run over kMaxDigitRun.
  std::size_t write(char* out, std::string_view name) const { return writeKey(out, name); }
  std::size_t write(char* out, std::u16string_view name) const { return writeKey(out, name); }

 private:
  template <typename Char>
  std::size_t writeKey(char* out, std::basic_string_view<Char> name) const;
  void readRanks(const icu::Collator& collator);

  // Rank of each character from space to tilde, 0 for the digits and for every other unit.
  std::array<std::uint8_t, 128> rank_{};
  // Where numbers fall among the characters.
  std::uint8_t numberRank_ = 0;
  bool usable_ = false;
};

template <typename Char>
std::size_t AsciiNaturalKeys::writeKey(char* out, std::basic_string_view<Char> name) const {
  if (!usable_) return std::string::npos;
  char* next = out;
  const std::size_t size = name.size();
  std::size_t i = 0;
  while (i < size) {
    const auto unit = static_cast<std::uint32_t>(name[i]);
    if (unit - '0' > 9) {
      if (unit >= rank_.size() || rank_[unit] == 0) return std::string::npos;
      *next++ = static_cast<char>(rank_[unit]);
      ++i;
      continue;
    }
    // A number: its count of digits without leading zeros, then those digits, so that a longer number
    // sorts after a shorter one and "007" equals "7" as it does for the collator.
    std::size_t end = i;
    while (end < size && static_cast<std::uint32_t>(name[end]) - '0' <= 9) ++end;
    if (end - i > kMaxDigitRun) return std::string::npos;
    std::size_t first = i;
    while (first < end && name[first] == '0') ++first;
    *next++ = static_cast<char>(numberRank_);
    *next++ = static_cast<char>(end - first);
    for (; first < end; ++first) *next++ = static_cast<char>(name[first]);
    i = end;
  }
  return static_cast<std::size_t>(next - out);
}

}  // namespace qv
