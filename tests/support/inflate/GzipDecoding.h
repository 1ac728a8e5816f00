#pragma once
// A gzip file decoded whole by our decoder and by zlib as the peer, for the tests and the fuzz target
// that compare them.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sources/inflate/GzipStreamDecoder.h"

namespace qv::test {

using Bytes = std::vector<std::uint8_t>;

struct GzipDecoded {
  bool gzip = true;  // the file began with a member
  bool ok = false;
  Bytes out;
  std::string text;
  // zlib only: it refused the deflate data itself (not a check of the trailer or header). ISA-L takes
  // some such streams, a Huffman code set left incomplete among them, and the trailer's CRC-32 and
  // length then say whether what it made is the member.
  bool invalidStream = false;
};

// Through the decoder, the file handed over `pullSize` bytes at a time and drained `outSize` at a time.
inline GzipDecoded decodeWithIsal(const Bytes& file, std::size_t pullSize = GzipStreamDecoder::kPullBytes,
                                  std::size_t outSize = 65'536) {
  std::size_t at = 0;
  GzipStreamDecoder decoder([&](std::span<std::uint8_t> into) -> std::int64_t {
    const std::size_t step = std::min({into.size(), pullSize, file.size() - at});
    if (step > 0) std::memcpy(into.data(), file.data() + at, step);
    at += step;
    return static_cast<std::int64_t>(step);
  });
  GzipDecoded result;
  const auto opening = decoder.open();
  result.gzip = opening != GzipStreamDecoder::Opening::NotGzip;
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

// zlib's own gzip decoding, member after member. What follows a member and is no whole member header
// (zlib fails or runs out before the header is done) ends the file, as it does for the archive
// library's gzip filter; a file with no member at its start is handed out as it is.
inline GzipDecoded decodeWithZlib(const Bytes& file) {
  GzipDecoded result;
  std::size_t at = 0;
  for (bool first = true;; first = false) {
    z_stream stream{};
    gz_header header{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK) return result;
    inflateGetHeader(&stream, &header);
    stream.next_in = const_cast<Bytef*>(file.data() + at);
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
    if (code == Z_DATA_ERROR && stream.msg != nullptr) {
      const std::string message = stream.msg;
      result.invalidStream = message != "incorrect data check" && message != "incorrect length check" &&
                             message != "header crc mismatch" && message != "incorrect header check" &&
                             message != "unknown compression method" && message != "unknown header flags set";
    }
    const bool headerDone = header.done == 1;
    const bool headerCheckFailed = stream.msg != nullptr && std::string(stream.msg) == "header crc mismatch";
    at = file.size() - stream.avail_in;
    inflateEnd(&stream);
    if (!headerDone && !headerCheckFailed) {
      result.gzip = !first;
      result.ok = true;
      if (first) result.out = file;
      return result;
    }
    if (code != Z_STREAM_END) return result;
  }
}

}  // namespace qv::test
