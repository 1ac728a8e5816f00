#pragma once
// A saved results file in memory: its header line, the table of sources, one record per result line
// and one per sequence line. The file refers to log records by position and never holds the logs.

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/time/TimeValue.h"
#include "search/definition/SearchDefinition.h"

namespace qv {

inline constexpr std::u16string_view kSavedResultsKind = u"varnek.results";
inline constexpr std::uint64_t kSavedResultsSchemaVersion = 1;
inline constexpr std::u16string_view kSavedResultsModeReference = u"reference";
inline constexpr std::uint32_t kSavedResultNoSequence = std::numeric_limits<std::uint32_t>::max();
// The file identity as the file keeps it: the volume as a little-endian number, then the 16-byte id.
using SavedIdentityBytes = std::array<std::uint8_t, 24>;

struct SavedResultsSource {
  std::u16string name;
  std::u16string uri;  // a path, an archive member reference, or an event-log address
  bool event = false;  // then there is no identity and no end
  SavedIdentityBytes identity{};
  std::uint64_t end = 0;  // bytes searched
  std::u16string format;
  std::uint32_t scopes = 0;

  friend bool operator==(const SavedResultsSource&, const SavedResultsSource&) = default;
};

struct SavedResultsHeader {
  std::u16string mode{kSavedResultsModeReference};
  std::u16string name;
  std::int64_t savedUtc = 0;
  SearchDefinition definition;
  std::u16string savedSearchId;
  std::uint32_t savedSearchVersion = 0;
  std::uint64_t sessionId = 0;
  std::uint64_t parent = 0;
  std::u16string state;  // "completed", "incomplete", "cancelled" or "failed"
  std::u16string message;
  std::u16string summary;
  std::int64_t startedUtc = 0;
  std::int64_t completedUtc = 0;
  std::uint64_t matches = 0;
  std::uint64_t stored = 0;
  bool truncated = false;
  std::uint32_t steps = 0;  // 0 for a search of records
  std::uint64_t sequences = 0;
  std::vector<SavedResultsSource> sources;

  friend bool operator==(const SavedResultsHeader&, const SavedResultsHeader&) = default;
};

struct SavedResult {
  std::uint32_t s = 0;
  std::uint64_t b = 0;
  std::uint64_t e = 0;
  std::uint64_t l = 0;
  std::uint64_t r = 0;
  std::uint64_t id = 0;
  std::uint64_t seq = 0;
  std::uint8_t f = 0;
  std::uint32_t fb = 0;
  std::uint32_t fe = 0;
  bool m = true;
  TimeKind tk = TimeKind::none;
  std::int64_t tv = 0;
  std::u16string p;
  std::u16string x;
  std::uint32_t g = kSavedResultNoSequence;
  std::uint8_t k = 0;

  friend bool operator==(const SavedResult&, const SavedResult&) = default;
};

struct SavedSequence {
  std::uint32_t q = 0;
  std::int64_t t0 = 0;
  std::int64_t t1 = 0;
  std::vector<std::u16string> c;  // at most 4

  friend bool operator==(const SavedSequence&, const SavedSequence&) = default;
};

}  // namespace qv
