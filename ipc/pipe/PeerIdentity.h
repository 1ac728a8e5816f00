#pragma once
// Who is at the other end of a connected local socket, as the kernel recorded it.

#include <cstdint>
#include <functional>

#include "core/base/Result.h"

namespace qv {

struct PeerIdentity {
  std::uint32_t processId = 0;
  std::uint32_t userId = 0;
};

// SO_PEERCRED of the socket.
Result<PeerIdentity> readPeerIdentity(int socketFd);

// Both ends take the reader as a parameter so that a test can stand in for a peer of another user.
using PeerIdentityReader = std::function<Result<PeerIdentity>(int socketFd)>;

}  // namespace qv
