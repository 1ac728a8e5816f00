#pragma once
// The window as the terminals see it: the view fonts. The Explorer (IExplorerFolders) and the tool
// panel that holds the Terminal view (IToolViews) it takes directly.

namespace qv {
struct RenderContext;
}  // namespace qv

namespace qv::app {

class ITerminalHost {
 public:
  virtual ~ITerminalHost() = default;

  // Null before the window made its fonts.
  virtual const RenderContext* renderContext() const = 0;
};

}  // namespace qv::app
