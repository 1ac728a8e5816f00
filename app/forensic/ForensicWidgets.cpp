/*
 * Builds the text widgets with their shared settings; the given owner becomes the Qt parent and
 * deletes them, so callers must not delete them after it.
 */
#include "app/forensic/ForensicWidgets.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>

namespace qv::app {

QPlainTextEdit* forensicReadOnlyText(QWidget* owner, bool fixed) {
  auto* edit = new QPlainTextEdit(owner);
  edit->setReadOnly(true);
  // The system's own fixed-width font keeps text set out in columns aligned.
  if (fixed) edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  return edit;
}

QLabel* forensicWrappedLabel(QWidget* owner, const QString& text, ui::TextRole role) {
  auto* label = new QLabel(text, owner);
  label->setWordWrap(true);
  ui::setTextRole(label, role);
  return label;
}

}  // namespace qv::app
