#pragma once
// Whole frames over one connected socket: written with one call, read with a deadline so that a reader
// that stops answering never holds its caller.

#include <cstdint>
#include <string>
#include <string_view>

#include "eventlog/evtx/EvtxReaderFrames.h"

namespace qv {

enum class EvtxStreamResult : std::uint8_t { Frame, Closed, TimedOut, Malformed };

class EvtxFrameStream {
 public:
  explicit EvtxFrameStream(int socket) : socket_(socket) {}

  // False when the peer is gone; never raises SIGPIPE.
  bool writeAll(std::string_view bytes);
  // The next frame into head() and payload() (valid until the next read). `timeoutMs` < 0 waits for ever.
  EvtxStreamResult readFrame(std::uint32_t maxLength, int timeoutMs);
  const EvtxFrameHead& head() const { return head_; }
  std::string_view payload() const;

 private:
  // Until `want` bytes are buffered past the consumed ones.
  EvtxStreamResult fill(std::size_t want, std::int64_t deadlineNs);

  int socket_ = -1;
  std::string buffer_;
  std::size_t start_ = 0;  // the current frame's first byte
  EvtxFrameHead head_;
  bool held_ = false;  // head_ is a frame read whole, still at start_
};

}  // namespace qv
