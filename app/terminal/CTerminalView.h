#pragma once
// The Terminal view of the bottom panel: up to eight terminals, each a tab of its own strip above one
// shared surface. Terminals keep running while another tab is shown and while the panel is hidden;
// closing a terminal or the window ends its shell and everything the shell started.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/terminal/TerminalEntry.h"
#include "core/settings/Settings.h"
#include "ui/toolview/IToolView.h"

class QKeyEvent;

namespace qv {
struct ShellProfile;
struct RenderContext;
}  // namespace qv

namespace qv::app {

class CDocTabStrip;
class CTerminalFindBar;
class CTerminalSurface;

class CTerminalView : public IToolView, public QWidget {
 public:
  static constexpr std::size_t kMaxTerminals = 8;
  static constexpr std::int32_t kActionClearScrollback = 1;

  CTerminalView();
  ~CTerminalView() override;

  // Set by the main frame.
  std::function<const Settings::Terminal&()> settings;
  std::function<std::u16string()> currentFolder;
  std::function<void(const std::u16string& text, bool error)> status;
  std::function<void()> tabChanged;
  // The viewer's fonts, which the terminal's grid uses.
  std::function<const RenderContext*()> viewFonts;
  // Shows a folder in the explorer panel; unset when the host cannot.
  std::function<void(const std::u16string& folder)> revealFolder;
  // Answers the questions of closing and restarting; the dialog when unset (tests answer here).
  std::function<bool(const std::u16string& heading, const std::u16string& text, const std::u16string& button)>
      ask;

  std::u16string_view toolKey() const override { return u"terminal"; }
  std::u16string title() const override { return u"Terminal"; }
  std::u16string description() const override;
  std::u16string badge() const override;
  QWidget* createWindow(QWidget* parent) override;
  QWidget* window() const override {
    return surface_ != nullptr ? const_cast<CTerminalView*>(this) : nullptr;
  }
  std::vector<HeaderAction> headerActions() const override;
  void runHeaderAction(std::int32_t id) override;
  void applyTheme() override;
  void focus() override;
  void setActive(bool active) override;

  void openTerminal(const std::u16string& folder, const std::u16string& profileName,
                    const std::u16string& destination);
  void openTerminalHere(const std::u16string& folder);
  void start(TerminalEntry& entry);
  void selectTerminal(TerminalEntry* entry);
  // Selects the terminal `step` places after the current one, wrapping around.
  void cycleTerminals(int step);
  void closeTerminals(const std::vector<std::int32_t>& ids);
  void restartTerminal(TerminalEntry& entry);
  void renameTerminal(TerminalEntry& entry);
  void moveTerminal(std::int32_t id, std::size_t index);
  void refreshTabs();
  // Searches the current terminal from the find box: towards older text or newer text.
  void findInTerminal(bool older);
  void showFindBar();
  void hideFindBar();
  // The menus of a tab's right-click and of the + button's arrow, at a screen point.
  void tabMenu(std::int32_t id, QPoint screen);
  void newTerminalMenu(QPoint screen);
  // Where a shell started outside the panel (own window, administrator) begins.
  std::u16string startFolderForLaunch() const;

  // The keys that reach the program's own shortcuts while a terminal has the focus.
  static bool isApplicationKey(const QKeyEvent& event);
  // Whether the key belongs to the terminal that has the focus rather than to the window's shortcuts.
  bool claimsKey(const QWidget* focus, const QKeyEvent& event) const;

  // Terminals whose shell runs, for the exit question and the System view.
  std::uint32_t runningSessionCount() const;
  const std::vector<std::unique_ptr<TerminalEntry>>& entries() const { return entries_; }
  TerminalEntry* current() const;
  CTerminalSurface* surface() const { return surface_; }
  CDocTabStrip* tabStrip() const { return tabs_; }
  CTerminalFindBar* findBar() const { return findBar_; }
  bool unavailable() const { return unavailable_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  TerminalEntry* findEntry(std::int32_t id) const;
  void onActivity(std::int32_t id);
  std::u16string tabTitle(const TerminalEntry& entry) const;
  std::u16string tabTooltip(const TerminalEntry& entry) const;
  bool confirm(const std::u16string& heading, const std::u16string& text, const std::u16string& button);
  void layoutChildren();
  void createTabStrip();
  void openProfile(const std::vector<ShellProfile>& profiles, std::size_t position);
  void launchOutside(const ShellProfile& profile, bool elevated);

  CDocTabStrip* tabs_ = nullptr;
  CTerminalFindBar* findBar_ = nullptr;
  CTerminalSurface* surface_ = nullptr;
  std::vector<std::unique_ptr<TerminalEntry>> entries_;
  std::int32_t currentId_ = 0;
  std::int32_t nextId_ = 1;
  std::u16string pendingFolder_;
  std::u16string lastDestination_;
  bool unavailable_ = false;
  // The status line shows the refusal of a ninth terminal.
  bool limitShown_ = false;
  bool active_ = false;
};

}  // namespace qv::app
