/*
 * Works out which encoding a source's bytes are in and turns bytes into UTF-16 units.
 * detectEncoding settles the encoding through chosenEncoding, which asks guessEncoding when the
 * choice is Auto, then skips the byte-order mark, cuts both samples to whole characters and sends
 * them through decodeLineBytes, the decoder also open to callers with bytes of their own. The
 * guess goes from cheap and certain to weak: mark, plain ASCII, zero-byte statistics, UTF-8
 * validity, then the fallback code page. Decoders append to the caller's text and keep the
 * optional offsets in step with it. The functions hold no state between calls; SIMD loops speed up
 * the scans and leave the remainder to scalar loops.
 */
#include "sources/text/TextEncoding.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/base/CpuFeatures.h"
#include "core/base/Format.h"
#include "core/text/find/CharClass.h"
#include "core/text/utf/AsciiRun.h"
#include "core/text/utf/Utf.h"
#include "core/text/utf/Utf8Bytes.h"
#include "core/text/utf/Utf8Decoder.h"
#include "sources/text/CodePageConverter.h"

namespace qv {

namespace {

constexpr std::size_t kSampleTextBytes = 16 * 1024;  // decoded per sample; twice that for UTF-16
// A sample shorter than this gives no byte-order vote, as a few zero bytes would weigh too much in
// the ratios.
constexpr std::size_t kHeuristicMinBytes = 32;

// The size test must come first: std::equal reads as many bytes as the prefix has, whatever
// `bytes` holds.
bool startsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// A sample taken from the middle of a source may begin with the rest of a cut character. A UTF-8
// sequence has at most three continuation bytes, so up to three are skipped; a fourth in a row is
// left for the scan to judge. An empty sample counts as valid.
bool isValidUtf8Sample(std::span<const std::uint8_t> bytes, bool mayStartInsideCharacter) {
  std::size_t i = 0;
  if (mayStartInsideCharacter) {
    while (i < 3 && i < bytes.size() && isUtf8Continuation(bytes[i])) ++i;
  }
  while (i < bytes.size()) {
    if (bytes[i] < 0x80) {
      i += asciiRunLength(bytes.data() + i, bytes.size() - i);
      continue;
    }
    const Utf8SequenceScan scan = scanUtf8Sequence(bytes.data() + i, bytes.size() - i);
    // A sequence cut by the end of the sample is not held against it.
    if (!scan.complete) return i + scan.accepted == bytes.size() && utf8SequenceLength(bytes[i]) != 0;
    i += scan.accepted;
  }
  return true;
}

// None means too little evidence, not a third order: guessEncoding then goes on to its next test.
enum class ByteOrderVote { None, Little, Big };

#if defined(__x86_64__)
// The sum of the four 64-bit lanes.
__attribute__((target("avx2"))) std::size_t sumOfQuads(__m256i quads) {
  const __m128i halves = _mm_add_epi64(_mm256_castsi256_si128(quads), _mm256_extracti128_si256(quads, 1));
  return static_cast<std::size_t>(
      _mm_cvtsi128_si64(_mm_add_epi64(halves, _mm_unpackhi_epi64(halves, halves))));
}

// voteByteOrder's count sixteen pairs at a time, from pair `i` on while sixteen remain.
__attribute__((target("avx2"))) void countZeroBytesAvx2(const std::uint8_t* bytes, std::size_t pairs,
                                                        std::size_t& i, std::size_t& zeroEven,
                                                        std::size_t& zeroOdd) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i evenLanes = _mm256_set1_epi16(0x00FF);
  while (i + 16 <= pairs) {
    // A byte lane gains at most one per round, so 255 rounds is the most it can hold before
    // wrapping to zero. The outer loop then starts again with fresh counters.
    const std::size_t rounds = std::min<std::size_t>((pairs - i) / 16, 255);
    __m256i counts = zero;
    for (std::size_t r = 0; r < rounds; ++r, i += 16) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 2 * i));
      counts = _mm256_sub_epi8(counts, _mm256_cmpeq_epi8(v, zero));
    }
    // The mask keeps the low byte of each 16-bit lane, which in memory is the first byte of the
    // pair. The sum of absolute differences against zero adds up eight byte counters into one
    // 64-bit lane, so nothing overflows while summing.
    zeroEven += sumOfQuads(_mm256_sad_epu8(_mm256_and_si256(counts, evenLanes), zero));
    zeroOdd += sumOfQuads(_mm256_sad_epu8(_mm256_andnot_si256(evenLanes, counts), zero));
  }
}

