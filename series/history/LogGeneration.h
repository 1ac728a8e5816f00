#pragma once
// One generation of a rotating log: a file name, with what its name says of its place in the history.

#include <cstdint>
#include <string>

#include "sources/archive/ArchiveKind.h"

namespace qv {

struct LogGeneration {
  std::u16string name;  // as the folder lists it, compression suffix included
  ArchiveKind compression = ArchiveKind::None;
  std::uint64_t number = 0;  // numbered histories: N of base.N, 0 for the base itself
  std::int32_t day = 0;      // dated histories: days since 1970-01-01
  std::int32_t secondOfDay = -1;
  std::uint64_t counter = 0;
  bool isLogItself = false;  // the scanned log's own name, compression suffix removed
  bool isCurrent = false;    // the fixed current name a dated pattern implies; always the last
};

}  // namespace qv
