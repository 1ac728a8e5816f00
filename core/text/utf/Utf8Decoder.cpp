#include "core/text/utf/Utf8Decoder.h"

#include "core/text/utf/AsciiRun.h"
#include "core/text/utf/Utf.h"
#include "core/text/utf/Utf8Bytes.h"

namespace qv {

namespace {

// The length of a sequence by its lead byte and the range its second byte must lie in (which excludes
// overlong forms, surrogates and values above U+10FFFF); length 0 for a byte that cannot lead.
struct SequenceShape {
  std::uint8_t length;
  std::uint8_t low;
  std::uint8_t high;
};

constexpr SequenceShape shapeOf(std::uint8_t lead) {
  if (lead < 0x80) return {1, 0, 0};
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// Where decoded units go; the offsets are written only when asked for.
struct Sink {
  char16_t* out;
  std::uint32_t* offsets;
  std::size_t produced = 0;

  void put(char16_t unit, std::size_t at) {
    out[produced] = unit;
    if (offsets) offsets[produced] = static_cast<std::uint32_t>(at);
    ++produced;
  }
};

}  // namespace

Utf8SequenceScan scanUtf8Sequence(const std::uint8_t* bytes, std::size_t size) {
  const SequenceShape shape = shapeOf(bytes[0]);
  if (shape.length == 0) return {1, false};
  std::size_t k = 1;
  for (; k < shape.length; ++k) {
    if (k >= size) return {k, false};
    const std::uint8_t b = bytes[k];
    const bool fits = k == 1 ? b >= shape.low && b <= shape.high : isUtf8Continuation(b);
    if (!fits) return {k, false};
  }
  return {k, true};
}

std::size_t utf8SequenceLength(std::uint8_t lead) {
  return shapeOf(lead).length;
}

namespace {

// Decodes the sequence whose lead byte (0x80 or above) is at `i`; gives the bytes it took.
std::size_t decodeSequence(const std::uint8_t* bytes, std::size_t i, std::size_t size, Utf8Recovery recovery,
                           Sink& sink) {
  const std::uint8_t lead = bytes[i];
  // Two-byte sequences (Latin, Greek, Cyrillic ...) are the common case and take the short way.
  if (lead >= 0xC2 && lead <= 0xDF && i + 1 < size && isUtf8Continuation(bytes[i + 1])) {
    sink.put(static_cast<char16_t>(((lead & 0x1F) << 6) | (bytes[i + 1] & 0x3F)), i);
    return 2;
  }
  const Utf8SequenceScan scan = scanUtf8Sequence(bytes + i, size - i);
  if (!scan.complete) {
    sink.put(kReplacementCharacter, i);
    return recovery == Utf8Recovery::MaximalSubpart ? scan.accepted : 1;
  }
  char32_t cp = lead & (0x7F >> scan.accepted);
  for (std::size_t k = 1; k < scan.accepted; ++k) cp = (cp << 6) | (bytes[i + k] & 0x3F);
  if (cp >= 0x10000) {
    cp -= 0x10000;
    sink.put(static_cast<char16_t>(0xD800 + (cp >> 10)), i);
    sink.put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)), i);
  } else {
    sink.put(static_cast<char16_t>(cp), i);
  }
  return scan.accepted;
}

}  // namespace

std::size_t decodeUtf8(const std::uint8_t* bytes, std::size_t size, char16_t* out, std::uint32_t* offsets,
                       Utf8Recovery recovery) {
  Sink sink{out, offsets};
  std::size_t i = 0;
  while (i < size) {
    // The run is widened in place: at most as many units as bytes were produced before it, so its
    // sixteen-unit blocks stay inside the caller's room.
    const std::size_t ascii =
        widenAsciiRun(bytes + i, size - i, out + sink.produced, offsets ? offsets + sink.produced : nullptr,
                      static_cast<std::uint32_t>(i));
    i += ascii;
    sink.produced += ascii;
    // Text that is mostly non-ASCII (Cyrillic, CJK) stays here rather than trying the vector path at
    // every character.
    while (i < size && bytes[i] >= 0x80) i += decodeSequence(bytes, i, size, recovery, sink);
  }
  return sink.produced;
}

std::size_t decodeUtf8Scalar(const std::uint8_t* bytes, std::size_t size, char16_t* out,
                             std::uint32_t* offsets, Utf8Recovery recovery) {
  Sink sink{out, offsets};
  std::size_t i = 0;
  while (i < size) {
    if (bytes[i] < 0x80) {
      sink.put(bytes[i], i);
      ++i;
    } else {
      i += decodeSequence(bytes, i, size, recovery, sink);
    }
  }
  return sink.produced;
}

}  // namespace qv
