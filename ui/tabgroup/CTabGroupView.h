#pragma once
// One pane of the workspace: a document tab strip across the top, the find bar under it while this
// pane hosts it and it is open, and below them the view of the active tab's kind of document. The
// pane owns no documents: its host says which keys it holds, and it reports every action there.

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "ui/tabgroup/IPaneDocumentView.h"
#include "ui/tabgroup/ITabGroupHost.h"
#include "ui/tabstrip/CDocTabStrip.h"

namespace qv::app {

inline constexpr std::u16string_view kEmptyPaneText =
    u"No file open in this pane.\n\nOpen a file with Ctrl+O, drag files here, or run\nvarnek <file> from a "
    u"terminal.";

class CTabGroupView : public QWidget {
  Q_OBJECT

 public:
  // The three views are owned by the pane; only the log view's window is made at once.
  CTabGroupView(ITabGroupHost& host, std::uint32_t paneId, std::unique_ptr<IPaneDocumentView> logView,
                std::unique_ptr<IPaneDocumentView> eventLogView,
                std::unique_ptr<IPaneDocumentView> metricsView, QWidget* parent = nullptr);
  ~CTabGroupView() override;

  std::uint32_t paneId() const { return paneId_; }
  CDocTabStrip& tabStrip() { return strip_; }
  DocumentKind kindShown() const { return kindShown_; }
  const std::vector<std::uint32_t>& keys() const { return keys_; }

  void layoutTabs();
  void resizeTabStrip();
  std::size_t activeTabIndex() const;
  std::vector<DocTabItem> describeTabs() const;
  // Null detaches the find bar from this pane.
  void attachFindBar(IFindBar* findBar);
  // -1 when the strip is not shown.
  int dropIndexAt(QPoint screen) const;
  void refreshAppearance();
  void setActivePane(bool active);

  void OnCreate();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  IPaneDocumentView& viewOf(DocumentKind kind) const;
  // The window of the view of the kind shown; null before it is made.
  QWidget* currentViewWindow() const;
  void createViewWindow(IPaneDocumentView& view);
  // Shows the view of `kind` and hides the others; it takes the focus when the group had it.
  void setDocumentView(DocumentKind kind, bool takeFocus);
  void watchClicks(QWidget& window);
  bool focusInViews() const;

  ITabGroupHost& host_;
  std::uint32_t paneId_;
  CDocTabStrip strip_;
  IFindBar* findBar_ = nullptr;
  std::array<std::unique_ptr<IPaneDocumentView>, 3> views_;
  DocumentKind kindShown_ = DocumentKind::Log;
  std::vector<std::uint32_t> keys_;
  bool activePane_ = false;
};

}  // namespace qv::app
