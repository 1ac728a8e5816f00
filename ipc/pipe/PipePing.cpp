#include "ipc/pipe/PipePing.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "ipc/message/IpcCodec.h"
#include "ipc/pipe/PipeClient.h"
#include "ipc/pipe/PipeMessages.h"

namespace qv {
namespace {

using PingClock = std::chrono::steady_clock;

int millisecondsLeft(PingClock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - PingClock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 1, 0x7fffffff));
}

}  // namespace

PingOutcome pingIpcPeer(const std::u16string& pipeName, const std::u16string& groupId,
                        std::uint32_t timeoutMs) {
  const auto deadline = PingClock::now() + std::chrono::milliseconds(timeoutMs);
  auto connection = connectIpcPipe(pipeName, deadline);
  if (!connection) {
    const Error& failure = connection.error();
    // A socket that is not there, or of another user, is no window of this group to wait for.
    const bool gone =
        failure.kind == ErrorKind::AccessDenied ||
        (failure.kind == ErrorKind::TimedOut && (failure.code == ENOENT || failure.code == ECONNREFUSED));
    return gone ? PingOutcome::NoEndpoint : PingOutcome::NoAnswer;
  }
  IpcCommand ping;
  ping.kind = IpcKind::Ping;
  ping.groupId = groupId;
  const int fd = connection->socket.get();
  if (!writePipeMessage(fd, encodeIpcCommand(ping), millisecondsLeft(deadline))) return PingOutcome::NoAnswer;
  auto reply = readPipeMessage(fd, millisecondsLeft(deadline), -1, kIpcMaxQueryReplyBytes);
  if (!reply) return PingOutcome::NoAnswer;
  // A server that answers with a plain status runs, but knows no queries: its thread took the request.
  if (reply->size() == kIpcStatusReplyBytes) return PingOutcome::Answered;
  auto parsed = parseIpcQueryReply(*reply);
  return parsed && parsed->status == IpcReplyStatus::Answered ? PingOutcome::Answered : PingOutcome::NoAnswer;
}

}  // namespace qv
