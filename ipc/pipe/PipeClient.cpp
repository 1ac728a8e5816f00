/*
 * Runs one request against the server socket: build the address, connect with retries until a
 * deadline, check the server's user, write the encoded command, then read the reply. Commands and
 * queries share the connecting step and differ in their time limits and in how the reply is read.
 * Each call opens its own connection and keeps nothing afterwards.
 */
#include "ipc/pipe/PipeClient.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "core/system/ProcessIds.h"
#include "core/text/utf/Utf.h"
#include "ipc/message/IpcCodec.h"
#include "ipc/pipe/PipeMessages.h"

namespace qv {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kBusyWait = std::chrono::milliseconds(200);
constexpr auto kMissingWait = std::chrono::milliseconds(50);
constexpr int kLeastExchangeMs = 100;
constexpr int kQueryWriteMs = 2000;
constexpr int kLeastQueryAnswerMs = 15000;
// Larger than the 4 bytes expected, so a reply of a slightly wrong size reaches the size check and
// is reported as a bad reply.
constexpr std::size_t kMaxStatusReplyBytes = 64;

int clientRemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // A passed deadline gives 0 rather than a negative number, which the poll-based waits would take
  // as no limit; the upper bound keeps the cast within int.
  return static_cast<int>(std::clamp<long long>(left, 0, 0x7fffffff));
}

// connect(2) once; the errno of the failure, 0 on success.
int tryConnect(int fd, const sockaddr_un& address) {
  while (true) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

Result<sockaddr_un> socketAddress(const std::u16string& pipeName, const char* context) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = utf16ToUtf8(pipeName);
  // The path must be shorter than sun_path so that a zero from the initialisation remains as
  // terminator. An embedded zero would cut the path short and address a different socket.
  if (path.empty() || path.size() >= sizeof address.sun_path || path.find('\0') != std::string::npos)
    return makeError(ErrorKind::InvalidArgument, context, ENAMETOOLONG);
  std::memcpy(address.sun_path, path.data(), path.size());
  return address;
}

}  // namespace

bool isPipeServerOwnedByCurrentUser(int socketFd, std::uint32_t& serverProcessId,
                                    const PeerIdentityReader& readPeer) {
  auto peer = readPeer(socketFd);
  if (!peer) return false;
  // Stored before the user is compared, so the caller gets the process id even when the result is
  // false for another user's server.
  serverProcessId = peer->processId;
  return peer->userId == sys::currentUserId();
}

Result<IpcConnection> connectIpcPipe(const std::u16string& pipeName, Clock::time_point deadline,
                                     const PeerIdentityReader& readPeer) {
  constexpr const char* kContext = "ipc: connect";
  auto address = socketAddress(pipeName, kContext);
  if (!address) return address.error();
  IpcConnection connection;
  while (true) {
    // Each attempt uses a new socket. SOCK_NONBLOCK makes a full backlog return EAGAIN at once
    // instead of blocking beyond the deadline.
    connection.socket.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!connection.socket) return lastError(kContext);
    const int code = tryConnect(connection.socket.get(), *address);
    if (code == 0) break;
    connection.socket.reset();
    // The deadline is looked at only after an attempt, so even an expired one gets a single try,
    // and the error can carry that try's errno.
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return makeError(ErrorKind::TimedOut, kContext, code);
    // A full backlog means the server is busy with another client; anything else (no socket yet, a
    // socket nobody listens on) may clear when a starting server binds it.
    const Clock::duration pause = code == EAGAIN ? kBusyWait : kMissingWait;
    // Never sleeps past the deadline: with 20 ms left and a 50 ms pause it sleeps 20 ms, then
    // tries a last time.
    std::this_thread::sleep_for(std::min(pause, left));
  }
  // Done before the connection is handed out, so no command byte reaches a server of another user.
  if (!isPipeServerOwnedByCurrentUser(connection.socket.get(), connection.serverProcessId, readPeer))
    return makeError(ErrorKind::AccessDenied, "ipc: server is not owned by the current user");
  return connection;
}

