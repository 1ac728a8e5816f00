#pragma once
// How a searched source's bytes are stored, as the scope inventory and the AI tools name it.

#include <cstdint>
#include <string_view>

#include "sources/archive/ArchiveKind.h"

namespace qv {

enum class StorageKind : std::uint8_t {
  plainFile = 0,
  gzipStream,
  zstdStream,
  zipEntry,
  tarEntry,
  rarEntry,
  sevenZipEntry,
  xzStream,
  bzip2Stream,
  lz4Stream,
};

// "plainFile", "gzipStream" … "lz4Stream".
std::u16string_view storageKindName(StorageKind kind);
// The tar family gives tarEntry; no archive kind gives plainFile.
StorageKind storageKindOfArchive(ArchiveKind kind);

}  // namespace qv
