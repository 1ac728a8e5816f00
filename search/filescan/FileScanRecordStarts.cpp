// The find path's count of records: the lines that start a record, as the record assembly frames them,
// so that a search over a log whose records may span lines says how many records it passed.

#include <algorithm>

#include "formats/families/AppLogHead.h"
#include "search/filescan/AsciiLineContinues.h"
#include "search/filescan/FileScan.h"

namespace qv::scan {

namespace {

constexpr std::uint64_t kCountReadBytes = 256 << 10;

}  // namespace

Status FileScan::countRecordStarts(std::uint64_t to, std::uint64_t& records) {
  RecordStartCount& count = recordStarts_;
  if (!count.started) {
    count.started = true;
    count.position = position_;
    // A slice begins after a line of the slice before it: its first line is framed as any other.
    count.havePrevious = position_ > scanner_.dataStart();
    if (count.havePrevious && framing_.mode == 2) {
      auto previous = scanner_.prevLineStart(position_);
      if (!previous) return previous.error();
      auto line = wholeLineAt(*previous);
      if (!line) return line.error();
      if (auto read = scanner_.readBytes(*previous, std::min(line->contentEnd, position_), count.bytes);
          !read)
        return read;
      decodeLineBytes(scanner_.encoding(), count.bytes, count.previous);
    }
  }
  // A line of a UTF-8 log whose lines decide alone whether they start a record is read from bytes held;
  // any other, as the line path reads it.
  if (scanner_.encoding().kind == EncodingKind::Utf8 && framing_.mode == 1)
    return countRecordStartsOnBytes(to, records);
  return countRecordStartsByLines(to, records);
}

bool FileScan::lineContinuesRecord(std::span<const std::uint8_t> content, bool ascii) {
  if (format_->kind == kFormatAppLog && ascii) {
    const std::string_view line(reinterpret_cast<const char*>(content.data()), content.size());
    if (line.empty() || line[0] == ' ' || line[0] == '\t') return true;
    return asciiLineContinues(*format_, line);
  }
  RecordStartCount& count = recordStarts_;
  count.text.clear();
  decodeLineBytes(scanner_.encoding(), content, count.text);
  return format_->continuesRecord(count.text, count.previous);
}

Status FileScan::countRecordStartsOnBytes(std::uint64_t to, std::uint64_t& records) {
  RecordStartCount& count = recordStarts_;
  to = std::min(to, dataEnd_);
  const std::uint64_t capacity = std::max<std::uint64_t>(kCountReadBytes, lineLimit_ + 2);
  while (count.position < to) {
    const std::uint64_t heldEnd = count.bufferStart + count.bufferLength;
    if (count.position < count.bufferStart || count.position >= heldEnd) {
      // Read from the line on: a line shorter than the line limit is then held whole.
      const std::uint64_t want = std::min(capacity, dataEnd_ - count.position);
      // Bytes the source holds already (a small file probed whole) are read where they lie.
      if (const std::span<const std::uint8_t> held = plainSource().heldBytes(count.position, want);
          held.size() == want) {
        count.data = held.data();
        count.bufferStart = count.position;
        count.bufferLength = want;
        count.masks.reset(count.data, want);
        continue;
      }
      if (count.buffer.capacity() < capacity) count.buffer.reserve(capacity);
      std::uint8_t* place = count.buffer.placeFor(count.position);
      std::uint64_t got = 0;
      while (got < want) {
        auto n = plainSource().readAt(count.position + got, std::span(place + got, want - got));
        if (!n) return n.error();
        if (*n == 0) return makeError(ErrorKind::FileChanged, "FileScan: short read");
        got += *n;
      }
      count.data = place;
      count.bufferStart = count.position;
      count.bufferLength = got;
      count.masks.reset(count.data, got);
      continue;
    }
    const std::size_t offset = count.position - count.bufferStart;
    bool ascii = true;
    const std::size_t end = count.masks.nextEnd(offset, ascii);
    const bool atDataEnd = heldEnd >= dataEnd_;
    if (count.insideLine) {
      // The rest of a line longer than the bytes read at once: it starts nothing.
      if (end >= count.bufferLength && !atDataEnd) {
        count.position = heldEnd;
        continue;
      }
      count.insideLine = false;
    } else {
      // A line not held whole, its CR's LF included, is read again from its start, unless it fills the
      // bytes read at once: then it is longer than the line limit, and its first bytes decide.
      const bool whole = end < count.bufferLength &&
                         !(count.data[end] == '\r' && end + 1 >= count.bufferLength && !atDataEnd);
      if (!whole && !atDataEnd && count.position != count.bufferStart) {
        count.bufferLength = 0;
        continue;
      }
      const std::size_t length = std::min<std::size_t>(end - offset, lineLimit_);
      const bool starts = !count.havePrevious || !lineContinuesRecord({count.data + offset, length}, ascii);
      if (starts) ++records;
      count.havePrevious = true;
      if (end >= count.bufferLength && !atDataEnd) {
        count.insideLine = true;
        count.position = heldEnd;
        continue;
      }
    }
    std::uint64_t next = count.bufferStart + end + 1;
    if (end >= count.bufferLength) {
      next = dataEnd_;
    } else if (count.data[end] == '\r') {
      if (end + 1 >= count.bufferLength && next < dataEnd_) {
        // The LF that may follow is not held: the line, counted already, is read on from its CR.
        count.insideLine = true;
        count.position = count.bufferStart + end;
        count.bufferLength = 0;
        continue;
      }
      if (end + 1 < count.bufferLength && count.data[end + 1] == '\n') ++next;
    }
    count.position = next;
  }
  return ok();
}

Status FileScan::countRecordStartsByLines(std::uint64_t to, std::uint64_t& records) {
  RecordStartCount& count = recordStarts_;
  to = std::min(to, dataEnd_);
  while (count.position < to) {
    // As the line path reads a line: whole unless it is longer than a line is matched at once.
    auto line = count.restOfCut ? scanner_.lineAt(count.position) : wholeLineAt(count.position);
    if (!line) return line.error();
    if (line->nextStart <= count.position) return makeError(ErrorKind::FileChanged, "FileScan: no line");
    if (auto read = scanner_.readBytes(count.position, std::min(line->contentEnd, dataEnd_), count.bytes);
        !read)
      return read;
    count.text.clear();
    decodeLineBytes(scanner_.encoding(), count.bytes, count.text);
    if (!count.restOfCut && (!count.havePrevious || !format_->continuesRecord(count.text, count.previous)))
      ++records;
    count.previous.swap(count.text);
    count.havePrevious = true;
    count.restOfCut = line->contentEnd == line->nextStart && line->nextStart < dataEnd_;
    count.position = line->nextStart;
  }
  return ok();
}

}  // namespace qv::scan
