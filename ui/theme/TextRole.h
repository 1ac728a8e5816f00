#pragma once
// The colour role of a static text: none, the theme's text colour, or its error colour. Kept as the
// widget property "Varnek.TextRole" as well, so code that re-themes a window can read it again.

#include <cstdint>

class QWidget;

namespace qv::ui {

enum class TextRole : std::uint8_t { None = 0, Text = 1, Error = 2 };

void setTextRole(QWidget* control, TextRole role);

}  // namespace qv::ui
