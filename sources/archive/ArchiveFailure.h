#pragma once
// The archive failure kinds kept by every archive reader, their error kinds and their sentences,
// and the limits shared by all archive readers.

#include <cstdint>
#include <string>

#include "core/base/Error.h"

namespace qv {

enum class ArchiveFailure : std::uint8_t {
  None = 0,
  Unsupported = 1,
  Encrypted = 2,
  Damaged = 3,
  SafetyLimit = 4,
  Cancelled = 5,
  Unreadable = 6,
  NotThere = 7,
  ReadersBusy = 8,
  // The archive file under the path is another one than the reading began on.
  Changed = 9,
};

// The context of a ReadersBusy error: a reader found no free place in its pool.
inline constexpr const char* kArchiveReadersBusy = "every archive reader is in use";
// The context of the ShareBusy error of an entry read beyond its decode limit: the decoding moved
// forward, and asking again moves it on.
inline constexpr const char* kArchiveDecodingAhead = "decoding toward the position";

// InvalidData for any value outside 1 to 9.
ErrorKind archiveFailureErrorKind(ArchiveFailure failure);
// The sentence for people, made to follow "…: "; empty outside 1 to 9.
std::u16string archiveErrorText(ArchiveFailure failure);
// Stores `failure` in `out` (when given) and gives {its error kind, 0, context}.
Error archiveFailureError(ArchiveFailure* out, ArchiveFailure failure, const char* context);

struct ArchiveLimits {
  std::uint32_t maxListedEntries = 10'000;
  std::uint64_t maxHeaders = 100'000;
  std::uint32_t maxNameLength = 1'024;
  std::uint64_t maxEntrySize = 68'719'476'736ull;  // 64 GiB
  std::uint32_t maxExpansionRatio = 1'000;
  std::uint64_t windowKeep = 4'194'304;  // 4 MiB
};

}  // namespace qv
