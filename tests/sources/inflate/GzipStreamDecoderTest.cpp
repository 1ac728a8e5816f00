#include "sources/inflate/GzipStreamDecoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Decoded {
  bool gzip = true;  // the stream began with a member
  bool ok = false;
  Bytes out;
  std::string text;
};

// Through the decoder, the file handed over `pullSize` bytes at a time and drained `outSize` at a time.
Decoded decodeWithIsal(const Bytes& file, std::size_t pullSize = 262'144, std::size_t outSize = 65'536) {
  std::size_t at = 0;
  GzipStreamDecoder decoder([&](std::span<std::uint8_t> into) -> std::int64_t {
    const std::size_t step = std::min({into.size(), pullSize, file.size() - at});
    if (step > 0) std::memcpy(into.data(), file.data() + at, step);
    at += step;
    return static_cast<std::int64_t>(step);
  });
  Decoded result;
  const auto opening = decoder.open();
  result.gzip = opening == GzipStreamDecoder::Opening::Gzip;
  if (opening == GzipStreamDecoder::Opening::Failed) {
    result.text = decoder.errorText();
    return result;
  }
  Bytes piece(outSize);
  for (;;) {
    const std::int64_t got = decoder.read(piece);
    if (got < 0) {
      result.text = decoder.errorText();
      return result;
    }
    if (got == 0) break;
    result.out.insert(result.out.end(), piece.begin(), piece.begin() + got);
  }
  result.ok = true;
  return result;
}

