/*
 * Fills a context menu whose copy and select items depend on the selection, while most of the
 * others are fixed. add stores the command id in the action, and commandOf reads it back from the
 * action chosen.
 */
#include "app/views/menu/LogViewMenu.h"

#include "app/commands/ShortcutTable.h"
#include "app/menus/MainMenu.h"
#include "app/views/copy/LineCopyCommands.h"
#include "ui/base/QtText.h"

namespace qv::app {

namespace {

void add(QMenu& menu, int command, const char16_t* text, bool checked = false, bool checkable = false) {
  // Each item shows its keyboard shortcut, as on the main menu.
  QAction* action =
      menu.addAction(ui::toQString(menuTextWithShortcut(text, static_cast<std::uint32_t>(command))));
  action->setData(command);
  action->setCheckable(checkable);
  action->setChecked(checked);
}

void addEncodings(QMenu& menu) {
  QMenu* encodings = buildEncodingMenu(&menu);
  encodings->setTitle(QStringLiteral("En&coding"));
  menu.addMenu(encodings);
}

}  // namespace

void buildLogViewMenu(QMenu& menu, const LogViewMenuFacts& facts,
                      const std::function<void(QMenu&)>& fillViewAs) {
  // Both facts are needed, so selectionSpansLines has no effect without a selection.
  const bool spans = facts.hasSelection && facts.selectionSpansLines;
  if (facts.hasSelection) add(menu, kCommandCopy, u"Cop&y");
  if (spans) {
    add(menu, kCommandCopyFullSelectedLines, u"Copy Full Selecte&d Lines");
    add(menu, kCommandCopyFullSelectedLinesNumbered, u"Copy Full Selected Lines with Line &Numbers");
  } else if (facts.hasSelection) {
    add(menu, kCommandCopyLine, u"Copy Full Line");
  } else {
    // The same command as Copy Full Line under another text. It may take the access key Y because
    // Copy, which has it otherwise, is absent here.
    add(menu, kCommandCopyLine, u"Cop&y Current Line");
  }
  if (facts.hasSelection) add(menu, kCommandCopyWithLineNumbers, u"Copy with Line N&umbers");
  menu.addSeparator();
  add(menu, kCommandCopyLineStartToCaret, u"Copy Line Start &to Caret");
  add(menu, kCommandCopyCaretToLineEnd, u"Copy Caret to Line &End");
  // Only copying and exporting depend on this fact; the inspect, previous and next items further
  // down are added regardless.
  if (facts.hasRecords) {
    add(menu, kCommandCopyRecord, u"Copy Current &Record");
    add(menu, kCommandExportRecord, u"Export Current Record...");
  }
  menu.addSeparator();
  if (spans) {
    add(menu, kCommandExpandSelection, u"E&xpand Selection to Full Lines");
  } else {
    // Shares the access key N with the numbered copy above, but the two never appear in one menu.
    add(menu, kCommandSelectLine, u"Select Li&ne");
  }
  add(menu, kCommandSelectAll, u"Select &All");
  add(menu, kCommandShowFullLine, u"Show Full Line");
  add(menu, kCommandWordWrap, u"Word &Wrap", facts.wordWrap, true);
  menu.addSeparator();
  add(menu, kCommandFind, u"&Find...");
  add(menu, kCommandAddAlert, u"Add Alert for &Selection...");
  add(menu, kCommandInspectRecord, u"&Inspect Record");
  add(menu, kCommandPreviousRecord, u"Pre&vious Record");
  add(menu, kCommandNextRecord, u"Next Rec&ord");
  add(menu, kCommandGoToTime, u"&Go To Time...");
  add(menu, kCommandShowMetrics, u"Show &Metrics Around This Time");
  menu.addSeparator();
  add(menu, kCommandGoLive, u"Go &Live");
  add(menu, kCommandPause, u"&Pause");
  menu.addSeparator();
  addEncodings(menu);
  QMenu* viewAs = menu.addMenu(QStringLiteral("View As"));
  // Calling an empty std::function would throw.
  if (fillViewAs) fillViewAs(*viewAs);
  menu.addSeparator();
  add(menu, kCommandCopyFilePath, u"Copy File Pat&h");
}

// Null is what QMenu::exec gives when the menu is dismissed; an action without data also converts
// to 0.
int commandOf(const QAction* action) {
  return action == nullptr ? 0 : action->data().toInt();
}

}  // namespace qv::app
