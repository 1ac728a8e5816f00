#pragma once
// A page of a sequence search's sequences, with their members' texts looked up.

#include <cstdint>
#include <string>
#include <vector>

#include "search/scan/ResultEntry.h"
#include "search/scan/SourceRecord.h"

namespace qv {

struct SequencePageEntry {
  std::uint64_t index = 0;  // among the session's sequences
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::vector<std::u16string> keys;
  std::vector<ResultEntry> members;  // each `index` is the member's place among the stored hits
};

struct SequencePage {
  static constexpr std::uint64_t kMaxSequences = 1'000;

  std::uint64_t session = 0;
  std::uint64_t offset = 0;
  std::uint64_t total = 0;
  std::vector<SourceRecord> sources;
  std::vector<SequencePageEntry> sequences;
};

}  // namespace qv
