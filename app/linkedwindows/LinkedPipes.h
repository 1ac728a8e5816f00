#pragma once
// The sockets of the linked windows of a group, and commands sent to each of them in the background.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/tasks/TaskExecutor.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "ipc/instance/ObjectNames.h"
#include "ipc/pipe/PipeClient.h"

namespace qv::app {

// The own socket of the linked window `instance` of the program `product`.
inline std::u16string linkedWindowPipe(std::u16string_view product, std::u16string_view instance) {
  return InstanceCoordinator(windowInstanceScope(product, instance)).pipeName();
}

// Sends `command` to each socket in turn on a task named `name`; the answers are not looked at (a window
// that cannot be reached shows up elsewhere: its process watch, its next report).
inline void postToLinkedWindows(TaskExecutor& executor, std::vector<std::u16string> pipes, IpcCommand command,
                                std::uint32_t timeoutMs, const char* name) {
  executor.post(
      [pipes = std::move(pipes), command = std::move(command), timeoutMs] {
        for (const std::u16string& pipe : pipes) (void)sendIpcCommand(pipe, command, timeoutMs);
        return false;
      },
      name);
}

// Asks each linked window to exit, in turn, each within 2 s; a window that does not answer is left to
// the exit's own wait. False, so that the task running it ends.
inline bool sendExitToWindows(const std::vector<std::u16string>& pipes) {
  constexpr std::uint32_t kExitRequestTimeoutMs = 2000;
  IpcCommand exit;
  exit.kind = IpcKind::Exit;
  for (const std::u16string& pipe : pipes) (void)sendIpcCommand(pipe, exit, kExitRequestTimeoutMs);
  return false;
}

}  // namespace qv::app
