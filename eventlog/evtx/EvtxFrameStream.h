#pragma once
// Whole frames over one connected socket: written with one call, read with a deadline so that a reader
// that stops answering never holds its caller.

#include <cstdint>
#include <memory>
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
  // Room for `room` bytes after the buffered ones.
  void reserve(std::size_t room);

  int socket_ = -1;
  // Never filled before a read: a block of zeros written for each read cost more than the small logs'
  // records it carried, in page faults most of all.
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;   // the bytes buffered
  std::size_t start_ = 0;  // the current frame's first byte
  EvtxFrameHead head_;
  bool held_ = false;  // head_ is a frame read whole, still at start_
};

}  // namespace qv
