// Line scanning and indexing of arbitrary bytes: the backward searches agree with the forward walk at
// every position, and the sparse line index counts what countTerminators counts.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzBufferSource.h"
#include "sources/lines/BlockCache.h"
#include "sources/lines/LineScanner.h"
#include "sources/lines/SparseLineIndex.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

const qv::TextEncoding kEncodings[] = {
    {qv::EncodingKind::Utf8, 0, false},        {qv::EncodingKind::Utf8, 0, true},
    {qv::EncodingKind::Utf16Le, 0, false},     {qv::EncodingKind::Utf16Be, 0, true},
    {qv::EncodingKind::CodePage, 1252, false},
};

// The forward walk records lines that follow one another without a gap, and a second scanner with
// its own cache must then find the same starts going backward.
void checkLines(FuzzBufferSource& source, const qv::TextEncoding& encoding, std::uint64_t size,
                std::uint64_t maxLine, std::uint64_t blockSize) {
  qv::BlockCache cache(&source, blockSize, 2);
  qv::LineScanner forward(cache, maxLine);
  forward.reset(encoding, size);
  std::vector<qv::LineExtent> lines;
  for (std::uint64_t at = forward.dataStart(); at < forward.dataEnd();) {
    const qv::LineExtent line = forward.lineAt(at).value();
    // Requiring nextStart to lie beyond at is also what makes this loop end.
    check(line.start == at && line.contentEnd <= line.nextStart && line.nextStart > at);
    check(line.contentEnd - line.start <= forward.maxLineLength() + 3);
    lines.push_back(line);
    at = line.nextStart;
  }
  qv::BlockCache otherCache(&source, blockSize, 3);
  qv::LineScanner backward(otherCache, maxLine);
  backward.reset(encoding, size);
  std::size_t index = 0;
  // Steps by whole code units, so a UTF-16 position never falls inside a unit. The index stays in
  // range because the last recorded nextStart reaches dataEnd.
  for (std::uint64_t p = backward.dataStart(); p < backward.dataEnd(); p += backward.unitSize()) {
    while (p >= lines[index].nextStart) ++index;
    check(backward.lineStartOf(p).value() == lines[index].start);
  }
  for (const qv::LineExtent& line : lines)
    check(backward.prevLineStart(line.nextStart).value() == line.start);
}

void checkIndex(FuzzBufferSource& source, const qv::TextEncoding& encoding, std::uint64_t size,
                std::uint64_t interval, std::uint64_t blockSize, std::uint64_t stepBytes) {
  qv::BlockCache cache(&source, blockSize, 2);
  qv::SparseLineIndex index(interval);
  const std::uint64_t base = qv::bomLength(encoding);
  // An input shorter than the byte order mark has no text to index.
  if (base > size) return;
  index.reset(base);
  for (std::uint64_t limit = base; limit < size;) {
    // With base 0, size 250 and steps of 100, the limits are 100, 200 and 250.
    limit = std::min(size, limit + stepBytes);
    // One scan may stop short of the limit, so it is repeated until the position no longer moves.
    while (true) {
      // Scanning advances only the copy; append needs the state the scan began from as well as the
      // one it reached.
      const qv::LineScanState before = index.state();
      qv::LineScanState step = before;
      std::vector<qv::LineCheckpoint> found;
      check(static_cast<bool>(
          qv::SparseLineIndex::scan(cache, encoding, step, limit, interval, found, nullptr)));
      if (step.position == before.position) break;
      check(index.append(before, step, found));
    }
  }
  // Counts are compared up to where the index stopped, which need not be the end of the input.
  const std::uint64_t end = index.state().position;
  check(index.settledCount() == qv::countTerminators(cache, encoding, base, end, end).value());
  for (const qv::LineCheckpoint& c : index.checkpoints()) {
    check(c.count == qv::countTerminators(cache, encoding, base, c.position, end).value());
  }
  for (std::uint64_t line = 0; line <= index.settledCount(); ++line) {
    const auto from = index.checkpointAtOrBefore(line);
    const auto start = qv::findLineStart(cache, encoding, *from, line, end).value();
    if (start) check(qv::countTerminators(cache, encoding, base, *start, end).value() == line);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const qv::TextEncoding& encoding = kEncodings[data[0] % std::size(kEncodings)];
  // Line limits run from 16 to 79, blocks from 16 to 143 bytes and steps from 1 to 200. The second
  // byte also sets the index interval below: 100 gives a limit of 52 and an interval of 164.
  const std::uint64_t maxLine = 16 + data[1] % 64;
  const std::uint64_t blockSize = 16 + data[2] % 128;
  const std::uint64_t stepBytes = 1 + data[3] % 200;
  FuzzBufferSource source(data + 4, size - 4);
  checkLines(source, encoding, size - 4, maxLine, blockSize);
  checkIndex(source, encoding, size - 4, 64 + data[1], blockSize, stepBytes);
  return 0;
}
