#include "eventlog/exported/EvtxChunkChecksum.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "eventlog/evtx/EvtxReaderLimits.h"

namespace {

using Checksum = decltype(&libevtx_checksum_calculate_little_endian_crc32);

// The shared library's own CRC-32, the one the front's answers must equal.
Checksum librarysOwn() {
  void* library = ::dlopen(qv::kEvtxLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  return reinterpret_cast<Checksum>(::dlsym(library, "libevtx_checksum_calculate_little_endian_crc32"));
}

// Every length the folding takes apart (below, at and past its 16- and 128-byte steps, a chunk's header
// and records), from an aligned and an unaligned start, carried on from the values chunks carry.
TEST(EvtxChunkChecksum, EqualsTheLibrarysOwn) {
  const Checksum own = librarysOwn();
  if (own == nullptr) GTEST_SKIP() << qv::kEvtxLibraryName << " cannot be loaded";
  std::vector<std::uint8_t> bytes((64 << 10) + 8);
  std::uint32_t state = 12345;
  for (std::uint8_t& byte : bytes) {
    state = state * 1103515245 + 12345;
    byte = static_cast<std::uint8_t>(state >> 16);
  }
  for (const std::size_t size : {0, 1, 15, 16, 17, 120, 127, 128, 129, 384, 5496, 21888, 64 << 10}) {
    for (const std::size_t start : {0, 3}) {
      for (const std::uint32_t initial : {0u, 1u, 0xffffffffu, 2721703985u}) {
        std::uint32_t expected = 0;
        std::uint32_t ours = 0;
        ASSERT_EQ(own(&expected, bytes.data() + start, size, initial, nullptr), 1);
        EXPECT_EQ(libevtx_checksum_calculate_little_endian_crc32(&ours, bytes.data() + start, size, initial,
                                                                 nullptr),
                  1);
        EXPECT_EQ(ours, expected) << size << " bytes from " << start << ", initial " << initial;
      }
    }
  }
}

TEST(EvtxChunkChecksum, FailsWhereTheLibrarysOwnFails) {
  const std::uint8_t byte = 7;
  std::uint32_t crc = 5;
  EXPECT_EQ(libevtx_checksum_calculate_little_endian_crc32(&crc, nullptr, 1, 0, nullptr), -1);
  EXPECT_EQ(libevtx_checksum_calculate_little_endian_crc32(nullptr, &byte, 1, 0, nullptr), -1);
  EXPECT_EQ(libevtx_checksum_calculate_little_endian_crc32(
                &crc, &byte, static_cast<std::size_t>(SSIZE_MAX) + 1, 0, nullptr),
            -1);
  EXPECT_EQ(crc, 5u);
}

}  // namespace
