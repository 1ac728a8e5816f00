/*
 * Copies a window command field by field into its inter-process form and sends it to the pipe that
 * the coordinator names.
 */
#include "cli/run/PipeInstanceLink.h"

#include <algorithm>
#include <limits>

#include "ipc/pipe/PipeClient.h"

namespace qv {

IpcCommand ipcCommandOf(const WindowCommand& command) {
  IpcCommand ipc;
  ipc.kind = static_cast<IpcKind>(command.kind);
  ipc.paths = command.paths;
  ipc.encoding = command.encoding;
  ipc.rotation = command.rotation;
  ipc.formatKey = command.formatKey;
  return ipc;
}

bool PipeInstanceLink::primaryExists() {
  return coordinator_.primaryExists();
}

Status PipeInstanceLink::send(const WindowCommand& command, std::uint64_t timeoutMs) {
  // Clamped before the cast, which would otherwise wrap: 4294967296 ms would become a wait of 0.
  const auto timeout = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(timeoutMs, std::numeric_limits<std::uint32_t>::max()));
  auto sent = sendIpcCommand(coordinator_.pipeName(), ipcCommandOf(command), timeout);
  if (!sent) return sent.error();
  return ok();
}

}  // namespace qv