Result<std::uint32_t> sendIpcCommand(const std::u16string& pipeName, const IpcCommand& command,
                                     std::uint32_t timeoutMs, std::optional<std::uint32_t> connectMs) {
  const auto started = Clock::now();
  const auto deadline = started + std::chrono::milliseconds(timeoutMs);
  // The connect limit only shortens this step: with timeoutMs 5000 and connectMs 300, connecting
  // stops after about 300 ms while the exchange keeps the 5000 ms deadline.
  auto connection = connectIpcPipe(
      pipeName, connectMs ? std::min(deadline, started + std::chrono::milliseconds(*connectMs)) : deadline);
  if (!connection) return connection.error();
  const int fd = connection->socket.get();
  const auto message = encodeIpcCommand(command);
  // Writing and reading each get at least 100 ms even if connecting used up the time, so the whole
  // call can last longer than timeoutMs.
  if (Status written = writePipeMessage(fd, message, std::max(clientRemainingMs(deadline), kLeastExchangeMs));
      !written)
    return written.error();
  auto reply =
      readPipeMessage(fd, std::max(clientRemainingMs(deadline), kLeastExchangeMs), -1, kMaxStatusReplyBytes);
  if (!reply) return reply.error();
  if (reply->size() != kIpcStatusReplyBytes) return makeError(ErrorKind::InvalidData, "ipc: bad reply");
  // Reassembles the little-endian status; the casts keep the top byte's shift out of signed
  // arithmetic.
  const std::uint32_t status = std::uint32_t((*reply)[0]) | (std::uint32_t((*reply)[1]) << 8) |
                               (std::uint32_t((*reply)[2]) << 16) | (std::uint32_t((*reply)[3]) << 24);
  if (status == kIpcStatusClosing) return makeError(ErrorKind::Cancelled, "ipc: the window is closing");
  // Only the low byte is compared because the errno sits above it: 0x1C02 means not saved, with
  // errno 0x1C = 28.
  if ((status & 0xFFu) == kIpcStatusNotSaved)
    return Error{ErrorKind::IoError, status >> 8, kIpcNotSavedContext.data()};
  if (status != 0) return makeError(ErrorKind::InvalidData, "ipc: rejected");
  return connection->serverProcessId;
}

Result<std::string> sendIpcQuery(const std::u16string& pipeName, const IpcCommand& command,
                                 std::uint32_t timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  auto connection = connectIpcPipe(pipeName, deadline);
  if (!connection) {
    // The errno kept by connectIpcPipe tells an absent server from a busy one: a time-out with
    // EAGAIN is passed on unchanged.
    const Error& failure = connection.error();
    // No socket, or one that nobody serves: there is no endpoint to ask.
    if (failure.kind == ErrorKind::TimedOut && (failure.code == ENOENT || failure.code == ECONNREFUSED))
      return makeError(ErrorKind::NotFound, "ipc: no endpoint");
    return failure;
  }
  const int fd = connection->socket.get();
  // The write limit is fixed at 2000 ms and does not depend on timeoutMs.
  if (Status written = writePipeMessage(fd, encodeIpcCommand(command), kQueryWriteMs); !written)
    return written.error();
  // Waits at least 15 seconds for each piece of the answer, even when timeoutMs is 1000.
  auto reply = readPipeMessage(fd, std::max(clientRemainingMs(deadline), kLeastQueryAnswerMs), -1,
                               kIpcMaxQueryReplyBytes);
  if (!reply) return reply.error();
  // Four bytes is the plain status form, so it is sorted out before the query parser sees it; its
  // value is not examined.
  if (reply->size() == kIpcStatusReplyBytes)
    return makeError(ErrorKind::Unsupported, "ipc: the running Varnek does not answer queries");
  auto parsed = parseIpcQueryReply(*reply);
  if (!parsed) return parsed.error();
  switch (parsed->status) {
    case IpcReplyStatus::Answered:
      return std::move(parsed->text);
    case IpcReplyStatus::NoAnswerInTime:
      return makeError(ErrorKind::TimedOut, "ipc: the primary did not answer in time");
    default:
      return makeError(ErrorKind::Cancelled, "ipc: the primary is closing");
  }
}

}  // namespace qv
