#pragma once
// A gzip file (RFC 1952) decoded forward with ISA-L: its members one after another, each member's
// header, DEFLATE data and trailer checked as zlib checks them. What follows the last member and does
// not make a whole member header is ignored, as the archive library's gzip filter ignores it. A file
// that does not begin with a member header is handed out as it is, for the caller to refuse.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "sources/inflateengine/IsalInflater.h"

namespace qv {

class GzipStreamDecoder {
 public:
  // Fills the span with the file's next bytes: gives how many, 0 at its end, or a negative count when
  // the read failed (the caller knows why).
  using Pull = std::function<std::int64_t(std::span<std::uint8_t>)>;

  static constexpr std::size_t kPullBytes = 262'144;
  // Names and comments have no length limit in the format; one longer than this is taken as damage.
  static constexpr std::size_t kMaxHeaderBytes = 16u << 20;

  enum class Opening { Gzip, NotGzip, Failed };

  explicit GzipStreamDecoder(Pull pull);

  // Reads the first member's header.
  Opening open();
  // Decoded bytes, 0 at the end, negative on failure (then `errorText`, empty when the pull failed).
  // Bytes decoded before a failure are given first; the failure comes with the next call.
  std::int64_t read(std::span<std::uint8_t> out);
  const std::string& errorText() const { return error_; }
  // The bytes the pull gave in all.
  std::uint64_t bytesPulled() const { return pulled_; }

 private:
  enum class Stage { Header, Body, Trailer, Raw, End, Failed };

  std::span<const std::uint8_t> held() const { return {input_.data() + begin_, end_ - begin_}; }
  // Pulls until `wanted` bytes are held or the file ends; false when the pull failed.
  bool fill(std::size_t wanted);
  void fail(std::string text);
  // Puts bytes back in front of those held.
  void unread(std::span<const std::uint8_t> bytes);
  // The next member's header; false when it ends the stream.
  bool takeHeader(bool first);
  void takeTrailer();
  std::size_t inflateInto(std::span<std::uint8_t> out);
  std::size_t copyRaw(std::span<std::uint8_t> out);

  Pull pull_;
  IsalInflater inflater_;
  std::vector<std::uint8_t> input_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool fileEnded_ = false;
  std::uint64_t pulled_ = 0;
  Stage stage_ = Stage::Header;
  std::string error_;
};

}  // namespace qv
