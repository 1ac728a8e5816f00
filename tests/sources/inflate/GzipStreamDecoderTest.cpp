/*
 * Decodes the same gzip bytes with two decoders and demands the same outcome, with zlib as the
 * reference. Inputs come from gzipOf, which builds one member in memory, from joined, which
 * strings members and stray bytes together, or from the gzip program. Most go through expectSame,
 * which decodes once with zlib and then several times with decodeWithIsal, varying the pull size.
 * It compares error texts only for being present, so the tests that care about the wording or
 * about a fixed outcome call decodeWithIsal themselves.
 */
#include "sources/inflate/GzipStreamDecoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../archive/ArchiveFixtures.h"
#include "support/files/TempFolder.h"
#include "support/inflate/GzipDecoding.h"

namespace qv {
namespace {

using test::Bytes;
using test::decodeWithIsal;
using test::decodeWithZlib;
using Decoded = test::GzipDecoded;

Bytes gzipOf(const std::string& text, int level, gz_header* header = nullptr) {
  z_stream stream{};
  // Window bits 15 ask for the 32 KiB window, and the added 16 makes zlib write a gzip header and
  // trailer instead of its own.
  EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // This has to come after deflateInit2 and before the first deflate. zlib keeps the pointer, so
  // the header and its strings must live until deflate has run.
  if (header != nullptr) deflateSetHeader(&stream, header);
  // The single Z_FINISH call below must reach the end of the stream, so the buffer has to hold the
  // worst case at once.
  Bytes out(deflateBound(&stream, text.size()) + 1024);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::string logText(std::size_t lines, std::uint32_t seed) {
  std::mt19937 random(seed);
  static const char* const kLevels[] = {"INFO", "WARN", "ERROR", "DEBUG"};
  std::string text;
  for (std::size_t i = 0; i < lines; ++i) {
    // Minutes, seconds and counts are not padded, so line lengths vary and matches fall at
    // irregular distances.
    text += "2026-12-14 11:" + std::to_string(random() % 60) + ":" + std::to_string(random() % 60) + " " +
            kLevels[random() % 4] + " request " + std::to_string(random() % 100'000) + " took " +
            std::to_string(random() % 5000) + " ms\n";
  }
  return text;
}

Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The reference result may be a success or a failure, so callers can pass damaged files without
// knowing the outcome. A failed ASSERT leaves only this helper, and the calling test goes on.
void expectSame(const Bytes& file, const char* what) {
  SCOPED_TRACE(what);
  const Decoded peer = decodeWithZlib(file);
  for (const std::size_t pull :
       {std::size_t{1}, std::size_t{7}, std::size_t{4093}, GzipStreamDecoder::kPullBytes}) {
    // Pulls of 1 and 7 are dropped above 32,768 bytes.
    if (pull < 8 && file.size() > 32'768) continue;  // byte by byte only where it stays quick
    const Decoded ours = decodeWithIsal(file, pull, pull == 1 ? 777 : 65'536);
    ASSERT_EQ(ours.gzip, peer.gzip) << "pull " << pull;
    ASSERT_EQ(ours.ok, peer.ok) << "pull " << pull << ": " << ours.text;
    if (peer.ok) {
      // Comparing inside ASSERT_TRUE keeps a mismatch from printing megabytes of output.
      ASSERT_TRUE(ours.out == peer.out) << "pull " << pull;
    } else {
      EXPECT_FALSE(ours.text.empty());
    }
  }
}

TEST(GzipStreamDecoderTest, EveryLevelAndMembersDecodeAsZlibDoes) {
  const std::string text = logText(20'000, 7);
  for (int level = 0; level <= 9; ++level) {
    const std::string name = "level " + std::to_string(level);
    expectSame(gzipOf(text, level), name.c_str());
  }
  const Bytes one = gzipOf(text, 6);
  // The empty member stands in the middle, so a decoder that stopped at a member without output
  // would lose "tail".
  expectSame(joined({one, gzipOf("", 6), gzipOf("tail\n", 1)}), "three members, one empty");
  expectSame(gzipOf("", 9), "an empty member");
  // Deflate shrinks such a run about a thousandfold, to some 3 KB, so the one-byte pulls run here
  // too and a little input gives much output.
  expectSame(gzipOf(std::string(3'000'000, 'a'), 9), "a long run");
  expectSame(joined({gzipOf(text.substr(0, 30'000), 1), gzipOf(text.substr(0, 20'000), 9)}), "small members");

  std::string name = "app.log";
  std::string comment = "rotated";
  Bytes extra = {'A', 'B', 4, 0, 1, 2, 3, 4};
  // zlib reads name and comment up to their zero byte, which std::string's data() provides. The
  // extra field has no such end and needs its length.
  gz_header fields{};
  fields.name = reinterpret_cast<Bytef*>(name.data());
  fields.comment = reinterpret_cast<Bytef*>(comment.data());
  fields.extra = extra.data();
  fields.extra_len = static_cast<uInt>(extra.size());
  fields.hcrc = 1;
  expectSame(gzipOf(text, 6, &fields), "name, comment, extra and header check");
}

// Streams of another encoder than zlib's: the gzip program's, with the file's name in the header.
TEST(GzipStreamDecoderTest, TheGzipProgramsStreamsDecodeAsZlibDoes) {
  if (std::system("gzip --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no gzip program";
  test::TempFolder folder;
  const std::string log = folder.path("app.log");
  test::writeFile(log, logText(20'000, 9));
  for (const std::string level : {"-1", "-6", "-9"}) {
    // -k keeps the log for the next level, and -f overwrites the app.log.gz of the round before.
    ASSERT_EQ(std::system(("gzip -f -k " + level + " '" + log + "'").c_str()), 0);
    const std::string bytes = test::readFile(log + ".gz");
    expectSame(Bytes(bytes.begin(), bytes.end()), level.c_str());
  }
}

// What follows the members: zeros and text that is no member are ignored; a second member's header
// is decoded.
TEST(GzipStreamDecoderTest, WhatFollowsTheLastMemberIsIgnoredUnlessItIsOne) {
  const Bytes one = gzipOf(logText(2'000, 3), 6);
  expectSame(joined({one, Bytes(1024, 0)}), "zeros");
  expectSame(joined({one, Bytes{'g', 'a', 'r', 'b', 'a', 'g', 'e', '\n'}}), "text");
  expectSame(joined({one, Bytes{0x1F, 0x8B, 0x08, 0x00}}), "a header cut short");
  expectSame(joined({one, Bytes{0x1F}}), "one magic byte");
  expectSame(joined({one, Bytes(one.begin(), one.begin() + 100)}), "a second member cut short");
  // expectSame would also pass if both decoders refused the zeros, so success is checked on its
  // own.
  const Decoded ours = decodeWithIsal(joined({one, Bytes(1024, 0)}));
  EXPECT_TRUE(ours.ok);
}

TEST(GzipStreamDecoderTest, FilesThatAreNoGzipAreHandedOutAsTheyAre) {
  const Bytes plain = {'p', 'l', 'a', 'i', 'n', '\n'};
  const Decoded ours = decodeWithIsal(plain);
  EXPECT_FALSE(ours.gzip);
  EXPECT_TRUE(ours.ok);
  EXPECT_EQ(ours.out, plain);
  // This input and the next start with the gzip magic, so the magic alone must not make a file
  // count as gzip.
  EXPECT_FALSE(decodeWithIsal(Bytes{0x1F, 0x8B, 0x08, 0xE0, 0, 0, 0, 0, 0, 3, 1}).gzip);  // reserved flag
  EXPECT_FALSE(decodeWithIsal(Bytes{0x1F, 0x8B, 0x07, 0, 0, 0, 0, 0, 0, 3, 1}).gzip);     // no deflate
  EXPECT_FALSE(decodeWithIsal(Bytes{}).gzip);
}

// Cut anywhere, every stream fails as zlib's does; the trailer's checks fail as zlib's do.
TEST(GzipStreamDecoderTest, CutAndCorruptStreamsFailAsZlibDoes) {
  const Bytes whole = gzipOf(logText(600, 11), 6);
  // The step is just over a 59th of the size, so there are at most 59 cuts whatever the stream's
  // length.
  for (std::size_t cut = 1; cut < whole.size(); cut += whole.size() / 59 + 1) {
    const std::string name = "cut at " + std::to_string(cut);
    expectSame(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)), name.c_str());
  }
  // The trailer is 8 bytes: size - 9 also loses the last byte of deflate data, size - 8 loses just
  // the whole trailer, and size - 1 lacks one byte of the length.
  for (std::size_t cut = whole.size() - 9; cut < whole.size(); ++cut) {
    const Decoded ours =
        decodeWithIsal(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
    EXPECT_FALSE(ours.ok) << cut;
    EXPECT_EQ(ours.text, "truncated gzip input") << cut;
  }
  std::mt19937 random(5);
  for (int round = 0; round < 100; ++round) {
    Bytes broken = whole;
    const std::size_t at = random() % broken.size();
    // XOR with a single set bit changes the byte in every case. The file may still decode, as when
    // the header's time is hit, and then the outputs are compared.
    broken[at] = static_cast<std::uint8_t>(broken[at] ^ (1u << (random() % 8)));
    const std::string name = "bit flipped at " + std::to_string(at);
    expectSame(broken, name.c_str());
  }
  // The trailer holds the CRC and then the length, four bytes each, lowest byte first. Size - 8 is
  // thus the CRC's low byte and size - 1 the length's high byte.
  Bytes badCrc = whole;
  badCrc[whole.size() - 8] ^= 0x01;
  EXPECT_EQ(decodeWithIsal(badCrc).text, "gzip decompression failed: incorrect data check");
  Bytes badSize = whole;
  badSize[whole.size() - 1] ^= 0x01;
  EXPECT_EQ(decodeWithIsal(badSize).text, "gzip decompression failed: incorrect length check");
}

}  // namespace
}  // namespace qv
