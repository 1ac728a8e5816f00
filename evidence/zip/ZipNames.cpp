/*
 * Checks member names and packs local times into the two 16-bit DOS fields. A name passes on
 * length, UTF-8 sequence shape, path segments and single bytes, in that order; a time is split
 * into whole days, which become a calendar date, and the seconds left over.
 */
#include "evidence/zip/ZipNames.h"

#include <algorithm>

namespace qv {
namespace {

constexpr std::size_t kMaxNameBytes = 512;
constexpr std::string_view kRefusedBytes = "\"*:<>?\\|";
constexpr std::int64_t kDosTicksPerDay = 864'000'000'000;
constexpr std::int64_t kDosTicksPerSecond = 10'000'000;
// Days from 0000-03-01 to 1601-01-01 in the proleptic Gregorian calendar.
constexpr std::int64_t kDaysTo1601 = 584'694;

bool wholeUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    if (lead < 0x80)
      length = 1;
    else if (lead >= 0xC0 && lead <= 0xDF)
      length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
      length = 3;
    else if (lead >= 0xF0 && lead <= 0xF7)
      length = 4;
    else
      return false;
    // Checked before the loop below, which would otherwise read past the end of a name cut inside
    // a sequence.
    if (i + length > bytes.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if (next < 0x80 || next > 0xBF) return false;
    }
    i += length;
  }
  return true;
}

bool safeSegments(std::string_view name) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = name.find('/', start);
    const std::string_view segment =
        name.substr(start, slash == std::string_view::npos ? slash : slash - start);
    // A leading, trailing or doubled slash gives an empty segment, so "/a", "a/" and "a//b" are
    // all refused.
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

struct DosCivilDate {
  std::int64_t year;
  int month;
  int day;
};

// The era method: day 0 is 0000-03-01, 400-year eras of 146,097 days.
DosCivilDate dosCivilFromDays(std::int64_t daysSince1601) {
  const std::int64_t z = daysSince1601 + kDaysTo1601;
  const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
  const std::int64_t dayOfEra = z - era * 146'097;
  // The terms take out the leap days so that 365 divides evenly. On an era's last day, 146096 -
  // 100 + 4 - 1 = 145999 gives year 399; without the last term it would be 400.
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146'096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months count from March, which puts the leap day last. Day 31 gives mp 1 and day 1, April 1;
  // day 306 gives mp 10, January 1 of the next calendar year.
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const auto day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const auto month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

}  // namespace

bool isSafeZipEntryName(std::string_view utf8) {
  if (utf8.empty() || utf8.size() > kMaxNameBytes || !wholeUtf8(utf8)) return false;
  if (!safeSegments(utf8)) return false;
  return std::none_of(utf8.begin(), utf8.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || kRefusedBytes.find(c) != std::string_view::npos;
  });
}

DosDateTime dosDateTime(std::int64_t localTicks) {
  const std::int64_t days = localTicks / kDosTicksPerDay;
  const DosCivilDate date = dosCivilFromDays(days);
  if (date.year < 1980) return {0, 0x0021};
  const std::int64_t seconds = localTicks / kDosTicksPerSecond - days * 86'400;
  const auto hour = static_cast<int>(seconds / 3600);
  const auto minute = static_cast<int>(seconds / 60 % 60);
  const auto second = static_cast<int>(seconds % 60);
  const auto year = static_cast<int>(std::min<std::int64_t>(date.year, 2107));
  // Seconds are kept in steps of two: 13:45:31 becomes 26624 + 1440 + 15 = 28079, which reads back
  // as 13:45:30.
  return {static_cast<std::uint16_t>(hour * 2048 + minute * 32 + second / 2),
          static_cast<std::uint16_t>((year - 1980) * 512 + date.month * 32 + date.day)};
}

}  // namespace qv
