#pragma once
// What both sides of the ZIP code hold a member name and a time to.

#include <cstdint>
#include <string_view>

namespace qv {

// A name that extracts below the target folder on any system: 1-512 bytes of whole UTF-8 sequences,
// '/'-separated non-empty segments other than "." and "..", no control bytes and none of "*:<>?\|.
bool isSafeZipEntryName(std::string_view utf8);

struct DosDateTime {
  std::uint16_t time = 0;
  std::uint16_t date = 0;
};

// The DOS fields of a local time given as 100-ns ticks since 1601-01-01; before 1980 it is
// 1980-01-01 00:00:00, and a year after 2107 keeps its month and day with year field 127.
DosDateTime dosDateTime(std::int64_t localTicks);

}  // namespace qv
