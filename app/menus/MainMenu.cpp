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

enum class Kind { Item, Plain, Separator, Popup, Placeholder, Encoding, Format };

// One row of the menu tables below. Plain items show no shortcut; a popup lists its children.
struct Entry {
  Kind kind;
  std::u16string_view label;
  std::uint32_t id = 0;
  std::vector<Entry> children = {};
};

Entry item(std::u16string_view label, std::uint32_t id) {
  return {Kind::Item, label, id};
}
Entry plain(std::u16string_view label, std::uint32_t id) {
  return {Kind::Plain, label, id};
}
Entry separator() {
  return {Kind::Separator, {}, 0};
}
Entry popup(std::u16string_view label, std::vector<Entry> children, std::uint32_t id = 0) {
  return {Kind::Popup, label, id, std::move(children)};
}
Entry placeholder(std::u16string_view label) {
  return {Kind::Placeholder, label, 0};
}

QString toQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

class MenuBuilder {
 public:
  explicit MenuBuilder(const MainMenuOptions& options) : options_(options) {}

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
        menu->addAction(toQString(entry.label))->setEnabled(false);
        return;
      case Kind::Item:
      case Kind::Plain: {
        const std::u16string text = entry.kind == Kind::Item ? menuTextWithShortcut(entry.label, entry.id)
                                                             : std::u16string(entry.label);
        QAction* action = menu->addAction(toQString(text));
        action->setData(entry.id);
        action->setEnabled(available(entry.id));
        return;
      }
      case Kind::Popup: {
        // Filled completely before it is appended.
        auto* sub = new QMenu(toQString(entry.label), menu);
        fill(sub, entry.children);
        QAction* action = menu->addMenu(sub);
        if (entry.id != 0) action->setData(entry.id);
        return;
      }
      case Kind::Encoding: {
        QMenu* sub = buildEncodingMenu(menu);
        sub->setTitle(toQString(entry.label));
        for (QAction* action : sub->actions()) {
          if (!action->isSeparator()) action->setEnabled(available(commandIdOf(action)));
        }
        menu->addMenu(sub)->setData(std::uint32_t(kEncodingBand.first));
        return;
      }
      case Kind::Format: {
        QMenu* sub = options_.formatPopup;
        if (sub) {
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

  bool available(std::uint32_t id) const {
    return !options_.commandAvailable || options_.commandAvailable(id);
  }

  const MainMenuOptions& options_;
};

std::vector<Entry> fileMenu() {
  return {
      item(u"&Open...", 40001),
      item(u"Open &Folder...", 40002),
      popup(u"Recent &Files", {placeholder(u"(empty)")}, kRecentFilesBand.first),
      popup(u"Recent Fol&ders", {placeholder(u"(empty)")}, kRecentFoldersBand.first),
      separator(),
      item(u"New Linked &Window...", 40694),
      popup(u"Linked Wi&ndows", {placeholder(u"(none)")}, kLinkedWindowBand.first),
      separator(),
      item(u"&Export...", 40005),
      item(u"Calculate SHA-&256 of This File", 40872),
      separator(),
      item(u"&Close", 40003),
      item(u"Close A&ll", 40004),
      separator(),
      item(u"&Hide to Notification Area", 40007),
      popup(u"When Closing the &Window",
            {item(u"&Ask Every Time", 40348), item(u"&Minimize to Notification Area", 40349),
             item(u"&Exit Varnek", 40350)}),
      popup(u"When Exiting with Lin&ked Windows",
            {item(u"&Ask Every Time", 40696), item(u"&Close Them", 40697),
             item(u"&Leave Them Running", 40698)}),
      item(u"&Reopen Workspace at Start", 40749),
      item(u"E&xit", 40006),
  };
}

std::vector<Entry> editMenu() {
  return {
      item(u"&Copy", 40020),
      item(u"Copy &Line", 40333),
      item(u"Copy Full Selected L&ines", 40334),
      item(u"Copy Current &Record", 40341),
      item(u"Copy with Line N&umbers", 40021),
      item(u"Copy &Visible Lines", 40023),
      item(u"Copy File &Path", 40030),
      separator(),
      item(u"Select &All", 40024),
      item(u"Select Lin&e", 40338),
      item(u"E&xpand Selection to Full Lines", 40339),
      separator(),
      item(u"&Find...", 40025),
      item(u"Find &Next", 40026),
      item(u"Find Pre&vious", 40027),
      item(u"Find in All &Open Files...", 40028),
      item(u"A&dvanced Search...", 40646),
      separator(),
      item(u"&Go To Line or Offset...", 40306),
      item(u"Go To &Time...", 40692),
  };
}

std::vector<Entry> viewMenu() {
  return {
      item(u"Go &Live", 40040),
      item(u"&Pause", 40041),
      separator(),
      item(u"Go to &Beginning", 40042),
      item(u"Go to &End", 40043),
      item(u"Pre&vious Record", 40690),
      item(u"Ne&xt Record", 40691),
      item(u"Read the File's &Times", 40693),
      separator(),
      item(u"Line &Numbers", 40044),
      item(u"&Observation Time", 40045),
      item(u"&Highlight Current Line", 40331),
      item(u"&Word Wrap", 40346),
      separator(),
      {Kind::Encoding, u"En&coding"},
      {Kind::Format, u"View &As"},
      separator(),
      item(u"&Bigger Font", 40047),
      item(u"&Smaller Font", 40048),
      item(u"&Reset Font Size", 40049),
      popup(u"&Theme",
            {plain(u"&Follow the Desktop", 40053), plain(u"&Light", 40054), plain(u"&Dark", 40055)}),
      separator(),
      item(u"E&xplorer", 40050),
      item(u"Collapse Explorer", 40300),
      item(u"Re&veal Current File in Explorer", 40307),
      item(u"&Inspector", 40051),
      item(u"Collapse Inspector", 40301),
      item(u"Bottom &Panel", 40324),
      item(u"Ma&ximize Bottom Panel", 40325),
      item(u"Colla&pse Bottom Panel", 40353),
      item(u"&Toolbar", 40330),
      separator(),
      item(u"&Metrics...", 40649),
      popup(u"Too&l Views",
            {item(u"&Record", 40332), item(u"&Search Results", 40326), item(u"&Advanced Search", 40647),
             item(u"&Output", 40327), item(u"&Problems", 40328), item(u"Alert E&vents", 40134),
             item(u"&Incidents", 40794), item(u"&Evidence", 40831), item(u"&Jobs", 40329),
             item(u"S&ystem", 40347), item(u"&Metrics", 40648), item(u"&Terminal", 40343),
             item(u"&New Terminal", 40344)}),
      popup(u"&Focus", {item(u"File &Explorer", 40052), item(u"&Viewer", 40303), item(u"&Inspector", 40302),
                        separator(), item(u"&Next Pane", 40304), item(u"&Previous Pane", 40305)}),
      separator(),
      item(u"Build Full Line &Index", 40056),
  };
}

std::vector<Entry> layoutMenu() {
  return {
      item(u"Split &Right", 40120),
      item(u"Split &Down", 40121),
      item(u"&Close Split", 40122),
      separator(),
      popup(u"&Move Tab to New Split",
            {item(u"&Left", 40744), item(u"&Right", 40745), item(u"&Top", 40746), item(u"&Bottom", 40747)}),
      item(u"Move Tab to New &Window", 40748),
      separator(),
      item(u"&Next Tab", 40123),
      item(u"&Previous Tab", 40124),
  };
}

std::vector<Entry> toolsMenu(bool forensic) {
  return {
      item(u"&Add Alert...", 40130),
      item(u"&Manage Alerts...", 40131),
      item(u"Alert E&vents", 40134),
      item(u"&Incidents", 40794),
      item(u"&Evidence Library", 40831),
      item(u"&Next Alert", 40057),
      item(u"&Previous Alert", 40058),
      item(u"Mark All Alerts as &Read", 40323),
      item(u"C&onditional Monitoring...", 40871),
      separator(),
      item(u"Pause All &Monitoring", 40132),
      separator(),
      popup(
          u"Me&trics",
          {item(u"Open Metrics: &Host Basics", 40650), item(u"Open Metrics: &Process Diagnostics...", 40651),
           item(u"Open Metric &Set...", 40681), item(u"Add &Counters...", 40649), separator(),
           popup(u"Counter &Names", {item(u"&System Language", 40687), item(u"&English", 40688),
                                     item(u"System Language + E&nglish", 40689)}),
           separator(), item(u"Show Metrics Around This &Time", 40652), item(u"METRICS &Panel", 40648)}),
      separator(),
      item(u"Custom &Format Studio...", 40631),
      item(u"Regular E&xpression Tester...", 40879),
      item(u"Allow AI Access (M&CP)", 40743),
      item(forensic ? u"Allow AI to Sa&ve Custom Formats (This Session Only)"
                    : u"Allow AI to Sa&ve Custom Formats",
           40750),
      item(u"AI Access &Rules...", 40755),
      item(u"AI &Data Protection...", 40869),
      item(u"Generate AI Access Re&port...", 40870),
      item(u"AI Investi&gation Activity...", 40874),
      item(u"Export AI Investigation Repor&t...", 40875),
      separator(),
      item(u"File SHA-&256 Results...", 40873),
      separator(),
      item(u"Generate Forensic &Launch Command...", 40876),
      item(u"Forensic Session Report...", 40877),
      separator(),
      item(forensic ? u"&Settings... (This Session Only)" : u"&Settings...", 40133),
  };
}

std::vector<Entry> helpMenu() {
  return {
      item(u"Varnek &Help", 40141),
      item(u"&Online Help", 40143),
      item(u"&Keyboard Shortcuts", 40142),
      item(u"&Forensic Mode", 40878),
      separator(),
      item(u"Varnek &Website", 40144),
      item(u"&About Varnek...", 40140),
  };
}

}  // namespace

std::uint32_t commandIdOf(const QAction* action) {
  return action ? action->data().toUInt() : 0;
}

QMenu* buildEncodingMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  MenuBuilder({}).fill(
      menu,
      {plain(u"&Auto-detect", 40070), separator(), plain(u"UTF-&8", 40071), plain(u"UTF-16 &LE", 40072),
       plain(u"UTF-16 &BE", 40073), plain(u"&ANSI (Windows-1252)", 40074), plain(u"&OEM (IBM 437)", 40075),
       plain(u"Windows-125&0 (Central European)", 40076), plain(u"Windows-125&2 (Western European)", 40077)});
  return menu;
}

std::unique_ptr<QMenuBar> buildMainMenu(const MainMenuOptions& options) {
  auto bar = std::make_unique<QMenuBar>();
  MenuBuilder builder(options);
  const std::pair<std::u16string_view, std::vector<Entry>> popups[] = {
      {u"&File", fileMenu()},
      {u"&Edit", editMenu()},
      {u"&View", viewMenu()},
      {u"&Layout", layoutMenu()},
      {u"&Tools", toolsMenu(options.forensicActive)},
      {u"&Help", helpMenu()},
  };
  for (const auto& [title, entries] : popups) {
    auto* menu = new QMenu(toQString(title), bar.get());
    builder.fill(menu, entries);
    bar->addMenu(menu);
  }
  return bar;
}

}  // namespace qv::app
