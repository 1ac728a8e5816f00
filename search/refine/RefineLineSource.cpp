/*
 * Reads single lines again at byte offsets that an earlier search stored, giving the line's bytes
 * and its decoded text. A read has three outcomes: true, false for a line that is not there or
 * cannot be read, and an error for a busy source. adopt has to come first, since it stacks the
 * cache on the source and the scanner on the cache; before it, and after close, reads answer
 * false.
 */
#include "search/refine/RefineLineSource.h"

#include <algorithm>
#include <utility>

#include "search/linefinder/LineFinder.h"
#include "sources/archive/BusyRead.h"

namespace qv::scan {
namespace {

// A busy source answers its error, to be read again; any other failure is a line that cannot be read.
Result<bool> unreadOrBusy(const Error& error) {
  if (isBusyRead(error)) return error;
  return false;
}

}  // namespace

void RefineLineSource::adopt(RefineReader reader, std::uint64_t blockBytes, std::uint64_t blocksKept) {
  source = std::move(reader.source);
  cache = std::make_unique<BlockCache>(source.get(), blockBytes, blocksKept);
  scanner = std::make_unique<LineScanner>(*cache, reader.lineLimit);
  dataEnd = scanner->reset(reader.encoding, reader.dataEnd);
  // The format is never null after this, so a caller may dereference it even when the reader
  // brought none.
  format = reader.format ? std::move(reader.format) : std::make_shared<FormatContext>();
  opened = true;
}

void RefineLineSource::close() {
  // Taken down in the opposite order to adopt, because the scanner was built over the cache and
  // the cache over the source's raw pointer.
  scanner.reset();
  cache.reset();
  source.reset();
  format.reset();
  opened = false;
}

bool RefineLineSource::readLine(std::uint64_t lineStart, std::vector<std::uint8_t>& bytes,
                                std::u16string& text, std::vector<std::uint32_t>* offsets,
                                std::uint64_t& contentEnd) {
  const Result<bool> read = readLineOrBusy(lineStart, bytes, text, offsets, contentEnd);
  // A busy source becomes false here, so a caller that wants to try again has to use
  // readLineOrBusy.
  return read && *read;
}

Result<bool> RefineLineSource::readLineOrBusy(std::uint64_t lineStart, std::vector<std::uint8_t>& bytes,
                                              std::u16string& text, std::vector<std::uint32_t>* offsets,
                                              std::uint64_t& contentEnd) {
  if (!opened) return false;
  return readWholeLine(*scanner, dataEnd, lineStart, bytes, text, offsets, contentEnd);
}

Result<bool> readWholeLine(LineScanner& scanner, std::uint64_t dataEnd, std::uint64_t lineStart,
                           std::vector<std::uint8_t>& bytes, std::u16string& text,
                           std::vector<std::uint32_t>* offsets, std::uint64_t& contentEnd, bool* cut) {
  if (cut) *cut = false;
  if (lineStart >= dataEnd) return false;
  auto extent = scanner.lineAt(lineStart);
  if (!extent) return unreadOrBusy(extent.error());
  if (extent->start != lineStart) return false;
  // A line the scanner cuts in pieces is read whole, as the search that found it matched it, unless it
  // is longer than a line is matched at once.
  LineExtent whole = *extent;
  // Equal ends mean that no terminator was found between two pieces. Pieces 0 to 16384 and 16384
  // to 20000, with a terminator at 20000, are joined into one line of 20000 bytes.
  while (whole.nextStart == whole.contentEnd && whole.nextStart < dataEnd) {
    auto next = scanner.lineAt(whole.nextStart);
    if (!next) return unreadOrBusy(next.error());
    if (next->nextStart <= whole.nextStart || next->contentEnd - lineStart > LineFinder::kWholeLineBytes) {
      whole = *extent;
      if (cut) *cut = true;
      break;
    }
    whole.contentEnd = next->contentEnd;
    whole.nextStart = next->nextStart;
  }
  contentEnd = std::min(whole.contentEnd, dataEnd);
  if (auto read = scanner.readBytes(lineStart, contentEnd, bytes); !read) return unreadOrBusy(read.error());
  text.clear();
  if (offsets) offsets->clear();
  decodeLineBytes(scanner.encoding(), bytes, text, offsets);
  return true;
}

}  // namespace qv::scan
