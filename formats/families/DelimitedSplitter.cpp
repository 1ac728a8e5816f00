/*
 * Walks a line column by column, jumping to the next delimiter for plain columns and reading
 * quoted ones unit by unit. Columns are stored as offsets into the line; a text is built in the
 * buffer's pool only where an escape has to be resolved. Each split first trims the pool and
 * starts reusing it, which ends the life of the texts from the split before.
 */
#include "formats/families/DelimitedSplitter.h"

#include "core/base/Narrow.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

constexpr std::size_t kMaxPooledTexts = 64;
constexpr std::size_t kMaxPooledUnits = 16384;

// Clearing a string keeps its memory, so one huge line would otherwise hold it for the thread's
// life. With capacities of 10000, 8000 and 5000 the second is released, as 18000 is over the
// limit, and the third stays at a total of 15000.
void trimPool(SplitBuffer& buffer) {
  if (buffer.pool.size() > kMaxPooledTexts) buffer.pool.resize(kMaxPooledTexts);
  std::size_t total = 0;
  for (auto& text : buffer.pool) {
    if (total + text.capacity() > kMaxPooledUnits) {
      std::u16string().swap(text);
    } else {
      total += text.capacity();
    }
  }
  buffer.poolUsed = 0;
}

constexpr std::size_t kUnitsPerStep = 8;

// Position of the first `unit` at or after `from`, or the line's length. Eight units per step: an
// unquoted column is usually longer than a few units, and this runs for every column of every line.
std::size_t unitOrLineEnd(std::u16string_view line, char16_t unit, std::size_t from) {
  const char16_t* data = line.data();
  const std::size_t size = line.size();
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(unit));
  for (; i + kUnitsPerStep <= size; i += kUnitsPerStep) {
    __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, wanted)));
    // The byte mask has two bits per unit: a match in unit 3 sets bits 6 and 7, and 6 / 2 gives 3.
    // The portable loop below sets one bit per unit and needs no halving.
    if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask)) / 2;
  }
#else
  for (; i + kUnitsPerStep <= size; i += kUnitsPerStep) {
    unsigned mask = 0;
    for (std::size_t k = 0; k < kUnitsPerStep; ++k) mask |= static_cast<unsigned>(data[i + k] == unit) << k;
    if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask));
  }
#endif
  // Fewer than eight units are left, so a full step would read past the line.
  for (; i < size; ++i) {
    if (data[i] == unit) return i;
  }
  return size;
}

std::u16string& nextPoolText(SplitBuffer& buffer) {
  if (buffer.poolUsed == buffer.pool.size()) buffer.pool.emplace_back();
  std::u16string& text = buffer.pool[buffer.poolUsed++];
  text.clear();
  return text;
}

// Reads a quoted column from `begin` (the opening quote). Gives the position after the column's text
// (the closing quote's successor, or the line's end).
std::size_t readQuoted(std::u16string_view line, const DelimiterSpec& separators, SplitBuffer& buffer,
                       SplitColumn& column, std::size_t index) {
  std::u16string* resolved = nullptr;
  // Copies what was read so far at the first escape only; a column without escapes stays a range
  // of the line. In "a""b" the copy starts as a, then takes one quote and b.
  auto startResolving = [&](std::size_t upTo) {
    if (resolved) return;
    resolved = &nextPoolText(buffer);
    resolved->assign(line.substr(column.innerBegin, upTo - column.innerBegin));
    column.unescaped = true;
  };
  std::size_t i = column.innerBegin;
  while (i < line.size()) {
    char16_t c = line[i];
    // Tested before the quote, so that an escaped quote does not close the column. The next unit
    // is taken as it is: \n gives the letter n. A backslash at the line's end is ordinary text.
    if (separators.escape == EscapeMode::Backslash && c == u'\\' && i + 1 < line.size()) {
      startResolving(i);
      resolved->push_back(line[i + 1]);
      i += 2;
      continue;
    }
    if (c == separators.quote) {
      if (separators.escape == EscapeMode::Doubled && i + 1 < line.size() &&
          line[i + 1] == separators.quote) {
        startResolving(i);
        resolved->push_back(c);
        i += 2;
        continue;
      }
      column.innerEnd = u32(i);
      // The view is taken only now, because appending may move the string's memory.
      if (resolved) column.text = *resolved;
      return i + 1;
    }
    if (resolved) resolved->push_back(c);
    ++i;
  }
  // Without a closing quote the column takes the rest of the line, delimiters included.
  column.innerEnd = u32(line.size());
  if (resolved) column.text = *resolved;
  if (!buffer.unterminatedQuote) {
    buffer.unterminatedQuote = true;
    buffer.unterminatedColumn = index;
  }
  return line.size();
}

}  // namespace

std::u16string_view SplitBuffer::columnText(std::u16string_view line, std::size_t index) const {
  const SplitColumn& column = columns[index];
  if (column.unescaped) return column.text;
  return line.substr(column.innerBegin, column.innerEnd - column.innerBegin);
}

void splitDelimited(std::u16string_view line, const DelimiterSpec& separators, SplitBuffer& buffer,
                    int expectedColumns) {
  trimPool(buffer);
  buffer.columns.clear();
  buffer.totalColumns = 0;
  buffer.unterminatedQuote = buffer.strayText = false;
  buffer.unterminatedColumn = buffer.strayColumn = 0;

  const bool quoting = separators.quote != 0;
  std::size_t pos = 0;
  while (true) {
    SplitColumn column;
    column.begin = u32(pos);
    std::size_t end;
    // A quote opens a quoted column only as its first unit; in a"b it is ordinary text.
    if (quoting && pos < line.size() && line[pos] == separators.quote) {
      column.quoted = true;
      column.innerBegin = u32(pos + 1);
      std::size_t after = readQuoted(line, separators, buffer, column, buffer.columns.size());
      end = unitOrLineEnd(line, separators.delimiter, std::min(after, line.size()));
      // In "a"x,b the quoted part ends at 3 and the delimiter is at 4, so x is stray: inside the
      // column's outer range but not its inner one. The first such column is remembered.
      if (end > after && !buffer.strayText) {
        buffer.strayText = true;
        buffer.strayColumn = buffer.columns.size();
      }
    } else {
      end = unitOrLineEnd(line, separators.delimiter, pos);
      column.innerBegin = u32(pos);
      column.innerEnd = u32(end);
    }
    column.end = u32(end);
    buffer.columns.push_back(column);
    // A delimiter as the last unit does not end the loop: "a," goes round once more and gives an
    // empty second column. An empty line gives one empty column.
    if (end >= line.size()) break;
    pos = end + 1;

    // Checked once: past the expected count with a quote ahead, the rest is split in full.
    if (expectedColumns >= 0 && buffer.columns.size() == static_cast<std::size_t>(expectedColumns)) {
      std::u16string_view rest = line.substr(pos);
      if (!quoting || rest.find(separators.quote) == std::u16string_view::npos) {
        // The rest has one column more than it has delimiters: for a,b,c,d stopped after 2, the
        // rest "c,d" gives 2 + 1 + 1 = 4.
        buffer.totalColumns =
            buffer.columns.size() + 1 + std::count(rest.begin(), rest.end(), separators.delimiter);
        return;
      }
    }
  }
  buffer.totalColumns = buffer.columns.size();
}

SplitBuffer& threadSplitBuffer() {
  thread_local SplitBuffer buffer;
  return buffer;
}

}  // namespace qv
