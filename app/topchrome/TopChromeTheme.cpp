// The window's theme: the choice stored and applied to every part, and the lists and dialogs of the main
// window in its colours: every list or tree view takes them when it is first shown (views of the bottom
// panel are made late) and again after each theme switch; every dialog and context menu over the window
// when it opens (a dialog also at each later switch while it is open).

#include <QAbstractItemView>
#include <QDialog>
#include <QEvent>
#include <QMenu>

#include "app/explorer/IExplorerTheme.h"
#include "app/formatstudio/IFormatStudio.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/topchrome/CTopChrome.h"
#include "app/topchrome/ITopChromeHost.h"
#include "app/topchrome/TopChromeComponent.h"
#include "ui/menus/PopupMenu.h"
#include "ui/theme/ControlTheme.h"
#include "ui/theme/PrepareDialog.h"
#include "ui/theme/SystemTheme.h"
#include "ui/theme/Theme.h"
#include "ui/toolpanel/CToolPanel.h"

namespace qv::app {

void TopChromeComponent::setTheme(ThemeSetting theme) {
  settings_.settings().appearance.theme = storedTheme(theme);
  applyTheme();
  settings_.scheduleSettingsSave();
}

void TopChromeComponent::applyTheme() {
  const ThemeSetting theme = themeSettingOf(settings_.settings().appearance.theme);
  const bool dark =
      theme == ThemeSetting::Dark || (theme == ThemeSetting::FollowDesktop && ui::systemAppsUseDarkTheme());
  host_.themeWindowParts(dark);
  peers_->explorer.applyExplorerTheme();
  host_.themeMenuBar();
  if (CToolPanel* panel = toolViews_.toolPanel()) panel->applyTheme();
  peers_->studio.applyStudioTheme();
  if (topChrome_ != nullptr) topChrome_->applyTheme();
  themeAllControls();
  host_.refitAfterTheme();
  strip_.updateStatusStrip();  // its fields were fitted to the new fonts
}

void TopChromeComponent::themeNewControl(QWidget& widget, const QEvent& event) {
  // Dialogs over this window are windows of their own: they take the theme when they are shown.
  // So are the context menus a view or the frame opens itself: they are themed as they open.
  if (event.type() == QEvent::Show) {
    const QWidget* owner = widget.parentWidget();
    if (owner == nullptr || owner->window() != &host_.window()) return;
    if (auto* dialog = qobject_cast<QDialog*>(&widget)) {
      ui::prepareDialog(dialog, false);
    } else if (auto* menu = qobject_cast<QMenu*>(&widget)) {
      ui::prepareMenuForTheme(menu);
    }
    return;
  }
  if (event.type() != QEvent::Polish) return;
  auto* view = qobject_cast<QAbstractItemView*>(&widget);
  if (view == nullptr || view->window() != &host_.window()) return;
  ui::applyControlTheme(ui::currentTheme(), view, ui::ControlKind::ListView);
}

void TopChromeComponent::themeAllControls() {
  for (QAbstractItemView* view : host_.window().findChildren<QAbstractItemView*>())
    ui::applyControlTheme(ui::currentTheme(), view, ui::ControlKind::ListView);
}

}  // namespace qv::app