// asciiWithoutZero sixty-four bytes at a time, from `i` on while sixty-four remain; false at the first
// block that holds a byte from 128 or a zero.
__attribute__((target("avx2"))) bool asciiWithoutZeroAvx2(const std::uint8_t* bytes, std::size_t size,
                                                          std::size_t& i) {
  const __m256i zero = _mm256_setzero_si256();
  for (; i + 64 <= size; i += 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i + 32));
    // A high bit in either half, or a zero in either (the lesser byte of the two is zero then).
    const __m256i zeros = _mm256_cmpeq_epi8(_mm256_min_epu8(a, b), zero);
    // movemask gathers the top bit of each byte: set in the OR for a byte from 128 on, and set in
    // `zeros` because a match is 0xFF. One test thus covers both conditions for 64 bytes.
    if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(a, b), zeros)) != 0) return false;
  }
  return true;
}
#endif

// Whether every byte is below 128 and none is zero: such a sample votes for no byte order (it has no
// zeros) and is valid UTF-8, which one pass tells. Every file a folder search takes is sampled here.
bool asciiWithoutZero(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
#if defined(__x86_64__)
  // On success `i` has moved past the full 64-byte blocks, and the loops below check the fewer
  // than 64 bytes left. On failure the answer is already final, so `i` no longer matters.
  if (cpuHasAvx2() && !asciiWithoutZeroAvx2(bytes.data(), bytes.size(), i)) return false;
#endif
#if defined(__SSE2__)
  for (; i + 16 <= bytes.size(); i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
    const __m128i zeros = _mm_cmpeq_epi8(v, _mm_setzero_si128());
    if (_mm_movemask_epi8(_mm_or_si128(v, zeros)) != 0) return false;
  }
#endif
  for (; i < bytes.size(); ++i) {
    if (bytes[i] == 0 || bytes[i] >= 0x80) return false;
  }
  return true;
}

// Text made mostly of Latin characters has a zero high byte in many UTF-16 units: at odd offsets
// in little-endian, at even ones in big-endian. The vote counts zeros on both sides and wants them
// clearly lopsided. A last byte without a partner is ignored.
ByteOrderVote voteByteOrder(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kHeuristicMinBytes) return ByteOrderVote::None;
  const std::size_t pairs = bytes.size() / 2;
  std::size_t zeroOdd = 0, zeroEven = 0;
  std::size_t i = 0;
#if defined(__x86_64__)
  // Leaves fewer than sixteen pairs; the loops below continue from `i` and add to the same totals.
  if (cpuHasAvx2()) countZeroBytesAvx2(bytes.data(), pairs, i, zeroEven, zeroOdd);
#endif
#if defined(__SSE2__)
  // Every file a folder search takes is sampled here: eight pairs at a time, each byte lane counting its
  // zeros (a compare gives -1) for at most 255 rounds before the lanes are summed.
  const __m128i zero = _mm_setzero_si128();
  const __m128i evenLanes = _mm_set1_epi16(0x00FF);
  while (i + 8 <= pairs) {
    const std::size_t rounds = std::min<std::size_t>((pairs - i) / 8, 255);
    __m128i counts = zero;
    for (std::size_t r = 0; r < rounds; ++r, i += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + 2 * i));
      counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(v, zero));
    }
    const __m128i even = _mm_sad_epu8(_mm_and_si128(counts, evenLanes), zero);
    const __m128i odd = _mm_sad_epu8(_mm_andnot_si128(evenLanes, counts), zero);
    // Each 64-bit half holds its sum in its low bits: four counters of at most 255 make 1020 at
    // most, so reading 16 bits of the upper half loses nothing.
    zeroEven += static_cast<std::size_t>(_mm_cvtsi128_si32(even) + _mm_extract_epi16(even, 4));
    zeroOdd += static_cast<std::size_t>(_mm_cvtsi128_si32(odd) + _mm_extract_epi16(odd, 4));
  }
