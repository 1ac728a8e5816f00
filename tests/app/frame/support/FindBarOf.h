#pragma once
// The window's find bar where the user meets it: under the tabs of the active pane, among the window's
// widgets. Null until the first Find makes it.

#include "app/findbar/CSearchBar.h"
#include "app/frame/CMainFrame.h"

namespace qv::test {

inline app::CSearchBar* findBarOf(const app::CMainFrame& frame) {
  return frame.findChild<app::CSearchBar*>();
}

}  // namespace qv::test
