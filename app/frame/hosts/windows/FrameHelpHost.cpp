/*
 * Gives Help a read-only window and a reference to the executable folder's path.
 */
#include "app/frame/hosts/windows/FrameHelpHost.h"

#include "app/frame/CMainFrame.h"

namespace qv::app {

const QWidget& FrameHelpHost::window() const {
  return frame_;
}

const std::u16string& FrameHelpHost::executableFolder() const {
  return frame_.startRequest().paths.executableFolder;
}

}  // namespace qv::app
