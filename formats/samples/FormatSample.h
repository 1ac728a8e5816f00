#pragma once
// One named sample of a custom format profile: lines taken from a log, with what the profile should
// make of them.

#include <cstdint>
#include <string>

namespace qv {

inline constexpr std::size_t kMaxFormatSamples = 200;
inline constexpr std::size_t kMaxSampleTextLength = 65'536;

struct FormatSample {
  std::u16string name;
  std::u16string text;                // at most kMaxSampleTextLength units
  std::u16string fileName;            // tested by the profile's detection rules; empty = none
  std::u16string expectedType;        // record type id the sample must get; empty = any
  std::uint64_t expectedRecords = 0;  // how many records it must frame into; 0 = any

  friend bool operator==(const FormatSample&, const FormatSample&) = default;
};

}  // namespace qv
