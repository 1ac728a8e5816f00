#pragma once
// A read-only text in a modal viewer: fixed-pitch, selectable and copyable, closed with Close or Esc.

#include <string_view>

class QWidget;

namespace qv::app {

void showTextViewDlg(QWidget* parent, std::u16string_view title, std::u16string_view text);

}  // namespace qv::app