#endif
  for (; i < pairs; ++i) {
    zeroEven += bytes[2 * i] == 0;
    zeroOdd += bytes[2 * i + 1] == 0;
  }
  // More than 30% zeros on one side and less than 5% on the other, in integers to avoid division.
  // With 100 pairs, little-endian needs at least 31 zero odd bytes and at most 4 zero even bytes;
  // a fifth gives 100 < 100, which fails.
  if (zeroOdd * 10 > 3 * pairs && zeroEven * 20 < pairs) return ByteOrderVote::Little;
  if (zeroEven * 10 > 3 * pairs && zeroOdd * 20 < pairs) return ByteOrderVote::Big;
  return ByteOrderVote::None;
}

// Text and offsets grow together here, so that entry k keeps describing unit k.
void appendUnit(std::u16string& text, std::vector<std::uint32_t>* offsets, char16_t unit,
                std::size_t offset) {
  text.push_back(unit);
  if (offsets) offsets->push_back(static_cast<std::uint32_t>(offset));
}

void decodeUtf8Line(std::span<const std::uint8_t> bytes, std::u16string& text,
                    std::vector<std::uint32_t>* offsets) {
  // UTF-8 never gives more units than bytes: decode in place and trim at the end.
  const std::size_t base = text.size();
  // Decoding starts at `base`, so text already there stays. The offsets have a base of their own
  // because the two containers may differ in length on entry; the values written count from the
  // start of `bytes`.
  text.resize(base + bytes.size());
  std::size_t offsetBase = 0;
  if (offsets) {
    offsetBase = offsets->size();
    offsets->resize(offsetBase + bytes.size());
  }
  const std::size_t produced =
      qv::decodeUtf8(bytes.data(), bytes.size(), text.data() + base,
                     offsets ? offsets->data() + offsetBase : nullptr, Utf8Recovery::MaximalSubpart);
  text.resize(base + produced);
  if (offsets) offsets->resize(offsetBase + produced);
}

void decodeUtf16(std::span<const std::uint8_t> bytes, bool bigEndian, std::u16string& text,
                 std::vector<std::uint32_t>* offsets) {
  const std::size_t units = bytes.size() / 2;
  const std::size_t base = text.size();
  text.resize(base + units);
  char16_t* out = text.data() + base;
  std::size_t i = 0;
  if (bigEndian) {
#if defined(__SSE2__)
    // Swaps the two bytes of eight units at once: 00 41 loads as 0x4100, and the two shifts joined
    // by OR make it 0x0041.
    for (; i + 8 <= units; i += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + 2 * i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                       _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)));
    }
