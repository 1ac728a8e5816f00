/*
 * Scans a long line once, piece by piece, and records checkpoints from which any part can later be
 * decoded alone. The build carries unit, column and code point counts across pieces, so each
 * checkpoint holds totals for the whole line; with wrapping it also feeds the tab-expanded text to
 * the row cutter. The lookups binary-search the checkpoints by column or byte offset and decode
 * from the one found up to a later one. They rely on the checkpoint list being sorted, never empty
 * and starting at zero, and on the file's bytes being those the build read.
 */
#include "documents/layout/RowLayout.h"

#include <algorithm>

#include "core/text/find/CharClass.h"
#include "core/text/utf/Utf8Bytes.h"
#include "documents/layout/WrapRowStarts.h"
#include "sources/text/CodePageConverter.h"
#include "sources/text/TextEncoding.h"

namespace qv {

namespace {

// Segments reach this many checkpoints before and after the one holding the target.
constexpr std::size_t kCheckpointsBefore = 2;
// Counted from the holding checkpoint and exclusive: checkpoint 7 decodes from 5 up to 10, five
// spans of about 1,024 units.
constexpr std::size_t kCheckpointsAfter = 3;

// Where a piece of more than kPieceBytes may end without splitting a character; nothing when the
// encoding has no such place and the rest of the line must be one piece.
std::optional<std::size_t> safeCut(const TextEncoding& encoding, const std::vector<std::uint8_t>& bytes) {
  // The caller passes more than kPieceBytes bytes, so the byte at the cut exists.
  constexpr std::size_t kCut = RowLayout::kPieceBytes;
  switch (encoding.kind) {
    case EncodingKind::Utf8:
      // A UTF-8 character has at most three continuation bytes, so its first byte is at the cut or
      // up to three before it. If a three-byte character starts at 65,535, the cut moves there.
      // Four continuation bytes in a row are malformed, and the plain cut is as good as another.
      for (std::size_t cut = kCut; cut + 3 >= kCut; --cut) {
        if (!isUtf8Continuation(bytes[cut])) return cut;
      }
      return kCut;
    case EncodingKind::Utf16Le:
    case EncodingKind::Utf16Be: {
      if (bytes.size() < kCut + 2) return kCut;
      const bool le = encoding.kind == EncodingKind::Utf16Le;
      const auto unitAt = [&](std::size_t at) {
        return static_cast<char16_t>(le ? bytes[at] | (bytes[at + 1] << 8)
                                        : (bytes[at] << 8) | bytes[at + 1]);
      };
      // Cuts before the high surrogate so that the pair is decoded together in the next piece.
      if (isLowSurrogate(unitAt(kCut)) && isHighSurrogate(unitAt(kCut - 2))) return kCut - 2;
      return kCut;
    }
    case EncodingKind::CodePage:
      // In a multi-byte code page a byte alone does not tell whether it starts a character, so no
      // cut is offered.
      if (!isMultiByteCodePage(encoding.codePage)) return kCut;
      break;
  }
  return std::nullopt;
}

std::uint32_t tabStop(std::uint32_t tabWidth) {
  // Keeps the division in columnAfter from dividing by zero.
  return std::max<std::uint32_t>(tabWidth, 1);
}

}  // namespace

void appendExpanded(std::u16string_view text, std::uint32_t column, std::uint32_t tabWidth,
                    std::u16string& out) {
  for (const char16_t unit : text) {
    const std::uint32_t next = columnAfter(unit, column, tabWidth);
    if (unit == u'\t') {
      // One unit goes out for each column, so an index into the expanded text is also a display
      // column; the row starts depend on this.
      out.append(next - column, u' ');
    } else {
      out.push_back(unit);
    }
    column = next;
  }
}

std::uint32_t columnAfter(char16_t unit, std::uint32_t column, std::uint32_t tabWidth) {
  if (unit != u'\t') return column + 1;
  const std::uint32_t stop = tabStop(tabWidth);
  // A tab takes at least one column: with width 4, column 5 goes to 8, and column 4 also goes to
  // 8.
  return (column / stop + 1) * stop;
}

Result<std::shared_ptr<RowLayout>> RowLayout::build(LineScanner& scanner, const LineExtent& line,
                                                    std::uint32_t tabWidth, const RowWrap& wrap,
                                                    RowLayoutScratch& scratch) {
  // Checkpoints store 32-bit offsets. The first test keeps the unsigned subtraction from wrapping.
  if (line.contentEnd < line.start || line.contentEnd - line.start > 0xFFFF'FFFFull) {
    return makeError(ErrorKind::LimitExceeded, "RowLayout::build: line longer than 4 GiB");
  }
  auto layout = std::make_shared<RowLayout>();
  layout->lineStart = line.start;
  layout->lineEnd = line.contentEnd;
  layout->nextLine = line.nextStart;
  layout->textEnd = line.contentEnd;
  layout->tabWidth = tabWidth;
  layout->wrap = wrap;
  // The row cutter appends only the starts of later rows, so the first is entered here.
  if (wrap.columns != 0) layout->rowStarts.push_back(0);
  scratch.expanded.clear();
  std::uint32_t expandedBase = 0;  // where scratch.expanded begins in the line's display text
  // Only a line that runs to the end of the data without a terminator can end in a character whose
  // remaining bytes have yet to arrive.
  const bool unterminatedAtEnd = line.nextStart == line.contentEnd && line.contentEnd >= scanner.dataEnd();

  std::uint32_t unitIndex = 0;
  std::uint32_t column = 0;
  std::uint32_t codePoints = 0;
  for (std::uint64_t offset = line.start; offset < line.contentEnd;) {
    const std::uint64_t wanted = std::min(kPieceReadBytes, line.contentEnd - offset);
    if (const Status read = scanner.readBytes(offset, offset + wanted, scratch.bytes); !read)
      return read.error();
    // An empty read would leave `offset` where it is and the loop would never end.
    if (scratch.bytes.empty()) return makeError(ErrorKind::FileChanged, "RowLayout::build: short read");
    bool last = offset + scratch.bytes.size() >= line.contentEnd;
    if (!last && scratch.bytes.size() > kPieceBytes) {
      if (auto cut = safeCut(scanner.encoding(), scratch.bytes)) {
        scratch.bytes.resize(*cut);
      } else {
        // Without a safe cut, the rest of the line is read again as one piece, whatever its
        // length.
        if (const Status read = scanner.readBytes(offset, line.contentEnd, scratch.bytes); !read)
          return read.error();
        last = true;
      }
    }
    // Taken after the cut, so the next read starts with the bytes the cut left out.
    std::uint64_t pieceEnd = offset + scratch.bytes.size();
    if (last && unterminatedAtEnd) {
      const std::size_t partial = incompleteTailLength(scanner.encoding(), scratch.bytes);
      scratch.bytes.resize(scratch.bytes.size() - partial);
      layout->textEnd = offset + scratch.bytes.size();
    }
    scratch.text.clear();
    scratch.offsets.clear();
    decodeLineBytes(scanner.encoding(), scratch.bytes, scratch.text, &scratch.offsets);

    if (wrap.columns != 0) {
      // Must run before the unit loop, which moves `column` past this piece; tabs here need the
      // column where the piece starts.
      appendExpanded(scratch.text, column, tabWidth, scratch.expanded);
      const std::size_t done = wrapRowStartsPiece(scratch.expanded, expandedBase, wrap.columns, wrap.widths(),
                                                  last, layout->rowStarts);
      // Text of rows not yet cut stays for the next piece. The base grows by what was removed, so
      // row starts remain columns of the whole line.
      scratch.expanded.erase(0, done);
      expandedBase += static_cast<std::uint32_t>(done);
    }
    const auto pieceOffset = static_cast<std::uint32_t>(offset - line.start);
    std::uint32_t counter = kCheckpointUnits;  // every piece begins with a checkpoint
    for (std::size_t k = 0; k < scratch.text.size(); ++k) {
      const char16_t unit = scratch.text[k];
      // Units with the same byte offset come from one character; a checkpoint between them could
      // not be decoded from.
      const bool newCharacter = k == 0 || scratch.offsets[k] != scratch.offsets[k - 1];
      if (counter >= kCheckpointUnits && !isLowSurrogate(unit) && newCharacter) {
        layout->checkpoints.push_back({pieceOffset + scratch.offsets[k], unitIndex, column, codePoints});
        // This unit is the first of the new span, so the next checkpoint comes 1,024 units later,
        // or slightly after if that falls inside a character.
        counter = 1;
      } else {
        ++counter;
      }
      ++unitIndex;
      if (!isLowSurrogate(unit)) ++codePoints;
      column = columnAfter(unit, column, tabWidth);
    }
    if (last) break;
    offset = pieceEnd;
  }
  // Lookups step back one entry from their search result, so even a line without text needs a
  // checkpoint.
  if (layout->checkpoints.empty()) layout->checkpoints.push_back({});
  layout->units = unitIndex;
  layout->columns = column;
  layout->codePointTotal = codePoints;
  layout->checkpoints.shrink_to_fit();
  layout->rowStarts.shrink_to_fit();
  if (scratch.expanded.capacity() > kExpandedKeep) scratch.expanded = std::u16string();
  return layout;
}

// `last` is exclusive, and the checkpoint count stands for the end of the text. `out` may be
// reused, as its old content is replaced.
Status RowLayout::decodeBetween(LineScanner& scanner, std::size_t first, std::size_t last,
                                RowSegment& out) const {
  const RowCheckpoint& from = checkpoints[first];
  const std::uint64_t end =
      last < checkpoints.size() ? lineStart + checkpoints[last].byteOffset : std::max(textEnd, lineStart);
  std::vector<std::uint8_t> bytes;
  if (const Status read = scanner.readBytes(lineStart + from.byteOffset, end, bytes); !read) return read;
  out.byteStart = from.byteOffset;
  out.byteEnd = static_cast<std::uint32_t>(from.byteOffset + bytes.size());
  out.startColumn = from.column;
  out.startCodePoint = from.codePoints;
  out.text.clear();
  out.unitOffsets.clear();
  decodeLineBytes(scanner.encoding(), bytes, out.text, &out.unitOffsets);
  out.unitColumns.clear();
  out.expanded.clear();
  // Starts at the checkpoint's column, not 0, so that tabs reach the same stops as in the whole
  // line.
  appendExpanded(out.text, from.column, tabWidth, out.expanded);
  std::uint32_t column = from.column;
  for (std::size_t k = 0; k < out.text.size(); ++k) {
    out.unitOffsets[k] += from.byteOffset;
    out.unitColumns.push_back(column);
    column = columnAfter(out.text[k], column, tabWidth);
  }
  out.unitColumns.push_back(column);
  return ok();
}

Status RowLayout::segmentForColumns(LineScanner& scanner, std::uint32_t first, std::uint32_t last,
                                    RowSegment& out) const {
  // Picks the last checkpoint at or before `first`. With checkpoints at columns 0, 1,024 and
  // 2,048, the range 1,000 to 1,030 decodes from 0 up to 2,048, while 1,000 to 1,024 stops at
  // 1,024.
  const auto after = std::upper_bound(checkpoints.begin(), checkpoints.end(), first,
                                      [](std::uint32_t c, const RowCheckpoint& p) { return c < p.column; });
  const std::size_t i = static_cast<std::size_t>(after - checkpoints.begin()) - 1;
  const std::uint32_t reach = std::max(last, checkpoints[i].column + 1);
  const auto end =
      std::lower_bound(checkpoints.begin() + static_cast<std::ptrdiff_t>(i) + 1, checkpoints.end(), reach,
                       [](const RowCheckpoint& p, std::uint32_t c) { return p.column < c; });
  return decodeBetween(scanner, i, static_cast<std::size_t>(end - checkpoints.begin()), out);
}

Status RowLayout::segmentAround(LineScanner& scanner, std::size_t checkpoint, RowSegment& out) const {
  const std::size_t first = checkpoint >= kCheckpointsBefore ? checkpoint - kCheckpointsBefore : 0;
  return decodeBetween(scanner, first, std::min(checkpoint + kCheckpointsAfter, checkpoints.size()), out);
}

Status RowLayout::segmentAroundOffset(LineScanner& scanner, std::uint64_t position, RowSegment& out) const {
  // A position outside the line is moved to its nearer end, so there is always a segment to
  // decode.
  const std::uint64_t relative = std::clamp(position, lineStart, std::max(textEnd, lineStart)) - lineStart;
  const auto after =
      std::upper_bound(checkpoints.begin(), checkpoints.end(), relative,
                       [](std::uint64_t x, const RowCheckpoint& p) { return x < p.byteOffset; });
  return segmentAround(scanner, static_cast<std::size_t>(after - checkpoints.begin()) - 1, out);
}

Status RowLayout::segmentAroundColumn(LineScanner& scanner, std::uint32_t column, RowSegment& out) const {
  const auto after = std::upper_bound(checkpoints.begin(), checkpoints.end(), column,
                                      [](std::uint32_t c, const RowCheckpoint& p) { return c < p.column; });
  return segmentAround(scanner, static_cast<std::size_t>(after - checkpoints.begin()) - 1, out);
}

Result<std::uint32_t> RowLayout::columnOfOffset(LineScanner& scanner, std::uint64_t position) const {
  if (position >= textEnd) return columns;
  const std::uint64_t relative = std::max(position, lineStart) - lineStart;
  const auto after =
      std::upper_bound(checkpoints.begin(), checkpoints.end(), relative,
                       [](std::uint64_t x, const RowCheckpoint& p) { return x < p.byteOffset; });
  const RowCheckpoint& holder = *std::prev(after);
  // A position exactly on a checkpoint needs no read.
  if (holder.byteOffset == relative) return holder.column;
  RowSegment segment;
  if (const Status decoded = segmentForColumns(scanner, holder.column, holder.column + 1, segment);
      !decoded) {
    return decoded.error();
  }
  // A position inside a multi-byte character gives the column after that character, unlike wordAt,
  // which takes the character itself. If no unit follows in the segment, the closing column entry
  // is used.
  const auto unit = std::lower_bound(segment.unitOffsets.begin(), segment.unitOffsets.end(), relative);
  return segment.unitColumns[static_cast<std::size_t>(unit - segment.unitOffsets.begin())];
}

std::size_t RowLayout::memoryBytes() const {
  // Counts sizes, not capacities; build shrinks both vectors, so the two stay close. The cache
  // weighs layouts by this number.
  return 112 + checkpoints.size() * sizeof(RowCheckpoint) + rowStarts.size() * sizeof(std::uint32_t);
}

}  // namespace qv
