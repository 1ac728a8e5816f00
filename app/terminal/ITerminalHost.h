#pragma once
// The window as the terminals see it: the view fonts, the Explorer's folder, and the bottom tool panel
// that holds the Terminal view.

#include <memory>
#include <string>
#include <string_view>

namespace qv {
struct RenderContext;
}  // namespace qv

namespace qv::app {

class IToolView;

class ITerminalHost {
 public:
  virtual ~ITerminalHost() = default;

  // Null before the window made its fonts.
  virtual const RenderContext* renderContext() const = 0;
  // The folder the Explorer panel shows; empty without the panel.
  virtual std::u16string explorerFolder() const = 0;
  virtual void showFolderInExplorer(const std::u16string& folder) = 0;
  // The bottom tool panel: made on first need, one of its views shown (with the keyboard focus when
  // asked), a view added to it, and its tab strip repainted.
  virtual void repaintToolPanel() = 0;
};

}  // namespace qv::app
