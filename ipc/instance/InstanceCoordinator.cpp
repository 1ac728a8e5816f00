#include "ipc/instance/InstanceCoordinator.h"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "core/base/Format.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/system/FileCalls.h"
#include "core/system/FileLock.h"
#include "ipc/instance/InstanceServerState.h"
#include "ipc/instance/ObjectNames.h"
#include "ipc/pipe/PipeClient.h"
#include "ipc/runtime/RuntimeFolder.h"

namespace qv {
namespace {

constexpr int kTakeOverTries = 5;
constexpr auto kTakeOverPause = std::chrono::milliseconds(100);
constexpr int kProbeWaitTries = 3;
constexpr auto kProbeWaitPause = std::chrono::milliseconds(10);
constexpr long long kRetryConnectMs = 250;

}  // namespace

InstanceCoordinator::InstanceCoordinator(std::u16string_view appName)
    : InstanceCoordinator(appName, ipcRuntimeFolder()) {}

InstanceCoordinator::InstanceCoordinator(std::u16string_view appName,
                                         const Result<std::u16string>& runtimeFolder) {
  if (!runtimeFolder) {
    runtimeFolderError_ = runtimeFolder.error().code;
    return;
  }
  runtimeFolder_ = *runtimeFolder;
  mutexName_ = instanceLockPath(*runtimeFolder, appName);
  pipeName_ = instanceSocketPath(*runtimeFolder, appName);
}

InstanceCoordinator::~InstanceCoordinator() {
  stop();
  if (!mutexHandle_) return;
  // Removed while still held: a process that opens the name later makes a new file. A Forensic Mode
  // session leaves no file of its own behind, and only the one it made: a file found there stays.
  if (removeLockFile_ || (createdLockFile_ && forensicSession().active))
    (void)sys::removeFile(mutexName_, "InstanceCoordinator::release");
  sys::unlockFile(mutexHandle_.get());
}

InstanceCoordinator::LockAttempt InstanceCoordinator::acquireLock() {
  if (mutexHandle_) return LockAttempt::Held;
  if (mutexName_.empty()) return LockAttempt::Unavailable;
  constexpr const char* kContext = "InstanceCoordinator::tryAcquire";
  for (int tries = 0; tries < kTakeOverTries; ++tries) {
    // Made here or found: only a file this process made is its own to remove.
    auto handle = sys::openFile(mutexName_, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600, kContext);
    const bool created = static_cast<bool>(handle);
    if (!handle && handle.error().code == EEXIST)
      handle = sys::openFile(mutexName_, O_RDWR | O_NOFOLLOW, 0600, kContext);
    if (!handle && handle.error().kind == ErrorKind::NotFound) {
      // A Forensic Mode session that ended removed its file, or the runtime folder it had made.
      if (!ensurePrivateRuntimeFolder(runtimeFolder_)) return LockAttempt::Unavailable;
      continue;
    }
    if (!handle) return LockAttempt::Unavailable;
    auto locked = sys::tryLockExclusive(handle->get(), kContext);
    if (!locked) return LockAttempt::Unavailable;
    if (!*locked) return LockAttempt::Held;
    // Its holder removed the file between our open and our lock: try the file now at the name.
    if (!lockFileInPlace(handle->get(), mutexName_)) continue;
    mutexHandle_ = std::move(*handle);
    createdLockFile_ = created;
    if (created) noteSessionRuntimeItem(OutputKind::File, mutexName_);
    return LockAttempt::Taken;
  }
  return LockAttempt::Unavailable;
}

bool InstanceCoordinator::tryAcquire() {
  return acquireLock() == LockAttempt::Taken;
}

InstanceCoordinator::LockAttempt InstanceCoordinator::acquireAfterProbes() {
  LockAttempt attempt = acquireLock();
  // A process that only asks whether a window runs (the MCP relay, a command) holds a shared lock for
  // an instant: a start that met one must not take it for a window and leave.
  for (int tries = 0; attempt == LockAttempt::Held && tries < kProbeWaitTries; ++tries) {
    std::this_thread::sleep_for(kProbeWaitPause);
    attempt = acquireLock();
  }
  return attempt;
}

// No lock at all is not another primary: claiming the commands were handed over would end the start
// with nothing shown.
ElectionResult InstanceCoordinator::noLockAtAll() const {
  // Without a private folder the socket could not be kept to this user: no server is started.
  if (mutexName_.empty())
    appLogError(
        LogCategory::Application,
        format(u"Single-instance pipe disabled: its owner-only access list could not be built (error {})",
               runtimeFolderError_));
  return ElectionResult::Failed;
}

std::size_t InstanceCoordinator::handOver(const std::vector<IpcCommand>& commands, std::size_t delivered,
                                          std::uint32_t timeoutMs, std::uint32_t connectMs) const {
  while (delivered < commands.size() && sendIpcCommand(pipeName_, commands[delivered], timeoutMs, connectMs))
    ++delivered;
  return delivered;
}

ElectionResult InstanceCoordinator::takeOverSoon() {
  // The primary may be on its way out: its lock is free soon.
  for (int tries = 0; tries < kTakeOverTries; ++tries) {
    if (tryAcquire()) return ElectionResult::Primary;
    std::this_thread::sleep_for(kTakeOverPause);
  }
  return ElectionResult::Failed;
}

ElectionResult InstanceCoordinator::elect(const std::vector<IpcCommand>& commands, std::uint32_t timeoutMs,
                                          std::chrono::milliseconds retryFor) {
  const auto deadline = std::chrono::steady_clock::now() + retryFor;
  // Each command once: those a window took are not handed to the next one.
  std::size_t delivered = 0;
  electionResult_ = [&] {
    while (true) {
      const LockAttempt attempt = acquireAfterProbes();
      if (attempt == LockAttempt::Taken) return ElectionResult::Primary;
      if (attempt == LockAttempt::Unavailable) return noLockAtAll();
      if (commands.empty()) return ElectionResult::Forwarded;
      if (retryFor.count() == 0) {
        if (handOver(commands, delivered, timeoutMs, timeoutMs) == commands.size())
          return ElectionResult::Forwarded;
        return takeOverSoon();
      }
      // While waiting, a missing socket is given up on soon: the lock may be free by then.
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      delivered =
          handOver(commands, delivered, timeoutMs,
                   static_cast<std::uint32_t>(std::clamp<long long>(left.count(), 1, kRetryConnectMs)));
      if (delivered == commands.size()) return ElectionResult::Forwarded;
      if (std::chrono::steady_clock::now() >= deadline) return ElectionResult::Unanswered;
      std::this_thread::sleep_for(kTakeOverPause);
    }
  }();
  return electionResult_;
}

bool InstanceCoordinator::primaryExists() const {
  if (mutexName_.empty()) return false;
  auto handle = sys::openFile(mutexName_, O_RDONLY | O_NOFOLLOW, 0, "InstanceCoordinator::primaryExists");
  if (!handle) return handle.error().kind == ErrorKind::AccessDenied;
  // A shared lock is refused only while someone holds the exclusive one; it is given back at once.
  while (true) {
    if (::flock(handle->get(), LOCK_SH | LOCK_NB) == 0) {
      ::flock(handle->get(), LOCK_UN);
      return false;
    }
    if (errno != EINTR) return errno == EWOULDBLOCK;
  }
}

bool InstanceCoordinator::startServer(std::function<void()> onRequest,
                                      std::function<bool(const IpcCommand&)> endpointFilter) {
  if (electionResult_ != ElectionResult::Primary || server_) return false;
  auto stopEvent = sys::makeEventHandle("InstanceCoordinator::startServer");
  if (!stopEvent) return false;
  auto server = std::make_shared<ServerState>();
  server->stopEvent = std::move(*stopEvent);
  server->onRequest = std::move(onRequest);
  server->endpointFilter = std::move(endpointFilter);
  server->running = true;
  server->thread = std::thread([this, server] { run(server); });
  server_ = std::move(server);
  return true;
}

void InstanceCoordinator::stop() {
  if (!server_) return;
  server_->running = false;
  sys::signalEvent(server_->stopEvent.get());
  if (server_->thread.joinable()) server_->thread.join();
  server_.reset();
}

void InstanceCoordinator::refuseRequests() {
  if (!server_) return;
  std::lock_guard lock(server_->admitLock);
  server_->closing = true;
}

std::vector<IpcCommand> InstanceCoordinator::takeRequests() {
  std::lock_guard lock(queueLock_);
  std::vector<IpcCommand> taken(std::make_move_iterator(queue_.begin()),
                                std::make_move_iterator(queue_.end()));
  queue_.clear();
  return taken;
}

bool InstanceCoordinator::enqueue(IpcCommand command) {
  std::lock_guard lock(queueLock_);
  if (queue_.size() >= kIpcQueueLimit) return false;
  queue_.push_back(std::move(command));
  return true;
}

}  // namespace qv
