#pragma once
// The front's start of the full command-line program (varnek-commands) for this command line, made ready
// before it is needed: a fault while the front reads a saved log hands the command over from a signal
// handler, where nothing may allocate.

#include <optional>
#include <string>
#include <vector>

namespace qv::app {

class CommandsHandOver {
 public:
  // `programPath` is the front's own path; the arguments are the command line as the front got it.
  CommandsHandOver(const std::string& programPath, int argc, char** argv);
  CommandsHandOver(const CommandsHandOver&) = delete;
  CommandsHandOver& operator=(const CommandsHandOver&) = delete;

  // Replaces this process with the full program, with the environment and standard streams as they are.
  // Returns only when that cannot start, after saying why on standard error; async-signal-safe.
  void start() const noexcept;

 private:
  std::optional<std::string> commands_;
  std::string missing_;  // what is said when the full program is not there
  std::vector<std::string> arguments_;
  std::vector<char*> argv_;
};

}  // namespace qv::app
