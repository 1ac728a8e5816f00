#pragma once
// The least status strip the window needs until the full strip is built: one row along the bottom
// that paints the composed fields left to right (right-aligned ones from the right), each in its own
// colour, dropping the fields of the highest hide rank first when the row is too narrow.

#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/status/StatusField.h"

namespace qv::app {

class CStatusStrip : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kWindowClass = "Varnek.StatusStrip";

  explicit CStatusStrip(QWidget* parent = nullptr);

  // Repaints only when the fields differ from those shown.
  void setFields(std::vector<StatusField> fields);
  const std::vector<StatusField>& fields() const { return fields_; }
  // The fields that fit the current width, in the order they are painted.
  std::vector<const StatusField*> shownFields() const;
  // Where a shown field lies in the strip; nothing for a field that is not shown.
  std::optional<QRect> fieldRect(std::int32_t fieldId) const;

  // A left or right click on a clickable field, with the field's rectangle on the screen.
  std::function<void(std::int32_t fieldId, bool rightButton, QRect screen)> onFieldClicked;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int fieldWidth(const StatusField& field) const;
  std::vector<std::pair<const StatusField*, QRect>> fieldBoxes() const;

  std::vector<StatusField> fields_;
};

}  // namespace qv::app
