#pragma once
// Whether the desktop asks applications for a dark appearance.

namespace qv::ui {

// True when the desktop's palette is a dark one (its window colour darker than its text); false
// without a running application.
bool systemAppsUseDarkTheme();

}  // namespace qv::ui
