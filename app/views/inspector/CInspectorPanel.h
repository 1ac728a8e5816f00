#pragma once
// The right-hand panel around the Inspector view: its panel header (collapse, and show or hide), the
// view below, and the panel's background in the theme's colour. Collapsed, the header fills the panel.

#include <QPointer>
#include <QWidget>

namespace qv::ui {
class CPanelHeader;
}  // namespace qv::ui

namespace qv::app {

class CInspectorView;

class CInspectorPanel : public QWidget {
  Q_OBJECT

 public:
  explicit CInspectorPanel(QWidget* parent = nullptr);

  CInspectorView* view() const { return view_; }
  ui::CPanelHeader* header() const { return header_; }
  // The header switches form and the view is hidden while collapsed.
  void setCollapsed(bool collapsed);
  // Where the header buttons send their commands; the top-level window when null.
  QPointer<QWidget> commandTarget;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void onHeaderCommand(int id);
  void layoutPanel();

  CInspectorView* view_ = nullptr;
  ui::CPanelHeader* header_ = nullptr;
};

}  // namespace qv::app
