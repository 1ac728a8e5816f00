// The Use For menu of the Custom Format Studio: the saved profile applied to the current file, set as
// its folder's default or given a folder rule (the main frame writes the .varnek), and the profile
// marked as a favourite format.

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include "app/formatstudio/CFormatStudio.h"
#include "core/base/Format.h"
#include "core/settings/SettingsFile.h"
#include "core/text/display/DisplayText.h"
#include "sources/file/PathHelpers.h"
#include "ui/base/QtText.h"

namespace qv::app {

void CFormatStudio::useForMenu() {
  const std::u16string path = callbacks_.currentFilePath ? callbacks_.currentFilePath() : std::u16string();
  const std::u16string name(fileNameOfPath(path));
  const std::u16string folder(parentPath(path));
  const bool possible = installed_ && !dirty_ && static_cast<bool>(callbacks_.applyAssociation);
  const bool usable = possible && !path.empty();

  QMenu menu(this);
  const auto add = [&](int id, std::u16string text, bool enabled) {
    QAction* action = menu.addAction(ui::toQString(text));
    action->setData(id);
    action->setEnabled(enabled);
    return action;
  };
  add(210, u"Apply to Current &File" + (name.empty() ? std::u16string() : u"  (" + name + u")"), usable);
  add(211, u"Set as Folder &Default" + (folder.empty() ? std::u16string() : u"  (" + folder + u")"), usable);
  add(212, u"Add Folder &Rule...", usable);
  if (callbacks_.isFavorite && callbacks_.toggleFavorite) {
    menu.addSeparator();
    QAction* favourite = add(213, u"\u2605 Fa&vorite Format", installed_ && !draft_.id.empty());
    favourite->setCheckable(true);
    favourite->setChecked(favourite->isEnabled() && callbacks_.isFavorite(draft_.id));
  }
  if (!possible || path.empty()) {
    menu.addSeparator();
    const std::u16string note =
        !possible ? (dirty_ || !installed_ ? u"Save the profile first" : u"Not available in safe mode")
                  : u"Open a log file in Varnek first";
    add(0, note, false);
  }
  const QAction* chosen = menu.exec(useForButton_->mapToGlobal(QPoint(0, useForButton_->height())));
  if (chosen != nullptr && chosen->data().toInt() != 0) onCommand(chosen->data().toInt());
}

void CFormatStudio::applyAssociation(FormatStudioCallbacks::Association association) {
  if (!callbacks_.applyAssociation || dirty_ || !installed_) return;
  const std::optional<Result<std::u16string>> written =
      callbacks_.applyAssociation(association, draft_.id, this);
  if (!written) return;
  if (*written) {
    setStatus(u"Saved " + **written + u" (custom:" + draft_.id + u")", false);
  } else {
    setStatus(u"Not saved: " + errorText(written->error()), true);
  }
}

void CFormatStudio::toggleFavorite() {
  if (!installed_ || !callbacks_.toggleFavorite) return;
  const bool was = callbacks_.isFavorite && callbacks_.isFavorite(draft_.id);
  callbacks_.toggleFavorite(draft_.id);
  const bool now = callbacks_.isFavorite && callbacks_.isFavorite(draft_.id);
  // A full list takes no more: saying "No longer a favorite" then would report a change that did not happen.
  if (callbacks_.isFavorite && !was && !now) {
    setStatus(format(u"At most {} favorite formats - remove one in View As > Manage Favorite Formats.",
                     kMaxFavoriteFormats),
              true);
    return;
  }
  setStatus(now ? u"A favorite format: View As lists it first." : u"No longer a favorite format.", false);
}

}  // namespace qv::app
