#pragma once
// The seam to the running main window: whether one runs, and handing it requests. The pipe
// protocol and the election that implement it belong to the single-instance subsystem.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Result.h"

namespace qv {

// One request for the running window; `kind` numbers the inter-process message kinds
// (1 Activate, 9 AddFavorites, 10 MonitorFiles, 11 RemoveFavorites, 12 UnmonitorFiles, 13 Hide,
// 14 SendToTray, 15 Exit).
struct WindowCommand {
  std::uint8_t kind = 0;
  std::vector<std::u16string> paths;
  std::optional<std::uint8_t> encoding;
  std::optional<std::uint8_t> rotation;
  std::u16string formatKey;
};

// A command of that kind with no paths and no options, as the window's plain requests are.
inline void appendBareCommand(std::vector<WindowCommand>& commands, std::uint8_t kind) {
  commands.push_back(WindowCommand{kind, {}, {}, {}, {}});
}

class IInstanceLink {
 public:
  virtual ~IInstanceLink() = default;
  virtual bool primaryExists() = 0;
  // Waits at most `timeoutMs` for the window to accept the command.
  virtual Status send(const WindowCommand& command, std::uint64_t timeoutMs) = 0;
};

}  // namespace qv
