#pragma once
// One deflated ZIP member inflated with ISA-L from exactly its compressed bytes, then held to what its
// directory entry declares: the compressed size the stream took, the uncompressed size and the CRC-32.
// Failures carry the texts of the archive library's ZIP reader, which this stands in for.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "sources/inflateengine/IsalInflater.h"

namespace qv {

struct ZipMemberDeclared {
  std::uint64_t compressedSize = 0;
  std::uint64_t uncompressedSize = 0;
  std::uint32_t crc32 = 0;
  // Only the low 32 bits of the uncompressed size are known unless it came from a ZIP64 field.
  bool fullSize = false;
};

class ZipMemberInflater {
 public:
  // Fills the span with the member's next compressed bytes: gives how many, 0 when the file ended
  // early, or a negative count when the read failed (the caller knows why).
  using Pull = std::function<std::int64_t(std::span<std::uint8_t>)>;

  static constexpr std::size_t kPullBytes = 262'144;

  ZipMemberInflater(Pull pull, ZipMemberDeclared declared);

  // Inflated bytes, 0 at the end, negative on failure (then `errorText`, empty when the pull failed).
  // Bytes inflated before a failure are given first; the failure comes with the next call.
  std::int64_t read(std::span<std::uint8_t> out);
  const std::string& errorText() const { return error_; }
  // The failure is a check after a whole stream (sizes or CRC-32), which the library gives as a warning.
  bool failedCheck() const { return failedCheck_; }

 private:
  enum class Stage { Body, End, Failed };

  bool pullMore();
  std::size_t inflateInto(std::span<std::uint8_t> out);
  void checkEnd();
  void fail(std::string text, bool check = false);

  Pull pull_;
  ZipMemberDeclared declared_;
  IsalInflater inflater_;
  std::vector<std::uint8_t> input_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t pulled_ = 0;
  std::uint64_t produced_ = 0;
  Stage stage_ = Stage::Body;
  std::string error_;
  bool failedCheck_ = false;
};

}  // namespace qv
