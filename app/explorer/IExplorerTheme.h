#pragma once
// The Explorer panel as a theme switch reaches it. The Explorer implements it, so the top chrome, which
// switches the theme, takes it directly.

namespace qv::app {

class IExplorerTheme {
 public:
  virtual ~IExplorerTheme() = default;
  // The panel takes the current theme's colours; nothing before the panel is made.
  virtual void applyExplorerTheme() = 0;
};

}  // namespace qv::app
