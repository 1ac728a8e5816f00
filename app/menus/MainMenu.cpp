/*
 * Turns tables of menu rows into Qt menus. One function per top-level popup returns its rows, and
 * `MenuBuilder` walks them, calling itself for nested popups and making one action, separator or
 * submenu per row. The command id stored as an action's data is the link to the rest of the
 * program: nothing is connected to the actions here, and `commandIdOf` reads the id back. Labels,
 * shortcut texts and enabled states are worked out once, while the bar is built. Every menu is
 * given a Qt parent, so deleting the bar deletes them all.
 */
#include "app/menus/MainMenu.h"

#include <QAction>
#include <QMenu>
#include <QString>

#include <initializer_list>
#include <string_view>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/commands/ShortcutTable.h"

namespace qv::app {

namespace {

// Item and Plain differ only in whether the shortcut is added to the label. Encoding and Format
// stand for submenus whose contents do not come from `children`.
enum class Kind { Item, Plain, Separator, Popup, Placeholder, Encoding, Format };

// One row of the menu tables below. Plain items show no shortcut; a popup lists its children.
struct Entry {
  Kind kind;
  // A view, not a copy: the text must outlive the table. String literals do; a string put together
  // on the spot would not.
  std::u16string_view label;
  // 0 means no command. On a popup it is optional and marks the submenu itself, not something to
  // carry out.
  std::uint32_t id = 0;
  // Read only for Popup rows. The default lets the Encoding and Format rows be written with just a
  // kind and a label.
  std::vector<Entry> children = {};
};

// The id serves twice: it becomes the action's data and it selects the shortcut shown beside the
// label.
Entry item(std::u16string_view label, std::uint32_t id) {
  return {Kind::Item, label, id};
}
Entry plain(std::u16string_view label, std::uint32_t id) {
  return {Kind::Plain, label, id};
}
Entry separator() {
  return {Kind::Separator, {}, 0};
}
// The id comes last because few popups have one: the generated lists pass the first id of their
// band so that the submenu can be recognised when it opens.
Entry popup(std::u16string_view label, std::vector<Entry> children, std::uint32_t id = 0) {
  return {Kind::Popup, label, id, std::move(children)};
}
// A grayed line that keeps a list from opening empty. It has no id, so `commandIdOf` gives 0 for
// it.
Entry placeholder(std::u16string_view label) {
  return {Kind::Placeholder, label, 0};
}

// The length is passed because a view need not end in a null character. For u"&Edit" it is 5, the
// ampersand included; Qt later shows that as the mnemonic mark.
QString toQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// Works during construction only. It keeps a reference to the options, so they must live as long
// as the builder does.
class MenuBuilder {
 public:
  explicit MenuBuilder(const MainMenuOptions& options) : options_(options) {}

  // Calls `append` for each row in table order, which is the order on screen. `append` calls back
  // here for a Popup, so tables can nest to any depth.
  void fill(QMenu* menu, const std::vector<Entry>& entries) {
    for (const Entry& entry : entries) append(menu, entry);
  }

