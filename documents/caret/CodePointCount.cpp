#include "documents/caret/CodePointCount.h"

#include <algorithm>

#include "core/text/CharClass.h"
#include "sources/text/TextEncoding.h"

namespace qv {

std::uint64_t countCodePoints(std::u16string_view text) {
  return static_cast<std::uint64_t>(
      std::count_if(text.begin(), text.end(), [](char16_t u) { return !isLowSurrogate(u); }));
}

Result<std::uint64_t> countCodePoints(LineScanner& scanner, std::uint64_t from, std::uint64_t to,
                                      std::vector<std::uint8_t>& bytes, std::u16string& text) {
  if (const Status read = scanner.readBytes(from, to, bytes); !read) return read.error();
  text.clear();
  decodeLineBytes(scanner.encoding(), bytes, text);
  return countCodePoints(text);
}

}  // namespace qv
