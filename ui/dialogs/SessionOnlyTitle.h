#pragma once
// Windows whose changes last for a Forensic Mode session only say so in their caption.

class QWidget;

namespace qv {

// In Forensic Mode appends " (Session Only)" to the caption unless it already says so; elsewhere nothing.
void appendSessionOnlyTitle(QWidget* window);

}  // namespace qv
