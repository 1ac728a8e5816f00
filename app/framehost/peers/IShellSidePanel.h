#pragma once
// A panel beside the centre pane of the window's shell layout, made by the component that shows it: the
// Explorer at the left, the Inspector at the right. The shell layout asks each for its panel and puts it
// in its place; a side nobody offers stays empty.

#include <cstdint>

class QWidget;

namespace qv::app {

enum class PanelSide : std::uint8_t { Left, Right };

class IShellSidePanel {
 public:
  virtual ~IShellSidePanel() = default;

  virtual PanelSide panelSide() const = 0;
  // Makes the panel once, as the shell layout is made; `layout` becomes its parent and takes the
  // commands of its buttons.
  virtual QWidget* createSidePanel(QWidget* layout) = 0;
};

}  // namespace qv::app
