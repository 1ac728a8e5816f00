// The lists of the main window in the theme's colours: every list or tree view takes them when it is
// first shown (views of the bottom panel are made late) and again after each theme switch.

#include <QAbstractItemView>
#include <QEvent>

#include "app/frame/CMainFrame.h"
#include "ui/theme/ControlTheme.h"
#include "ui/theme/Theme.h"

namespace qv::app {

void CMainFrame::themeNewControl(QObject* watched, const QEvent& event) {
  if (event.type() != QEvent::Polish) return;
  auto* view = qobject_cast<QAbstractItemView*>(watched);
  if (view == nullptr || view->window() != this) return;
  ui::applyControlTheme(ui::currentTheme(), view, ui::ControlKind::ListView);
}

void CMainFrame::themeAllControls() {
  for (QAbstractItemView* view : findChildren<QAbstractItemView*>())
    ui::applyControlTheme(ui::currentTheme(), view, ui::ControlKind::ListView);
}

}  // namespace qv::app
