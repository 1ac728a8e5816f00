#pragma once
// The bar along the bottom of the main window: the message field at the left takes the room the
// state fields at the right leave. The strip does not know what a field means: it fits the list it
// is given into its width, paints it, shows each field's tooltip and a hand over clickable fields, and
// reports clicks on them with the field's id.

#include <QFont>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/status/StatusField.h"
#include "app/status/StatusFieldFit.h"

namespace qv::app {

class CStatusStrip : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kWindowClass = "Varnek.StatusStrip";

  explicit CStatusStrip(QWidget* parent = nullptr);

  // Replaces the fields and fits them again; an equal list changes nothing.
  void setFields(std::vector<StatusField> fields);
  const std::vector<StatusField>& fields() const { return fields_; }
  // The fields that have a place in the strip, in list order.
  std::vector<const StatusField*> shownFields() const;
  // Where a shown field lies in the strip; nothing for a field that is not shown.
  std::optional<QRect> fieldRect(std::int32_t fieldId) const;

  // Measures, fits and places the fields; whether anything changed.
  bool fitFields();
  // Forgets the widths the fields kept and fits them again: fonts or the dpi changed.
  void refitFields();
  // The text's width in the strip's font with the field's margins; 0 for an empty text.
  int measureFieldText(std::size_t index, const std::u16string& text) const;
  // The first field with a text whose rectangle holds the point; -1 for none.
  int hitTest(QPoint point) const;
  // The text the fitting chose for the field: the compact one, the full one, or nothing when hidden.
  std::u16string displayText(std::size_t index) const;
  // What is drawn: displayText, with an end ellipsis only when it does not fit its rectangle.
  std::u16string paintedText(std::size_t index) const;
  int hoverIndex() const { return hoverIndex_; }
  // Where the last click on a field was, on the screen: some menus open at the click point.
  QPoint lastClickPoint() const { return lastClickPoint_; }

  // A left or right click on a clickable field, with the field's rectangle on the screen.
  std::function<void(std::int32_t fieldId, bool rightButton, QRect screen)> onFieldClicked;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QFont stripFont() const;
  // The text's advance in the strip's font, rounded up; kept per text, as most texts come back.
  int textAdvance(const std::u16string& text) const;
  QRect textRect(std::size_t index) const;
  void setHover(int index);

  std::vector<StatusField> fields_;
  std::vector<QRect> fieldRects_;
  StatusFitState fitState_;
  std::vector<StatusFieldFit> fits_;
  int hoverIndex_ = -1;
  QPoint lastClickPoint_;
  mutable std::unordered_map<std::u16string, int> advances_;
  mutable QFont advancesFont_;
};

}  // namespace qv::app
