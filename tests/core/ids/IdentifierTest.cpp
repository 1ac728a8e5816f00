/*
 * Tests the text forms of file identities, the making of random identifiers, and the hashes used
 * for text. The random identifiers are made once from the default source and then from sources
 * passed in by the test, which makes their byte order and the failure path predictable. The hashes
 * are checked against known values and against each other.
 */
#include "core/ids/Identifier.h"

#include <gtest/gtest.h>

#include <set>

#include "core/text/hash/TextHash.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// Sixteen different bytes, so a swapped or lost byte shows up in the text.
FileIdBytes countingBytes() {
  FileIdBytes bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

TEST(IdentifierTest, FileIdentityTexts) {
  const FileIdBytes id = countingBytes();
  // The long form pads the volume number to 16 digits, the short form to at least 8. The short
  // form never cuts: 0x123456789a keeps its ten digits.
  EXPECT_EQ(formatId(0x1234, id), u"0000000000001234-000102030405060708090a0b0c0d0e0f");
  EXPECT_EQ(formatIdShort(0x1234, id), u"00001234-000102030405060708090a0b0c0d0e0f");
  EXPECT_EQ(formatIdShort(0x123456789a, id), u"123456789a-000102030405060708090a0b0c0d0e0f");
  EXPECT_EQ(formatFileIdBytes(id), u"000102030405060708090a0b0c0d0e0f");
  EXPECT_EQ(formatId(FileIdentity{0x1234, id}), u"0000000000001234-000102030405060708090a0b0c0d0e0f");
  EXPECT_EQ(formatIdShort(FileIdentity{0x1234, id}), u"00001234-000102030405060708090a0b0c0d0e0f");
  EXPECT_EQ(formatId(FileIdentity{0x1234, {}}), u"");  // a volume but no file id: not set
  EXPECT_EQ(formatId(0x1234, FileIdBytes{}), u"");
  EXPECT_EQ(formatIdShort(0x1234, FileIdBytes{}), u"");
}

TEST(IdentifierTest, RandomIdsAre32LowerHexDigitsAndDiffer) {
  std::set<std::u16string> seen;
  for (int i = 0; i < 100; ++i) {
    const auto id = newRandomId();
    // An ASSERT, because the lines below dereference the result.
    ASSERT_TRUE(id);
    ASSERT_EQ(id->size(), 32u);
    EXPECT_EQ(id->find_first_not_of(u"0123456789abcdef"), std::u16string::npos) << toUtf8(*id);
    seen.insert(*id);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(IdentifierTest, RandomIdIsWrittenInByteOrder) {
  // The first byte gives the first two digits: F0, F1 and so on up to FF fill the 32 digits from
  // left to right.
  const auto id = newRandomId([](std::span<std::uint8_t> out) {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(0xF0 + i);
    return true;
  });
  ASSERT_TRUE(id);
  EXPECT_EQ(*id, u"f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
}

TEST(IdentifierTest, NoRandomBytesMeansNoIdentifier) {
  const auto id = newRandomId([](std::span<std::uint8_t> out) {
    std::fill(out.begin(), out.end(), std::uint8_t{0x41});  // a half-filled buffer must not leak out
    return false;
  });
  ASSERT_FALSE(id);
  EXPECT_EQ(id.error().kind, ErrorKind::Internal);
  EXPECT_STREQ(id.error().context, "newRandomId");
  // A source that was never set also ends in an error rather than in an identifier.
  EXPECT_FALSE(newRandomId(RandomBytesSource{}));
}

TEST(TextHashTest, SipHash13MatchesReferenceVectors) {
  // Key 00..0f and input 00..(n-1), as in the reference test vectors of the SipHash family.
  struct Case {
    std::size_t length;
    std::uint64_t hash;
  };
  // SipHash reads words of 8 bytes, so the lengths cover no full word (0, 1, 7), exactly one (8),
  // one with the longest remainder (15), and several (64).
  const Case cases[] = {{0, 0xabac0158050fc4dcULL}, {1, 0xc9f49bf37d57ca93ULL},  {7, 0xd3927d989bb11140ULL},
                        {8, 0x369095118d299a8eULL}, {15, 0xd320d86d2a519956ULL}, {64, 0xf17997ec4b4a6065ULL}};
  std::uint8_t input[64];
  for (std::size_t i = 0; i < sizeof input; ++i) input[i] = static_cast<std::uint8_t>(i);
  // The key bytes 00 to 0f read as two little-endian numbers, which is why the digits seem to run
  // backwards.
  const std::uint64_t k0 = 0x0706050403020100ULL;
  const std::uint64_t k1 = 0x0f0e0d0c0b0a0908ULL;
  for (const auto& c : cases) EXPECT_EQ(sipHash13(input, c.length, k0, k1), c.hash) << c.length;
}

TEST(TextHashTest, TextHashesAreExactPerCodeUnit) {
  EXPECT_EQ(hashText(u"Error"), hashText(std::u16string(u"Error")));
  EXPECT_NE(hashText(u"Error"), hashText(u"error"));
  // The length counts: a text of one zero unit must not hash like the empty text.
  EXPECT_NE(hashText(u""), hashText(std::u16string_view(u"\0", 1)));
  // The unit 0x0141 is hashed low byte first, as 41 01, so hashText of a text equals hashBytes of
  // its UTF-16LE bytes.
  const char16_t unit = u'\u0141';
  const std::uint8_t littleEndian[] = {0x41, 0x01};
  EXPECT_EQ(hashText(std::u16string_view(&unit, 1)), hashBytes(littleEndian, 2));
}

}  // namespace
}  // namespace qv
