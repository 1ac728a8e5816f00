#pragma once
// What each command kind may carry: the decoder refuses everything else.

#include <cstdint>
#include <optional>

namespace qv {

struct IpcKindRules {
  std::uint32_t fields = 0;  // bit n: field id n may appear
  std::uint32_t flags = 0;
  bool encoding = false;
  bool rotation = false;
  std::uint32_t minPaths = 0;
  std::uint32_t maxPaths = 0;

  bool allowsField(std::uint16_t id) const { return id < 32 && (fields >> id & 1u) != 0; }
};

// Nothing for a kind outside the table (0, 7, 8 and above 25).
std::optional<IpcKindRules> ipcKindRules(std::uint16_t kind);

}  // namespace qv
