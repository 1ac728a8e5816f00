#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>

#include "evidence/deflate/DeflateEncoder.h"
#include "evidence/deflate/ReferenceDeflate.h"
#include "support/VectorLevelCap.h"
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

// Inputs that reach each of the encoder's choices: stored and dynamic blocks, the 32,768-symbol block,
// the window's slide, long chains, hash collisions, the nice length and the far 3-byte match.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> referenceInputs() {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> inputs;
  inputs.push_back({"empty", {}});
  inputs.push_back({"one byte", {'A'}});
  inputs.push_back({"run", repeated(300'000, 'x')});
  inputs.push_back({"random", randomBytes(150'000, 5)});
  inputs.push_back({"log", logBytes(400'000, 6)});
  inputs.push_back({"log to the first slide", logBytes(65536, 7)});
  inputs.push_back({"log past it by a match", logBytes(65536 + 258, 8)});
  // Four letters: every chain is long, so the 64 candidates run out.
  auto letters = randomBytes(200'000, 12);
  for (auto& byte : letters) byte = "ACGT"[byte & 3];
  inputs.push_back({"four letters", std::move(letters)});
  // Letters that differ only in bits the hash drops from the first byte: chains of unlike candidates.
  auto cases = randomBytes(120'000, 13);
  for (auto& byte : cases) byte = "aAqQ"[byte & 3];
  inputs.push_back({"hash collisions", std::move(cases)});
  // A 200-byte stretch repeated with one byte changed each time: matches stop at the nice length.
  std::vector<std::uint8_t> stretches;
  const auto stretch = randomBytes(200, 14);
  for (int copy = 0; copy < 600; ++copy) {
    stretches.insert(stretches.end(), stretch.begin(), stretch.end());
    stretches[stretches.size() - 1 - static_cast<std::size_t>(copy % 200)] ^= 0x55;
  }
  inputs.push_back({"stretches", std::move(stretches)});
  // Three bytes recurring 4,096, 4,097, 5,000 and 4,000 bytes later amid random bytes.
  auto far = randomBytes(22'000, 15);
  for (const std::size_t at : {0, 4096, 8193, 13193, 17193}) {
    std::copy_n("QZJ", 3, far.begin() + static_cast<std::ptrdiff_t>(at));
  }
  inputs.push_back({"far short match", std::move(far)});
  // Random, log and run in turns: the block choice changes from block to block.
  std::vector<std::uint8_t> mixed;
  for (int turn = 0; turn < 4; ++turn) {
    const auto random = randomBytes(30'000, 20 + static_cast<std::uint64_t>(turn));
    const auto log = logBytes(50'000, 30 + static_cast<std::uint64_t>(turn));
    mixed.insert(mixed.end(), random.begin(), random.end());
    mixed.insert(mixed.end(), log.begin(), log.end());
    mixed.insert(mixed.end(), 5000, static_cast<std::uint8_t>(turn));
  }
  inputs.push_back({"mixed", std::move(mixed)});
  // A random block of a prime size in copies, every other one with a byte changed every 61: the newest
  // candidate of each position is a short match, the one its link leads to a long one. Random bytes
  // fill the hash table, so after each slide a head or a link moved wrong loses the long match.
  const auto block = randomBytes(7919, 40);
  std::vector<std::uint8_t> copies;
  for (std::size_t copy = 0; copy < 40; ++copy) {
    const std::size_t at = copies.size();
    copies.insert(copies.end(), block.begin(), block.end());
    if (copy % 2 == 1)
      for (std::size_t i = copy % 61; i < block.size(); i += 61) copies[at + i] ^= 0x5A;
  }
  inputs.push_back({"better matches behind worse", std::move(copies)});
  return inputs;
}

// At every vector level the slide's rebase can take: a position moved wrong loses or invents a
// candidate, and the matches after the first slide differ from the reference's.
TEST(DeflateTest, WritesTheReferenceEncodersBytes) {
  const auto inputs = referenceInputs();
  for (const VectorLevel level : levelsOfThisProcessor()) {
    const LevelCap cap(level);
    for (const auto& [name, input] : inputs) {
      SCOPED_TRACE(fmt::format("{} at level {}", name, static_cast<int>(level)));
      const auto ours = deflateBytes(input);
      ASSERT_EQ(ours, test::ReferenceDeflate::of(input));
      auto back = inflateAll(ours, input.size());
      ASSERT_TRUE(back);
      EXPECT_EQ(back->bytes, input);
    }
  }
}

TEST(DeflateTest, FedInPiecesWritesTheReferenceEncodersBytesFedAlike) {
  // A piece may end where a match ends two bytes short of the fill, a position not inserted then: the
  // pieces change the stream, and both encoders must be fed the same ones.
  const auto inputs = referenceInputs();
  for (const std::size_t piece : {1, 7, 258, 4096, 65536, 100'001}) {
    for (const auto& [name, input] : inputs) {
      if (piece == 1 && input.size() > 100'000) continue;  // one byte a call is slow under the sanitizers
      SCOPED_TRACE(fmt::format("{} in pieces of {}", name, piece));
      std::vector<std::uint8_t> ours;
      std::vector<std::uint8_t> reference;
      DeflateEncoder encoder;
      test::ReferenceDeflate oracle;
      for (std::size_t at = 0; at < input.size(); at += piece) {
        const auto part = std::span(input).subspan(at, std::min(piece, input.size() - at));
        encoder.feed(part, ours);
        oracle.feed(part, reference);
      }
      encoder.finish(ours);
      oracle.finish(reference);
      ASSERT_EQ(ours, reference);
    }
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
      {65536, "log", 12862, 0xB5EDC64Fu},
      {65536, "one byte", 80, 0xE3CD91C4u},
      {65536, "two halves", 41178, 0x59AE72C3u},
      {65537, "log", 12920, 0xFBCEAF40u},
      {65537, "one byte", 87, 0xCC92FA56u},
      {65537, "two halves", 41184, 0xFE5025BEu},
      {65794, "log", 13012, 0x0A05EFB7u},
      {65794, "one byte", 93, 0x4366C472u},
      {65794, "two halves", 41347, 0x491819B8u},
      {200003, "log", 38664, 0xF243F42Au},
      {200003, "one byte", 274, 0x07E57591u},
      {200003, "two halves", 119752, 0x28694E16u},
      {1048583, "log", 200864, 0x3A7B8A4Au},
      {1048583, "one byte", 1419, 0x4A8A10CCu},
      {1048583, "two halves", 625198, 0x84A11649u},
      {3000000, "log seed 11", 575091, 0x09D4D6C5u},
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
