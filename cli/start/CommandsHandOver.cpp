/*
 * Builds the whole argument vector and the message for a missing program in the constructor, so
 * that start only makes system calls on memory that is already there.
 */
#include "cli/start/CommandsHandOver.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "cli/start/SavedLogFront.h"
#include "core/system/PrivateProgram.h"

namespace qv::app {
namespace {

// write may take only part of the text, so the rest is sent again; an error other than an
// interruption drops it.
void say(std::string_view text) noexcept {
  while (!text.empty()) {
    const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

CommandsHandOver::CommandsHandOver(const std::string& programPath, int argc, char** argv)
    : commands_(sys::privateProgramBeside(programPath, kCommandsProgram)) {
  missing_ = "Error: Varnek cannot start: " + std::string(kCommandsProgram) + " is neither beside " +
             programPath + " nor in ../libexec/varnek\n";
  // The program name the user gave stays first.
  arguments_ = {argc > 0 ? std::string(argv[0]) : programPath, std::string(kFrontStartRole), programPath};
  for (int i = 1; i < argc; ++i) arguments_.emplace_back(argv[i]);
  // Pointers are taken only once arguments_ is complete, since growing it would move the strings
  // and leave them dangling.
  for (std::string& argument : arguments_) argv_.push_back(argument.data());
  argv_.push_back(nullptr);
}

void CommandsHandOver::start() const noexcept {
  if (!commands_) {
    say(missing_);
    return;
  }
  ::execve(commands_->c_str(), argv_.data(), environ);
  // A table's text, not strerror's: this may run in a signal handler.
  const char* reason = ::strerrordesc_np(errno);
  // The reason was fetched before this first write, which may change errno.
  say("Error: Varnek cannot start (");
  say(reason != nullptr ? reason : "unknown error");
  say("): ");
  say(*commands_);
  say("\n");
}

}  // namespace qv::app
