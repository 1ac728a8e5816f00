#pragma once
// The title strip of a side panel: a title and two icon buttons (collapse and close). Collapsed, it
// folds into a narrow vertical strip with the title turned on its side. Both button clicks and a
// double click (as the collapse button) reach the header's parent as CommandEvents.

#include <QWidget>

#include <string>

namespace qv::ui {

class CIconButton;

class CPanelHeader : public QWidget {
 public:
  static constexpr const char* kWindowClass = "Varnek.PanelHeader";
  static constexpr int kCollapseId = 900;
  static constexpr int kCloseId = 901;
  static constexpr char16_t kChevronLeft = 0xE76B;
  static constexpr char16_t kChevronRight = 0xE76C;
  static constexpr char16_t kCloseGlyph = 0xE711;

  // `leftSide`: the panel sits at the window's left edge.
  CPanelHeader(QWidget* parent, std::u16string title, bool leftSide, std::u16string collapseTooltip,
               std::u16string closeTooltip);

  const std::u16string& title() const { return title_; }
  bool leftSide() const { return leftSide_; }
  bool collapsed() const { return collapsed_; }
  CIconButton* collapseButton() const { return collapseButton_; }
  CIconButton* closeButton() const { return closeButton_; }

  // Switches the form: the close button is hidden while collapsed.
  void setCollapsed(bool collapsed);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // The chevron points the way the panel will move.
  void updateCollapseGlyph();
  void layoutButtons();
  void forwardCommand(int id);

  std::u16string title_;
  bool leftSide_;
  bool collapsed_ = false;
  CIconButton* collapseButton_ = nullptr;
  CIconButton* closeButton_ = nullptr;
};

}  // namespace qv::ui
