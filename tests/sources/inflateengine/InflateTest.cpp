/*
 * Feeds deflate streams to the inflater and checks the output, the counts of bytes consumed and
 * produced, and the exact error on damaged data. Good streams come from zlibDeflate, while defects
 * that zlib would not write are put together bit by bit with Bits. Most tests go through
 * inflateAll, which takes the stream, an output limit and a read size. The test of reader and
 * consumer errors calls inflateStream directly, because it needs callbacks that fail and a count
 * of the restarts.
 */
#include "sources/inflateengine/Inflate.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

#include "support/inflate/DeflateSamples.h"
#include "support/inflate/InflateAll.h"

namespace qv {
namespace {

using test::inflateAll;
using test::InflateForm;
using test::logBytes;
using test::randomBytes;
using test::readerOver;
using test::zlibDeflate;

TEST(InflateTest, TheDecoderInflatesWhatZlibWrites) {
  for (const std::size_t size : test::kDeflateSampleSizes) {
    for (const auto& [kind, input] : test::deflateSamplesOf(size)) {
      SCOPED_TRACE(fmt::format("{} bytes of {}", size, kind));
      // Stored, fixed, dynamic, Huffman-only and run-length blocks.
      for (const auto& [level, strategy] : {std::pair{0, Z_DEFAULT_STRATEGY},
                                            {1, Z_FIXED},
                                            {6, Z_DEFAULT_STRATEGY},
                                            {9, Z_HUFFMAN_ONLY},
                                            {6, Z_RLE}}) {
        const auto theirs = zlibDeflate(input, level, strategy);
        // The limit is exactly the input's size, so a stream that fills it to the last byte must
        // still pass. Reads of 1000 bytes make longer streams arrive in pieces.
        auto inflated = inflateAll(theirs, input.size(), 1000);
        ASSERT_TRUE(inflated) << "level " << level << " strategy " << strategy << ": " << inflated.error();
        EXPECT_EQ(inflated->bytes, input) << "level " << level << " strategy " << strategy;
        // The stream ends with its final block, so each byte of it has to be counted, even where
        // that block ends inside the last byte.
        EXPECT_EQ(inflated->counts.consumed, theirs.size());
        EXPECT_EQ(inflated->counts.produced, input.size());
      }
    }
  }
}

TEST(InflateTest, AnEmptyFinalStoredBlockDecodesToNothing) {
  // The first byte holds the final bit and type 0, padded to the byte's end. Then come the length
  // 0 and its complement, 0xFFFF. The output limit of 0 must not turn this into an error.
  const std::vector<std::uint8_t> empty = {0x01, 0x00, 0x00, 0xFF, 0xFF};
  auto back = inflateAll(empty, 0);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->bytes.empty());
  EXPECT_EQ(back->counts.consumed, 5u);
}

// Hand-made streams: bits written least significant first.
class Bits {
 public:
  // Appends the low `count` bits of `value`, lowest first, and opens a new zero byte whenever the
  // last one is full. For example, put(1, 1).put(2, 2) writes the bits 1, 0, 1 and leaves the byte
  // 0x05: a final block of type 2.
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
    // Deflate packs Huffman codes from their highest bit, the reverse of its other fields, so the
    // bits go to put() one at a time. code(1, 7) writes six zeros and then a one.
    for (int i = count - 1; i >= 0; --i) put((value >> i) & 1u, 1);
    return *this;
  }
  // The unused high bits of the last byte are zero, since put() starts each byte at 0.
  std::vector<std::uint8_t> bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  // Bits written so far; used_ % 8 is the place of the next bit within its byte.
  int used_ = 0;
};

// A final fixed block: literal 'A' (0x30 + 'A', 8 bits), then a match of `length` 3 at `distance`.
std::vector<std::uint8_t> fixedMatchAfterOneByte(std::uint32_t distanceCode) {
  Bits bits;
  // In order: the final bit, type 1, the literal, length code 257 (length 3, no extra bits), the
  // distance code and the end-of-block code. That makes 30 bits, so four bytes. Distance code 0
  // means distance 1 and code 1 means distance 2, which is too far after a single byte of output.
  // Code 30 fits in five bits but has no meaning in deflate.
  bits.put(1, 1).put(1, 2).code(0x30 + 'A', 8).code(1, 7).code(distanceCode, 5).code(0, 7);
  return bits.bytes();
}

TEST(InflateTest, DecoderRefusesDamagedStreamsNamingTheDefect) {
  const auto stream = zlibDeflate(logBytes(100'000, 5), 6);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    // The whole error is compared, so a change to the decoder's wording has to be made here as
    // well.
    const char* context;
  };
  // In the dynamic blocks, put(0, 5).put(0, 5).put(0, 4) asks for the smallest counts: 257 literal
  // and length codes, 1 distance code and 4 code-length codes. The four 3-bit lengths that follow
  // belong to the symbols 16, 17, 18 and 0, in that order. "Too many codes" asks for 257 + 30 =
  // 287, one above the 286 allowed. In "no end of block" the two repeats give 11 + 127 = 138 and
  // 11 + 109 = 120 zeros, which together fill all 257 + 1 lengths.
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
    // Both forms have to give the same error for the same defect.
    for (const InflateForm form : {InflateForm::Restartable, InflateForm::OwnOnly}) {
      auto result = inflateAll(c.bytes, 1'000'000, 65536, form);
      ASSERT_FALSE(result) << c.what;
      EXPECT_EQ(result.error(), makeError(ErrorKind::InvalidData, c.context)) << c.what;
    }
  }
}

