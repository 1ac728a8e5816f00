#pragma once
// The text widgets the Forensic Mode windows share.

#include "ui/theme/TextRole.h"

class QLabel;
class QPlainTextEdit;
class QString;
class QWidget;

namespace qv::app {

// Read-only, in the fixed-width font when `fixed`.
QPlainTextEdit* forensicReadOnlyText(QWidget* owner, bool fixed);
// A wrapped text in its colour role: explanations muted, problems in the warning colour.
QLabel* forensicWrappedLabel(QWidget* owner, const QString& text, ui::TextRole role);

}  // namespace qv::app
