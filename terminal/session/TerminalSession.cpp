#include "terminal/session/TerminalSession.h"
#include "core/system/NamedThread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace qv {
namespace {

// After the stop: what the shell wrote before it ended is still read, up to this much.
constexpr std::size_t kMaxDrainBytes = 1 << 20;

// Waits until `fd` is ready for `events` or the stop event fires; false on the stop (or a failed wait).
bool waitReady(int fd, short events, int stopEvent) {
  for (;;) {
    pollfd fds[2] = {{fd, events, 0}, {stopEvent, POLLIN, 0}};
    const int ready = ::poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || fds[1].revents != 0) return false;
    if (fds[0].revents != 0) return true;
  }
}

void feedBlock(TerminalSession::Shared& shared, const std::uint8_t* data, std::size_t size) {
  std::string replies;
  {
    std::lock_guard lock(shared.mutex);
    for (std::size_t i = 0; i < size; ++i) shared.parser.feed(data[i], shared.screen);
    replies = shared.screen.takeReplies();
  }
  if (!replies.empty()) shared.queueInput(replies);
  shared.raiseActivity();
}

}  // namespace

TerminalSession::Shared::Shared(std::int32_t cols, std::int32_t rows, ScrollbackLimits limits,
                                ActivityCallback activity)
    : screen(cols, rows, limits), onActivity(std::move(activity)) {
  stopEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

TerminalSession::Shared::~Shared() {
  if (stopEvent >= 0) ::close(stopEvent);
}

void TerminalSession::Shared::raiseActivity() {
  if (!activityPending.exchange(true) && onActivity) onActivity();
}

bool TerminalSession::Shared::queueInput(std::string_view bytes) {
  {
    std::lock_guard lock(inputMutex);
    if (inputClosed) return false;
    if (pendingInput.size() + bytes.size() > kMaxPendingInput) {
      droppedInputBytes += bytes.size();
      return false;
    }
    pendingInput.append(bytes);
  }
  inputReady.notify_one();
  return true;
}

std::unique_ptr<TerminalSession> TerminalSession::launch(const TerminalLaunchRequest& request,
                                                         ActivityCallback activity) {
  std::unique_ptr<TerminalSession> session(new TerminalSession());
  session->profileName_ = request.profileName;
  session->executable_ = request.launch.executable;
  session->shared_ =
      std::make_shared<Shared>(request.columns, request.rows, request.scrollback, std::move(activity));
  if (session->shared_->stopEvent < 0) {
    session->errorText_ = qv::errorText(lastError("eventfd"));
    return session;
  }
  auto process = startPseudoConsoleProcess(request.launch, request.columns, request.rows);
  if (!process) {
    session->errorText_ = process.error().kind == ErrorKind::Unsupported
                              ? u"The integrated terminal needs pseudo terminals (/dev/ptmx), which this "
                                u"system does not offer."
                              : qv::errorText(process.error());
    return session;
  }
  session->process_ = std::move(*process);
  session->processId_ = session->process_->processId();
  const int master = session->process_->master();
  session->readerThread_ = sys::startNamedThread("term-reader", readerLoop, session->shared_, master);
  session->writerThread_ = sys::startNamedThread("term-writer", writerLoop, session->shared_, master);
  if (session->process_->pidfd() >= 0) {
    session->exitWait_ =
        sys::startNamedThread("term-exit-wait", exitWaitLoop, session->shared_, session->process_->pidfd());
  }
  session->state_ = State::running;
  return session;
}

TerminalSession::~TerminalSession() {
  shutDown(true);
}

void TerminalSession::readerLoop(std::shared_ptr<Shared> shared, int master) {
  std::vector<std::uint8_t> buffer(kReadBlock);
  bool stopping = false;
  std::size_t drained = 0;
  for (;;) {
    if (!stopping && !waitReady(master, POLLIN, shared->stopEvent)) stopping = true;
    const ssize_t count = ::read(master, buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && errno == EAGAIN && !stopping) continue;
    if (count <= 0) break;  // EIO: every program on the terminal has closed it
    feedBlock(*shared, buffer.data(), static_cast<std::size_t>(count));
    if (stopping && (drained += static_cast<std::size_t>(count)) >= kMaxDrainBytes) break;
  }
  shared->raiseActivity();
}

void TerminalSession::writerLoop(std::shared_ptr<Shared> shared, int master) {
  std::string buffer;
  for (;;) {
    {
      std::unique_lock lock(shared->inputMutex);
      shared->inputReady.wait(lock, [&] { return shared->inputClosed || !shared->pendingInput.empty(); });
      if (shared->inputClosed) return;
      buffer.swap(shared->pendingInput);
    }
    std::size_t written = 0;
    while (written < buffer.size()) {
      const ssize_t count = ::write(master, buffer.data() + written, buffer.size() - written);
      if (count > 0) {
        written += static_cast<std::size_t>(count);
      } else if (count < 0 && errno == EINTR) {
        continue;
      } else if (count < 0 && errno == EAGAIN) {
        if (!waitReady(master, POLLOUT, shared->stopEvent)) return;
      } else {
        return;  // the terminal is gone: later input waits in the queue until it is full
      }
    }
    buffer.clear();
  }
}

void TerminalSession::exitWaitLoop(std::shared_ptr<Shared> shared, int pidfd) {
  if (!waitReady(pidfd, POLLIN, shared->stopEvent)) return;
  shared->processEnded = true;
  shared->raiseActivity();
}

bool TerminalSession::write(std::string_view bytes) {
  if (state_ != State::running || bytes.empty()) return false;
  return shared_->queueInput(bytes);
}

void TerminalSession::resize(std::int32_t columns, std::int32_t rows) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->screen.resize(columns, rows);
  }
  if (process_) process_->resize(columns, rows);
}

void TerminalSession::pollExit() {
  if (state_ != State::running) return;
  const bool ended = !process_ || process_->exitCode().has_value() || shared_->processEnded;
  if (!ended) return;
  shutDown(false);
  state_ = State::exited;
}

std::uint32_t TerminalSession::activeProcessCount() const {
  return process_ ? process_->activeProcessCount() : 0;
}

void TerminalSession::shutDown(bool killJob) {
  if (!process_) return;
  if (killJob) process_->killSession();
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t signalled = ::write(shared_->stopEvent, &one, sizeof one);
  {
    std::lock_guard lock(shared_->inputMutex);
    shared_->inputClosed = true;
  }
  shared_->inputReady.notify_all();
  if (writerThread_.joinable()) writerThread_.join();
  if (readerThread_.joinable()) readerThread_.join();
  if (exitWait_.joinable()) exitWait_.join();
  exitCode_ = process_->exitCode();
  process_.reset();
}

}  // namespace qv
