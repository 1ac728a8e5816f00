/*
 * Opens the file, checks that it is still the expected one and that the range fits, guesses its
 * encoding from the first bytes, then reads and decodes the range through a scanner of its own.
 * The size is taken once and bounds everything after it.
 */
#include "documents/records/SourceExcerpt.h"

#include <algorithm>
#include <vector>

#include "documents/records/LineAround.h"
#include "sources/file/FileSource.h"
#include "sources/lines/BlockCache.h"
#include "sources/lines/LineScanner.h"
#include "sources/text/TextEncoding.h"

namespace qv {

namespace {

constexpr std::size_t kDetectionBytes = 8192;
constexpr std::uint64_t kBlockBytes = 65536;
constexpr std::uint64_t kBlockSlots = 4;
constexpr std::uint64_t kMaxLineBytes = 16384;
constexpr std::uint64_t kWholeLineLimit = 16'777'216;
constexpr std::uint64_t kMaxExcerptBytes = 134'217'728;

Result<TextEncoding> detectFileEncoding(FileSource& file) {
  std::vector<std::uint8_t> head(kDetectionBytes);
  auto read = file.readAt(0, head);
  if (!read) return read.error();
  // A file shorter than the buffer must not have the unread zero bytes taken for its content.
  head.resize(*read);
  return guessEncoding(head, {}, kAnsiCodePage);
}

}  // namespace

Result<SourceExcerpt> readSourceExcerpt(std::u16string_view path, const std::optional<FileIdentity>& identity,
                                        std::uint64_t start, std::uint64_t end, bool wholeLine) {
  auto file = FileSource::open(path);
  if (!file) return file.error();
  if (identity) {
    auto actual = (*file)->identity();
    if (!actual) return actual.error();
    if (!compareIdentity(*actual, *identity))
      return makeError(ErrorKind::FileChanged, "readSourceExcerpt: another file");
  }
  auto size = (*file)->size();
  if (!size) return size.error();
  // Both offsets may equal the size, so an empty range at the end of the file passes.
  if (start > *size || end > *size || end < start)
    return makeError(ErrorKind::FileChanged, "readSourceExcerpt: past the end");

  auto encoding = detectFileEncoding(**file);
  if (!encoding) return encoding.error();
  BlockCache cache(file->get(), kBlockBytes, kBlockSlots);
  LineScanner scanner(cache, kMaxLineBytes);
  scanner.reset(*encoding, *size);

  if (wholeLine) {
    auto line = findLineAround(scanner, start, kWholeLineLimit);
    if (!line) return line.error();
    if (!*line) return makeError(ErrorKind::InvalidData, "readSourceExcerpt: line longer than the budget");
    // The line replaces the caller's range, without its terminator; the given `end` has only had
    // to pass the check above.
    start = (*line)->start;
    end = (*line)->contentEnd;
  }
  // Bytes before the data start are left out: with data from 3, the range 0 to 2 becomes 3 to 3.
  // Raising `end` too keeps the unsigned subtraction below from wrapping.
  start = std::max(start, scanner.dataStart());
  end = std::max(end, start);
  if (end - start > kMaxExcerptBytes)
    return makeError(ErrorKind::InvalidData, "readSourceExcerpt: larger than the limit");

  SourceExcerpt excerpt{{}, start, end};
  std::vector<std::uint8_t> bytes;
  if (auto read = scanner.readBytes(start, end, bytes); !read) return read.error();
  decodeLineBytes(*encoding, bytes, excerpt.text);
  return excerpt;
}

}  // namespace qv
