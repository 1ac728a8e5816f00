#pragma once
// The counters every scan step adds to, by index; the session sums them.

#include <array>
#include <cstdint>

namespace qv::scan {

enum class Counter : std::uint8_t {
  bytesSearched = 0,
  linesSearched,
  recordsSearched,
  matches,
  linesOverRegexLimit,
  recordsCutUndecided,
  undatedRecords,
  eventsWithoutMessage,
  parentResultsUnchecked,
  bytesOutsideWindow,
  linesPrefiltered,
  folders,
  filesListed,
  files,
  filesOtherFormat,
  binaryFiles,
  unreadableFiles,
  compressedCopies,
  archives,
  archivesOff,
  compressedLogsOff,
  archiveEntriesListed,
  archiveEntries,
  compressedBytesRead,
  decodedBytes,
  // Records whose first line is longer than the framing limits allow (or could not be read whole): their
  // fields are not known.
  recordsTooLargeForFields,
};

inline constexpr std::size_t kCounterCount = 26;

struct ScanCounters {
  std::array<std::uint64_t, kCounterCount> values{};

  std::uint64_t& operator[](Counter c) { return values[static_cast<std::size_t>(c)]; }
  std::uint64_t operator[](Counter c) const { return values[static_cast<std::size_t>(c)]; }
};

// The sequence counters, in order; `comparisons` is the assembly's own and never merged from scans.
struct SequenceCounters {
  std::uint64_t candidates = 0;
  std::uint64_t firstStepItems = 0;
  std::uint64_t comparisons = 0;
  std::uint64_t undatedItems = 0;
  std::uint64_t keylessItems = 0;
  std::uint64_t recordsOutsideWindows = 0;
};

}  // namespace qv::scan
