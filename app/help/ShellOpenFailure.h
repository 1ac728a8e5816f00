#pragma once
// The warning a dialog shows when the desktop did not take what it handed over (a page, a folder):
// the heading, the reason and what was to be opened.

#include <string>

class QWidget;

namespace qv::app {

void showShellOpenFailure(QWidget* owner, const std::u16string& heading, const std::u16string& failure,
                          const std::u16string& label, const std::u16string& target);

}  // namespace qv::app
