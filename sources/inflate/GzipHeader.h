#pragma once
// The fixed and optional fields of a gzip member's header (RFC 1952), recognised as the archive
// library's gzip filter recognises them: the magic, method 8, no reserved flag, and every optional
// field whole. Its header check is verified as zlib verifies it.

#include <cstddef>
#include <cstdint>
#include <span>

namespace qv {

enum class GzipHeaderScan {
  Complete,   // `length` bytes are the header
  NotHeader,  // the bytes cannot start a member
  NeedMore,   // the bytes so far could start one but end before it does
};

struct GzipHeader {
  GzipHeaderScan scan = GzipHeaderScan::NotHeader;
  std::size_t length = 0;
  bool checkFails = false;  // the header carries a check (FHCRC) that does not match it
};

GzipHeader scanGzipHeader(std::span<const std::uint8_t> bytes);

}  // namespace qv
