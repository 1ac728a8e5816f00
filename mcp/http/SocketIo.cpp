/*
 * Wraps blocking socket calls so that callers see complete sends and reads that end by a deadline
 * or a stop request. Interrupted calls are repeated here and never reach the caller as failures.
 */
#include "mcp/http/SocketIo.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <fmt/format.h>

namespace qv::os {

// A steady clock, so changes of the wall clock do not move a deadline. Deadlines given to
// readWithDeadline must be counted on this same clock.
std::int64_t monotonicMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool sendAllBytes(int socket, std::string_view bytes) {
  constexpr std::size_t kPiece = 1'048'576;
  while (!bytes.empty()) {
    // A send may take fewer bytes than offered; the loop cuts off what was taken and offers the
    // rest.
    const ssize_t sent = ::send(socket, bytes.data(), std::min(bytes.size(), kPiece), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

ReadOutcome readWithDeadline(int socket, std::string& buffer, std::size_t maxBytes, std::int64_t deadlineMs,
                             const std::atomic<bool>& stopping) {
  for (;;) {
    if (stopping.load()) return ReadOutcome::Stopping;
    const std::int64_t left = deadlineMs - monotonicMs();
    if (left <= 0) return ReadOutcome::TimedOut;
    pollfd entry{socket, POLLIN, 0};
    // With 250 ms left and no data, the waits are about 100, 100 and 50 ms; after each one the
    // stop flag and the deadline are checked again.
    const int ready = ::poll(&entry, 1, static_cast<int>(std::min<std::int64_t>(left, 100)));
    if (ready < 0 && errno != EINTR) return ReadOutcome::Failed;
    if (ready <= 0) continue;
    const std::size_t before = buffer.size();
    // Grown first so that recv writes straight into the buffer, then cut back to what arrived;
    // bytes from earlier reads stay in front.
    buffer.resize(before + maxBytes);
    const ssize_t got = ::recv(socket, buffer.data() + before, maxBytes, 0);
    buffer.resize(before + (got > 0 ? static_cast<std::size_t>(got) : 0));
    if (got > 0) return ReadOutcome::Data;
    if (got == 0) return ReadOutcome::Closed;
    if (errno == EINTR || errno == EAGAIN) continue;
    return stopping.load() ? ReadOutcome::Stopping : ReadOutcome::Failed;
  }
}

std::string peerText(const sockaddr_storage& address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    return fmt::format("[{}]:{}", text, ntohs(v6.sin6_port));
  }
  const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
  ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
  return fmt::format("{}:{}", text, ntohs(v4.sin_port));
}

}  // namespace qv::os
