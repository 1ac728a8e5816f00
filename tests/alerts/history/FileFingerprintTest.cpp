// The hash of the bytes around an alert's match: 64-bit FNV-1a, where 0 is kept for "none".

#include <gtest/gtest.h>

#include <string_view>

#include "alerts/history/FileFingerprint.h"

namespace qv {
namespace {

std::uint64_t hashOf(std::string_view text) {
  return fnv1a64({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(FileFingerprint, HashesAsFnv1a64) {
  EXPECT_EQ(hashOf(""), 0xCBF29CE484222325ULL);
  EXPECT_EQ(hashOf("a"), 0xAF63DC4C8601EC8CULL);
  EXPECT_EQ(hashOf("foobar"), 0x85944171F73967E8ULL);
}

}  // namespace
}  // namespace qv
