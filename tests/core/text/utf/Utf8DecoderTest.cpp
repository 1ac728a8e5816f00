/*
 * Compares decodeUtf8, the fast decoder, with decodeUtf8Scalar, the reference, on generated byte
 * strings, and then checks fixed cases against literals. Both decoders go through decodeWith,
 * which gives them identical buffers and returns text and offsets as one value. The random tests
 * establish agreement between the two; the table at the end pins down what the text and offsets
 * must be.
 */
#include "core/text/utf/Utf8Decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/VectorLevelCap.h"

namespace qv {
namespace {

struct Decoded {
  std::u16string text;
  // For each UTF-16 unit, the index of the input byte where its sequence starts.
  std::vector<std::uint32_t> offsets;
};

using DecodeFunction = std::size_t (*)(const std::uint8_t*, std::size_t, char16_t*, std::uint32_t*,
                                       Utf8Recovery);

// One UTF-16 unit per input byte is enough room: a four-byte sequence yields two units, shorter
// ones yield one, and a replacement covers at least one byte.
Decoded decodeWith(DecodeFunction decode, const std::vector<std::uint8_t>& bytes, Utf8Recovery recovery,
                   bool withOffsets) {
  // Filled with a marker so that a unit the decoder claims but never writes shows as a difference.
  Decoded out{std::u16string(bytes.size(), u'#'), std::vector<std::uint32_t>(bytes.size(), 0xEEEEEEEE)};
  // A null offsets pointer asks for text alone, which is a separate case to test for the decoder.
  const std::size_t produced = decode(bytes.data(), bytes.size(), out.text.data(),
                                      withOffsets ? out.offsets.data() : nullptr, recovery);
  out.text.resize(produced);
  // Without offsets the vector is emptied, so the marker values do not take part in the
  // comparison.
  out.offsets.resize(withOffsets ? produced : 0);
  return out;
}

// Runs of ASCII of every length around the vector width, broken by pieces that are valid, truncated,
// overlong or not UTF-8 at all, so that a sequence lands at every position of a block.
std::vector<std::uint8_t> randomText(std::mt19937& random, std::size_t longestAscii = 40) {
  static const std::vector<std::vector<std::uint8_t>> kPieces = {
      {0xC3, 0xA9},
      {0xD0, 0xBF},
      {0xE4, 0xB8, 0xAD},
      {0xF0, 0x9F, 0x98, 0x80},
      {0xE2, 0x82},
      {0xF0, 0x9F, 0x98},
      {0xC0, 0xAF},
      {0xE0, 0x80, 0xAF},
      {0xED, 0xA0, 0x80},
      {0xF4, 0x90, 0x80},
      {0x80},
      {0xBF, 0xBF},
      {0xF8, 0x88, 0x80, 0x80},
      {0xFF},
      {0xEF, 0xBB, 0xBF},
      {0xC2},
      {0xF4, 0x8F, 0xBF, 0xBF},
      {0x00},
      {0xE2, 0x28, 0xA1},
      {0x7F},
  };
  std::vector<std::uint8_t> bytes;
  const std::size_t pieces = random() % 12;
  for (std::size_t p = 0; p < pieces; ++p) {
    // The length runs from 0 to longestAscii - 1. Zero puts two pieces side by side, so a
    // truncated sequence can be followed directly by another lead byte or a stray continuation
    // byte.
    const std::size_t ascii = random() % longestAscii;
    for (std::size_t k = 0; k < ascii; ++k)
      bytes.push_back(static_cast<std::uint8_t>(0x20 + random() % 0x5F));
    if (random() % 4 == 0) {
      // Raw random bytes: anything the pieces missed.
      const std::size_t raw = 1 + random() % 8;
      for (std::size_t k = 0; k < raw; ++k) bytes.push_back(static_cast<std::uint8_t>(random()));
    } else {
      const auto& piece = kPieces[random() % kPieces.size()];
      bytes.insert(bytes.end(), piece.begin(), piece.end());
    }
  }
  return bytes;
}

TEST(Utf8DecoderTest, VectorPathMatchesScalarReferenceOnRandomInput) {
  // The seed is fixed and the standard defines the sequence of mt19937, so the round number in a
  // failure message is enough to find the same input again.
  std::mt19937 random(20261214);
  for (int round = 0; round < 4000; ++round) {
    const std::vector<std::uint8_t> bytes = randomText(random);
    // A cut anywhere, as a line or a block boundary would make it, must not change the bytes before it.
    const std::size_t cut = bytes.empty() ? 0 : random() % (bytes.size() + 1);
    for (const auto& input : {bytes, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut)}) {
      for (const auto recovery : {Utf8Recovery::MaximalSubpart, Utf8Recovery::LeadByteOnly}) {
        for (const bool withOffsets : {false, true}) {
          const Decoded fast = decodeWith(&decodeUtf8, input, recovery, withOffsets);
          const Decoded reference = decodeWith(&decodeUtf8Scalar, input, recovery, withOffsets);
          ASSERT_EQ(fast.text, reference.text) << "round " << round;
          ASSERT_EQ(fast.offsets, reference.offsets) << "round " << round;
        }
      }
    }
  }
}

// At every vector level, with runs of ASCII long enough for whole steps of 64 and a last step of any
// length.
TEST(Utf8DecoderTest, EveryVectorLevelMatchesTheScalarReference) {
  // The cap object lives until the end of the loop body, so all rounds of a level run while it is
  // in place.
  for (const VectorLevel level : levelsOfThisProcessor()) {
    const LevelCap cap(level);
    // Seeding inside the loop gives each level the same inputs, so a failure at one level can be
    // compared with the others.
    std::mt19937 random(20270101);
    for (int round = 0; round < 1000; ++round) {
      // Runs reach 199 characters, which is three steps of 64 and a rest of 7.
      const std::vector<std::uint8_t> bytes = randomText(random, 200);
      // The modulus is size + 1, so the cut may also fall at the very end and leave the input
      // whole.
      const std::size_t cut = bytes.empty() ? 0 : random() % (bytes.size() + 1);
      for (const auto& input : {bytes, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut)}) {
        for (const bool withOffsets : {false, true}) {
          const Decoded fast = decodeWith(&decodeUtf8, input, Utf8Recovery::MaximalSubpart, withOffsets);
          const Decoded reference =
              decodeWith(&decodeUtf8Scalar, input, Utf8Recovery::MaximalSubpart, withOffsets);
          ASSERT_EQ(fast.text, reference.text) << "level " << static_cast<int>(level) << ", round " << round;
          ASSERT_EQ(fast.offsets, reference.offsets)
              << "level " << static_cast<int>(level) << ", round " << round;
        }
      }
    }
  }
}

