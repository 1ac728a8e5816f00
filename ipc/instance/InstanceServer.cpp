// The primary's request server: one message in, one reply out per client; a few clients are served at
// once so that a query whose answer takes long holds no other.

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/system/NamedThread.h"
#include "core/system/ProcessIds.h"
#include "core/text/utf/Utf.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "ipc/instance/InstanceServerState.h"
#include "ipc/pipe/PipeMessages.h"
#include "ipc/runtime/RuntimeFolder.h"

namespace qv {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kListenBacklog = 16;
// Clients served at once; beyond it the accept loop serves the next one itself, as a bound on threads.
constexpr std::size_t kServedAtOnce = 8;
constexpr int kReadPieceMs = 2000;
constexpr int kRetryCreateMs = 1000;
constexpr int kStatusWriteMs = 1000;
constexpr int kAnswerWriteMs = 5000;
constexpr int kClientCloseMs = 1000;
constexpr std::size_t kClientCloseBytes = 64;
constexpr auto kAnswerStep = std::chrono::milliseconds(100);
constexpr std::uint32_t kAccepted = 0;
constexpr std::uint32_t kRefused = 1;
// A command line waits 3,000 ms by default: the window's answer must reach it before that.
constexpr auto kPlacesWait = std::chrono::milliseconds(2500);
// A request the window claimed is being carried out: its answer follows.
constexpr auto kClaimedWait = std::chrono::milliseconds(5000);

// Favourites and monitored files: the sender is told "accepted" only once the window checked the paths
// and saved the list, so that a command run right after reads the new list. Hiding in the notification
// area is accepted only where the window could hide there.
// What a start hands over is accepted once the window took it.
bool answeredByWindow(IpcKind kind) {
  return kind == IpcKind::AddFavorites || kind == IpcKind::RemoveFavorites || kind == IpcKind::MonitorFiles ||
         kind == IpcKind::UnmonitorFiles || kind == IpcKind::SendToTray || isIpcHandOverKind(kind);
}

sockaddr_un addressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), std::min(path.size(), sizeof address.sun_path - 1));
  return address;
}

// Whether a server answers on the socket file: a file nobody listens on is a crashed primary's.
bool someoneListens(const sockaddr_un& address) {
  UniqueHandle probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!probe) return true;
  const int connected = ::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  return connected == 0 || errno != ECONNREFUSED;
}

// Waits on the stop event alone; true when it was signalled.
bool stopSignalled(int stopEventFd, int timeoutMs) {
  pollfd wait{stopEventFd, POLLIN, 0};
  return ::poll(&wait, 1, timeoutMs) > 0;
}

}  // namespace

Result<UniqueHandle> InstanceCoordinator::listenOnPipe(const std::shared_ptr<ServerState>&) {
  constexpr const char* kContext = "ipc: listen";
  const std::string path = utf16ToUtf8(pipeName_);
  if (path.size() >= sizeof(sockaddr_un::sun_path))
    return makeError(ErrorKind::InvalidArgument, kContext, ENAMETOOLONG);
  const sockaddr_un address = addressOf(path);
  UniqueHandle listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!listener) return lastError(kContext);
  int bound = ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (bound != 0 && errno == EADDRINUSE) {
    // Never take over a socket that another process serves; only a dead one is replaced.
    if (someoneListens(address)) return makeError(ErrorKind::SharingViolation, kContext, EADDRINUSE);
    ::unlink(path.c_str());
    bound = ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }
  if (bound != 0 || ::listen(listener.get(), kListenBacklog) != 0) return lastError(kContext);
  noteSessionRuntimeItem(OutputKind::File, pipeName_);
  return listener;
}

