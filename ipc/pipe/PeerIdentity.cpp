/*
 * Asks the kernel who holds the other end of a socket; a failed lookup is returned as an error,
 * never as a zeroed identity.
 */
#include "ipc/pipe/PeerIdentity.h"

#include <sys/socket.h>

namespace qv {

Result<PeerIdentity> readPeerIdentity(int socketFd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
    return lastError("ipc: peer credentials");
  return PeerIdentity{static_cast<std::uint32_t>(credentials.pid),
                      static_cast<std::uint32_t>(credentials.uid)};
}

}  // namespace qv
