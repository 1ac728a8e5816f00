#include "eventlog/evtx/EvtxFrameStream.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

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
  return std::string_view(buffer_).substr(start_ + kEvtxFrameHeaderBytes, head_.length);
}

EvtxStreamResult EvtxFrameStream::readFrame(std::uint32_t maxLength, int timeoutMs) {
  // Past the frame read last; what followed it stays buffered.
  if (held_) start_ += kEvtxFrameHeaderBytes + head_.length;
  held_ = false;
  head_ = {};
  const std::int64_t deadline = timeoutMs < 0 ? -1 : steadyNowNs() + timeoutMs * kNsPerMs;
  if (const auto got = fill(kEvtxFrameHeaderBytes, deadline); got != EvtxStreamResult::Frame) return got;
  const auto head = readEvtxFrameHead(std::string_view(buffer_).substr(start_), maxLength);
  if (!head) return EvtxStreamResult::Malformed;
  if (const auto got = fill(kEvtxFrameHeaderBytes + head->length, deadline); got != EvtxStreamResult::Frame)
    return got;
  head_ = *head;
  held_ = true;
  return EvtxStreamResult::Frame;
}

EvtxStreamResult EvtxFrameStream::fill(std::size_t want, std::int64_t deadlineNs) {
  while (buffer_.size() - start_ < want) {
    int waitMs = -1;
    if (deadlineNs >= 0) {
      const std::int64_t left = deadlineNs - steadyNowNs();
      if (left <= 0) return EvtxStreamResult::TimedOut;
      waitMs = static_cast<int>((left + kNsPerMs - 1) / kNsPerMs);
    }
    if (start_ > 0) {  // the consumed frames go only when more must be read
      buffer_.erase(0, start_);
      start_ = 0;
    }
    pollfd entry{socket_, POLLIN, 0};
    const int ready = ::poll(&entry, 1, waitMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return EvtxStreamResult::Closed;
    if (ready == 0) return EvtxStreamResult::TimedOut;
    const std::size_t have = buffer_.size();
    buffer_.resize(have + std::max(kReadBlock, want - (have - start_)));
    const ssize_t got = ::recv(socket_, buffer_.data() + have, buffer_.size() - have, 0);
    buffer_.resize(have + (got > 0 ? static_cast<std::size_t>(got) : 0));
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return EvtxStreamResult::Closed;
  }
  return EvtxStreamResult::Frame;
}

}  // namespace qv
