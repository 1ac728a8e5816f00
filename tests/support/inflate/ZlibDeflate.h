#pragma once
// Deflate data made by zlib, for the inputs of the inflating tests: raw (window bits -15) for ZIP
// members, a gzip member (15 + 16).

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <string_view>

namespace qv::test {

inline std::string zlibDeflate(std::string_view data, int level, int windowBits) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace qv::test
