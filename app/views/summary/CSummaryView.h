#pragma once
// The summary card of the Record pane: a record's status badge and title, sections of labelled fields
// with raw values and meanings, the message in an embedded line surface that can be expanded, links
// that act on the message, and notes. It scrolls vertically and hands clicks, context menus, copies
// and Tab to its owner through callbacks.

#include <QAbstractScrollArea>
#include <QFont>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/views/linesurface/CLineSurface.h"
#include "app/views/render/PreparedTexts.h"
#include "app/views/render/RenderContext.h"
#include "app/views/summary/SummaryLayoutItem.h"
#include "formats/record/RecordSummary.h"

namespace qv::app {

class CSummaryView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr const char* kWindowClass = "Varnek.SummaryView";

  explicit CSummaryView(const RenderContext& context, QWidget* parent = nullptr);

  // The summary is not owned and must outlive its showing; null (or one not ok) shows the placeholder.
  void setSummary(const RecordSummary* summary, std::u16string placeholder);
  // Lets go of the summary before its owner replaces it, to be followed by setSummary: the card keeps
  // its message surface in place, so that a new record does not hide and show it again.
  void releaseSummary();
  void ensureSurface();
  // Shows the message in full or shortened, from the top of the card.
  void setExpanded(bool expanded);
  bool surfaceHasSelection() const;
  std::u16string selectedText() const;
  void applyTheme();
  void layout();
  void updateScroll(int y);

  const std::vector<SummaryLayoutItem>& items() const { return items_; }
  int contentHeight() const { return contentHeight_; }
  int scrollY() const { return scrollY_; }
  bool expanded() const { return expanded_; }
  std::uint64_t collapsedRows() const { return collapsedRows_; }
  QRect surfaceRect() const { return surfaceRect_; }
  const std::u16string& placeholder() const { return placeholder_; }
  CLineSurface* surface() const { return surface_; }
  // The item under a client point that carries a summary item, or null.
  const SummaryLayoutItem* itemAt(QPoint clientPoint) const;

  std::function<void(const SummaryItem&)> onShowInSource;
  std::function<void(const SummaryItem*, QPoint)> onContextMenu;  // global point
  std::function<void(std::u16string, std::u16string)> onCopy;     // text, description
  std::function<void(bool)> onTab;                                // Shift held

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void OnPaint(QPainter& painter);
  void OnVScroll(int action);
  void layoutMessage(int& y, int m, int w, int h);
  void addLinks(int& y, int m, int h, bool shortened, bool needsMoreRows, const std::u16string& sizeText);
  void paintItem(QPainter& painter, const SummaryLayoutItem& item, const QRect& rect) const;
  bool isHoverable(const SummaryLayoutItem& item) const;
  void setHovered(const SummaryLayoutItem* item);
  int textWidth(const QFont& font, std::u16string_view text) const;
  // The height of a line of the font, measured again only when the font changes.
  int lineHeight(const QFont& font) const;

  const RenderContext& context_;
  CLineSurface* surface_ = nullptr;  // a child, made on demand
  QRect surfaceRect_;
  std::u16string shownMessage_;
  std::uint64_t collapsedRows_ = 0;
  int lastWidth_ = -1;
  bool expanded_ = false;
  const RecordSummary* summary_ = nullptr;
  std::u16string placeholder_;
  std::vector<SummaryLayoutItem> items_;
  int contentHeight_ = 0;
  int scrollY_ = 0;
  int hovered_ = -1;  // index into items_
  int wheelRemainder_ = 0;
  bool updatingBar_ = false;
  // The card's texts again and again for each record: painting is const, the cache is not.
  mutable PreparedTexts texts_;
  mutable QFont lineHeightFont_;
  mutable std::optional<int> lineHeight_;
};

}  // namespace qv::app
