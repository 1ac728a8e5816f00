#pragma once
// The client end of the request socket: connect, make sure the server runs as this user, send one
// command and read its status or a query's answer. Synchronous; any thread may call it.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/Result.h"
#include "core/system/UniqueHandle.h"
#include "ipc/message/IpcCommand.h"
#include "ipc/pipe/PeerIdentity.h"

namespace qv {

struct IpcConnection {
  UniqueHandle socket;
  std::uint32_t serverProcessId = 0;
};

// True only when the server at the other end runs as the current user; its process id goes to
// `serverProcessId`. Any step that fails gives false.
bool isPipeServerOwnedByCurrentUser(int socketFd, std::uint32_t& serverProcessId,
                                    const PeerIdentityReader& readPeer = readPeerIdentity);

// Tries until the deadline: a missing or stale socket is retried every 50 ms, a full backlog after up
// to 200 ms. Timed out "ipc: connect" with the last system code when the deadline passes; access
// denied "ipc: server is not owned by the current user" for a server of another user.
Result<IpcConnection> connectIpcPipe(const std::u16string& pipeName,
                                     std::chrono::steady_clock::time_point deadline,
                                     const PeerIdentityReader& readPeer = readPeerIdentity);

// The failure's context when the window made the change but could not save it; the code is the errno
// of its failed write.
inline constexpr std::string_view kIpcNotSavedContext = "ipc: the running Varnek could not save the change";

// Sends one command that is not a query and reads its status; the server's process id when accepted.
// Connecting is tried for `connectMs` at most (all of `timeoutMs` when not given). A window that is
// closing refuses it: cancelled "ipc: the window is closing".
Result<std::uint32_t> sendIpcCommand(const std::u16string& pipeName, const IpcCommand& command,
                                     std::uint32_t timeoutMs, std::optional<std::uint32_t> connectMs = {});

// Sends a query (kinds 19, 20, 22) and reads its answer, UTF-8.
Result<std::string> sendIpcQuery(const std::u16string& pipeName, const IpcCommand& command,
                                 std::uint32_t timeoutMs);

}  // namespace qv
