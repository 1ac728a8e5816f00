/*
 * Builds the AI Access submenu for a file or folder selection and turns a chosen command id back
 * into its action. Both directions rest on the numeric order of AiAccessAction, so reordering its
 * values changes the ids.
 */
#include "app/aiaccess/AiAccessContextMenu.h"

#include <QAction>
#include <QMenu>

#include "core/base/Format.h"
#include "ui/base/QtText.h"
#include "ui/menus/PopupMenu.h"

namespace qv::app {

namespace {

// The third action, with value 2, gets 1034 + 2 = 1036, and aiAccessActionOfCommand subtracts the
// same base.
int commandOf(AiAccessAction action) {
  return kAiAccessMenuFirst + static_cast<int>(action);
}

void addAction(QMenu& menu, AiAccessAction action, std::u16string_view text, bool enabled = true) {
  ui::addMenuCommand(menu, commandOf(action), text)->setEnabled(enabled);
}

}  // namespace

void aiAccessContextMenu(QMenu& menu, const AiAccessView& view, bool isFolder, std::size_t selected) {
  QMenu* sub = menu.addMenu(QStringLiteral("AI A&ccess"));
  // A selection of 0 counts as single. The state line and Explain speak of one item, so several
  // files get neither.
  const bool single = selected <= 1;
  if (single) {
    sub->addAction(ui::toQString(ui::escapeMenuText(view.stateLine)))->setEnabled(false);
    sub->addSeparator();
  }
  if (isFolder) {
    addAction(*sub, AiAccessAction::AllowFolder, u"Allow AI Access to This &Folder...");
    addAction(*sub, AiAccessAction::AllowFolderFiltered, u"Allow AI Access with File &Filter...");
    addAction(*sub, AiAccessAction::Exclude, u"E&xclude from AI Access...");
  } else {
    addAction(*sub, AiAccessAction::AllowFiles,
              single ? std::u16string(u"Allow AI Access to This &File")
                     : format(u"Allow AI Access to &Selected Files ({})", selected));
    if (single) {
      addAction(*sub, AiAccessAction::AllowContainingFolder, u"Allow AI Access to &Containing Folder...");
      addAction(*sub, AiAccessAction::Exclude, u"E&xclude This File from AI Access");
    } else {
      addAction(*sub, AiAccessAction::Exclude, u"E&xclude Selected Files from AI Access");
    }
  }
  // With several files selected the view cannot speak for each of them, so the item stays enabled.
  addAction(*sub, AiAccessAction::RemoveRule,
            isFolder ? u"&Remove AI Access Rule..." : u"&Remove Explicit AI Access",
            view.hasOwnRule || view.inherited || !single);
  sub->addSeparator();
  if (single) addAction(*sub, AiAccessAction::Explain, u"&Why Is This Available to AI?...");
  addAction(*sub, AiAccessAction::EditRules, u"AI &Access Rules...");
}

std::optional<AiAccessAction> aiAccessActionOfCommand(int command) {
  // This check keeps the cast below within the submenu's eight ids, 1034 to 1041.
  if (command < kAiAccessMenuFirst || command > kAiAccessMenuLast) return std::nullopt;
  return static_cast<AiAccessAction>(command - kAiAccessMenuFirst);
}

}  // namespace qv::app
