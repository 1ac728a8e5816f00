#pragma once
// Inputs and peers of the DEFLATE tests, the engine's and the encoder's: random and log-like bytes,
// zlib's raw DEFLATE of them and zlib's inflation of a raw stream.

#include <zlib.h>

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace qv::test {

inline std::vector<std::uint8_t> randomBytes(std::size_t size, std::uint64_t seed) {
  std::vector<std::uint8_t> bytes(size);
  std::uint64_t state = seed * 0x9E3779B97F4A7C15ULL + 1;
  for (auto& byte : bytes) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

// Lines as a service writes them: time stamps, levels, repeated words and changing numbers.
inline std::vector<std::uint8_t> logBytes(std::size_t size, std::uint64_t seed) {
  static constexpr const char* kLevels[] = {"INFO", "DEBUG", "WARN", "ERROR"};
  static constexpr const char* kWords[] = {"request", "served", "cache",   "miss",  "user",    "session",
                                           "opened",  "closed", "timeout", "retry", "payload", "queue"};
  std::string text;
  text.reserve(size + 200);
  std::uint64_t state = seed + 7;
  const auto next = [&state] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  for (std::uint64_t line = 0; text.size() < size; ++line) {
    const std::uint64_t r = next();
    text += fmt::format("2026-03-01T08:{:02}:{:02}.{:03}Z [{}] worker-{} ", line / 60000 % 60,
                        line / 1000 % 60, line % 1000, kLevels[r % 4], r >> 8 & 15);
    for (int w = 0; w < 3 + static_cast<int>(r >> 16 & 7); ++w) {
      text += kWords[(r >> (20 + w * 4)) % 12];
      text += ' ';
    }
    text += fmt::format("id={} took {}ms\n", r >> 40, r >> 32 & 1023);
  }
  text.resize(size);
  return {text.begin(), text.end()};
}

// zlib's raw DEFLATE of `bytes` (windowBits -15) at `level` with `strategy`.
inline std::vector<std::uint8_t> zlibDeflate(std::span<const std::uint8_t> bytes, int level,
                                             int strategy = Z_DEFAULT_STRATEGY) {
  z_stream stream{};
  deflateInit2(&stream, level, Z_DEFLATED, -15, 8, strategy);
  std::vector<std::uint8_t> out(deflateBound(&stream, bytes.size()) + 16);
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = ::deflate(&stream, Z_FINISH);  // not the namespace qv::deflate
  out.resize(result == Z_STREAM_END ? stream.total_out : 0);
  deflateEnd(&stream);
  return out;
}

// zlib's inflation of a raw DEFLATE stream; nothing (and `ok` false) when zlib refuses it.
inline std::vector<std::uint8_t> zlibInflate(std::span<const std::uint8_t> compressed, std::size_t expected,
                                             bool& ok) {
  z_stream stream{};
  inflateInit2(&stream, -15);
  std::vector<std::uint8_t> out(expected + 1);
  stream.next_in = const_cast<Bytef*>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&stream, Z_FINISH);
  ok = result == Z_STREAM_END && stream.avail_in == 0;
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return out;
}

// Small and odd sizes, the window's edges, and several windows.
inline constexpr std::size_t kDeflateSampleSizes[] = {
    0, 1, 2, 3, 4, 257, 258, 259, 4095, 32768, 65535, 65536, 65537, 65536 + 258, 200'003, (1u << 20) + 7};

// Inputs of `size` bytes that DEFLATE treats differently, each with its name.
inline std::vector<std::pair<std::string, std::vector<std::uint8_t>>> deflateSamplesOf(std::size_t size) {
  return {{"random", randomBytes(size, size)},
          {"log", logBytes(size, size)},
          {"one byte", std::vector<std::uint8_t>(size, 'a')},
          {"two halves", [&] {
             auto bytes = logBytes(size / 2, 1);
             auto rest = randomBytes(size - size / 2, 2);
             bytes.insert(bytes.end(), rest.begin(), rest.end());
             return bytes;
           }()}};
}

}  // namespace qv::test
