#pragma once
// While the front reads a saved log in its own process: the reader process's limits on processor time
// and memory, a limit on the wall time, and a fault (a crash of the library on a hostile log), a limit
// reached or a stall hands the command over to the full program, whose reader process reads the log
// again and says what went wrong. Nothing has been printed by then. With the guard gone, the limits and
// signal handling are as they were.

#include <signal.h>

#include <array>

#include "cli/start/CommandsHandOver.h"
#include "eventlog/evtx/EvtxReaderLimits.h"

namespace qv::app {

class FrontReadGuard {
 public:
  explicit FrontReadGuard(const CommandsHandOver& handOver);
  ~FrontReadGuard();
  FrontReadGuard(const FrontReadGuard&) = delete;
  FrontReadGuard& operator=(const FrontReadGuard&) = delete;

 private:
  // The signals that hand the command over.
  static constexpr std::array<int, 9> kSignals = {SIGSEGV, SIGBUS, SIGILL,  SIGFPE, SIGABRT,
                                                  SIGTRAP, SIGSYS, SIGXCPU, SIGALRM};
  std::array<struct sigaction, kSignals.size()> before_{};
  stack_t stackBefore_{};
};

}  // namespace qv::app
