// Decoding arbitrary bytes in every encoding: never a crash, text for every byte, offsets in order, and
// UTF-8 decoded exactly as the core's converter does.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "core/text/utf/Utf.h"
#include "sources/text/TextEncoding.h"

namespace {

// Calls abort rather than assert, so the checks also hold in a build with NDEBUG, and libFuzzer
// reports the failing input as a crash.
void check(bool condition) {
  if (!condition) std::abort();
}

const qv::TextEncoding kEncodings[] = {
    {qv::EncodingKind::Utf8, 0, false},       {qv::EncodingKind::Utf16Le, 0, false},
    {qv::EncodingKind::Utf16Be, 0, false},    {qv::EncodingKind::CodePage, 1252, false},
    {qv::EncodingKind::CodePage, 932, false}, {qv::EncodingKind::CodePage, 936, false},
    {qv::EncodingKind::CodePage, 437, false}, {qv::EncodingKind::CodePage, 99999, false},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The selector byte is used again below: 17 picks entry 17 % 8 = 1 here, and later gives 17 % 9
  // = 8 and 17 & 1 = 1.
  const qv::TextEncoding& encoding = kEncodings[data[0] % std::size(kEncodings)];
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);

  std::u16string text;
  std::vector<std::uint32_t> offsets;
  qv::decodeLineBytes(encoding, bytes, text, &offsets);
  check(offsets.size() == text.size());
  // Equal neighbours pass, since several UTF-16 units can come from one byte sequence.
  check(std::is_sorted(offsets.begin(), offsets.end()));
  check(offsets.empty() || offsets.back() < bytes.size());
  const bool known = encoding.codePage != 99999;
  check(!known || bytes.empty() == text.empty());
  if (encoding.kind == qv::EncodingKind::Utf8) {
    check(text == qv::utf8ToUtf16({reinterpret_cast<const char*>(bytes.data()), bytes.size()}));
  }

  // The longest UTF-8 character has four bytes, so at most three can wait for the rest; the second
  // bound covers shorter inputs.
  const std::size_t incomplete = qv::incompleteTailLength(encoding, bytes);
  check(incomplete <= 3 && incomplete <= bytes.size());

  // The cut ignores character boundaries: five bytes become a block of two and one of three.
  const std::size_t half = bytes.size() / 2;
  const qv::EncodingSample sample = qv::detectEncoding({bytes.first(half), bytes.subspan(half)},
                                                       static_cast<qv::EncodingChoice>(data[0] % 9));
  check(sample.tail.size() <= bytes.size());

  std::u16string shown;
  std::vector<std::uint32_t> positions;
  qv::displayText(text, data[0] % 9, data[0] & 1, shown, positions);
  // One position more than there are units, the last marking the end of the shown text; this also
  // makes back() valid below when the text is empty.
  check(positions.size() == text.size() + 1);
  check(std::is_sorted(positions.begin(), positions.end()) && positions.back() == shown.size());
  return 0;
}