 private:
  void append(QMenu* menu, const Entry& entry) {
    switch (entry.kind) {
      case Kind::Separator:
        menu->addSeparator();
        return;
      case Kind::Placeholder:
        // Disabled at once, so it can be seen but not chosen.
        menu->addAction(toQString(entry.label))->setEnabled(false);
        return;
      case Kind::Item:
      case Kind::Plain: {
        // Both branches have to be the same type, hence the explicit string made from the label
        // view.
        const std::u16string text = entry.kind == Kind::Item ? menuTextWithShortcut(entry.label, entry.id)
                                                             : std::u16string(entry.label);
        QAction* action = menu->addAction(toQString(text));
        action->setData(entry.id);
        // Asked once, at build time. A command that becomes available later stays grayed until
        // other code enables its action.
        action->setEnabled(available(entry.id));
        return;
      }
      case Kind::Popup: {
        // Filled completely before it is appended.
        auto* sub = new QMenu(toQString(entry.label), menu);
        // The submenu already has `menu` as its parent. That matters because `addMenu` does not
        // take ownership of a menu handed to it.
        fill(sub, entry.children);
        QAction* action = menu->addMenu(sub);
        // Left unset for popups such as "T&heme", whose data then reads back as 0. "Recent F&iles"
        // carries the first id of its band.
        if (entry.id != 0) action->setData(entry.id);
        return;
      }
      case Kind::Encoding: {
        // `buildEncodingMenu` leaves every choice enabled because it knows no options, so
        // availability is applied to its actions afterwards.
        QMenu* sub = buildEncodingMenu(menu);
        sub->setTitle(toQString(entry.label));
        for (QAction* action : sub->actions()) {
          // Separators are skipped since they carry no id; asking about them would pass 0 to the
          // availability check.
          if (!action->isSeparator()) action->setEnabled(available(commandIdOf(action)));
        }
        // `addMenu` returns the submenu's own action, and the band's first id is stored on that,
        // not on one of the choices.
        menu->addMenu(sub)->setData(std::uint32_t(kEncodingBand.first));
        return;
      }
      case Kind::Format: {
        QMenu* sub = options_.formatPopup;
        if (sub) {
          // The window flags are passed along because the one-argument `setParent` resets them,
          // and the menu would stop being a popup window. From here on the popup belongs to `menu`
          // and is deleted with it, so the caller must not delete it too.
          sub->setParent(menu, sub->windowFlags());
        } else {
          sub = new QMenu(menu);
        }
        sub->setTitle(toQString(entry.label));
        QAction* action = menu->addMenu(sub);
        action->setData(std::uint32_t(kViewAsAuto));
        if (!options_.formatPopup) action->setEnabled(false);
        return;
      }
    }
  }

  // An empty function means there is no restriction, so it is tested before the call; calling an
  // empty `std::function` throws.
  bool available(std::uint32_t id) const {
    return !options_.commandAvailable || options_.commandAvailable(id);
  }

