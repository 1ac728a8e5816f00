#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>

#include "evidence/deflate/DeflateEncoder.h"
#include "support/inflate/DeflateSamples.h"
#include "support/inflate/InflateAll.h"

namespace qv {
namespace {

using test::inflateAll;
using test::logBytes;
using test::randomBytes;

std::vector<std::uint8_t> repeated(std::size_t size, std::uint8_t byte) {
  return std::vector<std::uint8_t>(size, byte);
}

TEST(DeflateTest, ZlibAndTheEngineInflateWhatTheEncoderWrites) {
  for (const std::size_t size : test::kDeflateSampleSizes) {
    for (const auto& [kind, input] : test::deflateSamplesOf(size)) {
      SCOPED_TRACE(fmt::format("{} bytes of {}", size, kind));
      const auto ours = deflateBytes(input);
      bool zlibAccepted = false;
      EXPECT_EQ(test::zlibInflate(ours, input.size(), zlibAccepted), input);
      EXPECT_TRUE(zlibAccepted);
      auto back = inflateAll(ours, input.size());
      ASSERT_TRUE(back);
      EXPECT_EQ(back->bytes, input);
      EXPECT_EQ(back->counts.consumed, ours.size());
      EXPECT_EQ(back->counts.produced, input.size());
    }
  }
}

TEST(DeflateTest, FeedingInPiecesWritesTheSameStreamAsOneCall) {
  const auto input = logBytes(300'000, 3);
  const auto whole = deflateBytes(input);
  for (const std::size_t piece : {1, 7, 258, 4096, 65536, 100'000}) {
    std::vector<std::uint8_t> out;
    DeflateEncoder encoder;
    for (std::size_t at = 0; at < input.size(); at += piece) {
      encoder.feed(std::span(input).subspan(at, std::min(piece, input.size() - at)), out);
    }
    encoder.finish(out);
    encoder.finish(out);       // a second finish adds nothing
    encoder.feed(input, out);  // nor does feeding after it
    EXPECT_EQ(out, whole) << "pieces of " << piece;
  }
}

TEST(DeflateTest, EmptyInputIsOneFinalStoredBlock) {
  const std::vector<std::uint8_t> empty = {0x01, 0x00, 0x00, 0xFF, 0xFF};
  EXPECT_EQ(deflateBytes({}), empty);
}

TEST(DeflateTest, IncompressibleInputCostsOnlyTheStoredBlockHeaders) {
  // The window slides every 32 KiB, closing a block each time; a stored piece on a byte boundary costs 5.
  const auto input = randomBytes(200'000, 9);
  const auto out = deflateBytes(input);
  EXPECT_LE(out.size(), input.size() + 5 * (input.size() / 32768 + 2));
  EXPECT_GT(out.size(), input.size());
}

TEST(DeflateTest, LongRunsAndLogsCompress) {
  // A run is a literal and matches of 258 at distance 1: a few bits per 258 bytes, plus a block header
  // each time the window slides.
  EXPECT_LT(deflateBytes(repeated(1'000'000, 'x')).size(), 2'000u);
  const auto log = logBytes(1'000'000, 4);
  EXPECT_LT(deflateBytes(log).size(), log.size() / 4);
}

TEST(DeflateTest, ShortMatchesFarBackAreLiterals) {
  // "QZJ" recurs once, 4,000 or 5,000 bytes after its first place, amid bytes that never repeat three in a
  // row.
  const auto withRepeatAt = [](std::size_t distance) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; bytes.size() < distance + 3; ++i) {
      bytes.push_back(static_cast<std::uint8_t>(i % 251));
      bytes.push_back(static_cast<std::uint8_t>((i * 7 / 251) % 256));
    }
    bytes.resize(distance + 3);
    const std::uint8_t mark[] = {'Q', 'Z', 'J'};
    std::copy(std::begin(mark), std::end(mark), bytes.begin());
    std::copy(std::begin(mark), std::end(mark), bytes.begin() + static_cast<std::ptrdiff_t>(distance));
    return bytes;
  };
  // The same bytes but the repeat: taken as a match it shortens the stream, as literals it cannot.
  for (const auto& [distance, matched] : {std::pair{std::size_t{4000}, true}, {std::size_t{5000}, false}}) {
    auto input = withRepeatAt(distance);
    auto unlike = input;
    unlike[distance] = 'q';
    const auto a = deflateBytes(input);
    const auto b = deflateBytes(unlike);
    EXPECT_EQ(a.size() < b.size(), matched) << distance << ": " << a.size() << " vs " << b.size();
    auto back = inflateAll(a, input.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bytes, input);
  }
}

// The encoder's exact bytes, as its matching and block choices make them: a faster match search must
// find the same matches. Each row is (input size, kind, stream size, CRC-32 of the stream).
TEST(DeflateTest, StreamsStayByteForByteTheSame) {
  struct Row {
    std::size_t size;
    const char* kind;
    std::size_t outSize;
    std::uint32_t crc;
  };
  const Row rows[] = {
      {258, "log", 145, 0x10929823u},
      {258, "one byte", 16, 0xC68382BFu},
      {258, "two halves", 261, 0xF438A2EEu},
      {4095, "log", 1018, 0xDA64014Du},
      {4095, "one byte", 21, 0x9910DF6Fu},
      {4095, "two halves", 2772, 0xDEAD8007u},
      {65536, "log", 13186, 0x28EFC757u},
      {65536, "one byte", 80, 0xE3CD91C4u},
      {65536, "two halves", 41357, 0x6153389Au},
      {65537, "log", 13260, 0xAAED7B66u},
      {65537, "one byte", 87, 0xCC92FA56u},
      {65537, "two halves", 41363, 0xA016DD1Au},
      {65794, "log", 13377, 0x5FD33961u},
      {65794, "one byte", 93, 0x4366C472u},
      {65794, "two halves", 41527, 0x4CED927Du},
      {200003, "log", 39891, 0x7203E504u},
      {200003, "one byte", 274, 0x07E57591u},
      {200003, "two halves", 120267, 0xD72A3D05u},
      {1048583, "log", 207132, 0x6B47AA12u},
      {1048583, "one byte", 1419, 0x4A8A10CCu},
      {1048583, "two halves", 628276, 0x29BAC77Fu},
      {3'000'000, "log seed 11", 593052, 0x23F4DA35u},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(fmt::format("{} bytes of {}", row.size, row.kind));
    std::vector<std::uint8_t> input;
    if (row.size == 3'000'000) {
      input = logBytes(row.size, 11);
    } else {
      for (auto& [kind, sample] : test::deflateSamplesOf(row.size))
        if (kind == row.kind) input = std::move(sample);
    }
    ASSERT_EQ(input.size(), row.size);
    const auto out = deflateBytes(input);
    EXPECT_EQ(out.size(), row.outSize);
    EXPECT_EQ(crc32(0, out.data(), static_cast<uInt>(out.size())), row.crc);
  }
}

TEST(DeflateTest, ZlibInflatesHundredMegabytesOfLogTheEncoderWrote) {
  const auto input = logBytes(100u << 20, 10);
  const auto ours = deflateBytes(input);
  bool zlibAccepted = false;
  EXPECT_TRUE(test::zlibInflate(ours, input.size(), zlibAccepted) == input);
  EXPECT_TRUE(zlibAccepted);
}

}  // namespace
}  // namespace qv
