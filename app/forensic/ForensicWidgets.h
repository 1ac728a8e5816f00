#pragma once
// The text widgets the Forensic Mode windows share.

class QLabel;
class QPlainTextEdit;
class QString;
class QWidget;

namespace qv::app {

// Read-only, in the fixed-width font when `fixed`.
QPlainTextEdit* forensicReadOnlyText(QWidget* owner, bool fixed);
QLabel* forensicWrappedLabel(QWidget* owner, const QString& text);

}  // namespace qv::app