#endif
    for (; i < units; ++i) out[i] = static_cast<char16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
  } else {
    for (; i < units; ++i) out[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  if (offsets) {
    // The extra place is for the replacement character that an odd last byte adds below.
    offsets->reserve(offsets->size() + units + 1);
    for (std::size_t k = 0; k < units; ++k) offsets->push_back(static_cast<std::uint32_t>(2 * k));
  }
  // Half a unit cannot be decoded, but it still shows up as U+FFFD at its own offset: five bytes
  // give two units and a replacement at offset 4.
  if (bytes.size() % 2 != 0) appendUnit(text, offsets, kReplacementCharacter, bytes.size() - 1);
}

std::size_t bomBytesFor(const TextEncoding& encoding) {
  return encoding.hasBom ? bomLength(encoding) : 0;
}

// A sample cut to whole characters and at most `maxBytes` long, from its start or from its end.
std::span<const std::uint8_t> sampleSlice(const TextEncoding& encoding, std::span<const std::uint8_t> bytes,
                                          bool fromEnd) {
  // Scaled by the unit size so that both widths give the same number of units: 16384 bytes, or
  // 32768 for UTF-16.
  const std::size_t maxBytes = kSampleTextBytes * codeUnitSize(encoding);
  if (bytes.size() > maxBytes) bytes = fromEnd ? bytes.last(maxBytes) : bytes.first(maxBytes);
  // Runs after the cut above, which may itself have split a character. Without it the sample could
  // end in a replacement character that the source does not contain.
  return bytes.first(bytes.size() - incompleteTailLength(encoding, bytes));
}

// The first line of a tail sample is usually cut: drop everything up to its line end.
std::u16string dropFirstLine(std::u16string text) {
  const std::size_t end = text.find_first_of(u"\r\n");
  if (end == std::u16string::npos) return {};
  std::size_t next = end + 1;
  // CR LF is one line end; stopping after the CR would leave an empty line at the front. When the
  // line end closes the text, `next` equals the size and substr gives an empty string.
  if (text[end] == u'\r' && next < text.size() && text[next] == u'\n') ++next;
  return text.substr(next);
}

// dropFirstLine of UTF-8 before it is decoded: a line end is a byte of its own that no sequence holds
// and that ends any sequence cut before it, so what follows decodes as the same units. Spares decoding
// and copying the sample twice.
std::span<const std::uint8_t> afterFirstUtf8LineEnd(std::span<const std::uint8_t> bytes) {
  const auto end =
      std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == '\r' || b == '\n'; });
  if (end == bytes.end()) return {};
  std::size_t next = static_cast<std::size_t>(end - bytes.begin()) + 1;
  if (*end == '\r' && next < bytes.size() && bytes[next] == '\n') ++next;
  return bytes.subspan(next);
}

// An explicit choice is taken as it is, even when the bytes contradict it. The head is then looked
// at just for the matching mark, so that the mark is skipped and not decoded as text.
TextEncoding chosenEncoding(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail,
                            EncodingChoice choice) {
  switch (choice) {
    case EncodingChoice::Auto:
      return guessEncoding(head, tail, kAnsiCodePage);
    case EncodingChoice::Utf8:
      return {EncodingKind::Utf8, 0, startsWith(head, {0xEF, 0xBB, 0xBF})};
    case EncodingChoice::Utf16Le:
      return {EncodingKind::Utf16Le, 0, startsWith(head, {0xFF, 0xFE})};
    case EncodingChoice::Utf16Be:
      return {EncodingKind::Utf16Be, 0, startsWith(head, {0xFE, 0xFF})};
    case EncodingChoice::Ansi:
      return {EncodingKind::CodePage, kAnsiCodePage, false};
    case EncodingChoice::Oem:
      return {EncodingKind::CodePage, kOemCodePage, false};
    case EncodingChoice::Windows1250:
      return {EncodingKind::CodePage, 1250, false};
    case EncodingChoice::Windows1252:
      return {EncodingKind::CodePage, 1252, false};
  }
  // Reached for a value outside the enumeration: UTF-8 without a mark.
  return {};
}

}  // namespace

std::uint32_t codeUnitSize(const TextEncoding& encoding) {
  return encoding.kind == EncodingKind::Utf16Le || encoding.kind == EncodingKind::Utf16Be ? 2 : 1;
}

std::uint32_t bomLength(const TextEncoding& encoding) {
  if (!encoding.hasBom) return 0;
  switch (encoding.kind) {
    case EncodingKind::Utf8:
      return 3;
    case EncodingKind::Utf16Le:
    case EncodingKind::Utf16Be:
      return 2;
    default:
      return 0;
  }
}

