#pragma once
// A document's readers over bytes held in memory: the source, its block cache and a line scanner, kept
// alive together. Small blocks and a small maximum line length make the tests cross block boundaries and
// cut long lines into pieces.

#include <cstdint>
#include <memory>
#include <string>

#include "sources/lines/BlockCache.h"
#include "sources/lines/LineScanner.h"
#include "support/sources/MemorySource.h"

namespace qv::test {

inline constexpr TextEncoding kUtf8Text{EncodingKind::Utf8, 0, false};

struct ScannerFixture {
  explicit ScannerFixture(std::string bytes, std::uint64_t maxLine = 1024, std::uint64_t blockSize = 64,
                          TextEncoding encoding = kUtf8Text)
      : source(std::move(bytes)), cache(&source, blockSize, 4), scanner(cache, maxLine) {
    scanner.reset(encoding, source.size());
  }
  // The writer appended bytes; the scanner sees them.
  void append(std::string_view more) {
    source.append(more);
    scanner.setDataEnd(source.size());
  }

  MemorySource source;
  BlockCache cache;
  LineScanner scanner;
  std::vector<std::uint8_t> scratch;
};

}  // namespace qv::test
