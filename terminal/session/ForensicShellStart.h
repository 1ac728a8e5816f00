#pragma once
// How a shell is started in a Forensic Mode session so that it keeps its history in memory: the user's
// start files run first, then the history settings are applied, so a start file that sets its own
// history file does not win. bash reads one start file Varnek hands it as a descriptor of an in-memory
// file (nothing is written to any folder); fish takes a command it runs after its configuration. Other
// shells get only the environment, which their start files may override.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

enum class HistoryShell : std::uint8_t { Other = 0, Bash = 1, Fish = 2, Zsh = 3 };

// By the executable's file name.
HistoryShell historyShellOf(std::string_view executable);

struct ForensicShellStart {
  std::vector<std::string> argv;
  std::string startFile;         // for bash: the text of the start file, read as /dev/fd/3
  bool historyInMemory = false;  // the shell cannot write a history file whatever its start files set
};

// The start of `argv` (executable first) in a Forensic Mode session. With `descriptorPassed` false (a
// terminal of its own, which may not hand descriptors on) bash gets no start file.
ForensicShellStart forensicShellStart(std::vector<std::string> argv, bool descriptorPassed);

// The history files of the common tools and REPLs turned off: for the environment and for the lines
// run after the start files.
extern const std::vector<std::pair<std::string_view, std::string_view>> kHistoryOffVariables;

// The descriptor a bash start file is handed on as.
inline constexpr int kStartFileDescriptor = 3;

}  // namespace qv
