#pragma once
// Application-log lines with given times, for the tests of the time index and Go To Time.

#include <cstdint>
#include <string>
#include <vector>

#include "core/time/TimeText.h"
#include "core/time/TimeValue.h"

namespace qv::test {

// "2026-03-01T10:00:00.000Z INFO  [main] record 12 ....\n" (or without the "Z" when `utc` is false),
// padded with dots to about `lineBytes`.
inline std::string timedLine(std::int64_t ticks, std::size_t index, bool utc = true,
                             std::size_t lineBytes = 0) {
  std::string iso = formatIsoUtc(ticks);  // "2026-03-01T10:00:00.000Z"
  if (!utc && !iso.empty() && iso.back() == 'Z') iso.pop_back();
  std::string line = iso + " INFO  [main] record " + std::to_string(index) + " ";
  if (line.size() + 1 < lineBytes) line.append(lineBytes - line.size() - 1, '.');
  return line + "\n";
}

inline std::string timedLog(const std::vector<std::int64_t>& times, bool utc = true,
                            std::size_t lineBytes = 0) {
  std::string out;
  for (std::size_t i = 0; i < times.size(); ++i) out += timedLine(times[i], i, utc, lineBytes);
  return out;
}

inline std::int64_t ticksOf(int year, int month, int day, int hour, int minute, int second, int millis = 0) {
  return *ticksFromParts(year, month, day, hour, minute, second, millis);
}

}  // namespace qv::test
