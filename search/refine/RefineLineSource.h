#pragma once
// A source opened again to read single lines at known offsets: its byte source, a block cache and a
// line scanner over it, and its format. The refine scan and the analysis task read stored hits again
// through it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/Result.h"
#include "formats/profile/FormatContext.h"
#include "search/refine/RefineReader.h"
#include "sources/file/ByteSource.h"
#include "sources/lines/BlockCache.h"
#include "sources/lines/LineScanner.h"

namespace qv::scan {

// The line of `scanner` that starts exactly at `lineStart`, read whole though the scanner cuts it in
// pieces, up to LineFinder::kWholeLineBytes (a longer one is its first piece, and `cut` says so when
// given); decoded into `text`, with the byte offset of each unit in `offsets` when given. False when no
// line starts there or it cannot be read; a busy source answers its error, so that the read can be made
// again.
Result<bool> readWholeLine(LineScanner& scanner, std::uint64_t dataEnd, std::uint64_t lineStart,
                           std::vector<std::uint8_t>& bytes, std::u16string& text,
                           std::vector<std::uint32_t>* offsets, std::uint64_t& contentEnd,
                           bool* cut = nullptr);

struct RefineLineSource {
  std::unique_ptr<ByteSource> source;
  std::unique_ptr<BlockCache> cache;
  std::unique_ptr<LineScanner> scanner;
  std::shared_ptr<const FormatContext> format;
  std::uint64_t dataEnd = 0;
  bool opened = false;

  void adopt(RefineReader reader, std::uint64_t blockBytes, std::uint64_t blocksKept);
  void close();
  // The line that starts exactly at `lineStart`, decoded into `text` (with the byte offset of each unit
  // in `offsets` when given); false when no line starts there or it cannot be read.
  bool readLine(std::uint64_t lineStart, std::vector<std::uint8_t>& bytes, std::u16string& text,
                std::vector<std::uint32_t>* offsets, std::uint64_t& contentEnd);
  // The same, but a busy source (an archive entry whose readers are all in use, or still decoding
  // toward the line) answers its error, so that the read can be made again.
  Result<bool> readLineOrBusy(std::uint64_t lineStart, std::vector<std::uint8_t>& bytes, std::u16string& text,
                              std::vector<std::uint32_t>* offsets, std::uint64_t& contentEnd);
};

}  // namespace qv::scan
