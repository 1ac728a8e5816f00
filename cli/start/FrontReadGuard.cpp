#include "cli/start/FrontReadGuard.h"

#include <sys/time.h>

#include <cstddef>

#include "cli/text/ExitCode.h"

namespace qv::app {
namespace {

// A small log reads in milliseconds: far past that, the full program's reader takes the log over with
// its own allowance.
constexpr unsigned kFrontCpuSeconds = 5;
constexpr time_t kFrontWallSeconds = 20;
// The handler runs on a stack of its own: a fault may be the stack's own overflow.
constexpr std::size_t kHandlerStackBytes = 64 << 10;

alignas(16) char handlerStack[kHandlerStackBytes];
const CommandsHandOver* handOver = nullptr;
EvtxKeptLimits keptLimits;

void stopTimer() noexcept {
  itimerval none{};
  (void)::setitimer(ITIMER_REAL, &none, nullptr);
}

extern "C" void handOverOnSignal(int) {
  stopTimer();
  restoreEvtxReadLimits(keptLimits);
  // The full program starts with nothing blocked, as the front was started.
  sigset_t none;
  sigemptyset(&none);
  (void)::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (handOver != nullptr) handOver->start();
  ::_exit(cli::OperationFailed);
}

}  // namespace

FrontReadGuard::FrontReadGuard(const CommandsHandOver& command) {
  handOver = &command;
  stack_t stack{};
  stack.ss_sp = handlerStack;
  stack.ss_size = sizeof handlerStack;
  (void)::sigaltstack(&stack, &stackBefore_);
  struct sigaction action {};
  action.sa_handler = &handOverOnSignal;
  // A second fault inside the handler ends the process as the signal would.
  action.sa_flags = SA_ONSTACK | SA_RESETHAND;
  sigfillset(&action.sa_mask);
  for (std::size_t i = 0; i < kSignals.size(); ++i) (void)::sigaction(kSignals[i], &action, &before_[i]);
  keptLimits = applyEvtxReadLimitsHere(kFrontCpuSeconds);
  itimerval wall{};
  wall.it_value.tv_sec = kFrontWallSeconds;
  (void)::setitimer(ITIMER_REAL, &wall, nullptr);
}

FrontReadGuard::~FrontReadGuard() {
  stopTimer();
  restoreEvtxReadLimits(keptLimits);
  for (std::size_t i = 0; i < kSignals.size(); ++i) (void)::sigaction(kSignals[i], &before_[i], nullptr);
  (void)::sigaltstack(&stackBefore_, nullptr);
  handOver = nullptr;
}

}  // namespace qv::app
