#pragma once
// The colour role of a static text: the theme's text colour, its muted colour or its error colour; a
// disabled text shows the disabled colour whatever its role. Kept as the widget property
// "Varnek.TextRole" so that a theme switch colours the text again.

#include <cstdint>

class QWidget;

namespace qv::ui {

enum class TextRole : std::uint8_t {
  Normal = 0,
  Muted = 1,
  Error = 2,
  // The ordinary text colour under the names older callers use.
  None = Normal,
  Text = Normal,
};

// A null control is ignored.
void setTextRole(QWidget* control, TextRole role);
// Colours every text with a role under `root` (itself included) for the current theme.
void refreshTextRoles(QWidget& root);

}  // namespace qv::ui
