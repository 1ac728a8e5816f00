#pragma once
// The Explorer panel as other parts of the window use it: the folder it shows, and a folder shown in it.

#include <string>

namespace qv::app {

class IExplorerFolders {
 public:
  virtual ~IExplorerFolders() = default;

  // The folder the Explorer panel shows; empty without the panel.
  virtual std::u16string explorerFolder() const = 0;
  // Shows `folder` in the panel (made visible first); nothing without the panel.
  virtual void showFolderInExplorer(const std::u16string& folder) = 0;
};

}  // namespace qv::app
