#pragma once
// Themed controls: the colours a list, tree, edit field or combo box takes from the theme, and the
// header painter every list's header gets in both themes (header colours, dividers, the sort glyph).

#include <QProxyStyle>

#include <cstdint>

class QHeaderView;
class QWidget;

namespace qv::ui {

class Theme;

enum class ControlKind : std::uint8_t { TreeView = 0, ListView = 1, Edit = 2, ComboBox = 3, ListBox = 4 };

// Nothing for a null control. Run again for each control after a theme switch.
void applyControlTheme(const Theme& theme, QWidget* control, ControlKind kind);
// The header painter on one header; ListView does this for its own header.
void applyHeaderTheme(QHeaderView& header);

class HeaderStyle : public QProxyStyle {
 public:
  HeaderStyle();

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

}  // namespace qv::ui
