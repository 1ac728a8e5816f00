/*
 * Draws a muted, word-wrapped message near the top of a list's viewport.
 */
#include "ui/lists/ListEmptyText.h"

#include <QAbstractItemView>
#include <QPainter>

#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

constexpr int kEmptyTextSideInset = 12;
constexpr int kEmptyTextTopInset = 24;

}  // namespace

void paintListEmptyText(const QAbstractItemView& list, QPainter& painter, std::u16string_view text) {
  if (text.empty()) return;
  const Theme& theme = currentTheme();
  // At 96 dpi a viewport 300 px wide leaves 276 px for the text.
  const QRect area =
      list.viewport()->rect().adjusted(theme.scale(kEmptyTextSideInset), theme.scale(kEmptyTextTopInset),
                                       -theme.scale(kEmptyTextSideInset), 0);
  // The caller gets its painter back with its own font and pen.
  painter.save();
  if (theme.uiFont) painter.setFont(*theme.uiFont);
  painter.setPen(theme.textMuted);
  painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, toQString(text));
  painter.restore();
}

}  // namespace qv::ui
