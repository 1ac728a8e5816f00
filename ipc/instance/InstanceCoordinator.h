#pragma once
// One main window per user: the process that holds the instance lock is the primary; a later start
// hands its commands to the primary over the request socket and ends. The coordinator also owns the
// primary's socket server thread and the queue of requests it received, which the window drains on
// its own thread.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/base/Result.h"
#include "core/system/UniqueHandle.h"
#include "ipc/message/IpcCodec.h"
#include "ipc/pipe/PeerIdentity.h"

namespace qv {

// Unanswered: a primary kept the lock the whole time the start waited, and did not take its commands.
enum class ElectionResult : std::uint8_t { Primary = 0, Forwarded = 1, Failed = 2, Unanswered = 3 };

inline constexpr std::size_t kIpcQueueLimit = 256;

class InstanceCoordinator {
 public:
  // Names the lock and the socket of `appName` in the private runtime folder. When that folder is
  // missing and cannot be made, or is not private, the coordinator has no names: it never becomes the
  // primary and never finds one.
  explicit InstanceCoordinator(std::u16string_view appName);
  // The same with the folder given.
  InstanceCoordinator(std::u16string_view appName, const Result<std::u16string>& runtimeFolder);
  ~InstanceCoordinator();
  InstanceCoordinator(const InstanceCoordinator&) = delete;
  InstanceCoordinator& operator=(const InstanceCoordinator&) = delete;

  const std::u16string& mutexName() const { return mutexName_; }
  const std::u16string& pipeName() const { return pipeName_; }
  ElectionResult electionResult() const { return electionResult_; }

  // Takes the instance lock without waiting; true when this coordinator holds it now.
  bool tryAcquire();
  // Becomes the primary, or hands the commands to the one that runs. A lock that cannot be made at all
  // (no private runtime folder) fails the election rather than passing for another primary. With
  // `retryFor`, a primary that does not take the commands (closing, or starting and not serving yet) is
  // asked again, and its lock taken once it is free, until that time is up: then Unanswered. Without it,
  // a primary that did not take them fails the election.
  ElectionResult elect(const std::vector<IpcCommand>& commands, std::uint32_t timeoutMs,
                       std::chrono::milliseconds retryFor = {});
  // The election with one command to hand over (a linked window's report when its main window is gone).
  ElectionResult electWith(const IpcCommand& command, std::uint32_t timeoutMs) {
    return elect(std::vector<IpcCommand>{command}, timeoutMs);
  }
  // Whether some process holds the instance lock; never takes it for long nor creates it.
  bool primaryExists() const;

  // Starts the server thread when this process is the primary and no server runs yet.
  // `onRequest` runs on the server thread after a request was queued and must not block;
  // `endpointFilter`, when set, says which commands this endpoint takes.
  bool startServer(std::function<void()> onRequest,
                   std::function<bool(const IpcCommand&)> endpointFilter = {});
  // Stops and joins the server thread; harmless when none runs.
  void stop();
  // The window is closing: the server keeps answering, each request at once with "closing" (a query
  // waiting for the window's answer too), so that no client waits for a window that will not answer;
  // the lock's holder stops it when it lets go of the lock.
  void refuseRequests();
  // Everything queued, in arrival order; the queue is left empty.
  std::vector<IpcCommand> takeRequests();

  // Appends a received command unless kIpcQueueLimit are already waiting; false when it was not kept.
  bool enqueue(IpcCommand command);

  // How the server learns who connected; a test stands in for another user here. Set before
  // startServer.
  void setPeerIdentityReader(PeerIdentityReader reader) { readPeer_ = std::move(reader); }
  // How long the server waits for the window's answer to a query.
  void setAnswerWait(std::chrono::milliseconds wait) { answerWait_ = wait; }
  // The lock file goes with this coordinator's lock: for a name only this window uses (a linked
  // window's own), which would otherwise stay behind in the runtime folder after each window.
  void removeLockFileWhenDone() { removeLockFile_ = true; }
  // How the server checks event-log values of the commands it receives.
  void setValueChecks(IpcValueChecks checks) { valueChecks_ = std::move(checks); }

 private:
  struct ServerState;
  enum class LockAttempt { Taken, Held, Unavailable };

  LockAttempt acquireLock();
  LockAttempt acquireAfterProbes();
  ElectionResult noLockAtAll() const;
  // Sends the commands from `delivered` on until one is not taken; how many were taken in all.
  std::size_t handOver(const std::vector<IpcCommand>& commands, std::size_t delivered,
                       std::uint32_t timeoutMs, std::uint32_t connectMs) const;
  ElectionResult takeOverSoon();

  void run(const std::shared_ptr<ServerState>& server);
  Result<UniqueHandle> listenOnPipe(const std::shared_ptr<ServerState>& server);
  void serveClient(const std::shared_ptr<ServerState>& server, UniqueHandle client);
  enum class Admission { Queued, Full, Closing };
  // Queues the command for the window and tells it, unless the window is closing or the queue is full.
  Admission admit(const std::shared_ptr<ServerState>& server, IpcCommand command);
  std::vector<std::uint8_t> answerQuery(const std::shared_ptr<ServerState>& server, IpcCommand command);
  // A change of the saved places: its plain status is written once the window has carried it out.
  std::vector<std::uint8_t> statusAfterWindow(const std::shared_ptr<ServerState>& server, IpcCommand command);
  // Waits at most `wait` for the window's answer; abandoned when none came.
  std::optional<std::string> awaitAnswer(const std::shared_ptr<ServerState>& server, IpcAnswer& answer,
                                         std::chrono::milliseconds wait, bool& stopping);

  std::u16string runtimeFolder_;
  std::uint32_t runtimeFolderError_ = 0;  // the system code when the private runtime folder could not be had
  std::u16string mutexName_;
  std::u16string pipeName_;
  UniqueHandle mutexHandle_;
  ElectionResult electionResult_ = ElectionResult::Failed;
  std::shared_ptr<ServerState> server_;
  std::mutex queueLock_;
  std::deque<IpcCommand> queue_;
  std::chrono::milliseconds answerWait_{10000};
  bool removeLockFile_ = false;
  bool createdLockFile_ = false;  // the lock file held was made by this coordinator
  PeerIdentityReader readPeer_ = readPeerIdentity;
  IpcValueChecks valueChecks_;
};

}  // namespace qv
