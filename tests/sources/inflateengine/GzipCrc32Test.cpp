#include "sources/inflateengine/GzipCrc32.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/VectorLevelCap.h"

namespace qv {
namespace {

std::uint32_t zlibCrc(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count) {
  return static_cast<std::uint32_t>(::crc32(crc, bytes, static_cast<uInt>(count)));
}

// On each vector level (the folds where the processor has them, the library's CRC below AVX2): zlib's
// CRC for every length around the folds' steps, at every alignment, carried on from any value, and the
// same whether the bytes come at once or in pieces, as an inflater gives them.
TEST(GzipCrc32Test, GivesZlibsCrcAtEveryLengthAlignmentAndStartOnEveryLevel) {
  std::mt19937 random(12);
  std::vector<std::uint8_t> bytes((1u << 20) + 300);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
  const std::string check = "123456789";
  for (const VectorLevel level : {VectorLevel::Sse2, VectorLevel::Avx2, VectorLevel::Avx512}) {
    const VectorLevel before = capVectorLevel(level);
    SCOPED_TRACE(static_cast<int>(level));
    EXPECT_EQ(gzipCrc32(0, {reinterpret_cast<const std::uint8_t*>(check.data()), check.size()}), 0xCBF43926u);
    for (const std::size_t count : {0, 1, 16, 255, 256, 257, 383, 384, 385, 511, 512, 4'096 + 17, 1 << 20}) {
      for (const std::size_t offset : {0, 1, 7, 31}) {
        for (const std::uint32_t start : {0u, 0xFFFFFFFFu, 0x9E3779B9u}) {
          EXPECT_EQ(gzipCrc32(start, {bytes.data() + offset, count}),
                    zlibCrc(start, bytes.data() + offset, count))
              << count << " bytes at " << offset << " from " << start;
        }
      }
    }
    std::uint32_t pieces = 0;
    for (std::size_t at = 0, piece = 1; at < bytes.size(); at += piece, piece = piece * 3 + 1) {
      piece = std::min(piece, bytes.size() - at);
      pieces = gzipCrc32(pieces, {bytes.data() + at, piece});
    }
    EXPECT_EQ(pieces, zlibCrc(0, bytes.data(), bytes.size()));
    capVectorLevel(before);
  }
}

}  // namespace
}  // namespace qv
