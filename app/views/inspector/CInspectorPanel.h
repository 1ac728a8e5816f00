#pragma once
// The right-hand panel around the Inspector view: a header with its two buttons (collapse, and show or
// hide), the view below, and the panel's background in the theme's colour.

#include <QPointer>
#include <QWidget>

class QToolButton;

namespace qv::app {

class CInspectorView;

class CInspectorPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCollapseButton = 900;
  static constexpr int kHideButton = 901;

  explicit CInspectorPanel(QWidget* parent = nullptr);

  CInspectorView* view() const { return view_; }
  QToolButton* button(int id) const;
  // Where the header buttons send their commands; the top-level window when null.
  QPointer<QWidget> commandTarget;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnCommand(int id);

  CInspectorView* view_ = nullptr;
  QToolButton* collapse_ = nullptr;
  QToolButton* hide_ = nullptr;
};

}  // namespace qv::app
