/*
 * Moves whole messages over a stream socket, using the end of the sender's stream as the message
 * boundary. Writing and reading both alternate non-blocking socket calls with one shared poll
 * wait, which applies the time-outs and, for reads, the stop event.
 */
#include "ipc/pipe/PipeMessages.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>

namespace qv {
namespace {

constexpr std::size_t kPieceBytes = 4096;

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

Status waitPipeReady(int fd, short events, int timeoutMs, int stopEventFd, const char* context) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  while (true) {
    pollfd waits[2] = {{fd, events, 0}, {stopEventFd, POLLIN, 0}};
    // The remaining time is computed anew on each pass, so repeated signals cannot stretch a
    // limited wait.
    const int ready = ::poll(waits, stopEventFd >= 0 ? 2 : 1, timeoutMs < 0 ? -1 : remainingMs(deadline));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return lastError(context);
    }
    // Tested first, so a stop wins when the socket is ready as well.
    if (stopEventFd >= 0 && (waits[1].revents & POLLIN) != 0)
      return makeError(ErrorKind::Cancelled, context, ECANCELED);
    // Any event counts, including a hang-up or error that was not asked for; the caller's next
    // send or recv then finds out what happened.
    if (waits[0].revents != 0) return ok();
    if (ready == 0) return makeError(ErrorKind::TimedOut, context, ETIMEDOUT);
  }
}

Status writePipeMessage(int fd, std::span<const std::uint8_t> bytes, int timeoutMs) {
  constexpr const char* kContext = "ipc: write";
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::size_t written = 0;
  while (written < bytes.size()) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that could end the
    // process.
    const ssize_t sent =
        ::send(fd, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      written += static_cast<std::size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno != EAGAIN) return lastError(kContext);
    if (Status ready = waitPipeReady(fd, POLLOUT, remainingMs(deadline), -1, kContext); !ready) return ready;
  }
  // This marks the end of the message; without it the peer's read would go on waiting. The
  // receiving side stays open for the reply.
  if (::shutdown(fd, SHUT_WR) != 0) return lastError(kContext);
  return ok();
}

Result<std::vector<std::uint8_t>> readPipeMessage(int fd, int timeoutMs, int stopEventFd,
                                                  std::size_t maxBytes) {
  constexpr const char* kContext = "ipc: read";
  std::vector<std::uint8_t> message;
  std::uint8_t piece[kPieceBytes];
  while (true) {
    if (Status ready = waitPipeReady(fd, POLLIN, timeoutMs, stopEventFd, kContext); !ready)
      return ready.error();
    const ssize_t got = ::recv(fd, piece, sizeof piece, MSG_DONTWAIT);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return lastError(kContext);
    }
    if (got == 0) return message;
    message.insert(message.end(), piece, piece + got);
    // Checked after appending, so the buffer may exceed maxBytes by up to one piece before the
    // read fails.
    if (message.size() > maxBytes) return makeError(ErrorKind::InvalidData, "ipc: message too large");
  }
}

}  // namespace qv
