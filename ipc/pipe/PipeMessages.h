#pragma once
// One message each way over a connected local stream socket. A message ends where its writer shuts
// down its sending side, so the reader sees the same whole messages a message-mode pipe would give.
// Shared by the server and the clients.

#include <cstdint>
#include <span>
#include <vector>

#include "core/base/Result.h"

namespace qv {

// Waits until `fd` is ready for `events` (POLLIN or POLLOUT), at most `timeoutMs` (negative: no
// limit), or until `stopEventFd` (-1 for none) is signalled. Timed out (ETIMEDOUT) or cancelled
// (ECANCELED) with `context` otherwise.
Status waitPipeReady(int fd, short events, int timeoutMs, int stopEventFd, const char* context);

// Writes the whole message within `timeoutMs`, then ends it. Failures have the context "ipc: write".
Status writePipeMessage(int fd, std::span<const std::uint8_t> bytes, int timeoutMs);

// Reads one whole message in pieces of 4,096 bytes; the time-out counts per piece. More than
// `maxBytes` fails with invalid data "ipc: message too large"; other failures have "ipc: read".
Result<std::vector<std::uint8_t>> readPipeMessage(int fd, int timeoutMs, int stopEventFd,
                                                  std::size_t maxBytes);

}  // namespace qv
