/*
 * Turns a search text into the bytes it would have in a source, with one encoder per encoding
 * kind. UTF-8 and code pages may answer nothing; UTF-16 always has an answer, since its units are
 * copied as they stand.
 */
#include "search/matchers/SearchTextBytes.h"

#include "core/text/find/CharClass.h"
#include "core/text/utf/Utf.h"
#include "sources/text/CodePageConverter.h"

namespace qv {

namespace {

constexpr std::uint32_t kUtf8CodePage = 65001;

bool hasLoneSurrogate(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A proper pair is stepped over whole, so D83D DE00 passes while DE00 D83D is caught at its
    // first unit.
    if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      ++i;
    } else if (isHighSurrogate(text[i]) || isLowSurrogate(text[i])) {
      return true;
    }
  }
  return false;
}

std::optional<std::vector<std::uint8_t>> utf8Bytes(std::u16string_view text) {
  // Half a pair has no UTF-8 form; refusing here keeps the answer independent of what the
  // converter would put in its place.
  if (hasLoneSurrogate(text)) return std::nullopt;
  const std::string utf8 = utf16ToUtf8(text);
  return std::vector<std::uint8_t>(utf8.begin(), utf8.end());
}

std::vector<std::uint8_t> utf16Bytes(std::u16string_view text, bool bigEndian) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    const auto low = static_cast<std::uint8_t>(c & 0xFF);
    const auto high = static_cast<std::uint8_t>(c >> 8);
    // U+20AC gives AC 20 in little-endian order and 20 AC in big-endian.
    bytes.push_back(bigEndian ? high : low);
    bytes.push_back(bigEndian ? low : high);
  }
  return bytes;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encodeSearchText(std::u16string_view text,
                                                          const TextEncoding& encoding) {
  if (text.empty()) return std::vector<std::uint8_t>();
  switch (encoding.kind) {
    case EncodingKind::Utf8:
      return utf8Bytes(text);
    case EncodingKind::Utf16Le:
      return utf16Bytes(text, false);
    case EncodingKind::Utf16Be:
      return utf16Bytes(text, true);
    case EncodingKind::CodePage:
      if (encoding.codePage == kUtf8CodePage) return utf8Bytes(text);
      return encodeCodePageExactly(encoding.codePage, text);
  }
  return std::nullopt;
}

}  // namespace qv
