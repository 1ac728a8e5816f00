#pragma once
// What live alert scanning found for one alert in one slice of a document, for the alert engine to take.

#include <cstdint>
#include <string>

#include "core/files/FileIdentity.h"

namespace qv {

struct LiveAlertOccurrence {
  std::uint32_t documentId = 0;
  std::uint64_t generation = 0;
  FileIdentity identity;
  std::uint64_t offset = 0;  // the match in the document's bytes
  std::uint64_t length = 0;
  std::int64_t time = 0;  // system time of the slice
  std::u16string excerpt;
  // Not 0: no match but a record of this many bytes whose fields could not be read, so the alert's
  // condition was never tested on it; `offset` is where the record begins.
  std::uint64_t untestedBytes = 0;
};

struct LiveAlertMatch {
  std::uint32_t alertId = 0;
  LiveAlertOccurrence first;
  LiveAlertOccurrence last;
  std::uint64_t count = 0;
  bool untested = false;  // records the alert could not test, not matches
};

}  // namespace qv
