#pragma once
// The terminals as the Explorer opens one in a folder. The terminal component implements it; it is here,
// not in app/terminal/, because the terminals take the Explorer's folder.

#include <string>

namespace qv::app {

class IExplorerTerminals {
 public:
  virtual ~IExplorerTerminals() = default;

  // A terminal in the folder in the bottom panel, or the status says why the folder cannot be used.
  virtual void openTerminalHere(const std::u16string& folder) = 0;
};

}  // namespace qv::app
