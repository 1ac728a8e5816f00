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

TEST(DeflateTest, ZlibInflatesHundredMegabytesOfLogTheEncoderWrote) {
  const auto input = logBytes(100u << 20, 10);
  const auto ours = deflateBytes(input);
  bool zlibAccepted = false;
  EXPECT_TRUE(test::zlibInflate(ours, input.size(), zlibAccepted) == input);
  EXPECT_TRUE(zlibAccepted);
}

}  // namespace
}  // namespace qv
