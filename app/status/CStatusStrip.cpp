#include "app/status/CStatusStrip.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

constexpr int kStatusStripHeight = 24;
constexpr int kStatusFieldPadding = 8;

QColor statusFieldColour(ColourRef colour, const QColor& fallback) {
  if (colour == kDefaultStatusColour) return fallback;
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

}  // namespace

CStatusStrip::CStatusStrip(QWidget* parent) : QWidget(parent) {
  setObjectName(QString::fromLatin1(kWindowClass));
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CStatusStrip::setFields(std::vector<StatusField> fields) {
  if (fields == fields_) return;
  fields_ = std::move(fields);
  update();
}

QSize CStatusStrip::sizeHint() const {
  return QSize(400, ui::currentTheme().scale(kStatusStripHeight));
}

int CStatusStrip::fieldWidth(const StatusField& field) const {
  return fontMetrics().horizontalAdvance(ui::toQString(field.text)) + 2 * kStatusFieldPadding;
}

std::vector<const StatusField*> CStatusStrip::shownFields() const {
  std::vector<const StatusField*> shown;
  for (const StatusField& field : fields_)
    if (!field.text.empty()) shown.push_back(&field);
  auto total = [this, &shown] {
    int sum = 0;
    for (const StatusField* field : shown) sum += fieldWidth(*field);
    return sum;
  };
  // Rank 0 never goes; otherwise the highest rank leaves first.
  while (total() > width()) {
    auto worst = std::max_element(shown.begin(), shown.end(), [](const StatusField* a, const StatusField* b) {
      return a->hideRank < b->hideRank;
    });
    if (worst == shown.end() || (*worst)->hideRank == 0) break;
    shown.erase(worst);
  }
  return shown;
}

std::vector<std::pair<const StatusField*, QRect>> CStatusStrip::fieldBoxes() const {
  std::vector<std::pair<const StatusField*, QRect>> boxes;
  int left = 0;
  int right = width();
  for (const StatusField* field : shownFields()) {
    const int w = fieldWidth(*field);
    QRect box = field->rightAligned ? QRect(right - w, 0, w, height()) : QRect(left, 0, w, height());
    if (field->rightAligned) {
      right -= w;
    } else {
      left += w;
    }
    if (!field->rightAligned && left > right) box.setRight(right);
    boxes.emplace_back(field, box);
  }
  return boxes;
}

std::optional<QRect> CStatusStrip::fieldRect(std::int32_t fieldId) const {
  for (const auto& [field, box] : fieldBoxes())
    if (field->id == fieldId) return box;
  return std::nullopt;
}

void CStatusStrip::mousePressEvent(QMouseEvent* event) {
  const bool right = event->button() == Qt::RightButton;
  if ((event->button() != Qt::LeftButton && !right) || !onFieldClicked)
    return QWidget::mousePressEvent(event);
  for (const auto& [field, box] : fieldBoxes()) {
    if (!field->clickable || !box.contains(event->position().toPoint())) continue;
    event->accept();
    // The handler may replace the fields (a menu runs its own loop): nothing of them is used after it.
    onFieldClicked(field->id, right, QRect(mapToGlobal(box.topLeft()), box.size()));
    return;
  }
  QWidget::mousePressEvent(event);
}

void CStatusStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const ui::Theme& theme = ui::currentTheme();
  painter.fillRect(rect(), theme.panel);
  painter.setPen(theme.border);
  painter.drawLine(0, 0, width(), 0);
  for (const auto& [field, box] : fieldBoxes()) {
    painter.setPen(statusFieldColour(field->colour, theme.text));
    painter.drawText(box.adjusted(kStatusFieldPadding, 0, -kStatusFieldPadding, 0),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     fontMetrics().elidedText(ui::toQString(field->text), Qt::ElideRight,
                                              std::max(0, box.width() - 2 * kStatusFieldPadding)));
  }
}

}  // namespace qv::app
