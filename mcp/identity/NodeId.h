#pragma once
// The node id: one id per data folder, kept in "node.id" there and shared by the window, its linked
// windows and every relay that uses the folder. Every path ends with a usable id.

#include <optional>
#include <string>
#include <string_view>

namespace qv {

struct NodeIdLoad {
  std::u16string id;
  bool inDataFolder = false;  // false: an id for this run only
  bool madeNow = false;
  std::u16string message;  // for the application log; empty when all is well
};

// Reads the file; when it is missing or damaged and `mayWrite`, creates or replaces it.
NodeIdLoad loadNodeId(std::u16string_view path, bool mayWrite);

// The id the file's bytes hold: white space dropped anywhere, upper-case hex lowered, exactly 32 hex
// digits; only the first 4,096 bytes count.
std::optional<std::u16string> cleanNodeId(std::string_view bytes);

}  // namespace qv
