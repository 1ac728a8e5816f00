#pragma once
// A read-only text in a modal viewer: fixed-pitch, selectable, with a Copy button for the whole text;
// closed with Close or Esc.

#include <cstddef>
#include <string_view>

class QWidget;

namespace qv::app {

void showTextViewDlg(QWidget* parent, std::u16string_view title, std::u16string_view text);

// The same with the characters [selectionStart, selectionEnd) selected and scrolled into view.
void showTextViewDlg(QWidget* parent, std::u16string_view title, std::u16string_view text,
                     std::size_t selectionStart, std::size_t selectionEnd);

}  // namespace qv::app
