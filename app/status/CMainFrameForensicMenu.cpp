// The Forensic field's right-click menu. The report and the launch command builder are commands of
// the main window (greyed while the window has no such feature); the output root is copied here.

#include <QAction>
#include <QMenu>

#include <memory>

#include "app/frame/CMainFrame.h"
#include "app/menus/MainMenu.h"
#include "app/status/StatusFieldClicks.h"
#include "core/forensic/ForensicSession.h"
#include "ui/clipboard/ClipboardCopy.h"

namespace qv::app {

void CMainFrame::forensicMenu(QRect field) {
  const std::u16string root = forensicSession().outputRoot;
  const std::unique_ptr<QMenu> menu(buildForensicMenu(!root.empty(), this));
  watchMenuStates(*menu);
  // Aligned by its bottom right corner to the given place: the click point.
  const QSize size = menu->sizeHint();
  const QAction* chosen = menu->exec(QPoint(field.right() - size.width(), field.top() - size.height()));
  if (chosen == nullptr) return;
  if (chosen->objectName() == QLatin1String(kCopyOutputRootItem)) {
    ui::copyTextToClipboard(root, u"the output root path", true, false);
    return;
  }
  if (const std::uint32_t id = commandIdOf(chosen)) dispatchCommand(static_cast<std::uint16_t>(id));
}

}  // namespace qv::app
