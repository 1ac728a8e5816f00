/*
 * Moves frames over a socket with one growing buffer behind the reads. A read steps past the frame
 * handed out before, fills the buffer up to the header, checks it, then fills up to the payload,
 * both against the same deadline. Only fill receives bytes and shifts the buffer, which is why a
 * payload view ends with the next read. A read that times out leaves its bytes at start_, so the
 * next one takes up the same frame.
 */
#include "eventlog/evtx/EvtxFrameStream.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/time/SteadyClock.h"

namespace qv {
namespace {

constexpr std::size_t kReadBlock = 256 * 1024;
constexpr std::int64_t kNsPerMs = 1'000'000;

}  // namespace

bool EvtxFrameStream::writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::string_view EvtxFrameStream::payload() const {
  return std::string_view(buffer_.get() + start_ + kEvtxFrameHeaderBytes, head_.length);
}

EvtxStreamResult EvtxFrameStream::readFrame(std::uint32_t maxLength, int timeoutMs) {
  // Past the frame read last; what followed it stays buffered.
  if (held_) start_ += kEvtxFrameHeaderBytes + head_.length;
  held_ = false;
  head_ = {};
  // One deadline covers header and payload, so bytes that trickle in earn no extra time.
  const std::int64_t deadline = timeoutMs < 0 ? -1 : steadyNowNs() + timeoutMs * kNsPerMs;
  if (const auto got = fill(kEvtxFrameHeaderBytes, deadline); got != EvtxStreamResult::Frame) return got;
  const auto head = readEvtxFrameHead(std::string_view(buffer_.get() + start_, size_ - start_), maxLength);
  if (!head) return EvtxStreamResult::Malformed;
  if (const auto got = fill(kEvtxFrameHeaderBytes + head->length, deadline); got != EvtxStreamResult::Frame)
    return got;
  head_ = *head;
  held_ = true;
  return EvtxStreamResult::Frame;
}

EvtxStreamResult EvtxFrameStream::fill(std::size_t want, std::int64_t deadlineNs) {
  // Bytes received together with an earlier frame are used first, without a poll.
  while (size_ - start_ < want) {
    int waitMs = -1;
    if (deadlineNs >= 0) {
      const std::int64_t left = deadlineNs - steadyNowNs();
      if (left <= 0) return EvtxStreamResult::TimedOut;
      // Rounded up: 1 ns left gives (1 + 999,999) / 1,000,000 = 1 ms, where 0 would make poll spin
      // until the deadline.
      waitMs = static_cast<int>((left + kNsPerMs - 1) / kNsPerMs);
    }
    if (start_ > 0) {  // the consumed frames go only when more must be read
      std::memmove(buffer_.get(), buffer_.get() + start_, size_ - start_);
      size_ -= start_;
      start_ = 0;
    }
    pollfd entry{socket_, POLLIN, 0};
    const int ready = ::poll(&entry, 1, waitMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return EvtxStreamResult::Closed;
    if (ready == 0) return EvtxStreamResult::TimedOut;
    // start_ is 0 by now, so size_ < want and the subtraction cannot wrap.
    reserve(std::max(kReadBlock, want - size_));
    const ssize_t got = ::recv(socket_, buffer_.get() + size_, capacity_ - size_, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return EvtxStreamResult::Closed;
    size_ += static_cast<std::size_t>(got);
  }
  return EvtxStreamResult::Frame;
}

void EvtxFrameStream::reserve(std::size_t room) {
  if (capacity_ - size_ >= room) return;
  // Doubling keeps the copies few while a large frame arrives in pieces.
  const std::size_t capacity = std::max(capacity_ * 2, size_ + room);
  auto grown = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(grown.get(), buffer_.get(), size_);
  buffer_ = std::move(grown);
  capacity_ = capacity;
}

}  // namespace qv