  const MainMenuOptions& options_;
};

// The two recent lists and the linked windows hold only a placeholder here. The id on each popup
// tells the code that fills it which list is opening.
std::vector<Entry> fileMenu() {
  return {
      item(u"&Open...", cmd::kOpen),
      item(u"Open &Folder...", cmd::kOpenFolder),
      popup(u"Recent F&iles", {placeholder(u"(empty)")}, kRecentFilesBand.first),
      popup(u"Recent Fol&ders", {placeholder(u"(empty)")}, kRecentFoldersBand.first),
      separator(),
      item(u"New Linked &Window...", cmd::kNewLinkedWindow),
      popup(u"Linked Wi&ndows", {placeholder(u"(none)")}, kLinkedWindowBand.first),
      separator(),
      item(u"&Export...", cmd::kExport),
      item(u"Calculate SHA-&256 of This File", cmd::kCalculateSha256),
      separator(),
      item(u"&Close", cmd::kClose),
      item(u"Close A&ll", cmd::kCloseAll),
      separator(),
      item(u"&Hide to Notification Area", cmd::kHideToTray),
      popup(u"When Closing &the Window", {item(u"&Ask Every Time", cmd::kWhenClosingAsk),
                                          item(u"&Minimize to Notification Area", cmd::kWhenClosingMinimize),
                                          item(u"&Exit Varnek", cmd::kWhenClosingExit)}),
      popup(u"When Exiting with Lin&ked Windows",
            {item(u"&Ask Every Time", cmd::kLinkedExitAsk), item(u"&Close Them", cmd::kLinkedExitClose),
             item(u"&Leave Them Running", cmd::kLinkedExitLeaveRunning)}),
      item(u"&Reopen Workspace at Start", cmd::kReopenWorkspaceAtStart),
      item(u"E&xit", cmd::kExit),
  };
}

// A flat table without submenus. Here as in the other tables, the `&` marks the access key, so a
// new label should be checked against its neighbours' letters.
std::vector<Entry> editMenu() {
  return {
      item(u"&Copy", cmd::kCopy),
      item(u"Copy &Line", cmd::kCopyCurrentLine),
      item(u"Copy Full Selected L&ines", cmd::kCopyFullSelectedLines),
      item(u"Copy Current &Record", cmd::kCopyRecord),
      item(u"Copy with Line N&umbers", cmd::kCopyWithLineNumbers),
      item(u"Cop&y Visible Lines", cmd::kCopyVisibleLines),
      item(u"Copy File &Path", cmd::kCopyFilePath),
      separator(),
      item(u"Select &All", cmd::kSelectAll),
      item(u"Select Lin&e", cmd::kSelectLine),
      item(u"E&xpand Selection to Full Lines", cmd::kExpandSelectionToFullLines),
      separator(),
      item(u"&Find...", cmd::kFind),
      item(u"Find &Next", cmd::kFindNext),
      item(u"Find Pre&vious", cmd::kFindPrevious),
      item(u"Find in All &Open Files...", cmd::kFindInAllOpenFiles),
      item(u"A&dvanced Search...", cmd::kAdvancedSearch),
      separator(),
      item(u"&Go To Line or Offset...", cmd::kGoToLine),
      item(u"Go To &Time...", cmd::kGoToTime),
  };
}

// Encoding and Format rows are written out as braces because they have no helper. Some ids also
// appear in the Tools table, such as `kMetricsPanel`, `kShowAlerts` and `kAddCounters`, the last
// under a different label. Code that looks for an action by id must therefore expect more than one
// match and update each.
std::vector<Entry> viewMenu() {
  return {
      item(u"Go &Live", cmd::kGoLive),
      item(u"&Pause", cmd::kPause),
      separator(),
      item(u"&Go to Beginning", cmd::kGoToBeginning),
      item(u"Go to &End", cmd::kGoToEnd),
      item(u"Previous Record", cmd::kPreviousRecord),
      item(u"Next Record", cmd::kNextRecord),
      item(u"Rea&d the File's Times", cmd::kReadFileTimes),
      separator(),
      item(u"Line &Numbers", cmd::kLineNumbers),
      item(u"Observation Time", cmd::kObservationTime),
      item(u"Highlight Current Line", cmd::kHighlightCurrentLine),
      item(u"&Word Wrap", cmd::kWordWrap),
      separator(),
      {Kind::Encoding, u"En&coding"},
      {Kind::Format, u"View &As"},
      separator(),
      item(u"&Bigger Font", cmd::kBiggerFont),
      item(u"&Smaller Font", cmd::kSmallerFont),
      item(u"&Reset Font Size", cmd::kResetFontSize),
      popup(u"T&heme", {plain(u"&Follow the Desktop", cmd::kThemeFollowDesktop),
                        plain(u"&Light", cmd::kThemeLight), plain(u"&Dark", cmd::kThemeDark)}),
      separator(),
      item(u"E&xplorer", cmd::kExplorer),
      item(u"Collapse Explorer", cmd::kCollapseExplorer),
      item(u"Reveal Current File in Explorer", cmd::kRevealInExplorer),
      item(u"&Inspector", cmd::kInspector),
      item(u"Collapse Inspector", cmd::kCollapseInspector),
      item(u"B&ottom Panel", cmd::kBottomPanel),
      item(u"Maximi&ze Bottom Panel", cmd::kMaximizeBottomPanel),
      item(u"Collapse Bottom Panel", cmd::kCollapseBottomPanel),
      item(u"&Toolbar", cmd::kToolbar),
      separator(),
      item(u"&Metrics...", cmd::kAddCounters),
      popup(u"Tool &Views",
            {item(u"&Record", cmd::kRecordView), item(u"&Search Results", cmd::kSearchResultsView),
             item(u"&Advanced Search", cmd::kAdvancedSearchView), item(u"&Output", cmd::kOutputView),
             item(u"&Problems", cmd::kShowProblems), item(u"Alert E&vents", cmd::kShowAlerts),
             item(u"&Incidents", cmd::kIncidentsView), item(u"&Evidence", cmd::kEvidenceView),
             item(u"&Jobs", cmd::kJobsView), item(u"S&ystem", cmd::kSystemView),
             item(u"&Metrics", cmd::kMetricsPanel), item(u"&Terminal", cmd::kTerminalView),
             item(u"&New Terminal", cmd::kNewTerminal)}),
      popup(u"&Focus", {item(u"File &Explorer", cmd::kFocusExplorer), item(u"&Viewer", cmd::kFocusViewer),
                        item(u"&Inspector", cmd::kFocusInspector), separator(),
                        item(u"&Next Pane", cmd::kNextPane), item(u"&Previous Pane", cmd::kPreviousPane)}),
      separator(),
      item(u"B&uild Full Line Index", cmd::kBuildFullLineIndex),
  };
}

// The four directions are separate commands under one popup, which has no id of its own.
std::vector<Entry> layoutMenu() {
  return {
      item(u"Split &Right", cmd::kSplitRight),
      item(u"Split &Down", cmd::kSplitDown),
      item(u"&Close Split", cmd::kCloseSplit),
      separator(),
      popup(u"&Move Tab to New Split",
            {item(u"&Left", cmd::kMoveTabToNewSplitLeft), item(u"&Right", cmd::kMoveTabToNewSplitRight),
             item(u"&Top", cmd::kMoveTabToNewSplitTop), item(u"&Bottom", cmd::kMoveTabToNewSplitBottom)}),
      item(u"Move Tab to New &Window", cmd::kMoveTabToNewWindow),
      separator(),
      item(u"&Next Tab", cmd::kNextTab),
      item(u"&Previous Tab", cmd::kPreviousTab),
  };
}

// `forensic` changes just two labels, the one for saving custom formats and the one for settings.
// Their ids and places stay the same, so command handling does not depend on it. "Counter &Names"
// shows a popup within a popup, which `fill` and `append` handle by recursion.
std::vector<Entry> toolsMenu(bool forensic) {
  return {
      item(u"&Add Alert...", cmd::kAddAlert),
      item(u"&Manage Alerts...", cmd::kManageAlerts),
      item(u"Alert E&vents", cmd::kShowAlerts),
      item(u"&Incidents", cmd::kIncidentsView),
      item(u"Evidence Li&brary", cmd::kEvidenceView),
      item(u"&Next Alert", cmd::kNextAlert),
      item(u"&Previous Alert", cmd::kPreviousAlert),
      item(u"Mar&k All Alerts as Read", cmd::kMarkAlertsRead),
      item(u"C&onditional Monitoring...", cmd::kConditionalMonitoring),
      separator(),
      item(u"Pa&use All Monitoring", cmd::kPauseAllMonitoring),
      separator(),
      popup(u"Me&trics",
            {item(u"Open Metrics: &Host Basics", cmd::kOpenHostBasicsMetrics),
             item(u"Open Metrics: &Process Diagnostics...", cmd::kOpenProcessDiagnosticsMetrics),
             item(u"Open Metric &Set...", cmd::kOpenMetricSet), item(u"Add &Counters...", cmd::kAddCounters),
             separator(),
             popup(u"Counter &Names", {item(u"&System Language", cmd::kCounterNamesSystem),
                                       item(u"&English", cmd::kCounterNamesEnglish),
                                       item(u"System Language + E&nglish", cmd::kCounterNamesBoth)}),
             separator(), item(u"Show Metrics Around This &Time", cmd::kShowMetricsAroundTime),
             item(u"&METRICS Panel", cmd::kMetricsPanel)}),
      separator(),
      item(u"Custom &Format Studio...", cmd::kCustomFormatStudio),
      item(u"Regular E&xpression Tester...", cmd::kRegexWorkbench),
      item(u"Allow AI Access (M&CP)", cmd::kAllowAiAccess),
      item(forensic ? u"Allo&w AI to Save Custom Formats (This Session Only)"
                    : u"Allo&w AI to Save Custom Formats",
           cmd::kAllowAiSaveFormats),
      item(u"AI Access &Rules...", cmd::kAiAccessRules),
      item(u"AI &Data Protection...", cmd::kAiDataProtection),
      item(u"&Generate AI Access Report...", cmd::kAiAccessReport),
      item(u"AI Investigation Activit&y...", cmd::kInvestigationActivity),
      item(u"&Export AI Investigation Report...", cmd::kExportInvestigationReport),
      separator(),
      item(u"File SHA-&256 Results...", cmd::kFileHashResults),
      separator(),
      item(u"Generate Forensic &Launch Command...", cmd::kForensicLaunchCommand),
      item(u"Forensic Session Report...", cmd::kForensicReport),
      separator(),
      item(forensic ? u"&Settings... (This Session Only)" : u"&Settings...", cmd::kSettings),
  };
}

// Ordinary rows only; the text of each still gets its shortcut, if it has one, when the bar is
// built.
std::vector<Entry> helpMenu() {
  return {
      item(u"Varnek &Help", cmd::kHelp),
      item(u"&Online Help", cmd::kOnlineHelp),
      item(u"&Keyboard Shortcuts", cmd::kKeyboardShortcutsHelp),
      item(u"&Forensic Mode", cmd::kForensicModeHelp),
      separator(),
      item(u"Varnek &Website", cmd::kWebsite),
      item(u"&About Varnek...", cmd::kAbout),
  };
}

}  // namespace

// Takes null, and an action without data also gives 0, because an empty `QVariant` converts to 0.
// Callers can treat 0 as "no command" without further tests.
std::uint32_t commandIdOf(const QAction* action) {
  return action ? action->data().toUInt() : 0;
}

// The menu belongs to `parent`; with a null parent the caller has to delete it.
QMenu* buildEncodingMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  // The default options hold no availability check, so every choice comes out enabled. They are a
  // temporary that the builder refers to, which works because the temporary lasts until the end of
  // this whole statement, `fill` included.
  MenuBuilder({}).fill(
      menu,
      {plain(u"&Auto-detect", cmd::kEncodingAutoDetect), separator(), plain(u"UTF-&8", cmd::kEncodingUtf8),
       plain(u"UTF-16 &LE", cmd::kEncodingUtf16Le), plain(u"UTF-16 &BE", cmd::kEncodingUtf16Be),
       plain(u"A&NSI (Windows-1252)", cmd::kEncodingAnsi), plain(u"&OEM (IBM 437)", cmd::kEncodingOem),
       plain(u"Windows-125&0 (Central European)", cmd::kEncodingCentralEuropean),
       plain(u"Windows-125&2 (Western European)", cmd::kEncodingWesternEuropean)});
  return menu;
}

// The caller owns the bar, and through it all its menus, including a format popup passed in the
// options. The options are used only during the call.
std::unique_ptr<QMenuBar> buildMainMenu(const MainMenuOptions& options) {
  auto bar = std::make_unique<QMenuBar>();
  MenuBuilder builder(options);
  // The order here is the order on the bar. `forensicActive` is read at this point alone, so
  // changing it later does not alter the labels.
  const std::pair<std::u16string_view, std::vector<Entry>> popups[] = {
      {u"&File", fileMenu()},
      {u"&Edit", editMenu()},
      {u"&View", viewMenu()},
      {u"&Layout", layoutMenu()},
      {u"&Tools", toolsMenu(options.forensicActive)},
      {u"&Help", helpMenu()},
  };
  for (const auto& [title, entries] : popups) {
    // The bar is made the parent explicitly, since `QMenuBar::addMenu` does not take ownership of
    // an existing menu.
    auto* menu = new QMenu(toQString(title), bar.get());
    builder.fill(menu, entries);
    bar->addMenu(menu);
  }
  return bar;
}

}  // namespace qv::app
