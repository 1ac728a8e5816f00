#pragma once
// One of the three document views a pane keeps for its whole life (log, event log, metrics), as the
// pane sees it.

#include <QWidget>

#include <cstdint>
#include <string_view>

namespace qv::app {

class IPaneDocumentView {
 public:
  virtual ~IPaneDocumentView() = default;

  // Creates the view's window as a child of the pane; called once.
  virtual QWidget* createWindow(QWidget* parent) = 0;
  // Null until createWindow ran.
  virtual QWidget* window() const = 0;
  // 0 for none. A change drops what the view kept for the previous document and repaints it.
  virtual void setDocumentKey(std::uint32_t key) = 0;
  // The text shown while the view has no document.
  virtual void setEmptyText(std::u16string_view text) = 0;
  // After a theme or DPI change: themed scroll bars, fresh brushes and layouts, a repaint.
  virtual void applyTheme() = 0;
};

// The find bar a pane may host (never owns).
class IFindBar {
 public:
  virtual ~IFindBar() = default;
  virtual QWidget* window() const = 0;
  virtual bool isOpen() const = 0;
};

}  // namespace qv::app
