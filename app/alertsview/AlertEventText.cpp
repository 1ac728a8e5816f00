/*
 * Reads the bytes of an alert's match, or a window around it, and decodes them to text.
 * readAlertEventText() picks the window, fills it from the plain file or through
 * readCompressedLogAt(), and for a whole line then narrows it to the line breaks on either side of
 * the match. Both sources may give fewer bytes than asked, so the later steps go by what was read.
 */
#include "app/alertsview/AlertEventText.h"

#include <fcntl.h>

#include <algorithm>
#include <span>
#include <vector>

#include "core/base/Error.h"
#include "core/system/FileCalls.h"
#include "sources/archive/ArchiveEntrySource.h"
#include "sources/archive/ArchiveKind.h"
#include "sources/file/FileIdentity.h"

namespace qv::app {
namespace {

constexpr const char* kReadContext = "readAlertEventText";

// The code unit at `at`, in the encoding's byte order.
std::uint32_t unitAt(const std::vector<std::uint8_t>& bytes, std::size_t at, const TextEncoding& encoding) {
  // Two-byte encodings need at + 1 inside the vector, which the callers keep by stepping in whole
  // units over a trimmed buffer.
  if (encoding.kind == EncodingKind::Utf16Le) return bytes[at] | (bytes[at + 1] << 8);
  if (encoding.kind == EncodingKind::Utf16Be) return (bytes[at] << 8) | bytes[at + 1];
  return bytes[at];
}

bool isLineBreak(std::uint32_t unit) {
  return unit == u'\n' || unit == u'\r';
}

}  // namespace

Result<std::size_t> readCompressedLogAt(const std::u16string& path, std::uint64_t start,
                                        std::span<std::uint8_t> into) {
  const PathObservation seen = fileIdentityOf(path);
  ArchiveKind kind = ArchiveKind::None;
  uncompressedName(path, &kind);
  // The kind comes from the name alone; without a known one there is no decoder to make.
  if (!seen.exists || !seen.regular || kind == ArchiveKind::None)
    return makeError(ErrorKind::NotFound, kReadContext);
  CompressedMemberRef member;
  member.archivePath = path;
  member.identity = seen.identity;
  member.kind = kind;
  const std::unique_ptr<ArchiveEntrySource> source = makeArchiveEntrySource(member);
  // Set before the first read, so that a far offset cannot start an unbounded decode.
  source->setDecodeLimit(kMaxAlertDecodedBytes);
  std::size_t filled = 0;
  // One readAt() may fill only part of the span; 0 bytes means the end of the text, and what was
  // gathered until then is returned.
  while (filled < into.size()) {
    const Result<std::uint64_t> got = source->readAt(start + filled, into.subspan(filled));
    if (!got) return got.error();
    if (*got == 0) break;
    filled += static_cast<std::size_t>(*got);
  }
  return filled;
}

Result<std::u16string> readAlertEventText(const std::u16string& path, const TextEncoding& encoding,
                                          std::uint64_t offset, std::uint32_t length, bool wholeLine,
                                          bool compressed) {
  // Only a regular file: a FIFO or a device at the old path would wait or read something else.
  if (!fileIdentityOf(path).regular) return makeError(ErrorKind::NotFound, kReadContext);
  const std::uint64_t unit = codeUnitSize(encoding);
  std::uint64_t start = offset;
  // A match of no recorded length is one byte, as when it is selected.
  std::uint64_t size = std::max<std::uint64_t>(length, 1);
  if (wholeLine) {
    // Near the start of the file the window begins at 0 instead of wrapping below it. With
    // two-byte units and offset 7, start becomes 0, then 1, so the match lies 6 bytes in, on a
    // whole unit.
    start = offset >= kAlertLineReachBytes ? offset - kAlertLineReachBytes : 0;
    start += (offset - start) % unit;  // on a code unit boundary, counted from the match
    size = (offset - start) + kAlertLineReachBytes;
  }
  std::vector<std::uint8_t> bytes(size);
  Result<std::size_t> read = std::size_t{0};
  if (compressed) {
    read = readCompressedLogAt(path, start, bytes);
  } else {
    // O_NONBLOCK keeps the open itself from waiting if a FIFO has taken the path since the check
    // above.
    auto file = sys::openFile(path, O_RDONLY | O_NONBLOCK, 0, kReadContext);
    if (!file) return file.error();
    read = sys::readFullyAt(file->get(), bytes.data(), size, start, kReadContext);
  }
  if (!read) return read.error();
  // A last half unit is dropped: 7 bytes of UTF-16 become 6, so unitAt() never reads past the end.
  bytes.resize(*read - *read % unit);
  std::size_t first = 0;
  std::size_t last = bytes.size();
  if (wholeLine) {
    // In a file that has become shorter the match may lie past the bytes read; the scan then
    // starts at their end.
    const std::size_t match = static_cast<std::size_t>(std::min<std::uint64_t>(offset - start, bytes.size()));
    first = match;
    while (first >= unit && !isLineBreak(unitAt(bytes, first - unit, encoding))) first -= unit;
    // The break itself stays out on both sides: in "ab\ncd\n" with the match at 4, first stops at
    // 3 and last at 5, giving "cd".
    last = match;
    while (last + unit <= bytes.size() && !isLineBreak(unitAt(bytes, last, encoding))) last += unit;
  }
  std::u16string text;
  decodeLineBytes(encoding, std::span<const std::uint8_t>(bytes).subspan(first, last - first), text);
  return text;
}

}  // namespace qv::app
