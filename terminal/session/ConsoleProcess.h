#pragma once
// One program started on a pseudo terminal. The program leads a session and a process group of its
// own, so that everything it starts can be found again and ended with it; it also dies with Varnek.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "core/base/Result.h"
#include "terminal/session/ProgramLaunch.h"

namespace qv {

class ConsoleProcess {
 public:
  ConsoleProcess(int master, int pidfd, std::uint32_t processId);
  // Ends whatever still runs in the program's session, then closes the terminal and reaps the program.
  ~ConsoleProcess();
  ConsoleProcess(const ConsoleProcess&) = delete;
  ConsoleProcess& operator=(const ConsoleProcess&) = delete;

  int master() const { return master_; }
  // A descriptor that becomes readable when the program ends; -1 where the system has none.
  int pidfd() const { return pidfd_; }
  std::uint32_t processId() const { return processId_; }

  // The exit code once the program has ended (128 + the signal for a program a signal ended).
  std::optional<std::uint32_t> exitCode();
  // Processes of the program's session that still run; the program alone counts 1.
  std::uint32_t activeProcessCount() const;
  // Ends every process of the session. True when the program's session was there to end.
  bool killSession();
  bool resize(std::int32_t columns, std::int32_t rows);

 private:
  int master_ = -1;
  int pidfd_ = -1;
  std::uint32_t processId_ = 0;
  std::mutex reapMutex_;
  bool reaped_ = false;
  std::optional<std::uint32_t> exitCode_;
};

// Starts the launch's program on a new pseudo terminal of that size (clamped to 1-1000 by 1-500).
Result<std::unique_ptr<ConsoleProcess>> startPseudoConsoleProcess(const ProgramLaunch& launch,
                                                                  std::int32_t columns, std::int32_t rows);

// The processes whose session is `sessionId`, zombies left out.
std::uint32_t countSessionProcesses(std::uint32_t sessionId);

// Turns the start of every terminal off (the internal start option for tests of the failure).
void setPseudoTerminalsDisabled(bool disabled);
bool pseudoTerminalsDisabled();

}  // namespace qv
