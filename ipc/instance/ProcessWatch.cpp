#include "ipc/instance/ProcessWatch.h"
#include "core/system/NamedThread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace qv {
namespace {

int openProcessHandle(std::uint32_t processId) {
  return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(processId), 0));
}

}  // namespace

ProcessWatch::ProcessWatch(std::uint32_t processId, UniqueHandle process, UniqueHandle wake)
    : processId_(processId), process_(std::move(process)), wake_(std::move(wake)) {}

std::unique_ptr<ProcessWatch> ProcessWatch::watch(std::uint32_t processId, std::function<void()> onEnded) {
  if (processId == 0 || processId == static_cast<std::uint32_t>(::getpid())) return nullptr;
  UniqueHandle process(openProcessHandle(processId));
  if (process.get() < 0) return nullptr;
  UniqueHandle wake(::eventfd(0, EFD_CLOEXEC));
  if (wake.get() < 0) return nullptr;
  std::unique_ptr<ProcessWatch> made(new ProcessWatch(processId, std::move(process), std::move(wake)));
  const int processFd = made->process_.get();
  const int wakeFd = made->wake_.get();
  made->waiter_ = sys::startNamedThread("process-watch", [processFd, wakeFd, callback = std::move(onEnded)] {
    pollfd fds[2] = {{processFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
      const int ready = ::poll(fds, 2, -1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0 || (fds[1].revents & POLLIN) != 0) return;
      if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) break;
    }
    if (callback) callback();
  });
  return made;
}

ProcessWatch::~ProcessWatch() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_.get(), &one, sizeof one);
  if (waiter_.joinable()) waiter_.join();
}

bool ProcessWatch::hasEnded() const {
  pollfd fd{process_.get(), POLLIN, 0};
  return ::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0;
}

bool ProcessWatch::terminate() const {
  return ::syscall(SYS_pidfd_send_signal, process_.get(), SIGKILL, nullptr, 0) == 0;
}

}  // namespace qv