// For E2 82 before "z", MaximalSubpart turns the two bytes of the cut-off sequence into one
// U+FFFD, so "z" has offset 3, while LeadByteOnly gives one U+FFFD for each byte. E0 80 and ED A0
// are already invalid at the second byte, so both modes replace byte by byte there. Both halves of
// a surrogate pair carry the offset of the lead byte, hence 1, 1 and then 5 for the "y" after the
// four-byte character. The last row puts a two-byte character right after sixteen ASCII bytes.
TEST(Utf8DecoderTest, RecoveryDecidesHowManyBytesOneReplacementCovers) {
  struct Case {
    std::string bytes;
    std::u16string maximalSubpart;
    std::u16string leadByteOnly;
    std::vector<std::uint32_t> maximalOffsets;
  };
  const Case cases[] = {
      {"a\xE2\x82z", u"a\uFFFDz", u"a\uFFFD\uFFFDz", {0, 1, 3}},
      {"\xF0\x9F\x98!", u"\uFFFD!", u"\uFFFD\uFFFD\uFFFD!", {0, 3}},
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD", u"\uFFFD\uFFFD\uFFFD", {0, 1, 2}},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", u"\uFFFD\uFFFD\uFFFD", {0, 1, 2}},
      {"x\xF0\x9F\x98\x80y", u"x\U0001F600y", u"x\U0001F600y", {0, 1, 1, 5}},
      {"0123456789abcdef\xD0\xBF",
       u"0123456789abcdef\u043F",
       u"0123456789abcdef\u043F",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
    const Decoded maximal = decodeWith(&decodeUtf8, bytes, Utf8Recovery::MaximalSubpart, true);
    EXPECT_EQ(maximal.text, c.maximalSubpart) << c.bytes;
    EXPECT_EQ(maximal.offsets, c.maximalOffsets) << c.bytes;
    EXPECT_EQ(decodeWith(&decodeUtf8, bytes, Utf8Recovery::LeadByteOnly, false).text, c.leadByteOnly)
        << c.bytes;
  }
}

}  // namespace
}  // namespace qv
