#pragma once
// What the sparse time index of a document is made of: the key it belongs to, its blocks (consecutive
// byte ranges with the range of record times seen in each) and what lies after the last block.

#include <cstdint>
#include <optional>

#include "core/time/TimeValue.h"
#include "sources/text/TextEncoding.h"

namespace qv {

// Any change of one word makes the index start again.
struct TimeKey {
  std::uint64_t generation = 0;
  std::uint64_t formatRevision = 0;
  std::uint64_t formatIdentity = 0;     // the format context object the times were read with
  std::uint64_t encodingSignature = 0;  // see encodingSignatureOf
  std::uint64_t lineLimit = 0;
  std::uint64_t dataStart = 0;

  friend bool operator==(const TimeKey&, const TimeKey&) = default;
};

// The encoding kind shifted left by 24 bits, exclusive-or the code page.
inline std::uint64_t encodingSignatureOf(const TextEncoding& encoding) {
  return (static_cast<std::uint64_t>(encoding.kind) << 24) ^ encoding.codePage;
}

// Times of kind instant (UTC) and local (wall clock) are summarized apart; a minimum and maximum mean
// something only while their count is not 0.
struct TimeIndexBlock {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  std::int64_t minUtc = 0;
  std::int64_t maxUtc = 0;
  std::int64_t minLocal = 0;
  std::int64_t maxLocal = 0;
  std::uint64_t countUtc = 0;
  std::uint64_t countLocal = 0;
  std::uint64_t countOther = 0;  // records with no time or a time of day only

  // Counts one record's time by its kind.
  void addTime(const RecordTime& time);
  // Takes in `other`'s times and counts and its end.
  void merge(const TimeIndexBlock& other);
  bool hasTimes() const { return countUtc != 0 || countLocal != 0; }

  friend bool operator==(const TimeIndexBlock&, const TimeIndexBlock&) = default;
};
static_assert(sizeof(TimeIndexBlock) == 72);

inline constexpr std::uint64_t kNoPosition = ~0ull;

// A record the index knows by where it begins and its time.
struct RecordAt {
  std::uint64_t position = 0;
  RecordTime time;

  friend bool operator==(const RecordAt&, const RecordAt&) = default;
};

struct TimeTailRecord {
  std::uint64_t position = kNoPosition;  // where the last block ends
  RecordTime time;                       // of the record that starts there
  bool hasRecord = false;
  std::uint64_t dataEnd = 0;           // what the reader had seen
  std::optional<RecordAt> incomplete;  // an unfinished last record

  friend bool operator==(const TimeTailRecord&, const TimeTailRecord&) = default;
};

}  // namespace qv
