#pragma once
// How a file read outside a tab is probed and read: the workspace's defaults for opening a file, so
// that a search reads it as its tab would.

#include <cstdint>

#include "formats/probe/SourceProbe.h"

namespace qv::scan {

struct FolderOpenOptions {
  ProbeOptions probe;
  std::uint64_t lineLimit = 16'384;
};

}  // namespace qv::scan
