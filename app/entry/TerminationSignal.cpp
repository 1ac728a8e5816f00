#include "app/entry/TerminationSignal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

namespace qv::app {
namespace {

// One object at a time owns the handler; the pipe outlives every signal that may still arrive.
int gSignalPipe[2] = {-1, -1};
struct sigaction gPreviousAction {};

void onTerminate(int) {
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds a pending wake-up; nothing is lost by dropping this one.
  (void)!::write(gSignalPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

TerminationSignal::TerminationSignal(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
  if (gSignalPipe[0] >= 0 || ::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = onTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (::sigaction(SIGTERM, &action, &gPreviousAction) != 0) {
    ::close(gSignalPipe[0]);
    ::close(gSignalPipe[1]);
    gSignalPipe[0] = gSignalPipe[1] = -1;
    return;
  }
  installed_ = true;
  notifier_ = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, this);
  QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
}

TerminationSignal::~TerminationSignal() {
  if (!installed_) return;
  ::sigaction(SIGTERM, &gPreviousAction, nullptr);
  delete notifier_;
  ::close(gSignalPipe[0]);
  ::close(gSignalPipe[1]);
  gSignalPipe[0] = gSignalPipe[1] = -1;
}

void TerminationSignal::drain() {
  char bytes[64];
  bool signalled = false;
  while (::read(gSignalPipe[0], bytes, sizeof bytes) > 0) signalled = true;
  if (signalled && onSignal_) onSignal_();
}

}  // namespace qv::app
