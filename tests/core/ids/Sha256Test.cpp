/*
 * Tests SHA-256 against the standard digests, and the incremental hash against the one-shot
 * function.
 */
#include "core/ids/Sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

// The span only borrows the text, so the text must outlive it.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Sha256Test, StandardDigests) {
  EXPECT_EQ(sha256Hex(bytesOf("")), u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Hex(bytesOf("abc")), u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // The tagged form keeps the first 16 of the 64 digits.
  EXPECT_EQ(sha256Tagged(u"abc"), u"sha256:ba7816bf8f01cfea");
  // The tagged form hashes UTF-8: "é" is C3 A9.
  EXPECT_EQ(sha256Tagged(u"\u00E9"), u"sha256:" + sha256Hex(bytesOf("\xC3\xA9")).substr(0, 16));
}

TEST(Sha256Test, IncrementalEqualsOneShotAndTheHashIsReusable) {
  std::string data(100'003, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31 + 7);
  const auto whole = sha256Of(bytesOf(data));
  ASSERT_TRUE(whole);

  Sha256 hash;
  // 4,099 is three more than a multiple of the 64-byte block, so the pieces end at changing places
  // inside a block; the last of the 25 pieces is a short one.
  for (std::size_t at = 0; at < data.size(); at += 4'099)
    hash.update(std::string_view(data).substr(at, 4'099));
  const auto pieces = hash.finish();
  ASSERT_TRUE(pieces);
  EXPECT_EQ(*pieces, *whole);

  // No reset is called: finish must leave the hash ready for new input.
  hash.update("abc");
  const auto again = hash.finish();
  ASSERT_TRUE(again);
  EXPECT_EQ(digestHex(*again), sha256Hex(bytesOf("abc")));
}

}  // namespace
}  // namespace qv
