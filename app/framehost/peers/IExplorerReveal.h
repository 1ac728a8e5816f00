#pragma once
// The Explorer panel as the lists and the file opening show a path in it. The Explorer implements it;
// it lives here because the Explorer stands above the parts that ask.

#include <string>

namespace qv::app {

class IExplorerReveal {
 public:
  virtual ~IExplorerReveal() = default;

  // The file shown selected in its folder in the Explorer panel.
  virtual void revealPathInExplorer(const std::u16string& path) = 0;
  // An archive named without an entry is browsed in the Explorer; false for any other path.
  virtual bool browseArchiveInExplorer(const std::u16string& path) = 0;
};

}  // namespace qv::app
