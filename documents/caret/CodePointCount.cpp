#include "documents/caret/CodePointCount.h"

#include <algorithm>
#include <span>

#include "core/text/find/CharClass.h"
#include "core/text/utf/AsciiRun.h"
#include "sources/text/TextEncoding.h"

namespace qv {

namespace {

// ASCII is counted through a buffer this small, so that a walk over megabytes touches no fresh memory.
constexpr std::uint64_t kAsciiSliceBytes = 65'536;

}  // namespace

std::uint64_t countCodePoints(std::u16string_view text) {
  return static_cast<std::uint64_t>(
      std::count_if(text.begin(), text.end(), [](char16_t u) { return !isLowSurrogate(u); }));
}

Result<std::uint64_t> countCodePoints(LineScanner& scanner, std::uint64_t from, std::uint64_t to,
                                      std::vector<std::uint8_t>& bytes, std::u16string& text) {
  // A UTF-8 ASCII byte is a code point of its own and never part of another's sequence, so the text
  // after an ASCII run decodes as it would with the run before it. A caret at the end of a line of many
  // megabytes counts them on the window thread.
  std::uint64_t counted = 0;
  if (scanner.encoding().kind == EncodingKind::Utf8) {
    for (; from < to;) {
      const std::uint64_t end = std::min(to, from + kAsciiSliceBytes);
      if (const Status read = scanner.readBytes(from, end, bytes); !read) return read.error();
      const std::size_t ascii = asciiRunLength(bytes.data(), bytes.size());
      counted += ascii;
      from += ascii;
      if (ascii < bytes.size()) break;  // decoded from its first non-ASCII byte on
      if (from < end) return counted;   // the data ends before `to`
    }
    if (from >= to) return counted;
  }
  if (const Status read = scanner.readBytes(from, to, bytes); !read) return read.error();
  text.clear();
  decodeLineBytes(scanner.encoding(), bytes, text);
  return counted + countCodePoints(text);
}

}  // namespace qv
