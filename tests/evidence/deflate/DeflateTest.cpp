#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>

#include "evidence/deflate/DeflateEncoder.h"
#include "evidence/deflate/Inflate.h"
#include "evidence/support/EvidenceTestData.h"

namespace qv {
namespace {

using test::logBytes;
using test::randomBytes;

struct Inflated {
  std::vector<std::uint8_t> bytes;
  InflateCounts counts;
};

// ISA-L, its refusals named by the own decoder over a restarted reader; or the own decoder alone.
enum class Form { Restartable, OwnOnly };

// A reader handing `compressed` over in reads of at most `readSize` bytes, from its first byte.
InflateReader readerOver(std::span<const std::uint8_t> compressed, std::size_t readSize) {
  return [compressed, readSize,
          at = std::size_t{0}](std::span<std::uint8_t> buffer) mutable -> Result<std::size_t> {
    const std::size_t step = std::min({buffer.size(), readSize, compressed.size() - at});
    if (step > 0) std::memcpy(buffer.data(), compressed.data() + at, step);
    at += step;
    return step;
  };
}

Result<Inflated> inflateAll(std::span<const std::uint8_t> compressed, std::uint64_t limit,
                            std::size_t readSize = 65536, Form form = Form::Restartable) {
  Inflated result;
  const InflateRestart restart = [&] { return readerOver(compressed, readSize); };
  auto counts = inflateStream(
      restart(),
      [&](std::span<const std::uint8_t> piece) {
        result.bytes.insert(result.bytes.end(), piece.begin(), piece.end());
        return ok();
      },
      limit, form == Form::Restartable ? restart : InflateRestart{});
  if (!counts) return counts.error();
  result.counts = *counts;
  return result;
}

std::vector<std::uint8_t> repeated(std::size_t size, std::uint8_t byte) {
  return std::vector<std::uint8_t>(size, byte);
}

// Small and odd sizes, the window's edges, and several windows.
constexpr std::size_t kSizes[] = {0,    1,     2,     3,     4,     257,         258,     259,
                                  4095, 32768, 65535, 65536, 65537, 65536 + 258, 200'003, (1u << 20) + 7};

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> inputsOf(std::size_t size) {
  return {{"random", randomBytes(size, size)},
          {"log", logBytes(size, size)},
          {"one byte", repeated(size, 'a')},
          {"two halves", [&] {
             auto bytes = logBytes(size / 2, 1);
             auto rest = randomBytes(size - size / 2, 2);
             bytes.insert(bytes.end(), rest.begin(), rest.end());
             return bytes;
           }()}};
}

TEST(DeflateTest, ZlibInflatesWhatTheEncoderWritesAndTheDecoderInflatesWhatZlibWrites) {
  for (const std::size_t size : kSizes) {
    for (const auto& [kind, input] : inputsOf(size)) {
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

      // Stored, fixed, dynamic, Huffman-only and run-length blocks from the peer.
      for (const auto& [level, strategy] : {std::pair{0, Z_DEFAULT_STRATEGY},
                                            {1, Z_FIXED},
                                            {6, Z_DEFAULT_STRATEGY},
                                            {9, Z_HUFFMAN_ONLY},
                                            {6, Z_RLE}}) {
        const auto theirs = test::zlibDeflate(input, level, strategy);
        auto inflated = inflateAll(theirs, input.size(), 1000);
        ASSERT_TRUE(inflated) << "level " << level << " strategy " << strategy << ": " << inflated.error();
        EXPECT_EQ(inflated->bytes, input) << "level " << level << " strategy " << strategy;
      }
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

TEST(DeflateTest, EmptyInputIsOneFinalStoredBlockThatDecodesToNothing) {
  const std::vector<std::uint8_t> empty = {0x01, 0x00, 0x00, 0xFF, 0xFF};
  EXPECT_EQ(deflateBytes({}), empty);
  auto back = inflateAll(empty, 0);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->bytes.empty());
  EXPECT_EQ(back->counts.consumed, 5u);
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

// Hand-made streams: bits written least significant first.
class Bits {
 public:
  Bits& put(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      bytes_.back() |= static_cast<std::uint8_t>(((value >> i) & 1u) << (used_ % 8));
      ++used_;
    }
    return *this;
  }
  // A Huffman code of `count` bits, first bit first.
  Bits& code(std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) put((value >> i) & 1u, 1);
    return *this;
  }
  std::vector<std::uint8_t> bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  int used_ = 0;
};

// A final fixed block: literal 'A' (0x30 + 'A', 8 bits), then a match of `length` 3 at `distance`.
std::vector<std::uint8_t> fixedMatchAfterOneByte(std::uint32_t distanceCode) {
  Bits bits;
  bits.put(1, 1).put(1, 2).code(0x30 + 'A', 8).code(1, 7).code(distanceCode, 5).code(0, 7);
  return bits.bytes();
}

TEST(DeflateTest, DecoderRefusesDamagedStreamsNamingTheDefect) {
  const auto stream = deflateBytes(logBytes(100'000, 5));
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* context;
  };
  const std::vector<Case> cases = {
      {"block type 3", {0x07}, "inflate: block type 3"},
      {"stored length check", {0x01, 0x05, 0x00, 0xFA, 0xFE}, "inflate: a stored block's length check"},
      {"cut in the middle",
       {stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(stream.size() / 2)},
       "inflate: the stream ends early"},
      {"empty", {}, "inflate: the stream ends early"},
      {"distance before the start", fixedMatchAfterOneByte(1),
       "inflate: a distance before the start of the output"},
      {"distance code 30", fixedMatchAfterOneByte(30), "inflate: an invalid distance code"},
      {"too many codes", Bits().put(1, 1).put(2, 2).put(30, 5).put(0, 5).put(0, 4).bytes(),
       "inflate: too many codes"},
      // Code-length code: only 16 and 17 present, 1 bit each; then 16 first.
      {"repeat first",
       Bits()
           .put(1, 1)
           .put(2, 2)
           .put(0, 5)
           .put(0, 5)
           .put(0, 4)
           .put(1, 3)
           .put(1, 3)
           .put(0, 3)
           .put(0, 3)
           .code(0, 1)
           .put(0, 2)
           .bytes(),
       "inflate: a repeat with nothing before it"},
      // Code-length code of three 1-bit codes: over-subscribed.
      {"bad code-length code",
       Bits()
           .put(1, 1)
           .put(2, 2)
           .put(0, 5)
           .put(0, 5)
           .put(0, 4)
           .put(1, 3)
           .put(1, 3)
           .put(1, 3)
           .put(0, 3)
           .bytes(),
       "inflate: an invalid code-length code"},
      // Only 18 (zeros) present: 258 zeros leave the end-of-block code without a length.
      {"no end of block",
       Bits()
           .put(1, 1)
           .put(2, 2)
           .put(0, 5)
           .put(0, 5)
           .put(0, 4)
           .put(0, 3)
           .put(0, 3)
           .put(1, 3)
           .put(0, 3)
           .code(0, 1)
           .put(127, 7)
           .code(0, 1)
           .put(109, 7)
           .bytes(),
       "inflate: no end-of-block code"},
  };
  for (const auto& c : cases) {
    for (const Form form : {Form::Restartable, Form::OwnOnly}) {
      auto result = inflateAll(c.bytes, 1'000'000, 65536, form);
      ASSERT_FALSE(result) << c.what;
      EXPECT_EQ(result.error(), makeError(ErrorKind::InvalidData, c.context)) << c.what;
    }
  }
}

TEST(DeflateTest, ADefectFarIntoTheStreamIsNamedExactly) {
  // About 2 MB of full stored blocks, then block type 3: the restarted read names it, however far in.
  std::vector<std::uint8_t> storedThenType3;
  for (std::size_t i = 0; i < 32; ++i) {
    storedThenType3.insert(storedThenType3.end(), {0x00, 0xFF, 0xFF, 0x00, 0x00});
    const auto data = randomBytes(65535, i);
    storedThenType3.insert(storedThenType3.end(), data.begin(), data.end());
  }
  storedThenType3.push_back(0x07);
  auto far = inflateAll(storedThenType3, 10'000'000);
  ASSERT_FALSE(far);
  EXPECT_EQ(far.error(), makeError(ErrorKind::InvalidData, "inflate: block type 3"));
  const auto whole = deflateBytes(randomBytes(2'000'000, 11));
  auto cut = inflateAll(std::span(whole).first(whole.size() - 10), 10'000'000);
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error(), makeError(ErrorKind::InvalidData, "inflate: the stream ends early"));
}

TEST(DeflateTest, OverlappingMatchRepeatsTheLastByte) {
  auto result = inflateAll(fixedMatchAfterOneByte(0), 100);  // distance 1 after "A"
  ASSERT_TRUE(result);
  EXPECT_EQ(std::string(result->bytes.begin(), result->bytes.end()), "AAAA");
}

TEST(DeflateTest, OutputLimitAcceptsExactlyTheLimit) {
  for (const auto& input : {logBytes(300'000, 6), randomBytes(70'000, 6)}) {
    const auto stream = deflateBytes(input);
    EXPECT_TRUE(inflateAll(stream, input.size()));
    auto over = inflateAll(stream, input.size() - 1);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), makeError(ErrorKind::LimitExceeded, "inflate: more output than allowed"));
  }
}

TEST(DeflateTest, BytesAfterTheFinalBlockAreNeitherExaminedNorCounted) {
  auto stream = deflateBytes(logBytes(10'000, 7));
  const std::size_t length = stream.size();
  stream.insert(stream.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  // Read a byte at a time or with the tail in the same read, ISA-L's read-ahead is given back.
  for (const std::size_t readSize : {1, 5, 1000, 65536}) {
    auto result = inflateAll(stream, 10'000, readSize);
    ASSERT_TRUE(result) << readSize;
    EXPECT_EQ(result->counts.consumed, length) << readSize;
    EXPECT_EQ(result->counts.produced, 10'000u) << readSize;
  }
}

TEST(DeflateTest, ReaderAndConsumerErrorsComeBackUnchanged) {
  const auto stream = deflateBytes(logBytes(500'000, 8));
  const Error readFailed = makeError(ErrorKind::IoError, "test: read", 5);
  const Error full = makeError(ErrorKind::IoError, "test: disk full", 28);
  // 1000 bytes of `bytes`, then readFailed.
  const auto failingAfterFirstRead = [&](std::span<const std::uint8_t> bytes) -> InflateReader {
    return [&, bytes, calls = 0](std::span<std::uint8_t> buffer) mutable -> Result<std::size_t> {
      if (calls++ > 0) return readFailed;
      const std::size_t step = std::min<std::size_t>(buffer.size(), 1000);
      std::memcpy(buffer.data(), bytes.data(), step);
      return step;
    };
  };
  const auto drop = [](std::span<const std::uint8_t>) { return ok(); };
  int restarts = 0;
  const InflateRestart restart = [&] {
    ++restarts;
    return readerOver(stream, 65536);
  };
  for (const bool restartable : {true, false}) {
    const InflateRestart given = restartable ? restart : InflateRestart{};
    auto fromReader = inflateStream(failingAfterFirstRead(stream), drop, 500'000, given);
    ASSERT_FALSE(fromReader) << restartable;
    EXPECT_EQ(fromReader.error(), readFailed) << restartable;
    auto fromConsumer = inflateStream(
        readerOver(stream, 65536), [&](std::span<const std::uint8_t>) -> Status { return full; }, 500'000,
        given);
    ASSERT_FALSE(fromConsumer) << restartable;
    EXPECT_EQ(fromConsumer.error(), full) << restartable;
  }
  EXPECT_EQ(restarts, 0);  // neither is a defect of the data, to be read again for its name

  // A stream that ends early is read again to name it; that read's own Error is the answer.
  const auto cut = std::span(stream).first(stream.size() / 2);
  auto fromRestart =
      inflateStream(readerOver(cut, 65536), drop, 500'000, [&] { return failingAfterFirstRead(cut); });
  ASSERT_FALSE(fromRestart);
  EXPECT_EQ(fromRestart.error(), readFailed);
}

TEST(DeflateTest, HundredMegabytesOfLogRoundTripWithZlib) {
  const auto input = logBytes(100u << 20, 10);
  const auto ours = deflateBytes(input);
  bool zlibAccepted = false;
  EXPECT_TRUE(test::zlibInflate(ours, input.size(), zlibAccepted) == input);
  EXPECT_TRUE(zlibAccepted);
  auto back = inflateAll(test::zlibDeflate(input, 6), input.size());
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->bytes == input);
}

}  // namespace
}  // namespace qv