TextEncoding guessEncoding(std::span<const std::uint8_t> headBytes, std::span<const std::uint8_t> tailBytes,
                           std::uint32_t fallbackCodePage) {
  if (startsWith(headBytes, {0xEF, 0xBB, 0xBF})) return {EncodingKind::Utf8, 0, true};
  if (startsWith(headBytes, {0xFF, 0xFE})) return {EncodingKind::Utf16Le, 0, true};
  if (startsWith(headBytes, {0xFE, 0xFF})) return {EncodingKind::Utf16Be, 0, true};
  // The default result is UTF-8 without a mark. An empty sample passes this test, so an empty
  // source ends here, and a missing tail leaves the decision to the head.
  if (asciiWithoutZero(headBytes) && asciiWithoutZero(tailBytes)) return {};
  // Must come before the UTF-8 test: zero bytes are valid UTF-8, so "A" in UTF-16 as 41 00 would
  // pass there. The head votes first, and the tail is asked when the head gives no vote.
  for (const auto sample : {headBytes, tailBytes}) {
    switch (voteByteOrder(sample)) {
      case ByteOrderVote::Little:
        return {EncodingKind::Utf16Le, 0, false};
      case ByteOrderVote::Big:
        return {EncodingKind::Utf16Be, 0, false};
      case ByteOrderVote::None:
        break;
    }
  }
  // The tail may begin in the middle of a character, the head may not. One invalid sample is
  // enough to send the whole source to the fallback code page.
  if (isValidUtf8Sample(headBytes, false) && isValidUtf8Sample(tailBytes, true)) return {};
  return {EncodingKind::CodePage, fallbackCodePage, false};
}

EncodingSample detectEncoding(const ByteSample& sample, EncodingChoice choice) {
  EncodingSample result;
  detectEncoding(sample, choice, result);
  return result;
}

void detectEncoding(const ByteSample& sample, EncodingChoice choice, EncodingSample& result) {
  result.head.clear();
  result.tail.clear();
  result.encoding = chosenEncoding(sample.headBytes, sample.tailBytes, choice);
  // The encoding must be settled first, since it says how many bytes the mark takes. The minimum
  // keeps subspan within the sample.
  const auto head = sample.headBytes.subspan(std::min(bomBytesFor(result.encoding), sample.headBytes.size()));
  decodeLineBytes(result.encoding, sampleSlice(result.encoding, head, false), result.head);
  if (!sample.tailBytes.empty()) {
    const auto tailBytes = sampleSlice(result.encoding, sample.tailBytes, true);
    if (result.encoding.kind == EncodingKind::Utf8) {
      decodeLineBytes(result.encoding, afterFirstUtf8LineEnd(tailBytes), result.tail);
    } else {
      // Here the line end is searched after decoding, because a CR or LF byte may be half of
      // another unit: U+010A is 0A 01 in UTF-16 LE.
      std::u16string tail;
      decodeLineBytes(result.encoding, tailBytes, tail);
      result.tail = dropFirstLine(std::move(tail));
    }
  }
}

void decodeLineBytes(const TextEncoding& encoding, std::span<const std::uint8_t> bytes, std::u16string& text,
                     std::vector<std::uint32_t>* offsets) {
  switch (encoding.kind) {
    case EncodingKind::Utf16Le:
      return decodeUtf16(bytes, false, text, offsets);
    case EncodingKind::Utf16Be:
      return decodeUtf16(bytes, true, text, offsets);
    case EncodingKind::CodePage:
      decodeCodePage(encoding.codePage, bytes, text, offsets);
      return;
    case EncodingKind::Utf8:
      break;
  }
  // UTF-8, and whatever an unknown kind holds: the text is never dropped.
  decodeUtf8Line(bytes, text, offsets);
}

