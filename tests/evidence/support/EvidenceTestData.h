#pragma once
// Inputs and peers of the ZIP and DEFLATE tests: random and log-like bytes, zlib's raw DEFLATE, and
// byte sources over memory.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "sources/file/ByteSource.h"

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
  const int result = deflate(&stream, Z_FINISH);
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

class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    if (offset >= bytes_.size()) return std::uint64_t{0};
    const auto count = std::min<std::uint64_t>(buffer.size(), bytes_.size() - offset);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, buffer.begin());
    return count;
  }
  std::vector<std::uint8_t>& bytes() { return bytes_; }
  std::uint64_t size() const { return bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace qv::test