TEST(InflateTest, ADefectFarIntoTheStreamIsNamedExactly) {
  // About 2 MB of full stored blocks, then block type 3: the restarted read names it, however far in.
  std::vector<std::uint8_t> storedThenType3;
  for (std::size_t i = 0; i < 32; ++i) {
    // The header of a stored block that is not the last: type 0, length 65,535, the most such a
    // block holds, and its complement 0.
    storedThenType3.insert(storedThenType3.end(), {0x00, 0xFF, 0xFF, 0x00, 0x00});
    const auto data = randomBytes(65535, i);
    storedThenType3.insert(storedThenType3.end(), data.begin(), data.end());
  }
  // Stored blocks end on a byte boundary, so the low three bits of this byte are read as the next
  // block's header.
  storedThenType3.push_back(0x07);
  auto far = inflateAll(storedThenType3, 10'000'000);
  ASSERT_FALSE(far);
  EXPECT_EQ(far.error(), makeError(ErrorKind::InvalidData, "inflate: block type 3"));
  const auto whole = zlibDeflate(randomBytes(2'000'000, 11), 6);
  // The limit lies far above the 2,000,000 bytes of output, so the missing end is met before the
  // limit could be.
  auto cut = inflateAll(std::span(whole).first(whole.size() - 10), 10'000'000);
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error(), makeError(ErrorKind::InvalidData, "inflate: the stream ends early"));
}

TEST(InflateTest, OverlappingMatchRepeatsTheLastByte) {
  // The match is longer than its distance, so it has to read bytes that it has just written
  // itself. Copying three bytes at once from the old output would give something else than "AAAA".
  auto result = inflateAll(fixedMatchAfterOneByte(0), 100);  // distance 1 after "A"
  ASSERT_TRUE(result);
  EXPECT_EQ(std::string(result->bytes.begin(), result->bytes.end()), "AAAA");
}

TEST(InflateTest, OutputLimitAcceptsExactlyTheLimit) {
  for (const auto& input : {logBytes(300'000, 6), randomBytes(70'000, 6)}) {
    const auto stream = zlibDeflate(input, 6);
    EXPECT_TRUE(inflateAll(stream, input.size()));
    // One byte too few must give an error, not a shortened output that looks like success.
    auto over = inflateAll(stream, input.size() - 1);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), makeError(ErrorKind::LimitExceeded, "inflate: more output than allowed"));
  }
}

TEST(InflateTest, BytesAfterTheFinalBlockAreNeitherExaminedNorCounted) {
  auto stream = zlibDeflate(logBytes(10'000, 7), 6);
  const std::size_t length = stream.size();
  // If it were read as a block header, 0xFF would mean a final block of type 3, so looking past
  // the end would show up as an error.
  stream.insert(stream.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  // Read a byte at a time or with the tail in the same read, ISA-L's read-ahead is given back.
  for (const std::size_t readSize : {1, 5, 1000, 65536}) {
    auto result = inflateAll(stream, 10'000, readSize);
    ASSERT_TRUE(result) << readSize;
    EXPECT_EQ(result->counts.consumed, length) << readSize;
    EXPECT_EQ(result->counts.produced, 10'000u) << readSize;
  }
}

TEST(InflateTest, ReaderAndConsumerErrorsComeBackUnchanged) {
  const auto stream = zlibDeflate(logBytes(500'000, 8), 6);
  // Both errors are of the same kind and differ in context and number, so comparing the whole
  // Error tells which of them came back.
  const Error readFailed = makeError(ErrorKind::IoError, "test: read", 5);
  const Error full = makeError(ErrorKind::IoError, "test: disk full", 28);
  // 1000 bytes of `bytes`, then readFailed.
  const auto failingAfterFirstRead = [&](std::span<const std::uint8_t> bytes) -> InflateReader {
    // `bytes` is captured by value because the outer lambda's parameter is gone when the reader
    // runs. `calls` belongs to each reader made, so every new one succeeds once. The copy relies
    // on `bytes` holding at least 1000 bytes.
    return [&, bytes, calls = 0](std::span<std::uint8_t> buffer) mutable -> Result<std::size_t> {
      if (calls++ > 0) return readFailed;
      const std::size_t step = std::min<std::size_t>(buffer.size(), 1000);
      std::memcpy(buffer.data(), bytes.data(), step);
      return step;
    };
  };
  const auto drop = [](std::span<const std::uint8_t>) { return ok(); };
  int restarts = 0;
  // Each restart hands out a new reader that begins at the first byte again.
  const InflateRestart restart = [&] {
    ++restarts;
    return readerOver(stream, 65536);
  };
  for (const bool restartable : {true, false}) {
    // An empty InflateRestart stands for a caller that cannot read its data twice.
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

TEST(InflateTest, HundredMegabytesOfLogFromZlibInflate) {
  const auto input = logBytes(100u << 20, 10);
  auto back = inflateAll(zlibDeflate(input, 6), input.size());
  ASSERT_TRUE(back);
  // A plain comparison, so that a mismatch does not print 100 MB.
  EXPECT_TRUE(back->bytes == input);
}

}  // namespace
}  // namespace qv