void InstanceCoordinator::run(const std::shared_ptr<ServerState>& server) {
  const int stopFd = server->stopEvent.get();
  UniqueHandle listener;
  struct stat boundFile {};
  while (server->running) {
    if (!listener) {
      auto created = listenOnPipe(server);
      if (!created) {
        appLogError(LogCategory::Application,
                    format(u"Single-instance pipe could not be created (error {})", created.error().code));
        if (stopSignalled(stopFd, kRetryCreateMs)) break;
        continue;
      }
      listener = std::move(*created);
      ::stat(utf16ToUtf8(pipeName_).c_str(), &boundFile);
    }
    auto woke = sys::waitReadableOrEvent(listener.get(), stopFd, "ipc: accept");
    if (!woke || *woke == sys::WakeReason::Event) {
      if (!woke) listener.reset();
      continue;
    }
    UniqueHandle client(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!client) {
      if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED) listener.reset();
      continue;
    }
    std::erase_if(server->workers, [](ServerState::Worker& worker) {
      if (!worker.done->load()) return false;
      worker.thread.join();
      return true;
    });
    if (server->workers.size() >= kServedAtOnce) {
      serveClient(server, std::move(client));
      continue;
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread =
        sys::startNamedThread("ipc-client", [this, server, done, served = std::move(client)]() mutable {
          serveClient(server, std::move(served));
          done->store(true);
        });
    server->workers.push_back({std::move(thread), std::move(done)});
  }
  // A worker waiting for an answer sees the server stop and ends within one answer step.
  for (ServerState::Worker& worker : server->workers) worker.thread.join();
  server->workers.clear();
  // Remove the socket file only while it is still the one this server bound.
  struct stat now {};
  const std::string path = utf16ToUtf8(pipeName_);
  if (listener && ::stat(path.c_str(), &now) == 0 && now.st_ino == boundFile.st_ino &&
      now.st_dev == boundFile.st_dev)
    ::unlink(path.c_str());
}

void InstanceCoordinator::serveClient(const std::shared_ptr<ServerState>& server, UniqueHandle client) {
  const int fd = client.get();
  auto peer = readPeer_(fd);
  if (!peer || peer->userId != sys::currentUserId()) {
    // The folder already keeps other users out; a peer that got in anyway is told nothing.
    logToOutput(LogCategory::Application,
                peer ? format(u"Refused a request from another user (user {})", peer->userId)
                     : std::u16string(u"Refused a request whose sender could not be identified"));
    return;
  }
  std::vector<std::uint8_t> reply = encodeIpcStatusReply(kRefused);
  int writeMs = kStatusWriteMs;
  auto message = readPipeMessage(fd, kReadPieceMs, server->stopEvent.get(), kIpcMaxMessageBytes);
  if (message) {
    auto command = decodeIpcCommand(*message, valueChecks_);
    if (!command) {
      logToOutput(LogCategory::Application,
                  format(u"Rejected a malformed command from another process ({} bytes)", message->size()));
    } else if (command->clientProcessId = peer->processId;
               server->endpointFilter && !server->endpointFilter(*command)) {
      logToOutput(LogCategory::Application,
                  format(u"Rejected a command this endpoint does not take (command {})",
                         static_cast<unsigned>(command->kind)));
    } else if (isIpcQueryKind(command->kind)) {
      reply = answerQuery(server, std::move(*command));
      writeMs = kAnswerWriteMs;
    } else if (answeredByWindow(command->kind)) {
      reply = statusAfterWindow(server, std::move(*command));
    } else if (const Admission admitted = admit(server, std::move(*command)); admitted == Admission::Queued) {
      reply = encodeIpcStatusReply(kAccepted);
    } else if (admitted == Admission::Closing) {
      // The sender finds the window that comes next.
      reply = encodeIpcStatusReply(kIpcStatusClosing);
    } else {
      // Refused rather than lost unseen: the sender learns that the window did not take it.
      logToOutput(
          LogCategory::Application,
          format(u"Refused a command from another process: {} requests are waiting already", kIpcQueueLimit));
    }
  }
  if (writePipeMessage(fd, reply, writeMs)) {
    // Wait for the client to close its end, so that our reply is read before the connection goes.
    (void)readPipeMessage(fd, kClientCloseMs, server->stopEvent.get(), kClientCloseBytes);
  }
}