// The peer: zlib's own gzip decoding, member after member. What follows a member and is no whole
// member header (zlib fails or runs out before the header is done) ends the stream, as it does for
// the archive library's gzip filter.
Decoded decodeWithZlib(const Bytes& file) {
  Decoded result;
  std::size_t at = 0;
  for (bool first = true;; first = false) {
    z_stream stream{};
    gz_header header{};
    EXPECT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
    inflateGetHeader(&stream, &header);
    stream.next_in = const_cast<Bytes::value_type*>(file.data() + at);
    stream.avail_in = static_cast<uInt>(file.size() - at);
    Bytes piece(65'536);
    int code = Z_OK;
    while (code == Z_OK) {
      stream.next_out = piece.data();
      stream.avail_out = static_cast<uInt>(piece.size());
      code = inflate(&stream, Z_NO_FLUSH);
      result.out.insert(result.out.end(), piece.data(), stream.next_out);
      if (code == Z_BUF_ERROR && stream.avail_out > 0) break;  // the input ran out
      if (code == Z_BUF_ERROR) code = Z_OK;
    }
    const bool headerDone = header.done == 1;
    const bool headerCheckFailed = stream.msg != nullptr && std::string(stream.msg) == "header crc mismatch";
    at = file.size() - stream.avail_in;
    inflateEnd(&stream);
    if (!headerDone && !headerCheckFailed) {
      result.gzip = !first;
      result.ok = true;
      if (first) result.out = file;  // handed out as it is
      return result;
    }
    if (code != Z_STREAM_END) return result;
  }
}

Bytes gzipOf(const std::string& text, int level, gz_header* header = nullptr) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  if (header != nullptr) deflateSetHeader(&stream, header);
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

void expectSame(const Bytes& file, const char* what) {
  SCOPED_TRACE(what);
  const Decoded peer = decodeWithZlib(file);
  for (const std::size_t pull :
       {std::size_t{1}, std::size_t{7}, std::size_t{4093}, GzipStreamDecoder::kPullBytes}) {
    if (pull < 8 && file.size() > 32'768) continue;  // byte by byte only where it stays quick
    const Decoded ours = decodeWithIsal(file, pull, pull == 1 ? 777 : 65'536);
    ASSERT_EQ(ours.gzip, peer.gzip) << "pull " << pull;
    ASSERT_EQ(ours.ok, peer.ok) << "pull " << pull << ": " << ours.text;
    if (peer.ok) ASSERT_TRUE(ours.out == peer.out) << "pull " << pull;
    if (!peer.ok) EXPECT_FALSE(ours.text.empty());
  }
}

TEST(GzipStreamDecoderTest, EveryLevelAndMembersDecodeAsZlibDoes) {
  const std::string text = logText(20'000, 7);
  for (int level = 0; level <= 9; ++level) {
    const std::string name = "level " + std::to_string(level);
    expectSame(gzipOf(text, level), name.c_str());
  }
  const Bytes one = gzipOf(text, 6);
  expectSame(joined({one, gzipOf("", 6), gzipOf("tail\n", 1)}), "three members, one empty");
  expectSame(gzipOf("", 9), "an empty member");
  expectSame(gzipOf(std::string(3'000'000, 'a'), 9), "a long run");
  expectSame(joined({gzipOf(text.substr(0, 30'000), 1), gzipOf(text.substr(0, 20'000), 9)}), "small members");

  std::string name = "app.log";
  std::string comment = "rotated";
  Bytes extra = {'A', 'B', 4, 0, 1, 2, 3, 4};
  gz_header fields{};
  fields.name = reinterpret_cast<Bytef*>(name.data());
  fields.comment = reinterpret_cast<Bytef*>(comment.data());
  fields.extra = extra.data();
  fields.extra_len = static_cast<uInt>(extra.size());
  fields.hcrc = 1;
  expectSame(gzipOf(text, 6, &fields), "name, comment, extra and header check");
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
  const Decoded ours = decodeWithIsal(joined({one, Bytes(1024, 0)}));
  EXPECT_TRUE(ours.ok);
}

TEST(GzipStreamDecoderTest, FilesThatAreNoGzipAreHandedOutAsTheyAre) {
  const Bytes plain = {'p', 'l', 'a', 'i', 'n', '\n'};
  const Decoded ours = decodeWithIsal(plain);
  EXPECT_FALSE(ours.gzip);
  EXPECT_TRUE(ours.ok);
  EXPECT_EQ(ours.out, plain);
  EXPECT_FALSE(decodeWithIsal(Bytes{0x1F, 0x8B, 0x08, 0xE0, 0, 0, 0, 0, 0, 3, 1}).gzip);  // reserved flag
  EXPECT_FALSE(decodeWithIsal(Bytes{0x1F, 0x8B, 0x07, 0, 0, 0, 0, 0, 0, 3, 1}).gzip);     // no deflate
  EXPECT_FALSE(decodeWithIsal(Bytes{}).gzip);
}

// Cut anywhere, every stream fails as zlib's does; the trailer's checks fail as zlib's do.
TEST(GzipStreamDecoderTest, CutAndCorruptStreamsFailAsZlibDoes) {
  const Bytes whole = gzipOf(logText(600, 11), 6);
  for (std::size_t cut = 1; cut < whole.size(); cut += whole.size() / 97 + 1) {
    const std::string name = "cut at " + std::to_string(cut);
    expectSame(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)), name.c_str());
  }
  for (std::size_t cut = whole.size() - 9; cut < whole.size(); ++cut) {
    const Decoded ours =
        decodeWithIsal(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
    EXPECT_FALSE(ours.ok) << cut;
    EXPECT_EQ(ours.text, "truncated gzip input") << cut;
  }
  std::mt19937 random(5);
  for (int round = 0; round < 200; ++round) {
    Bytes broken = whole;
    const std::size_t at = random() % broken.size();
    broken[at] = static_cast<std::uint8_t>(broken[at] ^ (1u << (random() % 8)));
    const std::string name = "bit flipped at " + std::to_string(at);
    expectSame(broken, name.c_str());
  }
  Bytes badCrc = whole;
  badCrc[whole.size() - 8] ^= 0x01;
  EXPECT_EQ(decodeWithIsal(badCrc).text, "gzip decompression failed: incorrect data check");
  Bytes badSize = whole;
  badSize[whole.size() - 1] ^= 0x01;
  EXPECT_EQ(decodeWithIsal(badSize).text, "gzip decompression failed: incorrect length check");
}

}  // namespace
}  // namespace qv