std::u16string encodingDisplayName(const TextEncoding& encoding) {
  const std::u16string_view bom = encoding.hasBom ? u" BOM" : u"";
  switch (encoding.kind) {
    case EncodingKind::Utf8:
      return std::u16string(u"UTF-8").append(bom);
    case EncodingKind::Utf16Le:
      return std::u16string(u"UTF-16 LE").append(bom);
    case EncodingKind::Utf16Be:
      return std::u16string(u"UTF-16 BE").append(bom);
    case EncodingKind::CodePage: {
      // 1252 gives "Windows-1252", 437 gives "CP437".
      const bool windows =
          encoding.codePage == 874 || (encoding.codePage >= 1250 && encoding.codePage <= 1258);
      return format(u"{}{}", windows ? u"Windows-" : u"CP", encoding.codePage);
    }
  }
  return u"?";
}

std::size_t incompleteTailLength(const TextEncoding& encoding, std::span<const std::uint8_t> bytes) {
  const std::size_t n = bytes.size();
  if (n == 0) return 0;
  switch (encoding.kind) {
    case EncodingKind::Utf16Le:
    case EncodingKind::Utf16Be: {
      if (n % 2 != 0) return 1;
      const std::uint16_t last = encoding.kind == EncodingKind::Utf16Le ? bytes[n - 2] | (bytes[n - 1] << 8)
                                                                        : (bytes[n - 2] << 8) | bytes[n - 1];
      // A high surrogate is half a pair, so its two bytes wait for the low surrogate that should
      // follow.
      return isHighSurrogate(last) ? 2 : 0;
    }
    case EncodingKind::CodePage:
      return isMultiByteCodePage(encoding.codePage) && isLeadByte(encoding.codePage, bytes[n - 1]) ? 1 : 0;
    case EncodingKind::Utf8:
      break;
  }
  std::size_t lead = n - 1;
  // Walks back to the byte that should start the last character. Three steps suffice, as the
  // longest sequence is four bytes, and `lead > 0` keeps the walk inside the span.
  for (int stepped = 0; stepped < 3 && lead > 0 && isUtf8Continuation(bytes[lead]); ++stepped) --lead;
  const std::uint8_t b = bytes[lead];
  // The lead byte announces its sequence length; ASCII and stray continuation bytes count as one
  // and so are never held back. Ending in E2 82, three are announced and two present, so the
  // result is 2; with AC after them it is 0.
  const std::size_t announced = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  const std::size_t present = n - lead;
  return announced > present ? present : 0;
}

void displayText(std::u16string_view text, std::uint32_t tabWidth, bool showSoh, std::u16string& out,
                 std::vector<std::uint32_t>& positions) {
  // A tab width of zero becomes one, since the column is taken modulo the width below.
  const std::size_t width = std::max<std::uint32_t>(tabWidth, 1);
  // Text is appended, so columns count from where this call starts and not from the start of
  // `out`. Positions, however, are indexes into the whole of `out`.
  std::size_t lineStart = out.size();
  for (const char16_t unit : text) {
    // Recorded before the unit is written, so a tab maps to its first space. With width 4 and an
    // empty `out`, "ab", a tab and "c" give 0, 1, 2, 4 and the closing 5.
    positions.push_back(static_cast<std::uint32_t>(out.size()));
    if (unit == u'\n') {
      // The line's end entry is the LF's own; the LF joins it to the next line.
      out.push_back(u'\n');
      lineStart = out.size();
    } else if (unit == u'\t') {
      const std::size_t column = out.size() - lineStart;
      // Adds at least one space: at column 5 with width 4 it adds 3, and at column 4, already a
      // multiple, a full 4.
      out.append(width - column % width, u' ');
    } else {
      out.push_back(unit == 0x0001 && showSoh ? u'|' : unit);
    }
  }
  // The last line has no LF to supply its end entry, so it is added here; empty text gets this one
  // entry.
  positions.push_back(static_cast<std::uint32_t>(out.size()));
}

}  // namespace qv