std::vector<std::uint8_t> InstanceCoordinator::answerQuery(const std::shared_ptr<ServerState>& server,
                                                           IpcCommand command) {
  auto answer = std::make_shared<IpcAnswer>();
  command.answer = answer;
  const Admission admitted = admit(server, std::move(command));
  if (admitted == Admission::Closing) return encodeIpcQueryReply(IpcReplyStatus::Stopping, {});
  if (admitted == Admission::Full) {
    logToOutput(
        LogCategory::Application,
        format(u"Refused a query from another process: {} requests are waiting already", kIpcQueueLimit));
    return encodeIpcQueryReply(IpcReplyStatus::NoAnswerInTime, {});
  }
  bool stopping = false;
  std::optional<std::string> text = awaitAnswer(server, *answer, answerWait_, stopping);
  if (!text)
    return encodeIpcQueryReply(stopping ? IpcReplyStatus::Stopping : IpcReplyStatus::NoAnswerInTime, {});
  if (text->size() > kIpcMaxAnswerBytes) text->clear();
  return encodeIpcQueryReply(IpcReplyStatus::Answered, *text);
}

std::vector<std::uint8_t> InstanceCoordinator::statusAfterWindow(const std::shared_ptr<ServerState>& server,
                                                                 IpcCommand command) {
  auto answer = std::make_shared<IpcAnswer>();
  command.answer = answer;
  const IpcKind kind = command.kind;
  const Admission admitted = admit(server, std::move(command));
  if (admitted == Admission::Closing) return encodeIpcStatusReply(kIpcStatusClosing);
  if (admitted == Admission::Full) {
    logToOutput(
        LogCategory::Application,
        format(u"Refused a command from another process: {} requests are waiting already", kIpcQueueLimit));
    return encodeIpcStatusReply(kRefused);
  }
  bool stopping = false;
  const std::optional<std::string> text =
      awaitAnswer(server, *answer, std::min<std::chrono::milliseconds>(kPlacesWait, answerWait_), stopping);
  // A window that closes takes nothing more: the sender may find the one that comes next.
  if (stopping || (text && *text == kIpcClosing)) return encodeIpcStatusReply(kIpcStatusClosing);
  // Abandoned unanswered: the window then leaves it undone, as the sender is told.
  if (!text)
    logToOutput(
        LogCategory::Application,
        format(u"Refused a command from another process: the window did not take it in time (command {})",
               static_cast<unsigned>(kind)));
  if (text && *text == kIpcCarriedOut) return encodeIpcStatusReply(kAccepted);
  if (const auto notSaved = text ? ipcNotSavedCode(*text) : std::nullopt)
    return encodeIpcStatusReply(ipcNotSavedStatus(*notSaved));
  return encodeIpcStatusReply(kRefused);
}

InstanceCoordinator::Admission InstanceCoordinator::admit(const std::shared_ptr<ServerState>& server,
                                                          IpcCommand command) {
  std::lock_guard lock(server->admitLock);
  if (server->closing) return Admission::Closing;
  if (!enqueue(std::move(command))) return Admission::Full;
  // Under the lock: once the window has said it closes, it is never called again.
  if (server->onRequest) server->onRequest();
  return Admission::Queued;
}

std::optional<std::string> InstanceCoordinator::awaitAnswer(const std::shared_ptr<ServerState>& server,
                                                            IpcAnswer& answer, std::chrono::milliseconds wait,
                                                            bool& stopping) {
  const auto start = Clock::now();
  std::string text;
  while (true) {
    if (answer.waitFor(std::min<std::chrono::milliseconds>(kAnswerStep, wait), text)) return text;
    if (!server->running || server->closing) {
      stopping = true;
      break;
    }
    if (Clock::now() - start >= wait) break;
  }
  if (answer.abandon()) return std::nullopt;
  // Answered since the last wait, or claimed by the window, which is carrying it out now.
  if (answer.waitFor(kClaimedWait, text)) return text;
  return std::nullopt;
}

}  // namespace qv
