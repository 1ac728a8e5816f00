#pragma once
// What the File Explorer and the tab menu show of a path's AI access, and the actions of their AI Access
// menus.

#include <cstdint>
#include <string>

namespace qv::app {

enum class AiAccessAction : std::uint8_t {
  AllowFolder = 0,
  AllowFolderFiltered = 1,
  AllowFiles = 2,
  AllowContainingFolder = 3,
  Exclude = 4,
  RemoveRule = 5,
  Explain = 6,
  EditRules = 7,
};

struct AiAccessView {
  std::u16string badge;
  std::u16string stateLine;
  bool hasOwnRule = false;  // an enabled rule names exactly this path
  bool inherited = false;   // allowed through a rule on a folder above
};

}  // namespace qv::app
